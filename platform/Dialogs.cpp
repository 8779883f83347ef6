#include "platform/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSet>
#include <QTreeView>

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

// Keeps the keys meant for a dialog inside it. A key that answers the dialog may still be held
// down when the dialog closes; its auto-repeat would then reach the window beneath, where the
// same mnemonic presses another button (Alt+N: "Não" in the box, "Ca&ncelar" in the form).
// The keys pressed in the dialog are followed until they are released, and their repeats after
// the dialog closed are dropped. A fresh press is the user's and goes through.
class KeyGuard : public QObject
{
public:
    explicit KeyGuard(QDialog &dialog) : m_dialog(&dialog) { qApp->installEventFilter(this); }
    ~KeyGuard() override { qApp->removeEventFilter(this); }

    // The dialog has closed: the guard lives on, on its own, while one of its keys is held.
    void dialogClosed()
    {
        m_dialog = nullptr;
        if (m_held.isEmpty())
            delete this;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
            type != QEvent::ShortcutOverride)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (m_dialog) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (!widget || widget->window() != m_dialog || key->isAutoRepeat())
                return false;
            if (type == QEvent::KeyRelease)
                m_held.remove(key->key());
            else
                m_held.insert(key->key());
            return false;
        }
        if (!m_held.contains(key->key()))
            return false;
        if (!key->isAutoRepeat()) {
            m_held.remove(key->key());
            if (m_held.isEmpty())
                deleteLater();
            if (type != QEvent::KeyRelease)
                return false; // pressed again
        }
        key->accept(); // an accepted override keeps the key from the window's shortcuts
        return true;
    }

private:
    QPointer<QDialog> m_dialog;
    QSet<int> m_held;
};

// The window manager draws a box's title in its own bar, beside the window's icon and buttons,
// and cuts a title longer than the box. A box is made wide enough for its title, measured in a
// bold application font, with room for those.
void fitTitle(QMessageBox &message)
{
    constexpr int TitleBarExtras = 120; // the icon, the bar's buttons and their spacing
    QFont font = message.font();
    font.setBold(true);
    const int width = QFontMetrics(font).horizontalAdvance(message.windowTitle()) + TitleBarExtras;
    if (auto *grid = qobject_cast<QGridLayout *>(message.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount()); // owned by the layout
}

int exec(QDialog &dialog)
{
    auto *guard = new KeyGuard(dialog);
    const int result = dialog.exec();
    guard->dialogClosed();
    return result;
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
    fitTitle(message);
    keepOver(message, parent);
    if (exec(message) == -1)
        return QMessageBox::Cancel;
    return message.standardButton(message.clickedButton());
}

// Qt's list of files writes sizes and dates in the system's locale, whatever the program's:
// these columns show them in the program's (QLocale()), as the rest of the dialog.
class FileListInProgramLocale : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (files && role == Qt::DisplayRole) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == SizeColumn && !files->isDir(source))
                return QLocale().formattedDataSize(files->size(source));
            if (index.column() == DateColumn)
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int SizeColumn = 1;
    static constexpr int DateColumn = 3;
};

// Room for the list's columns: the name takes what the others, each as wide as its contents,
// leave of a dialog wider than Qt's default (within the screen).
void giveRoomToColumns(QFileDialog &dialog, QWidget *parent)
{
    if (auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *columns = list->header();
        columns->setStretchLastSection(false);
        columns->setSectionResizeMode(QHeaderView::ResizeToContents);
        columns->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() * 9 / 10 : QSize(900, 600);
    dialog.resize(std::min(900, room.width()), std::min(560, room.height()));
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
    dialog.setProxyModel(new FileListInProgramLocale(&dialog)); // the dialog owns it
    giveRoomToColumns(dialog, parent);
    keepOver(dialog, parent);
    if (exec(dialog) != QDialog::Accepted)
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
    return exec(dialog) == QDialog::Accepted;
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
    if (exec(dialog) != QDialog::Accepted)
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
