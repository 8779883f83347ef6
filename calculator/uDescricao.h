#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class TdmCalculo;
namespace Ui {
class TfrmDescricoes;
}

// The list of common debit descriptions, kept in `debitos.lst` in the installation folder and
// shared by every worksheet: choose one, add one, delete one. The chosen description is left in
// the data module's DescricaoDebito.
class TfrmDescricoes : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDescricoes(TdmCalculo &dm, QWidget *parent = nullptr);
    ~TfrmDescricoes() override;

    // The file and its first contents.
    static QString Arquivo();
    static const QStringList &Padroes();
    // The descriptions in the order the list shows them: alphabetical, without regard to case.
    static QStringList Ordena(QStringList descricoes);

public slots:
    void btnAdicionarClick();
    void btnExcluirClick();
    void ListBox1DblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void le();
    void grava(const QStringList &descricoes);
    void guardaNoServidor();
    bool adiciona();

    std::unique_ptr<Ui::TfrmDescricoes> ui;
    TdmCalculo &m_dm;
};
