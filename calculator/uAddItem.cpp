/*
 * Takes one addition of a worksheet from entry to storage, working on a row of itematual that
 * exists before the user confirms anything. The row comes from Entrega or novaAdicao and m_id
 * names it from then on; the tariff lookup fills it, calculo() computes from the fields and the
 * header, and gravaAdicao stores the fields with the last result. Because the lookup already
 * writes to the row, closing has to undo: closeEvent deletes a new row or restores the old columns
 * unless m_gravou is set. The worksheet's own totals are only compared with the sum of its
 * additions, and that sum leaves out the stored copy of this row in favour of what is typed.
 */
#include "calculator/uAddItem.h"

#include "calculator/Ampulheta.h"
#include "calculator/CalculoTrabalho.h"
#include "calculator/Controles.h"
#include "calculator/DataForm.h"
#include "calculator/Dravik.h"
#include "calculator/EncerramentoPlanilha.h"
#include "calculator/EntradaNcm.h"
#include "calculator/GradeTributos.h"
#include "calculator/ItensPlanilha.h"
#include "calculator/JanelaPlanilha.h"
#include "calculator/LinhasTrabalho.h"
#include "calculator/NotasAdicao.h"
#include "calculator/QuadroValores.h"
#include "calculator/calculo/Arredondamento.h"
#include "calculator/uBusPosicao.h"
#include "calculator/uDMCalculo.h"
#include "calculator/uExs.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"
#include "ui_uAddItem.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QSqlQuery>
#include <cmath>

using LinhasTrabalho::escreve;
using LinhasTrabalho::numero;
using LinhasTrabalho::texto;

namespace {

// The text the code field shows when nothing is typed, which ncmVazio compares with the display
// text.
const QString kNcmVazio = QString::fromUtf16(calculo::ncmVazio);

// True while the dataset holds changes that are not posted yet, whether on an existing row or a
// new one.
bool editando(const Dataset &d)
{
    return d.state() == Dataset::State::Edit || d.state() == Dataset::State::Insert;
}

} // namespace

TfrmAddItem::TfrmAddItem(TdmCalculo &dm, dravik::Tdm1 &tarifa, Planilha planilha, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmAddItem>()), m_dm(dm), m_tarifa(tarifa),
      m_planilha(std::move(planilha)), m_qTec(std::make_unique<SqlDataset>(dm.dbt_Calc()))
{
    ui->setupUi(this);
    setWindowTitle(TituloComFornecedor(kEstimativa));
    JanelaPlanilha::OcupaAreaDeTrabalho(this);
    EntradaNcm::Prepara(*m_qTec);
    m_ncm = new EntradaNcm::CaixaNcm(ui->EDTncm);

    m_acordos = JanelaPlanilha::Grupo(
        this, {ui->ACORDOS0, ui->ACORDOS1, ui->ACORDOS2, ui->ACORDOS3, ui->ACORDOS4});
    using I = OpcoesTributo::Imposto;
    // The order II, IPI, PIS, COFINS is a contract: entrada() reads the grid's lines by index 0 to
    // 3. The grid asks for the row through the callback each time, and gets nullptr while m_id is
    // still 0, that is, before Entrega or CMFormSetup has provided a row.
    m_tributos = new GradeTributos(
        OpcoesTributo::Forma::EntradaAdicao,
        {{{I::II, ui->lbPercII, ui->TipoII, ui->lbPercII2, ui->edtii, "II"},
          {I::IPI, ui->lbPercIpi, ui->TipoIPI, ui->lbPercIpi2, ui->edtipi, "IPI"},
          {I::PIS, ui->lbPercPIS, ui->TipoPis, ui->lbPercPIS2, ui->edtpis, "PIS"},
          {I::COFINS, ui->lbPercCofins, ui->tipoCofins, ui->lbPercCofins2, ui->edtcofins,
           "COFINS"}}},
        {ui->lbpercIcms, ui->tipoICMS, ui->lbpercIcms2},
        {m_acordos, ui->EditMargem, ui->MargemLabel},
        [this]() -> Dataset * { return m_id != 0 ? &item() : nullptr; },
        [this](const std::function<void()> &acao) { Protege(this, acao); }, this);

    ui->quadro->setTituloTotal(QStringLiteral("TOTAL DO ITEM"));
    // A new addition is assumed until Entrega says otherwise; closeEvent relies on this mark to
    // choose between deleting the row and restoring it.
    ui->crianovo->setChecked(true);
    ui->edtfob2->setValor(m_planilha.embarque.fob.valor);
    ui->edtPeso2->setValor(m_planilha.embarque.pesoTotal);
    ui->lbmoedafob2->setText(m_planilha.nomeMoedaFob);
    // Connected only after the worksheet's totals are in their fields, so that filling them does
    // not run the handlers. LimparLabel comes last and copes with a header that is not open yet.
    liga();
    LimparLabel();
}

TfrmAddItem::~TfrmAddItem() = default;

