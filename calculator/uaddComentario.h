#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmAddComentario;
}

// The item's free comment, which follows its tariff description (TEXTO = DESCRICAO +
// COMENTARIO). The caller fills the memo with the stored comment and stores what is confirmed.
class TfrmAddComentario : public QDialog
{
    Q_OBJECT
public:
    // `limiteBytes`: what the item's text column still holds beside the description.
    TfrmAddComentario(const QString &comentario, int limiteBytes, QWidget *parent = nullptr);
    ~TfrmAddComentario() override;

    QString Comentario() const;

private:
    std::unique_ptr<Ui::TfrmAddComentario> ui;
};
