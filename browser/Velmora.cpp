#include "browser/Velmora.h"

#include "browser/ComandosTEC.h"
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
#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QTimer>
#include <QWindow>
#include <thread>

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

namespace {

// Meanwhile, on another thread, the database driver's plugin is loaded (with the client library
// it links; no driver is made there, see Connection::moveToThread), the fonts are looked up (the
// system's font configuration read, the font list built) and the image-format plugins are loaded
// (the main window's menu bar has its standard icons probed by every one of them), so that none of
// it waits in the start: the splash paints, the data modules connect and the main window is built
// at once.
std::jthread PreparaPartida()
{
    return std::jthread([] {
        Connection::loadDriver();
        QFontMetrics(QGuiApplication::font()).height();
        QBuffer vazio;
        vazio.open(QIODevice::ReadOnly);
        QImageReader(&vazio).canRead();
    });
}

} // namespace

int ExecutaVelmora(int &argc, char **argv)
{
    Application app(argc, argv);
    const std::jthread preparo = PreparaPartida();
    QApplication::setApplicationName(QStringLiteral("Velmora"));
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
    // The tariff is read while the start goes on and the main window is built and shown.
    dm.LeTECAoConectar();
    const bool aberto = dm.Conecta(QCoreApplication::arguments());
    // Unconnected, the user gave up in the settings dialog: a choice, not a failure.
    if (!dm.dbt_tec().isConnected())
        return 0;
    if (!aberto)
        return 1; // the tables could not be read; the user was told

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

// Fills the main window's grid at start and refreshes its panels. The rows read on a second
// connection (IniciaLeituraTEC) go in as soon as they are there, so that a window not painted
// yet paints with them; without such a read, the window is exposed and painted first. While
// the window is on screen without its rows the wait cursor shows. A user who types or clicks
// before that gets the rows first, so the key or click acts on them as it would afterwards.
// The start-up notices wait until the window is on screen with its rows.
class PreenchimentoInicial : public QObject
{
public:
    PreenchimentoInicial(TVelmFormTEC01 &form, Tdm1 &dm)
        : QObject(&form), m_form(form), m_janela(form.windowHandle()), m_dm(dm)
    {
        form.Comandos().SeguraAvisos();
        // The window's own events and the user's, wherever they go.
        QCoreApplication::instance()->installEventFilter(this);
        connect(&dm, &Tdm1::leituraTECConcluida, this, [this] { preenche(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_janela && event->type() == QEvent::Expose && !m_exposta &&
            m_janela->isExposed()) {
            m_exposta = true;
            if (m_dm.LeituraTECPronta()) {
                preenche(); // before the window paints itself, which it then does with the rows
            } else if (!m_feito) {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                m_cursor = true;
                // Posted, so that the window paints itself first.
                if (!m_dm.LendoTEC())
                    QTimer::singleShot(0, this, [this] { preenche(); });
            }
            termina();
        } else if (doUsuario(event->type()) && !preenche()) {
            return true; // the program ends: the tables could not be read
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool doUsuario(QEvent::Type tipo)
    {
        switch (tipo) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
            return true;
        default:
            return false;
        }
    }

    // False when the tables cannot be read: the user was told, and the message loop ends.
    bool preenche()
    {
        if (m_feito)
            return true;
        m_feito = true;
        if (!m_cursor)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        // The painted window reaches the screen before a wait.
        if (m_exposta && !m_dm.LeituraTECPronta())
            QGuiApplication::sync();
        if (!m_dm.AbreTEC()) {
            QCoreApplication::exit(1);
            return false;
        }
        m_dm.RedrawBotoes();
        QApplication::restoreOverrideCursor();
        m_preenchida = true;
        termina();
        return true;
    }

    void termina()
    {
        if (!m_preenchida || !m_exposta || m_terminado)
            return;
        m_terminado = true;
        QCoreApplication::instance()->removeEventFilter(this);
        m_form.Comandos().LiberaAvisos();
        deleteLater();
    }

    TVelmFormTEC01 &m_form;
    QWindow *m_janela;
    Tdm1 &m_dm;
    bool m_exposta = false;
    bool m_cursor = false;
    bool m_feito = false;      // the fill was tried
    bool m_preenchida = false; // and the rows are in
    bool m_terminado = false;
};

} // namespace

void PreencheAoMostrar(TVelmFormTEC01 &form, Tdm1 &dm)
{
    form.createWinId();
    new PreenchimentoInicial(form, dm);
}
