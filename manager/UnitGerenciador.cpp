/*
 * Runs the tray icon and the menu window from which the user starts and stops the database server,
 * makes and restores backups, edits settings and updates. Iniciar sets the update timer, undoes
 * interrupted table swaps and only then starts the server. Both timers and the update command lead
 * to RunScheduledUpdate, the force commands to RunForced; each creates an updater window for the
 * length of the run and reports through ShowOutcome. The flags m_exiting, m_leaveServer and
 * m_stopped tell closeEvent whether to ask the user and whether to stop the server.
 */
#include "manager/UnitGerenciador.h"
#include "ui_UnitGerenciador.h"

#include "common/ConfigSettings.h"
#include "common/DataModulePrincipal.h"
#include "common/RegTools.h"
#include "common/UnitConfig.h"
#include "common/UpdateFiles.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "manager/HelperAtualizador.h"
#include "manager/ServerControl.h"
#include "manager/UBakup.h"
#include "manager/URestauraBKP.h"
#include "manager/UnitAtualizadorNovo.h"
#include "manager/UpdateRun.h"
#include "platform/DesktopOpen.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Wait.h"
#include "platform/dataset/Connection.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QToolButton>

#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("Gerenciador Velmora");
const QString kBalloonTitle = QStringLiteral("TEC Velmora");
// These four texts end up in the window's notice through the outcome list; the table ones are also
// shown in balloons.
const QString kTablesDone = QStringLiteral("Atualização da base de dados realizada com sucesso.");
const QString kTablesFailed = QStringLiteral("Erro no processo de atualização da base de dados.");
const QString kProgramsDone = QStringLiteral("Atualização dos programas realizada com sucesso.");
const QString kProgramsFailed = QStringLiteral("Erro no processo de atualização dos programas.");
// The reasons a notice lists before it sends the user to the log.
constexpr qsizetype kReasonsShown = 5;

// A command of the user's that needs the update site says so when there is none, instead of
// running and reporting an update that did nothing.
bool HasUpdateSite(QWidget *parent)
{
    if (!GetUpdateSiteRoot().isEmpty())
        return true;
    Dialogs::warning(parent, kTitle, QStringLiteral("Nenhum site de atualização configurado."));
    return false;
}

} // namespace

// All three conditions must hold. The channel is compared as exact text, so an empty value or "01"
// allows nothing: "91" with no updater open and the server running gives true, "2" gives false in
// the same state. RunScheduledUpdate applies this to the user's own request too.
bool ScheduledUpdateAllowed(const QString &channel, bool updaterOpen, bool serverRunning)
{
    static const QStringList channels{QStringLiteral("1"), QStringLiteral("0"),
                                      QStringLiteral("91"), QStringLiteral("90")};
    return channels.contains(channel) && !updaterOpen && serverRunning;
}

