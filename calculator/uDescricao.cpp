/*
 * Keeps a sorted list of descriptions in a text file and lets the user pick one. Each addition or
 * deletion builds the new list from the rows in ListBox1, rewrites the whole file with grava and
 * fills the box again with le, so the box shows what was really saved. Under a certain program
 * folder guardaNoServidor also copies the rows to the database. The choice is left in the data
 * module before the dialog is accepted.
 */
#include "calculator/uDescricao.h"

#include "calculator/Controles.h"
#include "calculator/Debitos.h"
#include "calculator/Dravik.h"
#include "calculator/uDMCalculo.h"
#include "common/VelmTools.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/richtext/Cp1252.h"
#include "ui_uDescricao.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QSaveFile>
#include <QStringDecoder>

TfrmDescricoes::TfrmDescricoes(TdmCalculo &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmDescricoes>()), m_dm(dm)
{
    ui->setupUi(this);
    BordaFixa(this);
    ui->Edit1->setMaxLength(Debitos::kLarguraDescricao);
    Controles::maiusculas(ui->Edit1);
    connect(ui->btnAdicionar, &QAbstractButton::clicked, this, &TfrmDescricoes::btnAdicionarClick);
    connect(ui->btnExcluir, &QAbstractButton::clicked, this, &TfrmDescricoes::btnExcluirClick);
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this, &TfrmDescricoes::ListBox1DblClick);
    // Both widgets are watched so that Enter chooses a description instead of reaching the
    // dialog's default button.
    ui->ListBox1->installEventFilter(this);
    ui->Edit1->installEventFilter(this);
    try {
        // Only a missing file gets the standard descriptions; a list the user has emptied stays
        // empty. If this fails, the dialog still opens, after the message.
        if (!QFile::exists(Arquivo()))
            grava(Padroes());
        le();
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
    }
}

TfrmDescricoes::~TfrmDescricoes() = default;

QString TfrmDescricoes::Arquivo()
{
    // The name is appended without a separator, so the folder text has to end with one.
    return GetTecFolder() + QStringLiteral("debitos.lst");
}

const QStringList &TfrmDescricoes::Padroes()
{
    static const QStringList padroes{QStringLiteral("TRANSPORTE INTERNO"),
                                     QStringLiteral("HONORÁRIO DESPACHANTE"),
                                     QStringLiteral("S.D.A."),
                                     QStringLiteral("DEMURRAGE"),
                                     QStringLiteral("TAXA DE CORRETAGEM"),
                                     QStringLiteral("DESPESAS BANCÁRIAS"),
                                     QStringLiteral("EMISSÃO DE L.I./D.I/ROF")};
    return padroes;
}

QStringList TfrmDescricoes::Ordena(QStringList descricoes)
{
    // Language rules put accented letters beside their plain ones: ÁGUA comes before BANCO, where
    // plain character codes would put it after Z. Equal descriptions are all kept, in their given
    // order.
    QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(descricoes.begin(), descricoes.end(), collator);
    return descricoes;
}

// The file is UTF-8; one written by an older installation in the Windows code page reads too.
void TfrmDescricoes::le()
{
    QFile arquivo(Arquivo());
    if (!arquivo.open(QIODevice::ReadOnly))
        throw TecError(QStringLiteral("Não foi possível ler %1: %2")
                           .arg(arquivo.fileName(), arquivo.errorString()));
    const QByteArray bytes = arquivo.readAll();
    // The whole text is tried as UTF-8 first. In the Windows code page Á is the single byte C1,
    // which is never valid UTF-8, so such a file is decoded again from the start.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError())
        texto = Cp1252::decode(bytes);
    QStringList linhas;
    // Drops blank lines, among them the empty piece after the final line break, and the carriage
    // returns of Windows line ends.
    for (const QString &linha : texto.split(QLatin1Char('\n')))
        if (!linha.trimmed().isEmpty())
            linhas << QString(linha).remove(QLatin1Char('\r'));
    // The rows are replaced only after the file was read, so a failed read leaves the old list
    // showing. Clearing deletes the items, and pointers to them must not be used afterwards.
    ui->ListBox1->clear();
    ui->ListBox1->addItems(Ordena(linhas));
}

