/*
 * Exports the browser's currency rates to an OpenDocument text. imprimeClick checks the chosen
 * option, asks for a file name and lets Moedas::Linhas pick the rows; MoedasExp::Documento lays
 * them out in memory and MoedasExp::Grava puts the result on disk. Those two functions know
 * nothing of the window, and progress reaches it through a callback. SetMoedas must come before
 * the export, since without a browser the button does nothing.
 */
#include "browser/FrmMoedasExp.h"
#include "ui_FrmMoedasExp.h"

#include "browser/FrmMoedas.h"
#include "browser/OpcoesMoedas.h"
#include "browser/UnitDMMoedas.h"
#include "common/About.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/SqlDataset.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>

namespace MoedasExp {

// One cursor builds the document from top to bottom, so the order of the insertions is the order
// on the page. The format `letra` goes with each inserted text, table cells included, so that none
// depends on the format found at its position.
std::unique_ptr<QTextDocument> Documento(const QString &titulo, const QList<QVariantMap> &linhas,
                                         const std::function<void(int linha)> &progresso)
{
    auto documento = std::make_unique<QTextDocument>();
    documento->setDefaultFont(QFont(QStringLiteral("Arial"), 9));
    QTextCharFormat letra;
    letra.setFontFamilies({QStringLiteral("Arial")});
    // The writer names the font of a text by the property of a single family.
    letra.setProperty(QTextFormat::OldFontFamily, QStringLiteral("Arial"));
    letra.setFontPointSize(9);
    QTextCursor cursor(documento.get());
    cursor.setCharFormat(letra);

    // The publisher, the title and an empty line, each a paragraph: the title may have lines
    // of its own (the browser's heading).
    cursor.insertText(QLatin1String(kNomeEditora), letra);
    // A block is opened before each line, because the publisher's name already fills the first
    // one. A title "A\nB" gives the paragraphs "Cadastro de moedas - A" and "B".
    for (const QString &linha : (QStringLiteral("Cadastro de moedas - ") + titulo).split('\n')) {
        cursor.insertBlock();
        cursor.insertText(linha, letra);
    }
    cursor.insertBlock();

    QTextTableFormat moldura;
    moldura.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    moldura.setBorder(1);
    moldura.setCellPadding(2);
    moldura.setCellSpacing(0);
    // The columns as wide as their texts usually are, the name and the country the widest, on
    // the 480 points between the margins of an A4 page (the writer takes fixed lengths as
    // points; percentages it writes in a form word processors ignore).
    QList<QTextLength> larguras;
    qreal total = 0;
    for (const qreal pontos : {130, 34, 38, 92, 62, 62, 62}) {
        larguras << QTextLength(QTextLength::FixedLength, pontos);
        total += pontos;
    }
    // The table is as wide as its columns together, so a width changed in the list above carries
    // over to the total by itself.
    moldura.setWidth(QTextLength(QTextLength::FixedLength, total));
    moldura.setColumnWidthConstraints(larguras);

    // Headings and field names are paired by index: a column added or moved must change in both
    // arrays, in the widths and in the count 7. The names are map keys, so their case and accents
    // matter; a key the row lacks gives an empty cell.
    static const char *const titulos[] = {"MOEDA",        "COD",    "SWIFT", "PAÍS",
                                          "COTAÇÃO/REAL", "INÍCIO", "FINAL"};
    static const char *const campos[] = {"descricao", "codigo", "simbolo", "País",
                                         "Fator",     "pini",   "pfim"};
    // The extra row holds the headings, so rate r goes to table row r + 1. With no rates the table
    // is the heading row alone.
    QTextTable *tabela = cursor.insertTable(int(linhas.size()) + 1, 7, moldura);
    for (int c = 0; c < 7; ++c)
        tabela->cellAt(0, c).firstCursorPosition().insertText(QString::fromUtf8(titulos[c]), letra);
    for (int r = 0; r < int(linhas.size()); ++r) {
        if (progresso)
            progresso(r + 1);
        for (int c = 0; c < 7; ++c)
            tabela->cellAt(r + 1, c).firstCursorPosition().insertText(
                linhas[r].value(QString::fromUtf8(campos[c])).toString(), letra);
    }
    return documento;
}

// Any failure leaves as TecError, which imprimeClick shows to the user.
void Grava(const QTextDocument &documento, const QString &arquivo)
{
    // The writer closes the device it writes to: it writes to memory, and the file takes the
    // whole document in one go.
    QBuffer memoria;
    memoria.open(QIODevice::WriteOnly);
    QTextDocumentWriter escritor(&memoria, "odf");
    if (!escritor.write(&documento))
        throw TecError(QString::fromUtf8("Não foi possível montar o documento %1.").arg(arquivo));
    // QSaveFile writes to a temporary file and puts it in place only at commit(). If the write
    // comes up short, commit() is not reached and a file already there keeps its contents.
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(memoria.data()) != memoria.data().size() ||
        !saida.commit())
        throw TecError(QString::fromUtf8("Não foi possível gravar o arquivo %1: %2")
                           .arg(arquivo, saida.errorString()));
}

} // namespace MoedasExp