// Builds the menu and the window around one set of actions and connects them. The server is not
// touched here: that waits for Iniciar.
TFormGerenciador::TFormGerenciador(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::FormGerenciador>()),
      m_menu(std::make_unique<QMenu>()), m_tray(std::make_unique<QSystemTrayIcon>())
{
    ui->setupUi(this);
    setWindowTitle(TituloDaInstalacao(windowTitle()));
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    // The menu and the buttons below share these QAction objects, so enabling or disabling an
    // action once changes it in both places.
    m_menu->addAction(ui->ActionStartMySql);
    m_menu->addAction(ui->ActionStatusMySql);
    m_menu->addAction(ui->ActionStopMySql);
    m_menu->addSeparator();
    m_menu->addAction(ui->ActionCreateBackup);
    m_menu->addAction(ui->ActionRestoreBackup);
    m_menu->addSeparator();
    m_menu->addAction(ui->ActionConfig);
    m_menu->addSeparator();
    // Belongs to m_menu, and is also the drop-down menu of btnForce.
    QMenu *force = m_menu->addMenu(QStringLiteral("Força Atualização"));
    force->setObjectName(QStringLiteral("MenuForca"));
    force->addAction(ui->ActionForceTables);
    force->addAction(ui->ActionForcePrograms);
    force->addAction(ui->ActionForceComplete);
    m_menu->addAction(ui->ActionUpdate);
    m_menu->addAction(ui->ActionSair);

    // Icons that say what each command does, from the desktop's theme where it has them.
    const auto icon = [this](const char *name, QStyle::StandardPixmap fallback) {
        // The style's icon is used where the desktop theme has none of that name.
        return QIcon::fromTheme(QLatin1String(name), style()->standardIcon(fallback));
    };
    ui->ActionStartMySql->setIcon(icon("media-playback-start", QStyle::SP_MediaPlay));
    ui->ActionStopMySql->setIcon(icon("process-stop", QStyle::SP_MediaStop));
    ui->ActionCreateBackup->setIcon(icon("document-save", QStyle::SP_DialogSaveButton));
    ui->ActionRestoreBackup->setIcon(icon("document-revert", QStyle::SP_DialogOpenButton));
    ui->ActionConfig->setIcon(icon("preferences-system", QStyle::SP_FileDialogDetailedView));
    ui->ActionUpdate->setIcon(icon("system-software-update", QStyle::SP_ArrowDown));
    ui->ActionVerLog->setIcon(icon("text-x-generic", QStyle::SP_FileIcon));
    ui->ActionSair->setIcon(icon("application-exit", QStyle::SP_DialogCloseButton));
    force->setIcon(icon("view-refresh", QStyle::SP_BrowserReload));

    // The menu window: the same commands as buttons.
    const std::pair<QToolButton *, QAction *> buttons[] = {
        {ui->btnStartMySql, ui->ActionStartMySql},
        {ui->btnStopMySql, ui->ActionStopMySql},
        {ui->btnCreateBackup, ui->ActionCreateBackup},
        {ui->btnRestoreBackup, ui->ActionRestoreBackup},
        {ui->btnUpdate, ui->ActionUpdate},
        {ui->btnConfig, ui->ActionConfig},
        {ui->btnVerLog, ui->ActionVerLog},
        {ui->btnSair, ui->ActionSair}};
    // The default action gives the button its text, icon and enabled state, and a click triggers
    // the action.
    for (const auto &[button, action] : buttons)
        button->setDefaultAction(action);
    // This button opens a menu and has no default action, so its icon is set by hand.
    ui->btnForce->setMenu(force);
    ui->btnForce->setIcon(force->icon());
    for (QToolButton *button : findChildren<QToolButton *>()) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(24, 24));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    connect(ui->ActionStartMySql, &QAction::triggered, this,
            &TFormGerenciador::ActionStartMySqlExecute);
    connect(ui->ActionStopMySql, &QAction::triggered, this,
            &TFormGerenciador::ActionStopMySqlExecute);
    connect(ui->ActionCreateBackup, &QAction::triggered, this,
            &TFormGerenciador::ActionCreateBackupExecute);
    connect(ui->ActionRestoreBackup, &QAction::triggered, this,
            &TFormGerenciador::ActionRestoreBackupExecute);
    connect(ui->ActionConfig, &QAction::triggered, this, &TFormGerenciador::ActionConfigExecute);
    connect(ui->ActionUpdate, &QAction::triggered, this, &TFormGerenciador::ActionUpdateExecute);
    connect(ui->ActionForceTables, &QAction::triggered, this,
            &TFormGerenciador::ActionForceTablesExecute);
    connect(ui->ActionForcePrograms, &QAction::triggered, this,
            &TFormGerenciador::ActionForceProgramsExecute);
    connect(ui->ActionForceComplete, &QAction::triggered, this,
            &TFormGerenciador::ActionForceCompleteExecute);
    connect(ui->ActionSair, &QAction::triggered, this, &TFormGerenciador::ActionSairExecute);
    connect(ui->ActionVerLog, &QAction::triggered, this, &TFormGerenciador::ActionVerLogExecute);

    // The tray icon does not take ownership of the menu; m_menu keeps it alive.
    m_tray->setContextMenu(m_menu.get());
    m_tray->setToolTip(Hint());
    m_tray->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    connect(m_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick)
                    JvTrayIcon1DblClick();
            });
    // A click on the notice of a postponed update is the user asking for it.
    connect(m_tray.get(), &QSystemTrayIcon::messageClicked, this, [this] {
        // The same tray icon shows the other notices too; a click on one of those while nothing is
        // postponed does nothing.
        if (m_postponed)
            ActionUpdateExecute();
    });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();

    m_timer.setObjectName(QStringLiteral("Timer1"));
    connect(&m_timer, &QTimer::timeout, this, &TFormGerenciador::Timer1Timer);
    m_retry.setObjectName(QStringLiteral("TimerAdiada"));
    // One minute. The timer is only set up here; PostponeTables starts it.
    m_retry.setInterval(60000);
    connect(&m_retry, &QTimer::timeout, this, &TFormGerenciador::RetryPostponed);
    // Until the first start the display counts the server as stopped, with the start command
    // enabled and the stop command disabled.
    ServerStatusChanged(false);
}

