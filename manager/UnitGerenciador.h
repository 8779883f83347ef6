#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class TFormAtualizadorNovo;
class UpdateRun;

namespace Ui {
class FormGerenciador;
}

// Whether a scheduled run may start: a known update channel, no run in progress, a running
// server.
bool ScheduledUpdateAllowed(const QString &channel, bool updaterOpen, bool serverRunning);

// "Gerenciador Velmora": Pellaro's main form. It owns the tray icon with its menu, keeps the
// installation's server running, runs the scheduled and forced updates and opens the backup,
// restore and settings windows. With a notification area the form is never seen; without one
// it shows as a small window holding the menu's commands as buttons.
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
    // Without a notification area the menu window shows.
    void Iniciar(bool configMissing);
    // Shows the form as the window that stands in for the tray icon and its menu, and brings it
    // forward (a second start of Pellaro asks for it).
    void ShowMenuWindow();
    bool MenuWindowShown() const { return m_window; }
    // A scheduled table update waits while Velmora or Dravik hold the database; this timer
    // looks again until none does.
    QTimer &TimerAdiada() { return m_retry; }
    bool TablesPostponed() const { return m_postponed; }
    // Ends Pellaro without a question: closes the form, which stops the server unless it is to
    // be left running.
    void CloseForExit();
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
    void ActionVerLogExecute();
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
    bool ConfirmaSaida();
    // The scheduled update: from the timer, from a postponed run's retry, or asked for by the
    // user ("Atualizar"), who may then update although other programs hold the database.
    void RunScheduledUpdate(bool userAsked);
    // Returns the notice that says so.
    QString PostponeTables(TFormAtualizadorNovo &updater);
    // The program update of a run; adds what it did to `outcome`, nothing when every program
    // was already up to date.
    static void RunProgramUpdate(TFormAtualizadorNovo &updater, QStringList &outcome);
    void RetryPostponed();
    // Moves program files prepared in mysql/bin/scripts/ into place (the common self-update).
    void MoveWaitingProgramFiles(bool includeVelmora);
    void SetIcon(int index);
    void RestartLostServer();
    // A balloon of the tray icon; without a tray the notice shows in the menu window.
    void ShowBalloon(const QString &title, const QString &text, bool error, int ms);
    // The notice the menu window shows until the next one.
    void SetNotice(const QString &text);
    // What went wrong in a run, for a notice: the first reasons, and how many more the log has.
    static QString Reasons(const UpdateRun &run);
    // The end of a run: what it did (`outcome`, empty when it found nothing to do) and what
    // went wrong, in place of whatever an earlier run left in the window.
    void ShowOutcome(const UpdateRun &run, QStringList outcome);
    // The log "Ver o LOG" opens: the last run's, which is a copy of its own when the update log
    // could not be written.
    QString LogToShow() const;
    QString Hint() const;

    std::unique_ptr<Ui::FormGerenciador> ui;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    QTimer m_timer;
    QTimer m_retry;
    QPointer<TFormAtualizadorNovo> FUpdater;
    QString m_logFile;
    int m_icon = -1;
    bool m_leaveServer = false;
    bool m_stopped = false;
    bool m_window = false;
    bool m_exiting = false;
    bool m_postponed = false;
    std::function<void()> m_beforeRestart;
};