// Connects the widgets to their handlers. Leaving a field and changing it are separate events
// here: changes refresh the partial sums at once, while the checks that show a message wait until
// the field is left.
void TfrmAddItem::liga()
{
    auto clique = [this](QAbstractButton *b, auto slot) { JanelaPlanilha::Clique(this, b, slot); };
    auto alterado = [this](CampoValor *c, auto slot) { JanelaPlanilha::Alterado(this, c, slot); };
    auto sai = [this](QWidget *w, auto slot) { JanelaPlanilha::Sai(this, w, slot); };
    clique(ui->btnGravar, &TfrmAddItem::btnGravarClick);
    clique(ui->btncancelar, &TfrmAddItem::btncancelarClick);
    clique(ui->btnCalculo, &TfrmAddItem::btnCalculoClick);
    clique(ui->btnAjuda, &TfrmAddItem::BtnAjudaClick);
    clique(ui->SpeedButton3, &TfrmAddItem::SpeedButton3Click);
    clique(ui->BtnRegras, &TfrmAddItem::BtnRegrasClick);
    // The init-capture copies `nota` because a structured binding cannot be captured by name
    // before C++20; the copy also outlives the loop.
    for (const auto &[botao, nota] : NotasAdicao::Botoes(*ui))
        connect(botao, &QAbstractButton::clicked, this,
                [this, nota = nota] { Protege(this, [&] { abreNotas(nota); }); });

    connect(ui->EDTncm, &QLineEdit::textChanged, this,
            [this] { Protege(this, [&] { EDTncmChange(); }); });
    sai(ui->EDTncm, &TfrmAddItem::EDTncmExit);
    alterado(ui->valor1, &TfrmAddItem::valor1Change);
    alterado(ui->valor2, &TfrmAddItem::valor2Change);
    sai(ui->valor1, &TfrmAddItem::valor1Exit);
    sai(ui->valor2, &TfrmAddItem::valor2Exit);
    JanelaPlanilha::Salta(this, ui->edtQtde, &TfrmAddItem::edtQtdeExit);
    connect(ui->IncideOutros, &QCheckBox::toggled, this,
            [this] { Protege(this, [&] { IncideOutrosClick(); }); });
    // The partial sums turn red while they differ from the worksheet's; the weight's only for a
    // new addition.
    connect(ui->edtFOBPARCIAL, &CampoValor::alterado, this, [this] {
        JanelaPlanilha::Destaca(ui->edtFOBPARCIAL,
                                ItensPlanilha::ConfereConsistencia(ui->edtfob2->valor(),
                                                                   ui->edtFOBPARCIAL->valor(), 0, 0)
                                    .fobDifere);
    });
    connect(ui->edtPESOPARCIAL, &CampoValor::alterado, this, [this] {
        if (ui->crianovo->isChecked())
            JanelaPlanilha::Destaca(ui->edtPESOPARCIAL,
                                    ItensPlanilha::ConfereConsistencia(0, 0, ui->edtPeso2->valor(),
                                                                       ui->edtPESOPARCIAL->valor())
                                        .pesoDifere);
    });
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (ui->PageControl1->currentWidget() == ui->TabSheet3)
            Protege(this, [&] { TabSheet3Show(); });
    });
    new TeclasPlanilha(this,
                       {[this](QWidget *campo) {
                            // Enter in the fine calculates and writes the addition.
                            if (campo != ui->valor3)
                                return false;
                            btnCalculoClick();
                            btnGravarClick();
                            return true;
                        },
                        [this] { focusNextChild(); }, [this] { ui->btncancelar->click(); }},
                       nullptr);
}

SqlDataset &TfrmAddItem::cabecalho()
{
    return m_dm.tbPlanilhaAtu();
}

// The working addition this form edits, as the current row of the data module's items.
SqlDataset &TfrmAddItem::item()
{
    // The dataset is shared, so its current row may have moved since the last call. It is brought
    // back to m_id only in Browse state; during an edit or insert the current row is left where it
    // is, since moving would disturb the pending changes.
    SqlDataset &i = m_dm.tbItensAtu();
    if (i.state() == Dataset::State::Browse && m_id != 0 && !i.isEmpty() &&
        i.field(QStringLiteral("ID")).asInteger() != m_id)
        i.locate(QStringLiteral("ID"), m_id);
    return i;
}

QString TfrmAddItem::ncm() const
{
    // The display text keeps the characters of an input mask, so this is not a bare run of digits,
    // and a code typed only in part still contains blanks.
    return ui->EDTncm->displayText();
}

bool TfrmAddItem::ncmVazio() const
{
    // Both forms count as empty: the untouched field's text and a text of nothing but spaces.
    return ncm() == kNcmVazio || ncm().trimmed().isEmpty();
}

void TfrmAddItem::SetNumero(int numero)
{
    ui->Label1->setText(ItensPlanilha::TextoAdicao(numero));
    // The number is kept as a property as well as in the label's text, so gravaAdicao can read it
    // back without parsing the caption.
    ui->Label1->setProperty("numero", numero);
}

// -------------------------------------------------------------------------------------------
// Loading