void TfrmDescricoes::grava(const QStringList &descricoes)
{
    // QSaveFile replaces the old file only on commit, so a failed or short write leaves the
    // earlier list intact.
    QSaveFile arquivo(Arquivo());
    const QByteArray texto =
        (Ordena(descricoes).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(texto) != texto.size() ||
        !arquivo.commit())
        throw TecError(QStringLiteral("Não foi possível gravar %1: %2")
                           .arg(arquivo.fileName(), arquivo.errorString()));
}

// A hosted installation also keeps the list with the station; errors there are ignored.
void TfrmDescricoes::guardaNoServidor()
{
    if (!QCoreApplication::applicationDirPath().contains(QLatin1String("sardiva")))
        return;
    QStringList linhas;
    for (int i = 0; i < ui->ListBox1->count(); ++i)
        linhas << ui->ListBox1->item(i)->text();
    try {
        // An UPDATE changes only an existing row: a station without one in usuariomail stores
        // nothing.
        m_dm.dbt_Calc().execute(
            QStringLiteral("UPDATE usuariomail SET debito = ? WHERE usuario = ?"),
            {linhas.join(QStringLiteral("\r\n")), m_dm.IP()});
    } catch (const TecError &) {
    }
}

// Returns true only when the description was saved and the list read again; blank text gives false
// without a message. The dialog's Enter key relies on this to decide whether to close.
bool TfrmDescricoes::adiciona()
{
    const QString nova = ui->Edit1->text().trimmed();
    if (nova.isEmpty())
        return false;
    QStringList linhas;
    for (int i = 0; i < ui->ListBox1->count(); ++i)
        linhas << ui->ListBox1->item(i)->text();
    linhas << nova;
    try {
        grava(linhas);
        le();
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
        return false;
    }
    // Has to follow le, because it sends the rows of the list box and these include the new one
    // only now.
    guardaNoServidor();
    return true;
}

void TfrmDescricoes::btnAdicionarClick()
{
    // The button only adds: the dialog stays open whatever the result, unlike Enter in the edit
    // box.
    adiciona();
    ui->Edit1->clear();
    ui->ListBox1->setFocus();
}

void TfrmDescricoes::btnExcluirClick()
{
    QListWidgetItem *atual = ui->ListBox1->currentItem();
    try {
        if (atual) {
            QStringList linhas;
            for (int i = 0; i < ui->ListBox1->count(); ++i)
                if (ui->ListBox1->item(i) != atual)
                    linhas << ui->ListBox1->item(i)->text();
            grava(linhas);
        }
        ui->ListBox1->setFocus();
        le();
    } catch (const TecError &e) {
        Dialogs::critical(this, kTituloAplicacao, e.message());
    }
}

void TfrmDescricoes::ListBox1DblClick()
{
    QListWidgetItem *atual = ui->ListBox1->currentItem();
    // With no current row the choice is an empty text, and the dialog is accepted all the same.
    m_dm.DescricaoDebito = atual ? atual->text() : QString();
    accept();
}

bool TfrmDescricoes::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui->ListBox1) {
                ListBox1DblClick();
                return true;
            }
            if (watched == ui->Edit1) {
                // The typed description is added and chosen.
                const QString nova = ui->Edit1->text().trimmed();
                // Blank text or a failed save keeps the dialog open, but the key is still
                // consumed.
                if (adiciona()) {
                    m_dm.DescricaoDebito = nova;
                    accept();
                }
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmDescricoes::done(int result)
{
    // Accepting, cancelling and closing all pass through here, so a deletion, which does not
    // update the server itself, is sent at this point.
    guardaNoServidor();
    QDialog::done(result);
}
