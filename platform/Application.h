#pragma once

#include <QApplication>

// The application object of every program. It makes Brazilian Portuguese the programs' locale
// (dates dd/mm/yyyy, the decimal comma) and loads Qt's own texts in it (the buttons of message
// boxes, the file and print dialogs), and it is the last resort for an exception that a handler
// let escape: the error is shown and the program goes on, instead of ending with the user's
// work.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);
    ~Application() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // Installs Qt's Portuguese translations, completed with the few texts of the file dialogs
    // they lack; false when they are not installed on the machine.
    static bool loadQtTranslations(QCoreApplication &application);

private:
    void report(const QString &message);

    bool m_reporting = false;
};
