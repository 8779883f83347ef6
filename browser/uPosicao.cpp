/*
 * Asks for a position code and hands back the confirmed text. The event filter routes the keys of
 * the box through CaixaCodigo::Tecla first and then through Digita, which keeps the dots in place.
 * Only ConfirmaClick fills m_texto, so a cancelled dialog returns an empty text.
 */
#include "browser/uPosicao.h"
#include "ui_uPosicao.h"

#include "common/CaixaCodigo.h"

#include <QKeyEvent>

TfrmPos::TfrmPos(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmPos>())
{
    ui->setupUi(this);
    ui->Edit1->installEventFilter(this);
    connect(ui->BitBtn1, &QAbstractButton::clicked, this, &TfrmPos::ConfirmaClick);
}

TfrmPos::~TfrmPos() = default;

QString TfrmPos::Digita(const QString &texto, int key, const QString &digitado)
{
    QString novo = texto;
    if (key == Qt::Key_Backspace)
        novo.chop(1);
    else if (digitado.size() == 1 && digitado[0].isDigit() && novo.size() < 10)
        novo += (novo.size() == 4 || novo.size() == 7 ? QStringLiteral(".") : QString()) + digitado;
    // Backspace on "8471.3" first leaves "8471.", five characters, and the dot then goes too,
    // giving "8471".
    if (novo.size() == 5 || novo.size() == 8)
        novo.chop(1);
    return novo;
}

QString TfrmPos::Pergunta(QWidget *parent)
{
    TfrmPos dialogo(parent);
    dialogo.exec();
    return dialogo.Texto();
}

bool TfrmPos::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ui->Edit1 || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (CaixaCodigo::Tecla(*ui->Edit1, *key))
        return true;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ConfirmaClick();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        ui->Edit1->setText(Digita(ui->Edit1->text(), key->key(), key->text()));
        return true;
    }
}

void TfrmPos::ConfirmaClick()
{
    m_texto = ui->Edit1->text();
    accept();
}
