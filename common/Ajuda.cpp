/*
 * Shows one help text in a dialog, lets the user print it and follows its permitted links.
 * ShowHelpTopic fetches the text and runs the dialog modally; the global FormAjuda records the
 * open window between constructor and destructor, so that a second request brings that window
 * forward instead of opening another.
 */
#include "common/Ajuda.h"
#include "ui_Ajuda.h"

#include "common/About.h"
#include "common/Tools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/richtext/RtfReader.h"

#include <QDesktopServices>
#include <QUrl>

TFormAjuda *FormAjuda = nullptr;

TFormAjuda::TFormAjuda(const QString &text, Connection &connection, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      RelAjuda(connection), ui(std::make_unique<Ui::FormAjuda>())
{
    ui->setupUi(this);
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + QString::fromUtf8(kNomeEditora));
    ui->SpeedButton4->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    ui->SpeedButton7->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    const QByteArray rtf = text.toUtf8();
    // The text may be RTF or plain; plain text given to the RTF reader would not be understood, so
    // the form is tested first.
    if (RtfReader::isRtf(rtf))
        RtfReader::read(rtf, ui->DBRTF->document());
    else
        ui->DBRTF->setPlainText(text);
    connect(ui->SpeedButton4, &QToolButton::clicked, this, &TFormAjuda::SpeedButton4Click);
    connect(ui->SpeedButton7, &QToolButton::clicked, this, &QDialog::reject);
    connect(ui->DBRTF, &QTextBrowser::anchorClicked, this, &TFormAjuda::DBRTFAnchorClicked);
    // The first window alive keeps the global; another built meanwhile does not take it over.
    if (!FormAjuda)
        FormAjuda = this;
}

TFormAjuda::~TFormAjuda()
{
    // A window that never held the global must not clear it for the one that does.
    if (FormAjuda == this)
        FormAjuda = nullptr;
}

QTextBrowser *TFormAjuda::DBRTF() const
{
    return ui->DBRTF;
}

void TFormAjuda::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->DBRTF->moveCursor(QTextCursor::Start);
    ui->DBRTF->setFocus();
}

void TFormAjuda::SpeedButton4Click()
{
    try {
        RelAjuda.Imprimir(ui->DBRTF);
    } catch (const TecError &error) {
        Dialogs::critical(this, windowTitle(), error.message());
    }
}

void TFormAjuda::DBRTFAnchorClicked(const QUrl &link)
{
    // Help texts arrive with the publisher's tables: only web and mail links are opened.
    if (LinkPermitido(link))
        QDesktopServices::openUrl(link);
}

bool ShowHelpTopic(Connection &connection, int cod, QWidget *parent)
{
    const QVariant texto =
        connection.value(QStringLiteral("SELECT Conteudo FROM system WHERE cod = ?"), {cod});
    // The topic is looked up before the open window is considered, so a missing one gives false
    // even while help is showing.
    if (!texto.isValid())
        return false;
    // The open window keeps the topic it already shows; the text just read is dropped.
    if (FormAjuda) {
        FormAjuda->activateWindow();
        return true;
    }
    // The form lives on the stack: exec returns when it closes, and its destructor then clears
    // FormAjuda.
    TFormAjuda form(texto.toString(), connection, parent);
    form.exec();
    return true;
}
