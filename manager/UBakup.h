#pragma once

#include <QDate>
#include <QDialog>
#include <memory>

namespace Ui {
class frmBackup;
}

// "Backup do Sistema": writes the personal tables' files into a password-protected .bkp archive
// with the server stopped.
class TfrmBackup : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBackup(QWidget *parent = nullptr);
    ~TfrmBackup() override;

    // The day that names the default archive (today unless a test says otherwise).
    void SetToday(const QDate &date) { m_today = date; }

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void FormShow();
    void btnArquivoClick();
    void btnExecutarClick();

private:
    std::unique_ptr<Ui::frmBackup> ui;
    QDate m_today = QDate::currentDate();
};