TMoedasExp::TMoedasExp(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::MoedasExp>())
{
    ui->setupUi(this);
    connect(ui->imprime, &QAbstractButton::clicked, this, &TMoedasExp::imprimeClick);
    connect(ui->BitBtn2, &QAbstractButton::clicked, this, &QDialog::reject);
}

TMoedasExp::~TMoedasExp() = default;

TOpcoesMoedas *TMoedasExp::Opcoes() const
{
    return ui->Opcoes;
}

// Only two or more selected rows switch the option; with one or none it stays as it was.
void TMoedasExp::SetMoedas(TMoedas *browser)
{
    m_browser = browser;
    if (browser && browser->Selecionadas().size() > 1)
        ui->Opcoes->SetOpcao(Moedas::Opcao::Selecionadas);
}

// The export keeps the event loop busy, so the label is repainted at once instead of waiting for
// the next paint event.
void TMoedasExp::status(const QString &texto)
{
    ui->lbStatus->setText(texto);
    ui->lbStatus->repaint();
}

void TMoedasExp::imprimeClick()
{
    if (!m_browser)
        return;
    const Moedas::Opcao opcao = ui->Opcoes->Opcao();
    const QSet<int> selecionadas = m_browser->Selecionadas();
    const QStringList lista = ui->Opcoes->Lista();
    // The option is checked before the file name is asked, so a choice that cannot be exported
    // costs the user no second dialog.
    const QString problema = Moedas::ConfereOpcao(opcao, selecionadas, lista);
    if (!problema.isEmpty()) {
        Dialogs::warning(this, windowTitle(), problema);
        return;
    }
    QString arquivo = Dialogs::saveFileName(this, QStringLiteral("Exportar"), QString(),
                                            QStringLiteral("Documento OpenDocument (*.odt)"));
    if (arquivo.isEmpty())
        return;
    // "moedas" becomes "moedas.odt"; a name that already has a suffix stays as typed.
    if (QFileInfo(arquivo).suffix().isEmpty())
        arquivo += QStringLiteral(".odt");

    // Periodo() may span several lines, which Documento turns into paragraphs.
    const QString titulo = opcao == Moedas::Opcao::Todas ? m_browser->Periodo()
                           : opcao == Moedas::Opcao::Selecionadas
                               ? QStringLiteral("Moedas Selecionadas")
                               : QStringLiteral("Apenas da Lista");
    const SqlDataset &q = m_browser->qMoeda();
    const int total = q.recordCount();
    try {
        // The status and the cursor come back however the export ends.
        status(QStringLiteral("INICIANDO O ENVIO"));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard ends with the try block, before the catch body runs, so both the error and the
        // success message appear with the normal cursor and an empty status.
        const auto fim = qScopeGuard([this] {
            status(QString());
            QApplication::restoreOverrideCursor();
        });
        const auto documento = MoedasExp::Documento(
            titulo, Moedas::Linhas(q, opcao, selecionadas, lista), [&](int linha) {
                status(QStringLiteral("ENVIANDO REGISTRO %1 DE %2").arg(linha).arg(total));
                // Lets the window repaint between rows but holds back clicks and keys, so a second
                // export cannot start inside this one.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        status(QStringLiteral("FORMATANDO ARQUIVO"));
        status(QStringLiteral("SALVANDO ARQUIVO"));
        MoedasExp::Grava(*documento, arquivo);
    } catch (const TecError &erro) {
        // The window stays open after a failure, for another attempt; only a successful export
        // reaches accept().
        Dialogs::critical(this, windowTitle(), erro.message());
        return;
    }
    Dialogs::information(this, windowTitle(), QStringLiteral("Arquivo exportado com sucesso!"));
    accept();
}
