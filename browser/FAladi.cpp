/*
 * Builds a modal window on the tariff row QTEC stands on. The constructor does all the loading: it
 * copies fields of that row into the form, then runs one query for the countries and, for each one
 * but the regional, a second query for its margins. Text and tables are appended to a rich text
 * viewer, one per tab, so the order of the drawing calls is the order on the page. The buttons and
 * links later act on what was drawn, finding the viewer through the current tab.
 */
#include "browser/FAladi.h"

#include "browser/DataForm.h"
#include "browser/ImpressaoNotas.h"
#include "browser/MontarRTF.h"
#include "browser/OBS.h"
#include "common/Tools.h"
#include "common/WindowPlacement.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"
#include "ui_FAladi.h"

#include <QDate>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextTable>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The regional preference: no margins, always the last tab.
constexpr int PaisRegional = 7;

// A field the dataset does not have gives an empty string, so a missing column leaves its label
// blank instead of stopping the window.
QString texto(const Dataset &ds, const char *campo)
{
    return ds.fieldIndex(QLatin1String(campo)) < 0 ? QString()
                                                   : ds.field(QLatin1String(campo)).asString();
}

void insereTexto(QTextCursor &cursor, const QString &texto)
{
    NotasTEC::InserirNota(cursor, texto);
}

// A one-row bordered table of two columns (24 and 4 parts of the width) at the end of the text.
QTextTable *linhaDeTabela(QTextEdit *viewer)
{
    // This cursor is separate from the viewer's own, so the table goes to the end of the document
    // wherever the viewer's cursor stands.
    QTextCursor cursor(viewer->document());
    cursor.movePosition(QTextCursor::End);
    QTextTableFormat formato;
    formato.setBorder(1);
    formato.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    formato.setCellPadding(2);
    formato.setCellSpacing(0);
    formato.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // 24/28 is about 85.7% and 4/28 about 14.3%. Every table built here has these same widths,
    // which is what lines up the header with the rows, each being a table of its own.
    formato.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 24.0 / 28 * 100),
                                       QTextLength(QTextLength::PercentageLength, 4.0 / 28 * 100)});
    return cursor.insertTable(1, 2, formato);
}

QTextCharFormat arial10(bool negrito)
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(10);
    f.setFontWeight(negrito ? QFont::Bold : QFont::Normal);
    f.setForeground(Qt::black);
    return f;
}

} // namespace

// A year of zero or less means the current one. `dm` is kept by reference and must outlive the
// window.
TFormAladi::TFormAladi(Tdm1 &dm, QWidget *parent, int ano)
    : QDialog(parent), ui(std::make_unique<Ui::FormAladi>()), m_dm(dm),
      m_ano(ano > 0 ? ano : QDate::currentDate().year()),
      m_impressao(std::make_unique<ImpressaoNotas>())
{
    ui->setupUi(this);
    KeepMaximized(this);
    connect(ui->btnImprimir, &QAbstractButton::clicked, this, &TFormAladi::btnImprimirClick);
    connect(ui->btnEmail, &QAbstractButton::clicked, this, &TFormAladi::btnEmailClick);
    connect(ui->btnFechar, &QAbstractButton::clicked, this, &QDialog::reject);

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out of the constructor, an exception the catch below does
    // not take included.
    const auto normal = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    const SqlDataset &qtec = m_dm.QTEC();
    ui->pos->setText(texto(qtec, "posicao"));
    ui->naladi->setText(texto(qtec, "naladi"));
    ui->desc->setPlainText(texto(qtec, "descricao"));
    // The window opens with what could be built.
    try {
        // If this throws, the tabs already added stay, but the rates are not loaded.
        CarregarDados(texto(qtec, "posicao"));
        CarregarAliquotas();
    } catch (const TecError &erro) {
        Dialogs::critical(this, QStringLiteral("ACORDOS"), erro.message());
    }
}

// Defined here, where Ui::FormAladi and ImpressaoNotas are complete types: the header only
// declares them, and unique_ptr cannot delete an incomplete type.
TFormAladi::~TFormAladi() = default;

QString TFormAladi::ColunaDoAno(int ano)
{
    // Cutting the text keeps the leading zero: 2011 gives "011", where the remainder by 1000 would
    // give 11 and the name x11.
    return QStringLiteral("x") + QString::number(ano).right(3);
}

