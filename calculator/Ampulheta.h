#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

// The hourglass for the length of a scope; restored however the scope is left. Does nothing
// without a GUI application (tests of the data modules) or off its thread (a second station's
// data module in a test).
class Ampulheta
{
public:
    Ampulheta()
        : m_ativa(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
                  QThread::currentThread() == QCoreApplication::instance()->thread())
    {
        if (m_ativa)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Ampulheta()
    {
        if (m_ativa)
            QGuiApplication::restoreOverrideCursor();
    }
    Ampulheta(const Ampulheta &) = delete;
    Ampulheta &operator=(const Ampulheta &) = delete;

private:
    bool m_ativa;
};