// The callback set by Iniciar captures this form, so it has to be removed before the form is gone.
TFormGerenciador::~TFormGerenciador()
{
    TMySqlManager::GetInstancia().SetOnStatus({});
}

QString TFormGerenciador::Hint() const
{
    return kTitle + QLatin1Char(' ') + GetAppVersion();
}

// To be called once after construction. The order matters: the settings come first because the
// timer reads them, the status callback is set before the server starts, and the table recovery
// has to finish while the server does not yet have the files open.
void TFormGerenciador::Iniciar(bool configMissing)
{
    try {
        DelAppFromRun(QStringLiteral("PELLARO01"));
    } catch (const TecError &) {
        // An old entry that cannot be removed does no harm here.
    }
    if (configMissing)
        ActionConfigExecute();
    // Needed even though the settings dialog also resets the timer, because that dialog opens here
    // only when the configuration is missing.
    ResetUpdateTimer();
    // Without a system tray the window is the only way to reach the commands.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        ShowMenuWindow();
    TMySqlManager &manager = TMySqlManager::GetInstancia();
    manager.SetOnStatus([this](TMySqlManager *, bool running) { ServerStatusChanged(running); });
    // Before the server opens the tables: files of an update or restore that was cut off go
    // back to what they were.
    try {
        const QStringList tables = RecoverInterruptedTableSwaps();
        if (!tables.isEmpty())
            ShowBalloon(
                kBalloonTitle,
                QStringLiteral("Uma atualização ou restauração de tabelas foi "
                               "interrompida e foi desfeita; voltaram à versão anterior: ") +
                    tables.join(QStringLiteral(", ")) + QLatin1Char('.'),
                false, 10000);
    } catch (const TecError &error) {
        ShowBalloon(kBalloonTitle,
                    QStringLiteral("Uma atualização ou restauração de tabelas foi interrompida "
                                   "e não pôde ser desfeita:\n") +
                        error.message(),
                    true, 10000);
    }
    // Takes the same path as the user's command, so a failed start shows the same error dialog.
    ActionStartMySqlExecute();
}

