#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the platform and database layers. Slots that the user triggers
// catch it and show its message; nothing below the windows shows a message by itself.
class TecError : public std::runtime_error
{
public:
    explicit TecError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};
