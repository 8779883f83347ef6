/*
 * Shows the former tariff rates of a position in a modal window of two pages: a list read from
 * retrodesc and, for the line chosen, its rate lines from retrotec joined to retroobs. Typing in
 * the code box moves the list; a double click or Enter runs DBGrid1DblClick, which copies the
 * record into the m_ fields, reads present rates from tec, reopens m_qRetro and turns to page 1.
 * Notes, printing and mail then work from those fields, the rate labels and m_qRetro, so a
 * position must be chosen first. Typing, tax-name and colour rules are free functions.
 */
#include "browser/uHistoricos.h"

#include "browser/DataForm.h"
#include "browser/ImpressaoNotas.h"
#include "browser/MontarRTF.h"
#include "browser/OBS.h"
#include "browser/PosicaoTEC.h"
#include "browser/uFavoritos.h"
#include "common/Ajuda.h"
#include "common/CaixaCodigo.h"
#include "common/ConfigSettings.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dataset/SqlDataset.h"
#include "ui_uHistoricos.h"

#include <QAction>
#include <QDate>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCursor>
#include <QTextTable>

namespace {

constexpr int AjudaHistorico = 84;
// Must match the place of _historico in m_modelRetro's setColumns. It is also the number of
// columns before it, 0 to 4, which the constructor sizes to their contents.
constexpr int ColunaHistorico = 5; // of the rate lines' grid
const QString kRelatorio = QStringLiteral("HISTÓRICO DE ALÍQUOTAS ANTERIORES");

// A field the dataset lacks reads as empty text, so callers cannot tell a missing column from a
// blank one, and a mistyped name shows up only as a blank.
QString texto(const Dataset &ds, const char *campo)
{
    return ds.fieldIndex(QLatin1String(campo)) < 0 ? QString()
                                                   : ds.field(QLatin1String(campo)).asString();
}

} // namespace

QString TeclaCodigoNCM(const QString &texto, QChar tecla)
{
    if (tecla == QChar(Qt::Key_Backspace) || tecla == QLatin1Char('\b')) {
        // Dots are the fifth and eighth characters, so at 6 or 9 the last digit stands right after
        // a dot and both go: "0101.2" becomes "0101" and "0101.21.0" becomes "0101.21". Other
        // lengths lose one character, and empty text stays empty.
        const int n = int(texto.size());
        return texto.left(n == 6 || n == 9 ? n - 2 : std::max(0, n - 1));
    }
    if (!tecla.isDigit())
        return texto;
    // Ten characters are a full dddd.dd.dd, so further digits are dropped.
    if (texto.size() >= 10)
        return texto;
    // The dot comes in with the digit that follows it: "0101" and 2 give "0101.2", while "010" and
    // 1 give "0101" with no dot yet. A stored text therefore does not end in a dot when built key
    // by key.
    if (texto.size() == 4 || texto.size() == 7)
        return texto + QLatin1Char('.') + tecla;
    return texto + tecla;
}

// These names are more than labels: btnObsClick lower-cases them to build a name starting with
// "retro", and temObservacoes compares them with "GATT". Changing a spelling here changes both.
QString TipoRetro(int tipo)
{
    static const char *const tipos[] = {"II", "IPI", "PIS", "COFINS", "GATT"};
    return tipo >= 0 && tipo < 5 ? QLatin1String(tipos[tipo]) : QString();
}

QColor CorDaPosicao(const QString &posicao, bool encerrada)
{
    // Length is tested first, so a heading such as "0101.21" (7 characters) stays blue even when
    // it has an end date.
    if (posicao.size() <= 7)
        return Qt::blue;
    return encerrada ? Qt::red : Qt::black;
}

bool PosicaoOculta(int tipo)
{
    return tipo == 30 || tipo == 40 || tipo == 41 || tipo == 42 || tipo == 50;
}