void TfrmAddItem::Entrega(const Dataset &i)
{
    // Leaving without writing puts every column back as it is now.
    m_original.clear();
    // Calculated columns are left out because they have no stored value to put back. The list
    // being non-empty is also what tells closeEvent that a stored addition was handed over.
    for (int coluna = 0; coluna < i.fieldCount(); ++coluna)
        if (!i.isCalculated(coluna))
            m_original.emplace_back(i.fieldNames().at(coluna),
                                    i.field(i.fieldNames().at(coluna)).value());
    // The id is set ahead of the amounts because parciais, which runs when they change, leaves row
    // m_id out of the stored sums; with the old id the addition would be counted twice.
    m_id = int(i.field(QStringLiteral("ID")).asInteger());
    ui->crianovo->setChecked(false);
    // The FOB of the addition in the worksheet's FOB currency, as it was typed.
    ui->valor1->setValor(numero(i, "VALORFOB"));
    ui->valor2->setValor(numero(i, "PESO"));
    ui->valor3->setValor(numero(i, "MULTABR"));
    // The code first: its change clears what follows.
    Controles::texto(ui->EDTncm, texto(i, "NCM"));
    ui->edtQtde->setValor(numero(i, "QTDE"));
    ui->lbUnidade->setText(texto(i, "UNIDADE"));
    ui->lbNVE->setText(texto(i, "NVE"));
    ui->lbSecex->setText(texto(i, "SECEX"));
    ui->Memo2->setPlainText(texto(i, "TEXTO"));
    m_tributos->carrega(i);
    ui->EditMargem->setValor(numero(i, "MARGEM"));
    Controles::item(m_acordos, int(i.field(QStringLiteral("ACORDO")).asInteger()));
}

void TfrmAddItem::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can get more than one show event, for example after being minimised. The setup must
    // run once, or a second provisional row would be appended and its number used up.
    if (m_mostrado)
        return;
    m_mostrado = true;
    // A loaded code is not looked up again until the user changes it.
    m_ncm->consultado();
    if (!ncmVazio())
        m_tarifa.LocalizaPosicao(ncm());
    // Queued, so the setup runs from the event loop after this show event has returned, when the
    // window is already up and can be repainted or carry a message.
    QMetaObject::invokeMethod(this, &TfrmAddItem::CMFormSetup, Qt::QueuedConnection);
}

void TfrmAddItem::CMFormSetup()
{
    repaint();
    ui->PageControl1->setCurrentIndex(0);
    Protege(this, [&] {
        // The boxes are first set from the shipment handed over by the worksheet form. A new
        // addition keeps them; for a change they are then set again from the header, so the order
        // of the two steps matters.
        const calculo::EntradaPlanilha &p = m_planilha.embarque;
        Controles::marca(ui->Capatazia, p.cifCapatazia);
        JanelaPlanilha::Marca(JanelaPlanilha::Incidencias(*ui), p.incide);
        if (m_tag == 0) {
            novaAdicao();
        } else if (m_tag == 1) {
            if (!localizaAdicao(m_planilha.selecionada))
                throw TecError(QStringLiteral("A adição selecionada não foi encontrada."));
            // The row found takes the current client, which the queries of this form use as part
            // of the key.
            escreve(item(), "CLIENTE", m_dm.Cliente());
            // A changed addition takes the worksheet's choices.
            Controles::marca(ui->Capatazia,
                             cabecalho().field(QStringLiteral("CPT")).asInteger() == 1);
            incidenciasDoCabecalho();
        }
        // Run last, when m_id names the right row, so that the partial sums cover the other
        // additions plus what the fields show.
        parciais();
        ui->EDTncm->setFocus();
    });
}

bool TfrmAddItem::localizaAdicao(int id)
{
    SqlDataset &i = m_dm.tbItensAtu();
    i.open();
    // The id is set before the search has succeeded, so a caller has to test the result;
    // CMFormSetup turns a failure into an error.
    m_id = id;
    return i.locate(QStringLiteral("ID"), id);
}

void TfrmAddItem::incidenciasDoCabecalho()
{
    JanelaPlanilha::Marca(JanelaPlanilha::Incidencias(*ui),
                          LinhasTrabalho::incidencias(cabecalho()));
}

// A provisional working row for a new addition: its number is taken now and used up even when
// the addition is never written.
void TfrmAddItem::novaAdicao()
{
    SqlDataset &i = m_dm.tbItensAtu();
    i.open();
    // The number is obtained before append(), so no row is pending while the counter is read and
    // advanced.
    const qint64 id = m_dm.ProximoContadorLivre(TdmCalculo::Contador::Item, m_planilha.id);
    const SqlDataset &h = cabecalho();
    i.append();
    m_id = int(id);
    i.setValue(QStringLiteral("ID"), id);
    i.setValue(QStringLiteral("PLANILHA"), m_planilha.id);
    i.setValue(QStringLiteral("IP"), m_dm.IP());
    i.setValue(QStringLiteral("CLIENTE"), m_dm.Cliente());
    // The column is called TRANSTIPO in the header and TRANSPTIPO in the items, which is why it
    // cannot join the loop below, where both tables use the same name.
    i.setValue(QStringLiteral("TRANSPTIPO"), h.field(QStringLiteral("TRANSTIPO")).value());
    for (const char *coluna :
         {"MARINHA", "ARM", "COTACAOFOB", "COTACAOFRE", "COTACAOSEG", "COTACAOCAP", "COTACAOUSD"})
        i.setValue(QLatin1String(coluna), h.field(QLatin1String(coluna)).value());
    LinhasTrabalho::gravaIncidencias(i, LinhasTrabalho::incidencias(h));
    ui->edtQtde->setValor(1);
    // These two marks together make the row provisional: closeEvent deletes it while crianovo is
    // checked and m_gravou is false. Resetting m_gravou matters for a further addition in the same
    // showing, where it is still true from the one before.
    ui->crianovo->setChecked(true);
    m_gravou = false;
}

