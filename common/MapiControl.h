#pragma once

#include <QObject>
#include <QStringList>

// Hands one message to the user's mail program, which shows it for the user to address and
// send; the system never sends mail itself. The hand-off runs `xdg-email` with an argument
// list (never through a shell, since subjects carry data texts) and waits, with the event loop
// running, until it returns.
class TMapiControl : public QObject
{
    Q_OBJECT

public:
    // The outcome, as the events report it. xdg-email cannot tell a cancel from a success,
    // so there is no "user abort".
    enum Result
    {
        Success,
        MailProgramMissing, // no mail program could be started
        Failed,             // the mail program refused the message
    };
    Q_ENUM(Result)

    explicit TMapiControl(QObject *owner = nullptr);

    QString Subject;
    QString Body;
    // Kept for the callers; the user's mail program chooses the sender itself.
    QString FromName;
    QString FromAdress;
    QStringList Recipients;
    QStringList CopyTo;
    QStringList BlindCopyTo;
    // Full paths of the files to attach.
    QStringList AttachedFiles;
    // Filled by Sendmail with the file-name part of each attachment.
    QStringList DisplayFileName;
    // xdg-email always shows the message before it is sent, so both are kept for the callers.
    bool ShowDialog = false;
    bool UseAppHandle = false;

    // The program and arguments that hand the current properties over.
    QString program() const;
    QStringList arguments() const;

    // Hands the message over; reports the outcome through the signals as well.
    Result Sendmail();

    // Replaces "xdg-email" for every instance (tests put a recorder in its place); an empty
    // name restores it. Returns the previous program.
    static QString setProgram(const QString &program);

signals:
    void OnSuccess();
    // The exit code of the hand-off, -1 when it did not start or crashed.
    void OnMapiError(int code);
};