// Sets m_window for good: from here on notices are visible in the window and its close box asks
// before leaving.
void TFormGerenciador::ShowMenuWindow()
{
    m_window = true;
    ui->ActionVerLog->setEnabled(QFileInfo::exists(LogToShow()));
    // Clears only the minimized bit, so a maximized window comes back maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TFormGerenciador::WaitMilliseconds(int n)
{
    WaitFor(n);
}

// Starts the wait for the first check from the current settings; 5 minutes gives an interval of
// 300000 ms. Later waits use the other setting, read at the end of RunScheduledUpdate.
void TFormGerenciador::ResetUpdateTimer()
{
    m_timer.stop();
    const int minutes = ConfigSettings::PrimeiraVerificacao();
    if (minutes <= 0)
        return; // no scheduled checks; a zero interval would fire without pause
    m_timer.setInterval(minutes * 60000);
    m_timer.start();
}

// The index is kept in m_icon because JvTrayIcon1DblClick decides by it. 1 gives the apply icon
// and any other value the cancel icon.
void TFormGerenciador::SetIcon(int index)
{
    m_icon = index;
    m_tray->setIcon(style()->standardIcon(index == 1 ? QStyle::SP_DialogApplyButton
                                                     : QStyle::SP_DialogCancelButton));
}

// Brings the tray icon, the window and the two server commands in line with the given state. It is
// called from the manager's status callback as well as after a start or stop made here.
void TFormGerenciador::ServerStatusChanged(bool running)
{
    SetIcon(running ? 1 : 0);
    ui->lblIconeServidor->setPixmap(
        QIcon::fromTheme(running ? QStringLiteral("emblem-ok") : QStringLiteral("process-stop"),
                         style()->standardIcon(running ? QStyle::SP_DialogApplyButton
                                                       : QStyle::SP_DialogCancelButton))
            .pixmap(32, 32));
    ui->lblServidor->setText(running ? QStringLiteral("Servidor de banco de dados em execução")
                                     : QStringLiteral("Servidor de banco de dados parado"));
    ui->ActionStopMySql->setEnabled(running);
    ui->ActionStartMySql->setEnabled(!running);
    // Pellaro keeps the server running: one that went away without being stopped here (killed,
    // crashed) is started again at once, and the user is told. Outside the poll, which must not
    // wait for the start.
    if (!running && !m_exiting && TMySqlManager::GetInstancia().StoppedUnexpectedly())
        QTimer::singleShot(0, this, &TFormGerenciador::RestartLostServer);
}

// Runs from the event loop some time after the status report that asked for it, so the state is
// checked again. If several reports queued it, the later calls find the server running and return.
void TFormGerenciador::RestartLostServer()
{
    TMySqlManager &manager = TMySqlManager::GetInstancia();
    // Not when it was started or stopped here meanwhile (a backup, an update).
    if (m_exiting || !manager.StoppedUnexpectedly() || manager.IsServerRunning())
        return;
    if (DMPrincipal)
        DMPrincipal->velmdb().disconnect(); // its session ended with the server
    try {
        manager.Start();
        ServerStatusChanged(manager.IsServerRunning());
        ShowBalloon(kBalloonTitle,
                    QStringLiteral("O servidor de banco de dados parou inesperadamente e foi "
                                   "reiniciado."),
                    false, 5000);
    } catch (const TecError &error) {
        ShowBalloon(kBalloonTitle,
                    QStringLiteral("O servidor de banco de dados parou e não pôde ser "
                                   "reiniciado. Use \"Iniciar MySql\" para tentar de novo.\n") +
                        error.message(),
                    true, 10000);
    }
}

// The text also goes to the window's notice, so it is not lost when there is no tray icon to show
// a balloon.
void TFormGerenciador::ShowBalloon(const QString &title, const QString &text, bool error, int ms)
{
    if (m_tray->isVisible())
        m_tray->showMessage(title, text,
                            error ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information, ms);
    SetNotice(text);
}

// Expects a window with a layout. The height only ever grows: at 400 pixels a notice needing 460
// makes it 460, while one needing 300 leaves it at 400.
void TFormGerenciador::SetNotice(const QString &text)
{
    // The window keeps the last notice in view until the next one.
    ui->lblAviso->setText(text);
    ui->lblAviso->setVisible(m_window);
    // Checked again with each notice, because a run may have written the log since the last one.
    ui->ActionVerLog->setEnabled(QFileInfo::exists(LogToShow()));
    // A longer notice makes the window taller rather than squeezing the buttons or cutting it.
    if (m_window)
        resize(width(), std::max(height(), layout()->totalHeightForWidth(width())));
}

// Lists the first five problems, one per line, and counts the others: with 7 problems the last
// line says "... e mais 2". Without problems the result is empty.
QString TFormGerenciador::Reasons(const UpdateRun &run)
{
    const QStringList &problems = run.Problems();
    QString text = problems.mid(0, kReasonsShown).join(QLatin1Char('\n'));
    if (problems.size() > kReasonsShown)
        text += QStringLiteral("\n... e mais %1; veja o log da atualização.")
                    .arg(problems.size() - kReasonsShown);
    return text;
}

// Turns a finished run into the window's notice. An empty outcome means no step had a result to
// report; the run's problems then decide between "no updates found" and "the site could not be
// consulted". The updater must still exist, since the run belongs to it.
void TFormGerenciador::ShowOutcome(const UpdateRun &run, QStringList outcome)
{
    // Set before SetNotice, which enables the log command according to this file. A run without a
    // log file leaves the earlier one in place.
    if (!run.LogFile().isEmpty())
        m_logFile = run.LogFile();
    if (outcome.isEmpty())
        outcome << (run.Problems().isEmpty()
                        ? QStringLiteral("Não foram encontradas atualizações.")
                        : QStringLiteral("Não foi possível consultar o site de atualização."));
    if (!run.Problems().isEmpty())
        outcome << Reasons(run);
    SetNotice(outcome.join(QLatin1Char('\n')));
}

// Until a run has named its own log file, the general update log is used.
QString TFormGerenciador::LogToShow() const
{
    return m_logFile.isEmpty() ? UpdateRun::UpdateLogFile() : m_logFile;
}

void TFormGerenciador::ActionStartMySqlExecute()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        TMySqlManager &manager = TMySqlManager::GetInstancia();
        manager.Start();
        ServerStatusChanged(manager.IsServerRunning());
        // Override cursors are stacked, so both the normal and the error path must restore once.
        // On error it is done before the dialog, which would otherwise open under the wait cursor.
        QApplication::restoreOverrideCursor();
    } catch (const TecError &error) {
        QApplication::restoreOverrideCursor();
        Dialogs::critical(this, kTitle, error.message());
    }
}

