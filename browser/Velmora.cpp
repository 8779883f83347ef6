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

    TDMacHTTP http(TDMacHTTP::Kind::Browser);
    TDMPrincipal principal;
    TDMEmail email;

    auto splash = std::make_unique<TSplashForm>();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    Tdm1 dm;
    if (!dm.DataModuleCreate(QCoreApplication::arguments()))
        return 1;
    if (!dm.dbt_tec().isConnected())
        return 1;

    splash->Progress(100, 100);
    splash->hide();
    TVelmFormTEC01 form(dm);
    QObject::connect(&instancia, &SingleInstance::activationRequested, &form, [&form] {
        form.showMaximized();
        form.raise();
        form.activateWindow();
    });
    form.showMaximized();
    return app.exec();
}
