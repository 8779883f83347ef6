#include "manager/Pellaro.h"

#include "common/ConfigSettings.h"
#include "common/DataModulePrincipal.h"
#include "common/VelmTools.h"
#include "common/controls/MySqlManagerImpl.h"
#include "manager/UnitGerenciador.h"
#include "platform/Application.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
}

} // namespace

int RunPellaro(int argc, char *argv[])
{
    Application app(argc, argv);
    // One Pellaro per user and installation: a second start brings the running one's window
    // forward, so that it can be found again also without a notification area.
    SingleInstance instance(NomeInstanciaPellaro());
    if (!instance.acquire()) {
        instance.activateRunning();
        return 0;
    }

    // SIGTERM (the session ending, Velmora replacing Pellaro) ends Pellaro but leaves the server
    // to the programs still using it; only "Sair" stops it. Handled from the start, so a signal
    // during the first settings access is not lost.
    bool terminated = false;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&terminated] {
            char byte = 0;
            [[maybe_unused]] const ssize_t n = ::read(signalPipe[1], &byte, 1);
            terminated = true;
            QCoreApplication::exit(0);                                // a modal dialog's loop
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); }); // the main loop
        });
        struct sigaction action = {};
        action.sa_handler = onTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }

    // Checked before the first settings access, which would create the file.
    SetMissingIniHandler(ConfigSettings::Informa);
    const bool configMissing = !QFile::exists(GetIniFilename());
    ConfigSettings::GravaVersaoPrograma(GetAppName() + QStringLiteral(".exe"), GetAppVersion());
    QApplication::setQuitOnLastWindowClosed(false);
    // Icons of the menu window from Debian's default theme where the desktop's lacks them.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    TMySqlManager::GetInstancia().SetMySqlFile(GetTecFolder() +
                                               QStringLiteral("mysql/bin/mysqld-opt"));
    TDMPrincipal dataModule(nullptr, TDMPrincipal::serverControlFor(GetAppName()));
    TFormGerenciador form;
    form.SetBeforeRestart([&instance] { instance.release(); });
    QObject::connect(&instance, &SingleInstance::activationRequested, &form,
                     &TFormGerenciador::ShowMenuWindow);

    QMetaObject::invokeMethod(
        &form, [&form, configMissing] { form.Iniciar(configMissing); }, Qt::QueuedConnection);
    const int code = terminated ? 0 : QApplication::exec();
    form.SetLeaveServerRunning(terminated);
    form.CloseForExit();
    return code;
}