// Pellaro's own connection is closed first, so that it does not hold a session on the server being
// stopped.
void TFormGerenciador::ActionStopMySqlExecute()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (DMPrincipal)
            DMPrincipal->velmdb().disconnect();
        TMySqlManager &manager = TMySqlManager::GetInstancia();
        manager.Stop(true);
        // Shows the state the manager reports instead of assuming that the stop worked.
        ServerStatusChanged(manager.IsServerRunning());
        QApplication::restoreOverrideCursor();
    } catch (const TecError &error) {
        QApplication::restoreOverrideCursor();
        Dialogs::critical(this, kTitle, error.message());
    }
}

void TFormGerenciador::ActionCreateBackupExecute()
{
    TfrmBackup form(this);
    form.exec();
}

// Leaves the program only on the dialog's own Restored result, which is 2 and so differs from
// QDialog's Accepted and Rejected. Any other result leaves Pellaro running as before.
void TFormGerenciador::ActionRestoreBackupExecute()
{
    TfrmRestauraBkp form(this);
    if (form.exec() == TfrmRestauraBkp::Restored) {
        // The restored tables take effect at the next start; the server stays stopped.
        m_leaveServer = true;
        // With either of these two flags set, closeEvent does not call Stop.
        m_stopped = true;
        QCoreApplication::exit(0);
    }
}

void TFormGerenciador::ActionConfigExecute()
{
    // One dialog edits the settings at a time: one open here or in Velmora comes forward.
    if (TFormConfig::AtivaAberto())
        return;
    {
        // The inner block destroys the dialog before the timer is set again from the settings. The
        // reset happens however the dialog ended, so the wait for the first check starts over.
        TFormConfig form(TFormConfig::Modo::Pellaro, this);
        form.exec();
    }
    ResetUpdateTimer();
}

// As the user's own request it may show the missing-site warning and the question about open
// programs; the timers' runs show neither.
void TFormGerenciador::ActionUpdateExecute()
{
    RunScheduledUpdate(true);
}

void TFormGerenciador::Timer1Timer()
{
    RunScheduledUpdate(false);
}

// Tests the conditions before starting a run. Otherwise every minute with Velmora or Dravik still
// open would bring another full check and another postponement balloon.
void TFormGerenciador::RetryPostponed()
{
    if (!UpdaterIsOpen() && TMySqlManager::GetInstancia().IsServerRunning() &&
        !OtherProgramsConnected())
        RunScheduledUpdate(false);
}

