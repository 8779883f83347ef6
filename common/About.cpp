/*
 * Builds the about box from three sources: the publisher's constants, the settings file and the
 * rows the given reader fetches. The constructor fills what stays fixed while the box lives, and
 * showEvent fills the address and the version. Database fields go through read, which turns a
 * failure into an empty value.
 */
#include "common/About.h"

#include "common/ConfigSettings.h"
#include "common/RTFTools.h"
#include "common/VelmTools.h"
#include "platform/Error.h"
#include "ui_About.h"

#include <QDate>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace {

// An hourglass for as long as the scope lasts.
struct BusyCursor
{
    // Qt stacks override cursors, so each set needs exactly one restore; copying is deleted
    // because a copy would restore twice.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

QString VersaoDoPrograma()
{
    return GetAppName() + QLatin1Char('-') + GetAppVersion();
}

TAboutBox::TAboutBox(TSystemReader reader, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      ui(new Ui::TAboutBox), m_reader(std::move(reader))
{
    const BusyCursor busy;
    // The box must be created with new: closing it deletes the object, which would be fatal for
    // one on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->setupUi(this);
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + QString::fromUtf8(kNomeEditora));
    ui->lblSite->setText(QString::fromUtf8(kSiteEditora));
    ui->lblEmail->setText(QString::fromUtf8(kEmailSuporte));
    connect(ui->lblSite, &TBSFOLabel::OnClick, this, [this] {
        QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + ui->lblSite->text()));
    });
    connect(ui->lblEmail, &TBSFOLabel::OnClick, this, [this] {
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + ui->lblEmail->text()));
    });
    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::close);

    ui->PageControl1->setCurrentIndex(0);
    ui->Panel1->setText(QStringLiteral(" Status do dia ") +
                        QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    ui->LU->setText(ConfigSettings::UltimaAtualizacao());
    ui->DOU->setText(read(6, QStringLiteral("conteudo")).toString());
}

TAboutBox::~TAboutBox() = default;

QVariant TAboutBox::read(int cod, const QString &field) const
{
    // The box shows what it can; a missing row leaves its line empty.
    try {
        // A box made without a reader gets an invalid QVariant, the same result as a row that
        // cannot be read.
        return m_reader ? m_reader(cod, field) : QVariant();
    } catch (const TecError &) {
        return {};
    }
}

void TAboutBox::showEvent(QShowEvent *event)
{
    // This runs at each show, so the previous address is cleared before it is read again.
    ui->Endereco->clear();
    LeRTF(read(5, QStringLiteral("OLE")), ui->Endereco->document());
    ui->Endereco->setReadOnly(true);
    ui->OKButton->setFocus();
    ui->versao->setText(VersaoDoPrograma());
    QDialog::showEvent(event);
}