void TFormAladi::SetTitulo(const QString &titulo)
{
    ui->titulo->setText(titulo);
    setWindowTitle(titulo);
}

QString TFormAladi::Titulo() const
{
    return ui->titulo->text();
}

QTabWidget *TFormAladi::PageControl() const
{
    return ui->PageControl;
}

void TFormAladi::CarregarDados(const QString &posicao)
{
    Connection &db = m_dm.dbt_tec();
    // A country may have several aladi rows for one position, one per margin; DISTINCT reduces
    // them to one row, hence one tab. The join leaves out countries that paises does not have.
    QSqlQuery query = db.prepare(QStringLiteral(
        "SELECT DISTINCT a.Posi, a.Pais, p.Pais AS Nome_Pais, p.Descricao FROM aladi a "
        "JOIN paises p ON p.cod = a.Pais WHERE a.Posi = ? ORDER BY a.Pais"));
    query.addBindValue(posicao);
    db.exec(query);
    // The regional row comes in country order, so its texts are held until the loop ends and its
    // tab can be added last.
    QString regionalNome, regionalTexto;
    bool regional = false;
    while (query.next()) {
        const int pais = query.value(1).toInt();
        if (pais == PaisRegional) {
            regional = true;
            regionalNome = query.value(2).toString();
            regionalTexto = query.value(3).toString();
            continue;
        }
        QTextEdit *viewer = CriarRichEdit(CriarAba(query.value(2).toString()));
        DesenharDescricaoPais(viewer, query.value(3).toString());
        // Must follow the description, since the tables are appended at the end of the document.
        DesenharTabelaConvergencia(viewer, posicao, pais);
    }
    if (regional)
        DesenharDescricaoPais(CriarRichEdit(CriarAba(regionalNome)), regionalTexto);
}

void TFormAladi::CarregarAliquotas()
{
    const SqlDataset &qtec = m_dm.QTEC();
    ui->Label21->setText(texto(qtec, "ipi"));
    ui->Label22->setText(texto(qtec, "pis"));
    ui->Label23->setText(texto(qtec, "confins"));
    ui->lbGatt->setText(texto(qtec, "gatt"));
    const QString conv = texto(qtec, "conv").trimmed();
    // A blank `conv` shows the row's own `ii`. Otherwise the convergence value is shown, and when
    // there is none the field stays empty rather than falling back to `ii`.
    ui->Edit1->setText(conv.isEmpty() ? texto(qtec, "ii")
                                      : m_dm.ValorConvergencia(conv).value_or(QString()));
}

QWidget *TFormAladi::CriarAba(const QString &caption)
{
    auto aba = std::make_unique<QWidget>();
    QWidget *sheet = aba.get();
    ui->PageControl->addTab(aba.release(), caption); // the page control owns its sheets
    return sheet;
}

QTextEdit *TFormAladi::CriarRichEdit(QWidget *aba)
{
    auto *layout = new QVBoxLayout(aba); // owned by the tab
    layout->setContentsMargins(0, 0, 0, 0);
    auto *viewer = new QTextBrowser(aba); // owned by the tab
    viewer->setReadOnly(true);
    // The browser does not follow links itself; a click only emits anchorClicked, which leaves the
    // decision to HyperLinkEvent.
    viewer->setOpenLinks(false);
    viewer->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // viewerAtivo finds the viewer by this name, so the two must change together.
    viewer->setObjectName(QStringLiteral("RichEdit"));
    connect(viewer, &QTextBrowser::anchorClicked, this, &TFormAladi::HyperLinkEvent);
    layout->addWidget(viewer);
    return viewer;
}

void TFormAladi::DesenharDescricaoPais(QTextEdit *viewer, const QString &texto)
{
    QTextCursor cursor = viewer->textCursor();
    insereTexto(cursor, texto);
}