// One complete run: tables first, then programs, then the program files waiting to be put in
// place. It returns early, with the timer untouched, when the site is missing on a user's request
// or ScheduledUpdateAllowed says no.
void TFormGerenciador::RunScheduledUpdate(bool userAsked)
{
    m_tray->setToolTip(Hint());
    if (userAsked && !HasUpdateSite(this))
        return;
    const QString channel = ConfigSettings::CanalAtualizacao();
    if (!ScheduledUpdateAllowed(channel, UpdaterIsOpen(),
                                TMySqlManager::GetInstancia().IsServerRunning()))
        return;
    // Off for the whole run, so that no tick can start a second one while a dialog is open. It is
    // set again at the end.
    m_timer.stop();
    auto updater = std::make_unique<TFormAtualizadorNovo>(this);
    // The unique_ptr owns the window; FUpdater only points to it while the run lasts.
    FUpdater = updater.get();
    QStringList outcome;
    try {
        if (updater->CheckTableUpdates()) {
            // Stopping the server under Velmora or Dravik could cut a worksheet save in half:
            // the run waits for them, unless the user asks for it now.
            bool now = !OtherProgramsConnected();
            // Only a user who asked for the update gets the question. A timer's run goes straight
            // to postponing.
            if (!now && userAsked) {
                now = ConfirmStopUnderOtherPrograms(this, kTitle,
                                                    QStringLiteral("a atualização das tabelas"),
                                                    QStringLiteral("Deseja atualizar agora?"));
                if (now)
                    updater->Log(QStringLiteral("Atualização das tabelas confirmada pelo usuário "
                                                "com o Velmora ou o Dravik abertos."));
            }
            if (!now) {
                outcome << PostponeTables(*updater);
            } else {
                // Cleared before the update starts, whatever its result: after a failure the next
                // try comes with the next regular check and not a minute later.
                m_postponed = false;
                m_retry.stop();
                if (updater->UpdateTables()) {
                    ShowBalloon(kBalloonTitle, kTablesDone, false, 2000);
                    outcome << kTablesDone;
                } else {
                    // JvTrayIcon1DblClick opens the log only with icon 1, and the hint set below
                    // promises exactly that.
                    SetIcon(1);
                    m_tray->setToolTip(
                        QStringLiteral("Gerenciador Velmora. Clique duplo para ver o LOG."));
                    outcome << kTablesFailed;
                }
            }
        } else if (m_postponed) {
            m_postponed = false; // nothing waits any more
            m_retry.stop();
        }
        WaitMilliseconds(2);
        // Reached also when the tables were postponed or failed, since neither throws. A TecError
        // from the table steps skips the programs.
        if (updater->CheckProgramUpdates())
            RunProgramUpdate(*updater, outcome);
        MoveWaitingProgramFiles(true);
    } catch (const TecError &) {
        // The run ends here; its log already holds what went wrong.
    }
    // Done after the catch, so that a run cut short by an error is reported too, and before the
    // reset, which destroys the run it reads.
    ShowOutcome(updater->Run(), outcome);
    updater.reset();
    const int minutes = ConfigSettings::ProximaVerificacao();
    // With zero or less the timer stays off after this run.
    if (minutes > 0) {
        m_timer.setInterval(minutes * 60000);
        m_timer.start();
    }
}

// Records that the tables are waiting, starts the retry timer and returns the text for the
// outcome. While m_postponed is set, a click on the balloon starts the update.
QString TFormGerenciador::PostponeTables(TFormAtualizadorNovo &updater)
{
    const QString text =
        QStringLiteral("Atualização da base de dados adiada: o Velmora ou o Dravik está usando o "
                       "banco de dados. Ela será feita assim que nenhum deles estiver aberto, ou "
                       "agora pelo item \"Atualizar\".");
    updater.Log(text);
    // The table update does not run in this case, so the log with the postponement is saved here.
    updater.Run().SaveLog();
    m_postponed = true;
    // Starting an active timer would begin its minute anew. A regular check that postpones again
    // leaves the retry's rhythm alone.
    if (!m_retry.isActive())
        m_retry.start();
    // Stays until the next RunScheduledUpdate puts the plain hint back.
    m_tray->setToolTip(Hint() + QStringLiteral("\nAtualização da base de dados adiada."));
    ShowBalloon(kBalloonTitle, text, false, 10000);
    return text;
}

// A run that succeeded but updated nothing adds no line; if the outcome is still empty at the end,
// ShowOutcome writes that no updates were found.
void TFormGerenciador::RunProgramUpdate(TFormAtualizadorNovo &updater, QStringList &outcome)
{
    if (!updater.UpdatePrograms())
        outcome << kProgramsFailed;
    else if (updater.Run().Updated() > 0)
        outcome << kProgramsDone;
}

