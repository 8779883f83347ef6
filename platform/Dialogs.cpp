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

// A dialog over a window that stays on top stays on top too: the window manager would
// otherwise open it behind that window, where the user cannot reach it.
void keepOver(QDialog &dialog, QWidget *parent)
{
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
}

QMessageBox::StandardButton box(QWidget *parent, Kind kind, const QString &title,
                                const QString &text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton)
{
    if (const Hook &hook = currentHook())
        return hook(Request{kind, title, text, {}, buttons}).button;
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == Kind::Warning)
        icon = QMessageBox::Warning;
    else if (kind == Kind::Critical)
        icon = QMessageBox::Critical;
    else if (kind == Kind::Question)
        icon = QMessageBox::Question;
    QMessageBox message(icon, title, text, buttons, parent);
    message.setDefaultButton(defaultButton);
    keepOver(message, parent);
    if (message.exec() == -1)
        return QMessageBox::Cancel;
    return message.standardButton(message.clickedButton());
}

QString file(QWidget *parent, Kind kind, const QString &caption, const QString &start,
             const QString &filter, QString *selectedFilter = nullptr)
{
    if (const Hook &hook = currentHook()) {
        const Answer answer = hook(Request{kind, caption, start, filter, {}});
        if (selectedFilter)
            *selectedFilter = answer.filter.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0)
                                                      : answer.filter;
        return answer.path;
    }
    QFileDialog dialog(parent, caption, start, filter);
    if (kind == Kind::OpenFile) {
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else if (kind == Kind::SaveFile) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    }
    keepOver(dialog, parent);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().value(0);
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
                     const QString &filter, QString *selectedFilter)
{
    return file(parent, Kind::SaveFile, caption, start, filter, selectedFilter);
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
    keepOver(dialog, parent);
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
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextEchoMode(kind == Kind::Password ? QLineEdit::Password : QLineEdit::Normal);
    keepOver(dialog, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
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
