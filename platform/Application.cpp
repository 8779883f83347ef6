/*
 * Sets the locale and Qt's translations at start-up, then guards event delivery against escaping
 * exceptions. Two translators are stacked: Qt's own catalogue and a small table installed after
 * it, which Qt therefore asks first. An exception caught in notify goes to report, which logs it,
 * clears the cursor and shows one box at a time.
 */
#include "platform/Application.h"

#include "platform/Dialogs.h"
#include "platform/Error.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts of Qt's file dialogs that its Portuguese translation leaves in English.
class MissingQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    // A QTranslator with no loaded file counts as empty, and installTranslator returns false for
    // an empty one; loadQtTranslations would then report failure.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const std::pair<const char *, const char *> texts[] = {{"Folder", "Pasta"},
                                                                      {"Drive", "Unidade"},
                                                                      {"Shortcut", "Atalho"},
                                                                      {"File", "Arquivo"},
                                                                      {"Unknown", "Desconhecido"}};
        for (const auto &[english, portuguese] : texts) {
            if (qstrcmp(source, english) == 0)
                return QString::fromUtf8(portuguese);
        }
        // A null string means "not found", so Qt goes on to the next translator. For example,
        // "Folder" gives "Pasta" here, while an unlisted text falls through to the qtbase
        // catalogue.
        return {};
    }
};

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (!loadQtTranslations(*this))
        qWarning("Qt's Portuguese translations are missing; Qt's dialogs will speak English.");
}

Application::~Application() = default;

bool Application::loadQtTranslations(QCoreApplication &application)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(&application); // the application owns it
    // Tries the most specific name first, such as qtbase_pt_BR.qm, then shorter ones such as
    // qtbase_pt.qm.
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    // The table is created only when the catalogue was installed, since it merely completes it.
    return QCoreApplication::installTranslator(translator) &&
           QCoreApplication::installTranslator(new MissingQtTexts(&application));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const TecError &error) {
        report(error.message());
    } catch (const std::exception &error) {
        report(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        report(QStringLiteral("Erro desconhecido."));
    }
    // The handler did not finish, so the event is reported as not handled.
    return false;
}

void Application::report(const QString &message)
{
    qCritical("Erro não tratado: %s", qUtf8Printable(message));
    // A wait cursor left by the interrupted command would stay for good.
    while (overrideCursor())
        restoreOverrideCursor();
    // An error while the box is up (a paint that keeps failing) is only logged: one box at a
    // time, never a cascade of them.
    if (m_reporting)
        return;
    // The box runs its own event loop, so notify can catch another exception and enter report
    // again before critical returns.
    m_reporting = true;
    Dialogs::critical(activeWindow(), applicationName(),
                      QString::fromUtf8("Ocorreu um erro e a operação não foi concluída:\n\n") +
                          message);
    m_reporting = false;
}