TfrmHistoricos::TfrmHistoricos(Tdm1 &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmHistoricos>()), m_dm(dm),
      m_qNCM(std::make_unique<SqlDataset>(dm.dbt_tec())),
      m_qRetro(std::make_unique<SqlDataset>(dm.dbt_tec())),
      m_impressao(std::make_unique<ImpressaoNotas>())
{
    ui->setupUi(this);
    m_impressao->NumeraPaginas = false; // the history's pages go unnumbered
    setWindowState(windowState() | Qt::WindowMaximized);
    PreparaCaixaCodigo(*ui->edNCM, *this);
    ui->DBGrid1->installEventFilter(this);

    m_qNCM->setSql(QStringLiteral("SELECT * FROM retrodesc ORDER BY posicao, tipo, nex, dtinicio"));
    m_qNCM->addCalculatedField(QStringLiteral("_descricao"), [](const Record &r) {
        // The list shows the description's text, not its RTF.
        return QVariant(NotasTEC::TextoSimples(r.field(QStringLiteral("descricao")).asString()));
    });
    // The join is an inner one: a rate line whose historico has no matching cod in retroobs does
    // not appear. The act's text is renamed deschistorico because t.* already brings a historico
    // column, the key of the join.
    m_qRetro->setSql(QStringLiteral(
        "SELECT t.*, o.dtinicio, o.dtlimite, o.historico AS deschistorico FROM retrotec t "
        "JOIN retroobs o ON t.historico = o.cod WHERE t.posicao = :posicao AND t.coddesc = :c "
        "ORDER BY t.tipo, o.dtinicio"));
    m_qRetro->addCalculatedField(QStringLiteral("_TIPO"), [](const Record &r) {
        return QVariant(TipoRetro(int(r.field(QStringLiteral("tipo")).asInteger())));
    });
    // The grid shows the act's text; its RTF goes to the printed history.
    m_qRetro->addCalculatedField(QStringLiteral("_historico"), [](const Record &r) {
        return QVariant(
            NotasTEC::TextoSimples(r.field(QStringLiteral("deschistorico")).asString()));
    });
    // Only the list is opened here. m_qRetro waits for DBGrid1DblClick, which has the values for
    // its two parameters.
    m_qNCM->open();

    m_modelNCM = std::make_unique<DatasetModel>(m_qNCM.get());
    m_modelNCM->setColumns({QStringLiteral("posicao"), QStringLiteral("_descricao")},
                           {QStringLiteral("Posição"), QStringLiteral("Descrição")});
    ui->DBGrid1->setModel(m_modelNCM.get());
    ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
    ui->DBGrid1->setOnDrawColumnCell(
        [this](QStyleOptionViewItem &opcao, const QModelIndex &index, bool) {
            // Values are read by the row being painted, not from the current record, so drawing
            // the list does not move the dataset.
            const Dataset &q = *m_qNCM;
            const auto valor = [&](const char *campo) {
                return q.valueAt(index.row(), q.fieldIndex(QLatin1String(campo)));
            };
            const QColor cor =
                CorDaPosicao(valor("posicao").toString().trimmed(), !valor("dtlimite").isNull());
            opcao.palette.setColor(QPalette::Text, cor);
            // Only the position column is blanked; the line keeps its description and its colour.
            if (index.column() == 0 && PosicaoOculta(valor("tipo").toInt()))
                opcao.text.clear();
        });
    m_modelRetro = std::make_unique<DatasetModel>(m_qRetro.get());
    m_modelRetro->setColumns({QStringLiteral("_TIPO"), QStringLiteral("aliquotatec"),
                              QStringLiteral("aliquota"), QStringLiteral("dtinicio"),
                              QStringLiteral("dtlimite"), QStringLiteral("_historico")},
                             {QStringLiteral("Tipo"), QStringLiteral("Alíquota da TEC (%)"),
                              QStringLiteral("Alíquota Vigente (%)"), QStringLiteral("A partir de"),
                              QStringLiteral("Vigente até"), QStringLiteral("Histórico")});
    ui->DBGrid2->setModel(m_modelRetro.get());
    // The act's text wraps in the room the other columns leave, which show their headings.
    ui->DBGrid2->setMemoColumns({ColunaHistorico});
    for (int coluna = 0; coluna < ColunaHistorico; ++coluna)
        ui->DBGrid2->horizontalHeader()->setSectionResizeMode(coluna,
                                                              QHeaderView::ResizeToContents);
    ui->DBGrid2->setFillColumn(ColunaHistorico);

    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this, &TfrmHistoricos::DBGrid1DblClick);
    // The selection models are connected after setModel, because setModel gives the view a new
    // selection model and an earlier connection would stay on the old one. These handlers keep
    // each dataset's current record on the selected row, which the rest of the window reads from.
    connect(ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) { m_modelNCM->setCurrentRow(i.row()); });
    connect(ui->DBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                m_modelRetro->setCurrentRow(i.row());
                atualizaBotaoObs();
            });
    connect(ui->btnVoltar, &QAbstractButton::clicked, this, &TfrmHistoricos::btnVoltarClick);
    connect(ui->btnObs, &QAbstractButton::clicked, this, &TfrmHistoricos::btnObsClick);
    connect(ui->btnImprimir, &QAbstractButton::clicked, this, &TfrmHistoricos::btnImprimirClick);
    connect(ui->btnEmail, &QAbstractButton::clicked, this, &TfrmHistoricos::btnEmailClick);
    connect(ui->btnAjuda, &QAbstractButton::clicked, this, &TfrmHistoricos::btnAjudaClick);
    connect(ui->btnFechar, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(ui->btnLimpar, &QAbstractButton::clicked, this, [this] {
        ui->edNCM->clear();
        ui->edNCM->setFocus();
    });
    // F4 empties the box from anywhere in the window.
    auto *limpa = new QAction(this); // owned by the window
    // The shortcut works only once the action is added to the window below. Unlike btnLimpar, it
    // leaves the focus where it is.
    limpa->setShortcut(QKeySequence(Qt::Key_F4));
    connect(limpa, &QAction::triggered, ui->edNCM, &QLineEdit::clear);
    addAction(limpa);

    mostraPagina(0);
    // Opens on the main window's position.
    const QString atual = texto(m_dm.QTEC(), "posicao");
    if (!atual.isEmpty())
        m_qNCM->locate(QStringLiteral("posicao"), atual, Dataset::PartialKey);
    ui->edNCM->setFocus(); // ready for a code
}

