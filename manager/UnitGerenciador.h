#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class TFormAtualizadorNovo;

namespace Ui {
class FormGerenciador;
}

// Whether a scheduled run may start: a known update channel, no run in progress, a running
// server.
bool ScheduledUpdateAllowed(const QString &channel, bool updaterOpen, bool serverRunning);

// "Gerenciador Velmora": Pellaro's never-shown main form. It owns the tray icon with its menu,
// keeps the installation's server running, runs the scheduled and forced updates and opens the
// backup, restore and settings windows. Without a system tray it keeps working unseen.
class TFormGerenciador : public QWidget
{
    Q_OBJECT
public:
    explicit TFormGerenciador(QWidget *parent = nullptr);
    ~TFormGerenciador() override;

    // Returns after `n` milliseconds, processing events meanwhile.
    static void WaitMilliseconds(int n);

    void ResetUpdateTimer();
    void ServerStatusChanged(bool running);
    bool UpdaterIsOpen() const { return !FUpdater.isNull(); }
    // Starts the server and the update timer; the settings dialog first when `configMissing`.
    void Iniciar(bool configMissing);
    // Ending by a signal from the session (or Velmora) leaves the server running.
    void SetLeaveServerRunning(bool leave) { m_leaveServer = leave; }
    // What Pellaro gives up before it replaces itself with a prepared new version.
    void SetBeforeRestart(std::function<void()> beforeRestart)
    {
        m_beforeRestart = std::move(beforeRestart);
    }

    QTimer &Timer1() { return m_timer; }
    QMenu *PopupMenu1() const { return m_menu.get(); }
    QSystemTrayIcon *JvTrayIcon1() const { return m_tray.get(); }

public slots:
    void ActionStartMySqlExecute();
    void ActionStopMySqlExecute();
    void ActionCreateBackupExecute();
    void ActionRestoreBackupExecute();
    void ActionConfigExecute();
    void ActionUpdateExecute();
    void ActionForceTablesExecute();
    void ActionForceProgramsExecute();
    void ActionForceCompleteExecute();
    void ActionSairExecute();
    void JvTrayIcon1DblClick();
    void Timer1Timer();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Force
    {
        Tables,
        Programs,
        Complete
    };
    void RunForced(Force what);
    // Moves program files prepared in mysql/bin/scripts/ into place (the common self-update).
    void MoveWaitingProgramFiles(bool includeVelmora);
    void ShowBalloon(const QString &title, const QString &text, bool error, int ms);
    void SetIcon(int index);
    QString Hint() const;

    std::unique_ptr<Ui::FormGerenciador> ui;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    QTimer m_timer;
    QPointer<TFormAtualizadorNovo> FUpdater;
    int m_icon = -1;
    bool m_leaveServer = false;
    bool m_stopped = false;
    std::function<void()> m_beforeRestart;
};
