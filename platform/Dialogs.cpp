#include "platform/Dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

namespace Dialogs {
namespace {

Hook &currentHook()
{
    static Hook hook;
    return hook;
}

QMessageBox::StandardButton box(QWidget *parent, Kind kind, const QString &title,
                                const QString &text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton)
{
    if (const Hook &hook = currentHook())
        return hook(Request{kind, title, text, {}, buttons}).button;
    switch (kind) {
    case Kind::Warning:
        return QMessageBox::warning(parent, title, text, buttons, defaultButton);
    case Kind::Critical:
        return QMessageBox::critical(parent, title, text, buttons, defaultButton);
    case Kind::Question:
        return QMessageBox::question(parent, title, text, buttons, defaultButton);
    default:
        return QMessageBox::information(parent, title, text, buttons, defaultButton);
    }
}

QString file(QWidget *parent, Kind kind, const QString &caption, const QString &start,
             const QString &filter)
{
    if (const Hook &hook = currentHook())
        return hook(Request{kind, caption, start, filter, {}}).path;
    switch (kind) {
    case Kind::OpenFile:
        return QFileDialog::getOpenFileName(parent, caption, start, filter);
    case Kind::SaveFile:
        return QFileDialog::getSaveFileName(parent, caption, start, filter);
    default:
        return QFileDialog::getExistingDirectory(parent, caption, start);
    }
}

} // namespace

Hook setHook(Hook hook)
{
    Hook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text)
{
    return box(parent, Kind::Information, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text)
{
    return box(parent, Kind::Warning, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text)
{
    return box(parent, Kind::Critical, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton)
{
    return box(parent, Kind::Question, title, text, buttons, defaultButton);
}

QString openFileName(QWidget *parent, const QString &caption, const QString &start,
                     const QString &filter)
{
    return file(parent, Kind::OpenFile, caption, start, filter);
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &start,
                     const QString &filter)
{
    return file(parent, Kind::SaveFile, caption, start, filter);
}

QString existingDirectory(QWidget *parent, const QString &caption, const QString &start)
{
    return file(parent, Kind::Folder, caption, start, {});
}

bool print(QWidget *parent, const QString &title, QPrinter &printer, int pageCount)
{
    if (const Hook &hook = currentHook()) {
        Request request{Kind::Print, title, {}, {}, QMessageBox::Ok | QMessageBox::Cancel};
        request.printer = &printer;
        return hook(request).button != QMessageBox::Cancel;
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    dialog.setMinMax(1, std::max(1, pageCount));
    return dialog.exec() == QDialog::Accepted;
}

namespace {

std::optional<QString> prompt(QWidget *parent, Kind kind, const QString &title,
                              const QString &label)
{
    if (const Hook &hook = currentHook()) {
        const Answer answer = hook(Request{kind, title, label, {}, QMessageBox::Ok});
        if (answer.button != QMessageBox::Ok)
            return std::nullopt;
        return answer.path;
    }
    bool ok = false;
    const QString typed = QInputDialog::getText(
        parent, title, label, kind == Kind::Password ? QLineEdit::Password : QLineEdit::Normal, {},
        &ok);
    if (!ok)
        return std::nullopt;
    return typed;
}

} // namespace

std::optional<QString> password(QWidget *parent, const QString &title, const QString &label)
{
    return prompt(parent, Kind::Password, title, label);
}

std::optional<QString> text(QWidget *parent, const QString &title, const QString &label)
{
    return prompt(parent, Kind::Text, title, label);
}

} // namespace Dialogs
