/*
 * Runs a fixed-size, frameless window that stays on top; a new text is painted at once because the
 * caller's work holds up the event loop.
 */
#include "common/aguarde.h"

#include "common/WindowPlacement.h"
#include "ui_aguarde.h"

TFormAguarde::TFormAguarde(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(new Ui::TFormAguarde)
{
    ui->setupUi(this);
    setFixedSize(size());
}

TFormAguarde::~TFormAguarde() = default;

void TFormAguarde::SetTexto(const QString &text)
{
    ui->Label1->setText(text);
    RepaintNow(this);
}

// The busy gauge runs while the window is shown.
void TFormAguarde::showEvent(QShowEvent *event)
{
    CentreOnScreen(this);
    ui->Animate1->setRange(0, 0);
    QWidget::showEvent(event);
}

void TFormAguarde::hideEvent(QHideEvent *event)
{
    // A range of 0 to 0 means busy; 0 to 1 ends that.
    ui->Animate1->setRange(0, 1);
    ui->Animate1->reset();
    QWidget::hideEvent(event);
}