// -------------------------------------------------------------------------------------------
// NCM entry

void TfrmAddItem::EDTncmChange()
{
    // A choice made in the tariff search for an earlier code never applies to this one.
    m_idEscolhido = 0;
    m_tributos->limpa(false);
    ui->lbNVE->clear();
    ui->lbUnidade->clear();
    ui->lbSecex->clear();
    ui->edtQtde->setValor(0);
    ui->Memo2->clear();
    LimparLabel();
}

// Whether the worksheet already holds another addition of this code.
bool TfrmAddItem::ncmNaPlanilha(const QString &codigo)
{
    // This row is excluded by its id, since it may already hold the same code from an earlier
    // lookup and would otherwise be reported as its own duplicate.
    return m_dm.dbt_Calc()
               .value(QStringLiteral("SELECT COUNT(*) FROM itematual WHERE cliente = ? AND ip = ? "
                                     "AND planilha = ? AND ncm = ? AND id <> ?"),
                      {m_dm.Cliente(), m_dm.IP(), m_planilha.id, codigo, m_id})
               .toInt() > 0;
}

void TfrmAddItem::EDTncmExit()
{
    // Counted before the early returns, because SpeedButton3Click only needs to know that this
    // handler ran, not that it found anything.
    ++m_saidasNcm;
    // A code that is unchanged since the last lookup is skipped, so moving through the field does
    // not overwrite rates or comments edited since.
    if (ncmVazio() || !m_ncm->alterado())
        return;
    const QString codigo = ncm();
    // Shared by a refused duplicate and a code that is not in the tariff: the fields that depend
    // on the code are emptied and the user is put back on it.
    auto naoAchada = [this] {
        ui->edtii->setValor(0);
        ui->edtipi->setValor(0);
        ui->Memo2->clear();
        Controles::texto(ui->EDTncm, QString());
        m_tributos->limpaTec();
        ui->EDTncm->setFocus();
    };
    // Only a new addition asks about duplicates; in a change the question is skipped. The count is
    // evaluated before the question, so the dialog appears only when there is a duplicate.
    if (m_tag == 0 && ncmNaPlanilha(codigo) &&
        Dialogs::question(this, kTituloAplicacao,
                          QStringLiteral("Posição já adicionada.\rDeseja adicioná-la "
                                         "novamente?")) != QMessageBox::Yes) {
        naoAchada();
        return;
    }
    Ampulheta ampulheta;
    SqlDataset &tec = *m_qTec;
    EntradaNcm::Consulta(tec, codigo);
    if (tec.isEmpty()) {
        Dialogs::information(this, kTituloAplicacao, QStringLiteral("Posição não encontrada!"));
        naoAchada();
        return;
    }
    auto convergencia = [this](const QString &conv) { return m_tarifa.ValorConvergencia(conv); };
    // The chooser is skipped when the tariff search has already settled the line.
    if (tec.recordCount() > 1 && m_idEscolhido == 0) {
        // The line the user leaves the chooser on is the addition's, by double click, Enter or
        // Esc alike.
        dravik::TfrmExs chooser(tec, convergencia, this);
        chooser.SetPosicao(codigo);
        chooser.exec();
    }
    // A line chosen in the search counts only if it is among the lines found for this code.
    // Otherwise the choice is dropped and the current row of the query is used: the one left by
    // the chooser, or the single match.
    if (m_idEscolhido == 0 || !tec.locate(QStringLiteral("c"), m_idEscolhido))
        m_idEscolhido = 0;
    const qint64 c =
        m_idEscolhido != 0 ? m_idEscolhido : tec.field(QStringLiteral("c")).asInteger();
    SqlDataset &i = item();
    EntradaNcm::Preenche(
        tec, c, codigo, i,
        {ui->Memo2, ui->lbUnidade, ui->lbNVE, ui->lbSecex, ui->edtQtde, m_tributos}, convergencia);
    // Posted at once, so the row in the table carries the code and its tariff line before the user
    // writes the addition. That is why leaving without writing needs apagaProvisoria or
    // restauraOriginal.
    if (editando(i))
        i.post();
    // Marked as looked up only at the end; if a step above throws, the code still counts as
    // changed and is looked up on the next exit.
    m_ncm->consultado();
}