// Runs the chosen updates directly, without the check calls and the channel test of a scheduled
// run. Tables takes the first block, Programs the second, and Complete both.
void TFormGerenciador::RunForced(Force what)
{
    if (UpdaterIsOpen() || !HasUpdateSite(this))
        return;
    const bool wasActive = m_timer.isActive();
    m_timer.stop();
    auto updater = std::make_unique<TFormAtualizadorNovo>(this);
    FUpdater = updater.get();
    // Must come before the update calls below, which work on the same run.
    updater->SetForce(true);
    QStringList outcome;
    try {
        if (what != Force::Programs) {
            const bool ok = updater->UpdateTables();
            outcome << (ok ? kTablesDone : kTablesFailed);
            // With Complete the table result appears only in the window's notice, together with
            // that of the programs.
            if (what == Force::Tables) {
                // The balloon says why, where the desktop shows no window of Pellaro's.
                ShowBalloon(kBalloonTitle,
                            ok ? kTablesDone
                               : kTablesFailed + QLatin1Char('\n') + Reasons(updater->Run()),
                            !ok, ok ? 2000 : 3000);
            }
        }
        if (what != Force::Tables) {
            RunProgramUpdate(*updater, outcome);
            MoveWaitingProgramFiles(false);
        }
    } catch (const TecError &) {
        // The run ends here; its log already holds what went wrong.
    }
    ShowOutcome(updater->Run(), outcome);
    // Destroys the updater window only after ShowOutcome has read its run.
    updater.reset();
    // Waits a full interval again, with the length the timer already had. A timer that was never
    // given one has interval 0 and stays off.
    if (wasActive || m_timer.interval() > 0)
        m_timer.start();
}

// The callback prepares this process for being replaced: m_leaveServer keeps closeEvent from
// stopping the server, and m_beforeRestart, if set, is called last.
void TFormGerenciador::MoveWaitingProgramFiles(bool includeVelmora)
{
    // Velmora only after a scheduled run; Velmora takes it itself at its next start otherwise.
    UpdateProgramsAfterUpdateRun(includeVelmora, [this] {
        m_leaveServer = true; // the new Pellaro finds the server running
        if (m_beforeRestart)
            m_beforeRestart();
    });
}

void TFormGerenciador::ActionForceTablesExecute()
{
    RunForced(Force::Tables);
}

void TFormGerenciador::ActionForceProgramsExecute()
{
    RunForced(Force::Programs);
}

void TFormGerenciador::ActionForceCompleteExecute()
{
    RunForced(Force::Complete);
}

// Anything but a clear yes counts as no. Both the exit command and the window's close box ask
// through here.
bool TFormGerenciador::ConfirmaSaida()
{
    return Dialogs::question(this, kTitle, QStringLiteral("Confirma saida do sistema?")) ==
           QMessageBox::Yes;
}

void TFormGerenciador::ActionSairExecute()
{
    if (ConfirmaSaida())
        CloseForExit();
}

// m_exiting is set before close(), so closeEvent does not ask a second time and a server stopping
// on the way out is not started again.
void TFormGerenciador::CloseForExit()
{
    m_exiting = true;
    close();
}

void TFormGerenciador::ActionVerLogExecute()
{
    const QString log = LogToShow();
    // Holds the path by value, because the same handler is passed on to DesktopOpen::open and must
    // not depend on this function's variables.
    const auto cannotOpen = [this, log](const QString &reason) {
        Dialogs::warning(this, kTitle,
                         QStringLiteral("Não foi possível abrir o log da atualização (%1): %2.")
                             .arg(QDir::toNativeSeparators(log), reason));
    };
    if (!QFileInfo::exists(log))
        cannotOpen(QStringLiteral("o arquivo não existe"));
    else
        DesktopOpen::open(log, this, cannotOpen);
}

// Icon 1 means a running server or a table update that failed; with the stopped icon a double
// click does nothing.
void TFormGerenciador::JvTrayIcon1DblClick()
{
    if (m_icon == 1)
        ActionVerLogExecute();
}

// The one place where leaving stops the server. The order is fixed: ask, close the own connection,
// stop the server, accept, end the event loop. A refusal returns before anything has changed.
void TFormGerenciador::closeEvent(QCloseEvent *event)
{
    // The menu window's close box is the menu's "Sair", with its question. The answer is acted
    // on in this event: a close asked for from inside it would be ignored.
    if (m_window && !m_exiting) {
        if (!ConfirmaSaida()) {
            event->ignore();
            return;
        }
        // From here ServerStatusChanged takes the stop below as intended and does not schedule a
        // restart.
        m_exiting = true;
    }
    if (DMPrincipal)
        DMPrincipal->velmdb().disconnect();
    WaitMilliseconds(1);
    // Skipped when the server is to go on running for a new Pellaro, when a restore has already
    // left it stopped, or when an earlier close event stopped it.
    if (!m_leaveServer && !m_stopped) {
        TMySqlManager::GetInstancia().Stop(true);
        m_stopped = true;
    }
    event->accept();
    // Ends the event loop explicitly: a form that lives only in the tray has no visible window
    // whose closing would do it.
    QCoreApplication::exit(0);
}
