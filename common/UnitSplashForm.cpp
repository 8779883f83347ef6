#include "common/UnitSplashForm.h"

#include "common/WindowPlacement.h"
#include "ui_UnitSplashForm.h"

#include <QPointer>

namespace {

QPointer<TSplashForm> &current()
{
    static QPointer<TSplashForm> splash;
    return splash;
}

} // namespace

TSplashForm::TSplashForm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), ui(new Ui::TSplashForm)
{
    ui->setupUi(this);
    setFixedSize(size());
    current() = this;
}

TSplashForm::~TSplashForm() = default;

TSplashForm *TSplashForm::Current()
{
    return current();
}

void TSplashForm::showEvent(QShowEvent *event)
{
    CentreOnScreen(this);
    QWidget::showEvent(event);
}

void TSplashForm::Progress(int maximum, int position)
{
    // The gauge would paint itself at once, and again with the text: it waits for the text.
    ui->GBarra->setUpdatesEnabled(false);
    ui->GBarra->setMaximum(maximum);
    ui->GBarra->setValue(position);
    ui->GBarra->setUpdatesEnabled(true);
    repintaEtapa();
}

void TSplashForm::Progress(int maximum, int position, const QString &text)
{
    if (!text.isEmpty() && text != m_texto) {
        m_texto = text;
        ui->lbabertura->setText(text);
    }
    Progress(maximum, position);
}

void TSplashForm::SetTexto(const QString &text)
{
    if (text == m_texto)
        return;
    m_texto = text;
    ui->lbabertura->setText(text);
    repintaEtapa();
}

void TSplashForm::repintaEtapa()
{
    // The picture stays as it is: only the text and the gauge are painted again.
    RepaintNow(this, ui->lbabertura->geometry().united(ui->GBarra->geometry()));
}