void TfrmAddItem::SpeedButton3Click()
{
    if (const auto escolha = EntradaNcm::Pesquisa(m_dm, this, ui->EDTncm)) {
        // Stored after the search has returned, because a change of the code's text resets it to 0
        // in EDTncmChange. If the search is abandoned, the lookup below still runs for whatever
        // code is in the field.
        m_idEscolhido = escolha->c;
        EntradaNcm::AplicaBusca({escolha->descricao, escolha->nve, escolha->ii, escolha->ipi},
                                item(), ui->Memo2, *m_tributos);
    }
    if (!ncmVazio()) {
        // Leaving the code runs the lookup on the chosen line; when the focus cannot move (the
        // window is not the active one) the lookup runs all the same.
        const int saidas = m_saidasNcm;
        ui->EDTncm->setFocus();
        focusNextChild();
        if (m_saidasNcm == saidas)
            EDTncmExit();
    }
}

void TfrmAddItem::BtnRegrasClick()
{
    EntradaNcm::Comenta(this, item(), ui->Memo2);
}

void TfrmAddItem::abreNotas(NotasAdicao::Nota nota)
{
    if (ncmVazio())
        return;
    // The notes are opened from the stored row, not from the typed text, so they belong to the
    // code last looked up.
    const SqlDataset &i = item();
    NotasAdicao::Abre(this, m_tarifa, nota, i.field(QStringLiteral("C")).value(), texto(i, "NCM"),
                      NotasAdicao::Forma::EntradaAdicao);
}

void TfrmAddItem::IncideOutrosClick()
{
    // The hidden copy of the worksheet's box: nothing to show.
}

// -------------------------------------------------------------------------------------------
// The worksheet's totals

// The additions of the worksheet other than this one: their FOB and weight sums and their count.
void TfrmAddItem::somas(double &fob, double &peso, int &adicoes)
{
    QSqlQuery q = m_dm.dbt_Calc().select(
        QStringLiteral("SELECT SUM(VALORFOB), SUM(PESO), COUNT(*) FROM itematual WHERE cliente = "
                       "? AND ip = ? AND planilha = ? AND id <> ?"),
        {m_dm.Cliente(), m_dm.IP(), m_planilha.id, m_id});
    fob = 0;
    peso = 0;
    adicoes = 0;
    if (q.next()) {
        fob = q.value(0).toDouble();
        peso = q.value(1).toDouble();
        adicoes = q.value(2).toInt();
    }
}

double TfrmAddItem::armazenado(const char *coluna)
{
    return m_dm.dbt_Calc()
        .value(QStringLiteral("SELECT %1 FROM itematual WHERE cliente = ? AND ip = ? AND planilha "
                              "= ? AND id = ?")
                   .arg(QLatin1String(coluna)),
               {m_dm.Cliente(), m_dm.IP(), m_planilha.id, m_id})
        .toDouble();
}

void TfrmAddItem::parciais()
{
    double fob = 0, peso = 0;
    int adicoes = 0;
    // The stored sums leave this row out and the typed values are put in its place. With other
    // additions of 600 and a stored 200 being changed to 250, the query returns 600 and 250 is
    // what joins it, not 200 and 250 both.
    somas(fob, peso, adicoes);
    ui->edtFOBPARCIAL->setValor(ItensPlanilha::Parcial(fob, ui->valor1->valor(), 0));
    ui->edtPESOPARCIAL->setValor(ItensPlanilha::Parcial(peso, ui->valor2->valor(), 0));
}

void TfrmAddItem::valor1Change()
{
    // An addition without a FOB has no valid figures, so the displayed result is dropped with it.
    if (ui->valor1->valor() == 0)
        LimparLabel();
    parciais();
}

void TfrmAddItem::valor2Change()
{
    if (ui->valor2->valor() == 0)
        LimparLabel();
    parciais();
}

void TfrmAddItem::valor1Exit()
{
    if (ui->valor1->valor() == 0)
        return;
    // The sum is refreshed before the comparison, so the check uses the value just typed together
    // with the rows as stored now.
    parciais();
    if (!ItensPlanilha::FobExcede(m_planilha.embarque.fob.valor, ui->edtFOBPARCIAL->valor()))
        return;
    Dialogs::information(this, kTituloAplicacao, ItensPlanilha::kFobExcedido);
    // The refused amount is set back to 0, not to its former value, and the focus returns for a
    // new entry; a zero passes this handler unchecked, so the field can then be left.
    ui->valor1->setValor(0);
    ui->valor1->setFocus();
}

void TfrmAddItem::valor2Exit()
{
    if (ui->valor2->valor() == 0)
        return;
    // Same course as for the FOB, with the worksheet's total weight as the limit.
    parciais();
    if (!ItensPlanilha::PesoExcede(m_planilha.embarque.pesoTotal, ui->edtPESOPARCIAL->valor()))
        return;
    Dialogs::information(this, kTituloAplicacao, ItensPlanilha::kPesoExcedido);
    ui->valor2->setValor(0);
    ui->valor2->setFocus();
}

void TfrmAddItem::edtQtdeExit()
{
    // The tab is changed first because a widget on a hidden page cannot take the focus.
    ui->PageControl1->setCurrentWidget(ui->TabSheet4);
    ui->TipoII->setFocus();
}