// Defined here, where the types held by the unique_ptr members are complete; the header only
// declares them forward, and a destructor generated there could not delete them.
TfrmHistoricos::~TfrmHistoricos() = default;

// The text also goes into the printed and mailed history, which read it back from lbTitulo, so it
// has to be set before the window runs.
void TfrmHistoricos::SetTitulo(const QString &dataDou)
{
    ui->lbTitulo->setText(
        QStringLiteral("Alíquotas a partir de 01/01/2002 atualizada até o D.O.U de ") + dataDou +
        QStringLiteral("."));
}

// Handles key presses for the code box and the position list. The event type is tested first
// because the cast to QKeyEvent holds only for key events; everything else goes to the base class.
bool TfrmHistoricos::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *tecla = static_cast<QKeyEvent *>(event);
    if (watched == ui->edNCM) {
        // The shared code-box handling gets the key first, with localiza as its search; the rules
        // below see only what it leaves.
        if (CaixaCodigo::Tecla(*ui->edNCM, *tecla, [this] { localiza(); }))
            return true;
        // Esc closes and Tab moves on as anywhere in the window; none of the window's keys
        // edits the box.
        if (TeclaDaJanela(*tecla))
            QCoreApplication::sendEvent(this, event);
        else if (tecla->key() == Qt::Key_Backspace)
            edNCMKeyPress(QLatin1Char('\b'));
        else if (!tecla->text().isEmpty())
            edNCMKeyPress(tecla->text().at(0));
        else
            return QDialog::eventFilter(watched, event);
        // Stops the box from inserting the character itself, on top of the text edNCMKeyPress has
        // just set.
        return true; // every other key is the box's rule alone
    }
    if (watched == ui->DBGrid1 &&
        (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)) {
        DBGrid1DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The rule works on the whole text and setText puts the caret at the end, so editing always
// happens at the end of the code. The list is searched again after every key, even one that
// changed nothing.
void TfrmHistoricos::edNCMKeyPress(QChar key)
{
    ui->edNCM->setText(TeclaCodigoNCM(ui->edNCM->text(), key));
    localiza();
}

void TfrmHistoricos::localiza()
{
    try {
        // A partial key lets an unfinished code find its place: "0101.2" can stop at a position
        // that begins with it.
        m_qNCM->locate(QStringLiteral("posicao"), ui->edNCM->text(), Dataset::PartialKey);
        ui->DBGrid1->setCurrentIndex(m_modelNCM->index(m_modelNCM->currentRow(), 0));
    } catch (const TecError &) {
        // A failed search leaves the list where it was.
    }
}

// Page 0 is the list and page 1 the rates. Print, mail and back are visible only on page 1, which
// DBGrid1DblClick shows after filling the fields those buttons use.
void TfrmHistoricos::mostraPagina(int pagina)
{
    ui->PageControl1->setCurrentIndex(pagina);
    for (QWidget *b : {ui->btnImprimir, ui->btnEmail, ui->btnVoltar})
        b->setVisible(pagina == 1);
}

// Only the labels are blanked for an ended description; the m_ fields keep their values. Printing
// and mailing read the labels, so an ended description goes out with no present rates.
void TfrmHistoricos::aliquotasVigentes(bool vigente)
{
    const auto valor = [vigente](const QString &taxa) { return vigente ? taxa : QString(); };
    ui->lbII->setText(valor(m_ii));
    ui->lbIPI->setText(valor(m_ipi));
    ui->lbPIS->setText(valor(m_pis));
    ui->lbCOFINS->setText(valor(m_cofins));
    ui->lbGATT->setText(valor(m_gatt));
}

// Searches the loaded scope first and reloads only when that fails, then searches again.
// RedrawBotoes is called only when the position is still not found after the reload.
void TfrmHistoricos::mostraNaPrincipal(const QString &posicao)
{
    if (m_dm.LocalizaPosicao(posicao))
        return;
    // Not in the scope on screen (a chapter or a heading): the scope that holds it.
    m_dm.RecarregaEscopo(Favoritos::PadraoEscopo(ConfigSettings::Exibe(), posicao));
    if (!m_dm.LocalizaPosicao(posicao))
        m_dm.RedrawBotoes();
}

// Opens the rates of the current list line; eventFilter calls it for Enter as well. Fields are
// filled first, then the datasets, then the labels, and the page is turned last, so the rate page
// does not appear half changed.
void TfrmHistoricos::DBGrid1DblClick()
{
    if (m_qNCM->isEmpty())
        return;
    const QString posicao = texto(*m_qNCM, "posicao").trimmed();
    // Only a full code of ten characters, dddd.dd.dd, has a rate page. Headings do nothing here.
    if (posicao.size() != 10)
        return;
    m_posicao = posicao;
    m_c = texto(*m_qNCM, "c");
    m_tec = texto(*m_qNCM, "tec").trimmed();
    m_descricao = texto(*m_qNCM, "descricao");
    // An empty end date means the description is still in force. This decides both whether the
    // main window follows and whether present rates are shown.
    const bool vigente = texto(*m_qNCM, "dtlimite").trimmed().isEmpty();
    // Cleared first, so that a line with no tec key, or a lookup that finds no row, shows blanks
    // and not the rates of the position opened before.
    m_ii = m_ipi = m_pis = m_cofins = m_gatt = QString();
    // Errors while opening a history leave what could be loaded.
    try {
        if (!m_tec.isEmpty()) {
            QSqlQuery linha =
                m_dm.dbt_tec().prepare(QStringLiteral("SELECT * FROM tec WHERE c = ?"));
            linha.addBindValue(m_tec);
            m_dm.dbt_tec().exec(linha);
            if (linha.next()) {
                const QSqlRecord r = linha.record();
                m_ipi = linha.value(r.indexOf(QStringLiteral("ipi"))).toString();
                m_pis = linha.value(r.indexOf(QStringLiteral("pis"))).toString();
                m_cofins = linha.value(r.indexOf(QStringLiteral("confins"))).toString();
                m_gatt = linha.value(r.indexOf(QStringLiteral("gatt"))).toString();
                const QString conv =
                    linha.value(r.indexOf(QStringLiteral("conv"))).toString().trimmed();
                // The II rate has three sources. With conv blank it is the ii column; otherwise it
                // is the value ValorConvergencia gives for conv, or obsex when that value is
                // blank. If there is no value at all, m_ii stays empty.
                if (conv.isEmpty()) {
                    m_ii = linha.value(r.indexOf(QStringLiteral("ii"))).toString();
                } else if (const auto taxa = m_dm.ValorConvergencia(conv)) {
                    m_ii = taxa->trimmed().isEmpty()
                               ? linha.value(r.indexOf(QStringLiteral("obsex"))).toString()
                               : *taxa;
                }
            }
        }
        // The lines of the position chosen now, not those of the one chosen before.
        m_qRetro->close();
        m_qRetro->setParam(QStringLiteral("posicao"), posicao);
        m_qRetro->setParam(QStringLiteral("c"), m_c);
        m_qRetro->open();
    } catch (const TecError &) {
    }
    // A separate try, so that a failure in moving the main window does not keep the rate page from
    // being filled and shown.
    try {
        if (vigente)
            mostraNaPrincipal(posicao);
    } catch (const TecError &) {
    }
    // The rates of the position shown, whatever line the main window could go to.
    aliquotasVigentes(vigente);
    ui->lbPosicao->setText(posicao);
    ui->desc->clear();
    QTextCursor cursor(ui->desc->document());
    NotasTEC::InserirNota(cursor, m_descricao);
    if (!m_qRetro->isEmpty())
        ui->DBGrid2->setCurrentIndex(m_modelRetro->index(0, 0));
    // Called directly because a position with no rate lines selects no row, and without that
    // signal the button would keep the state of the position before.
    atualizaBotaoObs();
    mostraPagina(1);
}

void TfrmHistoricos::btnVoltarClick()
{
    mostraPagina(0);
    ui->edNCM->setFocus();
}

QString TfrmHistoricos::tipoAtual() const
{
    return m_qRetro->isEmpty() ? QString() : texto(*m_qRetro, "_TIPO");
}

bool TfrmHistoricos::temObservacoes() const
{
    // After trimming, up to three characters count as no notes and four or more as a list. The
    // empty test comes first, since there is no current record to read in an empty result.
    if (m_qRetro->isEmpty() || texto(*m_qRetro, "obs").trimmed().size() <= 3)
        return false;
    // The GATT has no note table of its own: its lines have nothing to show.
    const QString tipo = tipoAtual();
    return !tipo.isEmpty() && tipo != QLatin1String("GATT");
}

void TfrmHistoricos::atualizaBotaoObs()
{
    ui->btnObs->setEnabled(temObservacoes());
}

void TfrmHistoricos::btnObsClick()
{
    if (!temObservacoes())
        return;
    const QString obs = texto(*m_qRetro, "obs");
    const QString tipo = tipoAtual();
    try {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor if building the notes window throws. On the normal path it is
        // dismissed and the cursor restored by hand before exec, so the wait cursor does not stay
        // on while the user reads. Override cursors are stacked, so restoring twice would remove
        // one set elsewhere.
        auto normal = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        TFOBS janela(m_dm, this);
        janela.SetTitulo(QStringLiteral("OBS ") + tipo + QStringLiteral(" -  ") + m_posicao);
        janela.MostrarPaineis(true);
        // The notes source follows the tax of the line: "IPI" gives "retroipi". This is why
        // temObservacoes rejects an empty tax name and the GATT.
        janela.MontarRTF(obs, QStringLiteral("obs"), QStringLiteral("retro") + tipo.toLower(), {},
                         {}, {}, NotasTEC::ListaHistorico);
        janela.SetCabecalhoHistorico(
            {NotasTEC::TextoSimples(m_descricao), m_posicao, m_ii, m_ipi, m_pis, m_cofins, m_gatt});
        normal.dismiss();
        QGuiApplication::restoreOverrideCursor();
        janela.exec();
    } catch (const TecError &erro) {
        Dialogs::critical(this, windowTitle(), erro.message());
    }
}

// The rate page as a document: position, title line, present rates, description, rate lines.
static void montaRelatorio(QTextEdit &doc, const QString &posicao, const QString &titulo,
                           const QStringList &aliquotas, const QString &descricao,
                           SqlDataset &retro)
{
    doc.clear();
    QTextCursor c(doc.document());
    QTextCharFormat negrito;
    negrito.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("NCM/SH  "), negrito);
    c.insertText(posicao + QStringLiteral("    ") + titulo, QTextCharFormat());
    c.insertBlock();
    QTextTable *rates = c.insertTable(2, 5);
    const QStringList titulos{"II", "IPI", "PIS", "COFINS", "GATT"};
    for (int i = 0; i < 5; ++i) {
        rates->cellAt(0, i).firstCursorPosition().insertText(titulos[i], negrito);
        // value(i) gives empty text when the list is shorter than the five columns, where an index
        // would be out of range.
        rates->cellAt(1, i).firstCursorPosition().insertText(aliquotas.value(i));
    }
    // insertTable leaves the cursor in the first cell; moving to the end takes it out, so the
    // description goes below the table and not inside it.
    c.movePosition(QTextCursor::End);
    c.insertBlock();
    c.insertText(QStringLiteral("Descrição"), negrito);
    c.insertBlock();
    NotasTEC::InserirNota(c, descricao);
    c.insertBlock();
    QTextTableFormat formato;
    formato.setBorder(0.5);
    formato.setCellSpacing(0);
    // Marks the first row as a heading, which Qt repeats at the top of each page the table runs
    // onto.
    formato.setHeaderRowCount(1);
    formato.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QList<QTextLength> larguras;
    // One width for each of the six columns, adding up to 100 percent: 8 + 13 + 13 + 12 + 12 + 42.
    // A new column needs its width here, its title in cab and its value in the loop.
    for (const qreal l : {8.0, 13.0, 13.0, 12.0, 12.0, 42.0})
        larguras << QTextLength(QTextLength::PercentageLength, l);
    formato.setColumnWidthConstraints(larguras);
    QTextTable *linhas = c.insertTable(1, 6, formato);
    const QStringList cab{"Tipo",        "Aliquota da TEC (%)", "Aliquota Vigente (%)",
                          "A partir de", "Vigente até",         "Histórico"};
    for (int i = 0; i < 6; ++i)
        linhas->cellAt(0, i).firstCursorPosition().insertText(cab[i], negrito);
    // Starts from the first record wherever the grid stands. With no rate lines the loop does not
    // run and the table keeps just its heading row.
    for (retro.first(); !retro.isEmpty() && !retro.eof(); retro.next()) {
        linhas->appendRows(1);
        const int r = linhas->rows() - 1;
        const QStringList valores{texto(retro, "_TIPO"), texto(retro, "aliquotatec"),
                                  texto(retro, "aliquota"), texto(retro, "dtinicio"),
                                  texto(retro, "dtlimite")};
        for (int i = 0; i < 5; ++i)
            linhas->cellAt(r, i).firstCursorPosition().insertText(valores[i]);
        // The last column takes the act's RTF through InserirNota, so its formatting reaches the
        // paper; the grid's _historico holds plain text only.
        QTextCursor historico = linhas->cellAt(r, 5).firstCursorPosition();
        NotasTEC::InserirNota(historico, texto(retro, "deschistorico"));
    }
}

