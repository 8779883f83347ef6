#pragma once

#include <QWidget>
#include <memory>

class QSystemTrayIcon;
class UpdateRun;

namespace Ui {
class FormAtualizadorNovo;
}

// Human-readable byte counts of the progress display ("#.## KB" and so on).
QString FormatBytes(qint64 n);

// "Atualizador VELMORA": the window of one update run of Pellaro's tray. The run itself is an
// UpdateRun; the window shows its entries, its log and its progress, and has a tray icon of its
// own that says what the run is doing.
class TFormAtualizadorNovo : public QWidget
{
    Q_OBJECT
public:
    explicit TFormAtualizadorNovo(QWidget *parent = nullptr);
    ~TFormAtualizadorNovo() override;

    bool CheckTableUpdates();
    // True when every listed table was downloaded, applied and checked.
    bool UpdateTables();
    bool CheckProgramUpdates();
    // True when every listed program file was prepared.
    bool UpdatePrograms();
    void SetForce(bool force);
    void Log(const QString &text);

    UpdateRun &Run() { return *m_run; }

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void btnOcultarClick();
    void JvTrayIcon1Click();

private:
    void ShowLogged(const QString &text);
    void SetTrayIcon(int index);
    void BeginRun();

    std::unique_ptr<Ui::FormAtualizadorNovo> ui;
    std::unique_ptr<QSystemTrayIcon> JvTrayIcon1;
    std::unique_ptr<UpdateRun> m_run;
};