// -------------------------------------------------------------------------------------------
// The calculation

calculo::EntradaPlanilha TfrmAddItem::embarque()
{
    // A copy, so the amounts received from the worksheet form stay as they were. The rates, fees
    // and options are then replaced with those of the header, which are read again at each
    // calculation.
    calculo::EntradaPlanilha p = m_planilha.embarque;
    const SqlDataset &h = cabecalho();
    p.cotacaoUsd = numero(h, "COTACAOUSD");
    p.swift = texto(h, "SWIFT").trimmed();
    p.cotacaoMe = numero(h, "COTACAOME");
    p.siscomex = numero(h, "SISCOMEX");
    p.despesasAduaneiras = numero(h, "VALOROUTROSBR");
    p.taxaArmazenagem = numero(h, "ARM");
    // A transport code that does not map to a known kind is calculated as air transport.
    p.transporte = calculo::transporte(int(h.field(QStringLiteral("TRANSTIPO")).asInteger()))
                       .value_or(calculo::Transporte::Aereo);
    // The column is inverted: 0 means that the charge applies.
    p.marinhaIncide = h.field(QStringLiteral("MARINHA")).asInteger() == 0;
    // The list is rebuilt from the debit rows; if that dataset is closed it stays empty and the
    // calculation gets no debits.
    p.debitosBr.clear();
    SqlDataset &debitos = m_dm.tbDiversosAtu();
    if (debitos.isActive())
        for (int linha = 0; linha < debitos.recordCount(); ++linha)
            p.debitosBr.push_back(
                debitos.valueAt(linha, debitos.fieldIndex(QStringLiteral("ValorBR"))).toDouble());
    return p;
}

calculo::EntradaAdicao TfrmAddItem::entrada() const
{
    calculo::EntradaAdicao e;
    // Only a code that is whole and was found in the tariff is calculated.
    const SqlDataset &i = m_dm.tbItensAtu();
    // The row must hold a tariff line and exactly the code on show. A code retyped after its
    // lookup therefore fails here until it is looked up again, even if the row still holds the old
    // one.
    const bool achado = !i.isEmpty() && !i.field(QStringLiteral("C")).isNull() &&
                        i.field(QStringLiteral("NCM")).asString() == ncm();
    // A blank inside the text means that the mask is not filled in. An empty code passed on here
    // is also what confereParaGravar treats as a missing NCM.
    e.ncm = achado && !ncm().contains(u' ') ? ncm() : QString();
    e.valorFob = ui->valor1->valor();
    e.peso = ui->valor2->valor();
    e.multa = ui->valor3->valor();
    // Whole units only: 2.7 is calculated as 2. gravaAdicao's conversion to qint64 cuts the same
    // way, so the stored quantity is the one calculated.
    e.qtde = std::trunc(ui->edtQtde->valor());
    const auto &l = m_tributos->linhas();
    e.ii = m_tributos->tributo(l[0]);
    e.ipi = m_tributos->tributo(l[1]);
    e.pis = m_tributos->tributo(l[2]);
    e.cofins = m_tributos->tributo(l[3]);
    e.icms = m_tributos->icms();
    e.acordo = m_tributos->acordo();
    e.margem = m_tributos->margem();
    e.cifCapatazia = ui->Capatazia->isChecked();
    e.incide = JanelaPlanilha::Marcadas(JanelaPlanilha::Incidencias(*ui));
    return e;
}

bool TfrmAddItem::calculo()
{
    const calculo::ResultadoAdicao r = calculo::calculoAdicao(embarque(), entrada());
    if (r.status.situacao == calculo::Situacao::NaoExecutado)
        return false; // nothing to calculate yet: what shows stays
    m_resultado = r;
    if (!r.status.calculado()) {
        LimparLabel();
        return false;
    }
    mostra(r);
    return true;
}

void TfrmAddItem::mostra(const calculo::ResultadoAdicao &r)
{
    // The currency code is passed only when the result has figures in the other currency;
    // otherwise the empty text takes its place.
    ui->quadro->mostra(r.quadro, r.mostraMe ? texto(cabecalho(), "SWIFT").trimmed() : QString());
}

void TfrmAddItem::LimparLabel()
{
    m_resultado = {};
    const SqlDataset &h = cabecalho();
    // The constructor calls this too, so the header is tested for being open and having a row
    // before its currency is read.
    ui->quadro->limpa(h.isActive() && !h.isEmpty() ? texto(h, "SWIFT").trimmed() : QString());
}

void TfrmAddItem::btnCalculoClick()
{
    Ampulheta ampulheta;
    calculo();
    if (m_resultado.status.situacao == calculo::Situacao::AliquotaADigitar) {
        ui->PageControl1->setCurrentWidget(ui->TabSheet4);
        Dialogs::information(this, kTituloAplicacao, m_resultado.status.mensagem);
    }
}

void TfrmAddItem::TabSheet3Show()
{
    // Opening this tab calculates afresh, so its figures follow the fields as they are now.
    btnCalculoClick();
}

// -------------------------------------------------------------------------------------------
// Writing and leaving

