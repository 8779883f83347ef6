/*
 * Shows a month calendar that closes on a key press, whether the key reaches the window itself or
 * a part of the calendar.
 */
#include "common/Calendario.h"

#include "common/About.h"
#include "ui_Calendario.h"

#include <QKeyEvent>

TFormCalendario::TFormCalendario(QWidget *parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(new Ui::TFormCalendario)
{
    ui->setupUi(this);
    setWindowTitle(QString::fromUtf8(kNomeEditora));
    // The calendar's own parts take the keys first; every one of them closes the window.
    ui->MonthCalendar1->installEventFilter(this);
    // Only the parts that exist now get the filter, so this must follow setupUi.
    for (QWidget *part : ui->MonthCalendar1->findChildren<QWidget *>())
        part->installEventFilter(this);
}

TFormCalendario::~TFormCalendario() = default;

bool TFormCalendario::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        close();
        // The key is consumed, so the calendar does not also act on it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormCalendario::keyPressEvent(QKeyEvent *)
{
    close();
}