void TFormAladi::DesenharTabelaConvergencia(QTextEdit *viewer, const QString &posicao, int pais)
{
    Connection &db = m_dm.dbt_tec();
    // Msg is always column 1, but the year's column comes from `c.*` and its place depends on the
    // table, so it is looked up by name.
    QSqlQuery query =
        db.prepare(QStringLiteral("SELECT a.Tab, a.Msg, c.* FROM aladi a JOIN convergencia c "
                                  "ON c.COD = a.Tab WHERE a.Posi = ? AND a.Pais = ? ORDER BY a.C"));
    query.addBindValue(posicao);
    query.addBindValue(pais);
    db.exec(query);
    // A year the table has no column for yet counts as empty margins.
    const int coluna = query.record().indexOf(ColunaDoAno(m_ano));
    // Leaves before any table is drawn; the tab keeps just the country's text.
    if (coluna < 0)
        return;
    bool primeira = true;
    while (query.next()) {
        const QString margem = query.value(coluna).toString();
        if (primeira && !margem.isEmpty())
            MontarCabecalhoConvergencia(viewer);
        primeira = false;
        // A null margin reads as an empty string, so it is skipped like a blank one.
        if (!margem.isEmpty())
            AdicionarLinha(viewer, query.value(1).toString(), margem);
    }
}

void TFormAladi::MontarCabecalhoConvergencia(QTextEdit *viewer)
{
    QTextTable *tabela = linhaDeTabela(viewer);
    QTextBlockFormat centrado;
    centrado.setAlignment(Qt::AlignHCenter);
    const QString textos[] = {
        QStringLiteral("Observação %1 Margem de preferência").arg(QString(50, QLatin1Char(' '))),
        QString::number(m_ano)};
    for (int c = 0; c < 2; ++c) {
        QTextCursor cell = tabela->cellAt(0, c).firstCursorPosition();
        cell.setBlockFormat(centrado);
        cell.insertText(textos[c], arial10(true));
    }
    viewer->moveCursor(QTextCursor::End);
}

// Looks up the observation with one query per row. A code that msg does not have leaves the first
// cell empty, and the margin is still shown.
void TFormAladi::AdicionarLinha(QTextEdit *viewer, const QString &mensagem, const QString &margem)
{
    QString observacao;
    QSqlQuery query =
        m_dm.dbt_tec().prepare(QStringLiteral("SELECT Descricao FROM msg WHERE Cod = ?"));
    query.addBindValue(mensagem);
    m_dm.dbt_tec().exec(query);
    if (query.next())
        observacao = query.value(0).toString();
    QTextTable *tabela = linhaDeTabela(viewer);
    QTextCursor cell = tabela->cellAt(0, 0).firstCursorPosition();
    cell.setCharFormat(arial10(false));
    insereTexto(cell, observacao);
    cell = tabela->cellAt(0, 1).firstCursorPosition();
    QTextBlockFormat centrado;
    centrado.setAlignment(Qt::AlignHCenter);
    cell.setBlockFormat(centrado);
    cell.insertText(margem, arial10(false));
    viewer->moveCursor(QTextCursor::End);
}

QTextEdit *TFormAladi::viewerAtivo() const
{
    QWidget *aba = ui->PageControl->currentWidget();
    // With no tabs there is no current widget, and the result is null; callers must test it.
    return aba ? aba->findChild<QTextEdit *>(QStringLiteral("RichEdit")) : nullptr;
}

void TFormAladi::btnImprimirClick()
{
    QTextEdit *viewer = viewerAtivo();
    if (!viewer)
        return;
    // Errors are shown here because an exception must not leave a slot and cross Qt's event loop.
    try {
        m_impressao->Imprimir(this, m_dm.dbt_tec(), *viewer, Titulo(), &m_dm.QTEC());
    } catch (const TecError &erro) {
        Dialogs::critical(this, QStringLiteral("Imprimir"), erro.message());
    }
}

void TFormAladi::btnEmailClick()
{
    QTextEdit *viewer = viewerAtivo();
    if (!viewer)
        return;
    try {
        m_impressao->Enviar(this, m_dm.dbt_tec(), *viewer, Titulo(), &m_dm.QTEC());
    } catch (const TecError &erro) {
        Dialogs::critical(this, QStringLiteral("Email"), erro.message());
    }
}

void TFormAladi::HyperLinkEvent(const QUrl &link)
{
    if (LinkPermitido(link))
        Executar(link.toString());
}

// No year is passed, so the margins are those of the current one. The window lives on the stack:
// exec blocks until it closes, and its tabs go with it on return.
void AbrirAcordos(Tdm1 &dm, QWidget *parent)
{
    TFormAladi FormAladi(dm, parent);
    FormAladi.SetTitulo(QStringLiteral("OBS do ACORDO - ") + texto(dm.QTEC(), "posicao"));
    FormAladi.exec();
}