bool TfrmAddItem::confereParaGravar()
{
    // A code typed but not looked up yet is looked up now.
    const SqlDataset &i = m_dm.tbItensAtu();
    // The second test avoids a repeated lookup when the row already holds the code on show.
    if (!ncmVazio() && m_ncm->alterado() &&
        (i.isEmpty() || i.field(QStringLiteral("NCM")).asString() != ncm()))
        EDTncmExit();
    const bool ncmFalta = ncmVazio() || entrada().ncm.isEmpty();
    // Only an agreement with an id above 0 needs a margin. checkedId() is -1 when no button is
    // checked, which counts as no agreement, as 0 does.
    const bool margemFalta = m_acordos->checkedId() > 0 && ui->EditMargem->vazio();
    if (!EncerramentoPlanilha::Confere(this,
                                       {{ncmFalta, "a posição NCM.", ui->EDTncm},
                                        {ui->valor1->valor() == 0, "o valor FOB.", ui->valor1},
                                        {ui->valor2->valor() == 0, "o PESO.", ui->valor2},
                                        {margemFalta, "a Margem do Acordo.", ui->EditMargem}},
                                       [this](QWidget *foco) {
                                           // The margin lies on another tab, which has to be
                                           // brought forward before the field can be focused.
                                           if (foco == ui->EditMargem)
                                               ui->PageControl1->setCurrentWidget(ui->TabSheet4);
                                       }))
        return false;
    if (!m_tributos->confereVermelhos(this)) {
        ui->PageControl1->setCurrentIndex(0);
        return false;
    }
    return true;
}

void TfrmAddItem::gravaAdicao()
{
    using calculo::R;
    const calculo::ResultadoAdicao &r = m_resultado;
    SqlDataset &i = item();
    // This local hides the `numero` helper used elsewhere, so amounts cannot be read with it in
    // this method. Without a SetNumero call the property is invalid and the addition is stored as
    // number 1.
    const QVariant numero = ui->Label1->property("numero");
    escreve(i, "ITEM", numero.isValid() ? numero.toInt() : 1);
    escreve(i, "PLANILHA", m_planilha.id);
    escreve(i, "NCM", ncm());
    // Turns the -1 of an unchecked group into 0, the same value the form loads as no agreement.
    escreve(i, "ACORDO", std::max(m_acordos->checkedId(), 0));
    escreve(i, "MARGEM", ui->EditMargem->valor());
    escreve(i, "QTDE", qint64(ui->edtQtde->valor()));
    escreve(i, "VALORFOB", ui->valor1->valor());
    escreve(i, "PESO", ui->valor2->valor());
    const SqlDataset &h = cabecalho();
    // Copied from the header again, although novaAdicao already did so, because the header may
    // have changed since and a changed addition never went through novaAdicao.
    escreve(i, "TRANSPTIPO", h.field(QStringLiteral("TRANSTIPO")).value());
    escreve(i, "MARINHA", h.field(QStringLiteral("MARINHA")).value());
    escreve(i, "ARM", h.field(QStringLiteral("ARM")).value());
    const calculo::EntradaPlanilha &p = m_planilha.embarque;
    escreve(i, "MOEDAFOB", p.fob.moeda);
    escreve(i, "MOEDAFRETE", p.frete.moeda);
    escreve(i, "MOEDACAPAT", p.capatazia.moeda);
    // A percentage insurance is in the FOB's currency.
    const bool valor = p.modoSeguro == calculo::ModoSeguro::Valor;
    escreve(i, "COTACAOSEG", valor ? p.seguro.cotacao : p.fob.cotacao);
    escreve(i, "MOEDASEGUR", valor ? p.seguro.moeda : p.fob.moeda);
    escreve(i, "COTACAOUSD", h.field(QStringLiteral("COTACAOUSD")).value());
    LinhasTrabalho::gravaIncidencias(i, JanelaPlanilha::Marcadas(JanelaPlanilha::Incidencias(*ui)));
    m_tributos->grava(i, r.aliquotas);
    const calculo::Quadro &q = r.quadro;
    LinhasTrabalho::gravaQuadro(i, q, q.total, true);
    const calculo::Valor &outros = q.despesasAduaneiras;
    LinhasTrabalho::gravaValor(i, QStringLiteral("VALOROUTROS"),
                               {R(outros.br), R(outros.usd), R(outros.me), 0});
    escreve(i, "CLIENTE", m_dm.Cliente());
    try {
        // A failed post drops the pending edit and passes the error on, so btnGravarClick does not
        // reach the line that sets m_gravou and the addition still counts as unwritten.
        i.post();
    } catch (const TecError &) {
        i.cancel();
        throw;
    }
}

