/*
 * Shows the stored options and the report picture, and writes them back on "Aplicar". Image2 holds
 * the built-in logo and Image1 a picture that replaces it; which of them is hidden is the state
 * the rest relies on. Loading a file or asking for the original goes through mostraImagem, and
 * Imagem() then tells btnAplicarClick whether to write logo.bmp or remove it. Nothing is stored
 * before "Aplicar".
 */
#include "browser/UConfiguracao.h"
#include "ui_UConfiguracao.h"

#include "browser/ArquivosTEC.h"
#include "common/ConfigSettings.h"
#include "common/VelmTools.h"
#include "platform/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace {

const QString kTitulo = QString::fromUtf8("Configurações");

// No separator is added, so the folder's path has to end with one.
QString arquivoLogo()
{
    return GetTecFolder() + QStringLiteral("logo.bmp");
}

} // namespace

TfrmConfiguracao::TfrmConfiguracao(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmConfiguracao>())
{
    ui->setupUi(this);
    ui->Image2->setPixmap(QPixmap::fromImage(ImgLogo()));
    ui->Image1->hide();

    // The position in this list is the stored number: 0, 1 or 2. A value outside that range, such
    // as 7, selects rbCompleta.
    const QList<QAbstractButton *> tipos{ui->rbCapitulo, ui->rbPosicao, ui->rbCompleta};
    const int exibe = ConfigSettings::Exibe();
    tipos.value(exibe >= 0 && exibe <= 2 ? exibe : 2)->setChecked(true);
    (ConfigSettings::TipoEmail() == 0 ? ui->rbPDF : ui->rbJPG)->setChecked(true);

    // A file that cannot be read as an image is passed over, and the built-in logo stays in view.
    if (QFileInfo::exists(arquivoLogo())) {
        const QImage logo(arquivoLogo());
        if (!logo.isNull())
            mostraImagem(logo);
    }

    connect(ui->btnCarregar, &QAbstractButton::clicked, this, &TfrmConfiguracao::btnCarregarClick);
    connect(ui->btnOriginal, &QAbstractButton::clicked, this, &TfrmConfiguracao::btnOriginalClick);
    connect(ui->btnAplicar, &QAbstractButton::clicked, this, &TfrmConfiguracao::btnAplicarClick);
    connect(ui->btnCancelar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmConfiguracao::~TfrmConfiguracao() = default;

// The one place that reveals Image1. Picture and visibility change together, so m_imagem matches
// what is shown.
void TfrmConfiguracao::mostraImagem(const QImage &imagem)
{
    m_imagem = imagem;
    ui->Image1->setPixmap(QPixmap::fromImage(imagem));
    ui->Image2->hide();
    ui->Image1->show();
}

// isHidden tells whether the widget itself was hidden; isVisible would also be false while the
// dialog is not yet on screen, and a loaded picture would then count as none.
QImage TfrmConfiguracao::Imagem() const
{
    return ui->Image1->isHidden() ? QImage() : m_imagem;
}

// A failure leaves the previous picture in place. A good one is converted to RGB32, which has no
// alpha channel, before it is shown and kept.
bool TfrmConfiguracao::CarregaImagem(const QString &arquivo)
{
    // The content decides the format: a bitmap named ".JPG" loads as well as a real JPEG.
    QImageReader leitor(arquivo);
    leitor.setDecideFormatFromContent(true);
    const QImage imagem = leitor.read();
    if (imagem.isNull()) {
        Dialogs::critical(this, kTitulo,
                          QString::fromUtf8("Não foi possível abrir a imagem %1:\n%2")
                              .arg(QFileInfo(arquivo).fileName(), leitor.errorString()));
        return false;
    }
    mostraImagem(imagem.convertToFormat(QImage::Format_RGB32));
    return true;
}

void TfrmConfiguracao::btnCarregarClick()
{
    const QString arquivo =
        Dialogs::openFileName(this, QStringLiteral("Carregar Imagem"), QString(),
                              QStringLiteral("Imagens JPG (*.jpg);;Imagens BMP (*.bmp)"));
    if (!arquivo.isEmpty() && QFileInfo::exists(arquivo))
        CarregaImagem(arquivo);
}

void TfrmConfiguracao::btnOriginalClick()
{
    // The built-in logo now counts as a chosen picture, so "Aplicar" writes it to logo.bmp rather
    // than removing the file.
    mostraImagem(ImgLogo());
}

void TfrmConfiguracao::btnAplicarClick()
{
    // The inverse of the list in the constructor. The options are stored first, and if that fails
    // the logo file is not touched and the dialog stays open.
    const int exibe = ui->rbCapitulo->isChecked() ? 0 : ui->rbPosicao->isChecked() ? 1 : 2;
    if (!ConfigSettings::GravaOpcoes(exibe, ui->rbPDF->isChecked() ? 0 : 1))
        return;
    const QImage imagem = Imagem();
    // No picture means the built-in logo, which is expressed by logo.bmp not existing; an absent
    // file is therefore no error.
    if (imagem.isNull()) {
        if (QFileInfo::exists(arquivoLogo()) && !QFile::remove(arquivoLogo())) {
            Dialogs::critical(this, kTitulo,
                              QString::fromUtf8("Não foi possível apagar %1.").arg(arquivoLogo()));
            return;
        }
    } else {
        // Written beside the old one and put in its place, so a failed write keeps the old logo.
        QSaveFile arquivo(arquivoLogo());
        // Each step runs only if the one before succeeded. Without commit() the QSaveFile drops
        // its temporary file when destroyed.
        QImageWriter escritor(&arquivo, "bmp");
        QString erro;
        if (!arquivo.open(QIODevice::WriteOnly))
            erro = arquivo.errorString();
        else if (!escritor.write(imagem))
            erro = escritor.errorString();
        else if (!arquivo.commit())
            erro = arquivo.errorString();
        if (!erro.isEmpty()) {
            Dialogs::critical(
                this, kTitulo,
                QString::fromUtf8("Não foi possível gravar %1:\n%2").arg(arquivoLogo(), erro));
            return;
        }
    }
    accept();
}