void TfrmHistoricos::btnImprimirClick()
{
    try {
        // The editor is never shown; it only holds the document while it is built and printed.
        QTextEdit doc;
        montaRelatorio(doc, m_posicao, ui->lbTitulo->text(),
                       {ui->lbII->text(), ui->lbIPI->text(), ui->lbPIS->text(),
                        ui->lbCOFINS->text(), ui->lbGATT->text()},
                       m_descricao, *m_qRetro);
        m_impressao->Imprimir(this, m_dm.dbt_tec(), doc, kRelatorio, nullptr);
    } catch (const TecError &erro) {
        Dialogs::critical(this, QStringLiteral("Imprimir"), erro.message());
    }
}

void TfrmHistoricos::btnEmailClick()
{
    m_dm.ModoEmail = true;
    // Declared outside the try, so the mail mode is switched off on every way out, and after an
    // error only once its message has been closed.
    const auto fim = qScopeGuard([this] { m_dm.ModoEmail = false; });
    try {
        QTextEdit doc;
        montaRelatorio(doc, m_posicao, ui->lbTitulo->text(),
                       {ui->lbII->text(), ui->lbIPI->text(), ui->lbPIS->text(),
                        ui->lbCOFINS->text(), ui->lbGATT->text()},
                       m_descricao, *m_qRetro);
        // The history goes without a subject.
        m_impressao->Enviar(this, m_dm.dbt_tec(), doc, kRelatorio, nullptr, false);
    } catch (const TecError &erro) {
        Dialogs::critical(this, QStringLiteral("Email"), erro.message());
    }
}

void TfrmHistoricos::btnAjudaClick()
{
    try {
        ShowHelpTopic(m_dm.dbt_tec(), AjudaHistorico, this);
    } catch (const TecError &erro) {
        Dialogs::critical(this, QStringLiteral("Ajuda"), erro.message());
    }
}

// The window lives on the stack and exec blocks until it is closed, so each call reads the list
// again and nothing of the last visit is kept.
void AbrirHistorico(Tdm1 &dm, const QString &dataDou, QWidget *parent)
{
    TfrmHistoricos frmHistoricos(dm, parent);
    frmHistoricos.SetTitulo(dataDou);
    frmHistoricos.exec();
}