void TfrmAddItem::btnGravarClick()
{
    m_tributos->antesDeConferir([this] { ui->EDTncm->setFocus(); });
    // The check comes before the calculation because it may run a pending lookup, which changes
    // the rates being calculated.
    if (!confereParaGravar())
        return;
    btnCalculoClick();
    if (!m_resultado.status.calculado()) {
        // Nothing is written with figures that are not this addition's.
        Dialogs::critical(this, kTituloAplicacao, CalculoTrabalho::Mensagem(m_resultado.status));
        return;
    }
    {
        // The inner block ends the Ampulheta before the question about a next addition is shown.
        Ampulheta ampulheta;
        gravaAdicao();
        m_gravou = true;
    }

    // The next addition, while the worksheet's FOB is not taken up and it has room for one.
    double fob = 0, peso = 0;
    int outras = 0;
    somas(fob, peso, outras);
    // The sums leave this addition out, so its FOB is added here and its count in the next line.
    // With 2 others there are 3 additions, and a further one becomes number 4.
    const double fobAdicoes = calculo::soma({fob, ui->valor1->valor()});
    const int adicoes = outras + 1;
    const int qtde = int(cabecalho().field(QStringLiteral("QTDEADICAO")).asInteger());
    const bool proxima =
        ItensPlanilha::OfereceProxima(m_planilha.embarque.fob.valor, fobAdicoes, adicoes, qtde);
    ui->crianovo->setChecked(proxima);
    if (!proxima || Dialogs::question(this, kTituloAplicacao,
                                      QStringLiteral("Adição incluída com sucesso!\rDeseja incluir "
                                                     "nova adição?")) != QMessageBox::Yes) {
        done(QDialog::Accepted);
        return;
    }
    // A further addition in the same form: a new one, whatever this form was opened for.
    m_tag = 0;
    SetNumero(adicoes + 1);
    // The new row is created before the fields are emptied, because m_id must already point to it:
    // parciais then counts the addition just written among the others instead of leaving it out.
    novaAdicao();
    LimparLabel();
    Controles::texto(ui->EDTncm, QString());
    for (CampoValor *c : {ui->valor1, ui->valor2, ui->valor3})
        c->setValor(0);
    for (QComboBox *c : {ui->TipoII, ui->TipoIPI, ui->TipoPis, ui->tipoCofins, ui->tipoICMS})
        Controles::indice(c, 0);
    for (CampoValor *c : {ui->lbPercII2, ui->lbPercIpi2, ui->lbPercPIS2, ui->lbPercCofins2}) {
        c->setReadOnly(true);
        c->setFocusPolicy(Qt::ClickFocus);
    }
    Controles::item(m_acordos, 0);
    // The boxes go back to the header's choices, whatever was ticked for the previous addition.
    incidenciasDoCabecalho();
    // Set again although novaAdicao did it, since clearing the code above can reset the quantity
    // to 0.
    ui->edtQtde->setValor(1);
    ui->PageControl1->setCurrentIndex(0);
    parciais();
    // Emptying the code was not an entry by the user, so it is marked as needing no lookup.
    m_ncm->consultado();
    ui->EDTncm->setFocus();
}

void TfrmAddItem::btncancelarClick()
{
    close();
}

void TfrmAddItem::reject()
{
    close(); // the frame's close and Esc go through the close handling
}

// A new addition that was not written leaves no row behind.
void TfrmAddItem::apagaProvisoria()
{
    SqlDataset &i = m_dm.tbItensAtu();
    // A row still being inserted has not reached the table, so cancelling is enough. Once the
    // lookup has posted it, it must be deleted by its full key and the dataset refreshed to stop
    // showing it.
    if (i.state() == Dataset::State::Insert) {
        i.cancel();
        return;
    }
    if (editando(i))
        i.cancel();
    m_dm.dbt_Calc().execute(QStringLiteral("DELETE FROM itematual WHERE cliente = ? AND ip = ? "
                                           "AND planilha = ? AND id = ?"),
                            {m_dm.Cliente(), m_dm.IP(), m_planilha.id, m_id});
    i.refresh();
}

// A stored addition left without writing is as it was when the form opened: what the lookup
// and the tax grid stored meanwhile is undone.
void TfrmAddItem::restauraOriginal()
{
    SqlDataset &i = m_dm.tbItensAtu();
    // Pending changes are dropped first, so the search moves off a row in Browse state and does
    // not carry them along.
    if (editando(i))
        i.cancel();
    if (!i.locate(QStringLiteral("ID"), m_id))
        return;
    for (const auto &[coluna, valor] : m_original)
        if (i.fieldIndex(coluna) >= 0)
            i.setValue(coluna, valor);
    if (editando(i))
        i.post();
}

void TfrmAddItem::closeEvent(QCloseEvent *event)
{
    Protege(this, [&] {
        // Three ways out: an unwritten new row is deleted, an unwritten change is put back from
        // m_original, and in the remaining cases an edit still open is posted. The order matters,
        // as the last branch would otherwise store what the first two must undo.
        if (ui->crianovo->isChecked() && !m_gravou)
            apagaProvisoria();
        else if (!m_gravou && !m_original.empty())
            restauraOriginal();
        else if (editando(m_dm.tbItensAtu()))
            m_dm.tbItensAtu().post();
    });
    event->accept();
    // The base class is called directly to hide the dialog and set the result its opener receives:
    // Accepted only if the current addition was written.
    QDialog::done(m_gravou ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmAddItem::BtnAjudaClick()
{
    EncerramentoPlanilha::Ajuda(m_dm, 91, this);
}
