#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmRestauraBkp;
}

// "Restauração de Backup": puts the personal tables of a .bkp archive back with the server
// stopped. After a successful restore the dialog ends with `Restored` and Pellaro quits, leaving
// the server stopped until a program connects again.
class TfrmRestauraBkp : public QDialog
{
    Q_OBJECT
public:
    static constexpr int Restored = 2;

    explicit TfrmRestauraBkp(QWidget *parent = nullptr);
    ~TfrmRestauraBkp() override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void FormShow();
    void btnArquivoClick();
    void btnExecutarClick();

private:
    std::unique_ptr<Ui::frmRestauraBkp> ui;
};
