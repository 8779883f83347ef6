#include "browser/Velmora.h"

#include "browser/DataForm.h"
#include "browser/Form01.h"
#include "common/ConfigSettings.h"
#include "common/DataModuleEmail.h"
#include "common/DataModulePrincipal.h"
#include "common/DataModuleacHTTP.h"
#include "common/RegTools.h"
#include "common/UnitSplashForm.h"
#include "common/UpdateFiles.h"
#include "common/VelmTools.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/SingleInstance.h"
#include "platform/dataset/Connection.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <QWindow>

void GravaLoginInstalacao()
{
    const InstallationLogin login = GetInstallationLogin();
    // Without the installation's login file there is nothing to write; what the settings
    // already hold stays.
    if (login.user.isEmpty())
        return;
    ConfigSettings::GravaLoginBanco(login.user, login.password);
}

void VerificaAno(const QDate &hoje)
{
    const QString ano = QString::number(hoje.year());
    if (ConfigSettings::Ano() != ano) {
        // Pellaro's next check then fetches every table again. The year is kept only once they
        // are gone, so a start that could not erase them tries again.
        if (ConfigSettings::ApagaVersoesTabelas())
            ConfigSettings::GravaAno(ano);
    }
}

void RegistraVersao()
{
    ConfigSettings::GravaVersaoPrograma(GetAppName() + QStringLiteral(".exe"), GetAppVersion());
}

void RegistraPellaro()
{
    if (ConfigSettings::PellaroNoLogon())
        DoAppToRun(GetPellaroAppName(), QLatin1Char('"') +
                                            QFileInfo(GetPellaroApp()).absoluteFilePath() +
                                            QLatin1Char('"'));
}

void SubstituiProgramasPendentes(SingleInstance &instancia)
{
    // A Velmora that replaces itself starts its new version, which must find the instance free.
    UpdateProgramsAtStart([&instancia] { instancia.release(); });
}

void RegistraVersaoDravik()
{
    // Dravik is replaced only by Velmora's start, so its version is recorded here.
    ConfigSettings::GravaVersaoPrograma(QStringLiteral("Dravik.exe"),
                                        GetAppVersion(GetTecFolder() + QStringLiteral("Dravik")));
}

int ExecutaVelmora(int &argc, char **argv)
{
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    SetMissingIniHandler(ConfigSettings::Informa);

    try {
        GravaLoginInstalacao();
        VerificaAno(QDate::currentDate());
        RegistraVersao();
        RegistraPellaro();
    } catch (const TecError &e) {
        Dialogs::critical(nullptr, QStringLiteral("Velmora"), e.message());
        return 1;
    }

    SingleInstance instancia(NomeInstanciaVelmora());
    if (!instancia.acquire()) {
        instancia.activateRunning();
        return 0;
    }

    try {
        SubstituiProgramasPendentes(instancia);
        RegistraVersaoDravik();
    } catch (const TecError &e) {
        Dialogs::critical(nullptr, QStringLiteral("Velmora"), e.message());
        return 1;
    }

    return AbreVelmora(&instancia);
}

int AbreVelmora(SingleInstance *instancia, std::function<void(bool)> controleServidor)
{
    TDMacHTTP http(TDMacHTTP::Kind::Browser);
    TDMPrincipal principal;
    TDMEmail email;

    auto splash = std::make_unique<TSplashForm>();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    Tdm1 dm(nullptr, std::move(controleServidor));
    if (!dm.Conecta(QCoreApplication::arguments()))
        return 1;
    if (!dm.dbt_tec().isConnected())
        return 1;

    splash->Progress(100, 100);
    splash->hide();
    TVelmFormTEC01 form(dm);
    if (instancia) {
        QObject::connect(instancia, &SingleInstance::activationRequested, &form, [&form] {
            form.showMaximized();
            form.raise();
            form.activateWindow();
        });
    }
    // The window first: reading the tariff is the longest step of the start.
    PreencheAoMostrar(form, dm);
    form.showMaximized();
    return QCoreApplication::exec();
}

namespace {

// Runs a step once a window has been exposed and painted.
class AoExpor : public QObject
{
public:
    AoExpor(QWindow *janela, std::function<void()> passo)
        : QObject(janela), m_janela(janela), m_passo(std::move(passo))
    {
        janela->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_janela && event->type() == QEvent::Expose && m_janela->isExposed()) {
            m_janela->removeEventFilter(this);
            // Posted, so that the window paints itself first.
            QTimer::singleShot(0, m_janela, [passo = std::move(m_passo)] { passo(); });
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWindow *m_janela;
    std::function<void()> m_passo;
};

} // namespace

void PreencheAoMostrar(TVelmFormTEC01 &form, Tdm1 &dm)
{
    form.createWinId();
    new AoExpor(form.windowHandle(), [&dm] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The painted window reaches the screen before the wait.
        QGuiApplication::sync();
        if (!dm.AbreTEC()) {
            QCoreApplication::exit(1);
            return;
        }
        dm.RedrawBotoes();
        QApplication::restoreOverrideCursor();
    });
}
