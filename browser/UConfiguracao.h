#pragma once

#include <QDialog>
#include <QImage>
#include <memory>

namespace Ui {
class frmConfiguracao;
}

// The browser's options: how much of the tariff the main window lists, the kind of file mails
// carry, and the picture at the top of every report (logo.bmp of the installation folder).
class TfrmConfiguracao : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConfiguracao(QWidget *parent = nullptr);
    ~TfrmConfiguracao() override;

    // Loads a picture file into the report picture, whatever its name says it is; false, and the
    // user told, when it is no picture.
    bool CarregaImagem(const QString &arquivo);
    // The report picture that "Aplicar" writes; null when none is to be written.
    QImage Imagem() const;

public slots:
    void btnCarregarClick();
    void btnOriginalClick();
    void btnAplicarClick();

private:
    void mostraImagem(const QImage &imagem);

    std::unique_ptr<Ui::frmConfiguracao> ui;
    QImage m_imagem; // what Image1 shows
};
