#include "common/Prgrs.h"

#include "ui_Prgrs.h"

#include <QGuiApplication>
#include <QScreen>

TFPrgrs::TFPrgrs(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(std::make_unique<Ui::FPrgrs>())
{
    ui->setupUi(this);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFPrgrs::~TFPrgrs() = default;

void TFPrgrs::start(int count)
{
    // The bar fills as pages are done; at least one step, so that it never turns into a busy
    // indicator.
    ui->PB->setRange(0, qMax(1, count));
    ui->PB->setValue(0);
    showPage(1, count);
    show();
    repaint();
}

void TFPrgrs::showPage(int page, int count)
{
    ui->Accion->setText(QStringLiteral("Página... %1 de %2").arg(page).arg(count));
    ui->Accion->repaint();
}

void TFPrgrs::step()
{
    ui->PB->setValue(qMin(ui->PB->maximum(), ui->PB->value() + 1));
    ui->PB->repaint();
}
