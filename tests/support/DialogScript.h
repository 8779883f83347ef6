#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QPrinter>
#include <deque>
#include <functional>

// Answers the program's message boxes, file and print dialogs and password prompts in a test.
// Answers are taken in order; when none is queued a box gets its first button (Ok/Yes), a file
// dialog and a password or text prompt are cancelled and a print dialog is accepted with the
// printer as it stands. Every request is recorded, so a test can check the texts the user would
// have seen.
class DialogScript
{
public:
    DialogScript()
    {
        m_previous = Dialogs::setHook([this](const Dialogs::Request &r) {
            m_seen << r;
            if (m_answers.empty()) {
                Dialogs::Answer a;
                if (r.kind == Dialogs::Kind::Password || r.kind == Dialogs::Kind::Text)
                    a.button = QMessageBox::Cancel;
                else
                    a.button =
                        r.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
                return a;
            }
            Queued q = m_answers.front();
            m_answers.pop_front();
            if (r.kind == Dialogs::Kind::Print && r.printer && q.printer)
                q.printer(*r.printer);
            return q.answer;
        });
    }
    ~DialogScript() { Dialogs::setHook(std::move(m_previous)); }
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    void answer(QMessageBox::StandardButton button) { m_answers.push_back({{button, {}}, {}}); }
    // `filter`: the one the user leaves chosen in a save dialog (empty: the first one).
    void answerPath(const QString &path, const QString &filter = {})
    {
        m_answers.push_back({{QMessageBox::Ok, path, filter}, {}});
    }
    // A password or text prompt answered with `text` (Ok).
    void answerText(const QString &text) { m_answers.push_back({{QMessageBox::Ok, text}, {}}); }
    // Accepts the next print dialog after `setUp` has chosen the printer as a user would.
    void answerPrint(std::function<void(QPrinter &)> setUp)
    {
        m_answers.push_back({{QMessageBox::Ok, {}}, std::move(setUp)});
    }

    const QList<Dialogs::Request> &seen() const { return m_seen; }
    QStringList texts() const
    {
        QStringList out;
        for (const auto &r : m_seen)
            out << r.text;
        return out;
    }
    void clear() { m_seen.clear(); }

private:
    struct Queued
    {
        Dialogs::Answer answer;
        std::function<void(QPrinter &)> printer;
    };

    Dialogs::Hook m_previous;
    std::deque<Queued> m_answers;
    QList<Dialogs::Request> m_seen;
};
