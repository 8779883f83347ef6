/*
 * Carries the worksheet calculation from the working rows to the calculation functions and back.
 * Both kinds of worksheet take the same path: header, additions and debits are read into an input
 * structure, the calculation runs, and rows are written only if its status says it was calculated.
 * The multi-addition path also checks its figures before the first write. Results are matched to
 * additions and debits by position, not by key, so the rows must keep their order between reading
 * and writing. The tables of figures drive both the range check and the writing, which keeps the
 * two in step.
 */
#include "calculator/CalculoTrabalho.h"

#include "calculator/LinhasTrabalho.h"
#include "calculator/calculo/Arredondamento.h"
#include "calculator/calculo/Tributos.h"
#include "calculator/uDMCalculo.h"
#include "platform/Error.h"
#include "platform/dataset/SqlDataset.h"

#include <QDate>
#include <cmath>

using namespace calculo;

namespace CalculoTrabalho {

namespace {

double num(const Dataset &d, const char *campo)
{
    return d.field(QLatin1String(campo)).asFloat();
}

int inteiro(const Dataset &d, const char *campo)
{
    return int(d.field(QLatin1String(campo)).asInteger());
}

QString texto(const Dataset &d, const char *campo)
{
    return d.field(QLatin1String(campo)).asString();
}

bool marcado(const Dataset &d, const char *campo)
{
    return inteiro(d, campo) == 1;
}

// Builds an amount line from three columns of the header. The currency code is trimmed, so padding
// in the column cannot make two equal codes differ.
LinhaMoeda linha(const Dataset &h, const char *valor, const char *moeda, const char *cotacao)
{
    return {num(h, valor), texto(h, moeda).trimmed(), num(h, cotacao)};
}

// Looked at only to tell whether an addition has ever stored its flags; the flags themselves are
// read by LinhasTrabalho::incidencias.
const char *const ColunasIncidencia[] = {"INCIDEII",     "INCIDEIPI",      "INCIDEPIS",
                                         "INCIDECOFINS", "INCIDESISCOMEX", "INCIDEARM",
                                         "INCIDEAFRMM",  "INCIDEOUTROS"};

// A single addition's flags; one that has never stored them (it was never calculated) takes its
// header's.
Incidencias incidenciasAdicao(const Dataset &item, const Dataset &cabecalho)
{
    // One stored flag is enough to take the whole set from the addition: with INCIDEII null and
    // INCIDEIPI 0, the addition's flags are used. The two sets are not mixed column by column.
    for (const char *coluna : ColunasIncidencia) {
        if (!item.field(QLatin1String(coluna)).isNull())
            return LinhasTrabalho::incidencias(item);
    }
    return LinhasTrabalho::incidencias(cabecalho);
}

// Only 0 and 2 are told apart; 1 and any other number stored in SEGUROVAL mean a percentage of the
// FOB alone.
ModoSeguro modo(const Dataset &h)
{
    switch (inteiro(h, "SEGUROVAL")) {
    case 0:
        return ModoSeguro::Valor;
    case 2:
        return ModoSeguro::PercentualFobFrete;
    default:
        return ModoSeguro::PercentualFob;
    }
}

// The shipment's amount lines and insurance mode, which both kinds of worksheet read alike.
template <typename Entrada> void linhasDoCabecalho(const Dataset &h, Entrada &e)
{
    // Both input types must name these five members alike, since the template fills them by name.
    e.fob = linha(h, "VALORFOB", "MOEDAFOB", "COTACAOFOB");
    e.frete = linha(h, "VALORFRETE", "MOEDAFRETE", "COTACAOFRE");
    e.seguro = linha(h, "VALORSEGUR", "MOEDASEGUR", "COTACAOSEG");
    e.capatazia = linha(h, "VALORCAPAT", "MOEDACAPAT", "COTACAOCAP");
    e.modoSeguro = modo(h);
}

// The dollar rate of the quotation date, or the header's own when the rates are typed or the
// date has none.
double cotacaoDolar(TdmCalculo &dm)
{
    const Field moeda = dm.tbPlanilhaAtu().field(QStringLiteral("MOEDA"));
    // A null or invalid date becomes a text that is no calendar date, so the lookup below is still
    // made and the header's rate remains the fallback.
    const QString data = moeda.isNull() || !moeda.asDate().isValid()
                             ? QStringLiteral("99/99/9999")
                             : moeda.asDate().toString(QStringLiteral("dd/MM/yyyy"));
    // dm.Cotacao() is read only after BuscaCotacao has returned true; otherwise the rate stored in
    // the header is used.
    return dm.BuscaCotacao(QStringLiteral("220"), data) ? dm.Cotacao()
                                                        : num(dm.tbPlanilhaAtu(), "COTACAOUSD");
}

// Reads the debits in row order and leaves the cursor past the last one. gravaDebitos relies on
// that same order to give each converted amount back to its row.
std::vector<double> debitosBr(SqlDataset &debitos)
{
    std::vector<double> valores;
    for (debitos.first(); !debitos.eof(); debitos.next())
        valores.push_back(num(debitos, "ValorBR"));
    return valores;
}

// Opens the row for editing only from Browse: a row already being edited or inserted keeps its
// state and its pending values.
void editando(Dataset &d)
{
    if (d.state() == Dataset::State::Browse)
        d.edit();
}

// Figures equal to those stored are not written again: a worksheet calculated as it was saved
// sends no update.
void gravaCabecalho(Dataset &h, const QString &swift, double cotacaoMe, double cotacaoUsd)
{
    LinhasTrabalho::escreve(h, "SWIFT", swift);
    LinhasTrabalho::escreve(h, "COTACAOME", cotacaoMe);
    LinhasTrabalho::escreve(h, "COTACAOUSD", cotacaoUsd);
    h.post();
}

void gravaDebitos(SqlDataset &debitos, const std::vector<Valor> &convertidos)
{
    // The posts in the loop are held back and go out together at write().
    SqlDataset::HeldUpdates juntas(debitos);
    size_t i = 0;
    // convertidos[i] belongs to the i-th debit read by debitosBr. The size test keeps the index
    // within the vector should there be more rows than results.
    for (debitos.first(); !debitos.eof() && i < convertidos.size(); debitos.next(), ++i) {
        LinhasTrabalho::escreve(debitos, "ValorUSD", convertidos[i].usd);
        LinhasTrabalho::escreve(debitos, "ValorME", convertidos[i].me);
        debitos.post();
    }
    juntas.write();
    // The loop ends past the last row; this leaves the dataset on a real row again, if it has one.
    debitos.first();
}

// A figure Calcular writes into an addition: its column, its title in the messages and where the
// result holds it.
template <class Resultado, class Tipo> struct Figura
{
    const char *coluna;
    const char *titulo;
    // A pointer to member: the same table entry reads the figure from whichever result it is
    // applied to, as in item.*f.valor.
    Tipo Resultado::*valor;
};

// The amounts, by the prefix of their columns (FOB: FOBBR, FOBUSD, FOBME). In the summary's order,
// so that a figure out of range is named before those computed from it.
const Figura<ItemCalculado, Valor> kFigurasAdicao[] = {
    {"FOB", "FOB", &ItemCalculado::fob},
    {"FRETE", "FRETE", &ItemCalculado::frete},
    {"SEGURO", "SEGURO", &ItemCalculado::seguro},
    {"CAPATAZIA", "CAPATAZIA", &ItemCalculado::capatazia},
    {"CIF", "CIF", &ItemCalculado::cif},
    {"VALORII", "II", &ItemCalculado::ii},
    {"VALORIPI", "IPI", &ItemCalculado::ipi},
    {"VALORPIS", "PIS", &ItemCalculado::pis},
    {"VALORCOFINS", "COFINS", &ItemCalculado::cofins},
    {"VALORICMS", "ICMS", &ItemCalculado::icms},
    {"MULTA", "MULTA", &ItemCalculado::multa},
    {"ARMAZEM", "ARMAZENAGEM", &ItemCalculado::armazenagem},
    {"AFRMM", "AFRMM", &ItemCalculado::afrmm},
    {"VALOROUTROS", "DESP. ADUANEIRAS", &ItemCalculado::valorOutros},
    {"TOTALITEM", "TOTAL DA ADIÇÃO", &ItemCalculado::totalItem}};

// The rates have one column each, unlike the amounts, which have three, hence a table of their
// own. A new rate added here is both checked and written.
const Figura<AliquotasUsadas, double> kAliquotasAdicao[] = {
    {"PERCII", "alíquota do II", &AliquotasUsadas::ii},
    {"PERCIPI", "alíquota do IPI", &AliquotasUsadas::ipi},
    {"PERCPIS", "alíquota do PIS", &AliquotasUsadas::pis},
    {"PERCCOFINS", "alíquota da COFINS", &AliquotasUsadas::cofins},
    {"PERCICMS", "alíquota do ICMS", &AliquotasUsadas::icms}};

// Gives the title of the first figure that cannot be stored, or nothing when all can. The amounts
// go first, in table order, then the rates.
std::optional<QString> figuraInvalida(const ItemCalculado &item)
{
    for (const auto &f : kFigurasAdicao) {
        if (auto invalida = calculo::figuraInvalida(f.titulo, item.*f.valor))
            return invalida;
    }
    for (const auto &a : kAliquotasAdicao) {
        // Rates are tested only for being finite: infinity and NaN stop the calculation, while a
        // merely large rate passes here.
        if (!std::isfinite(item.aliquotas.*a.valor))
            return QString::fromUtf8(a.titulo);
    }
    return std::nullopt;
}

// The text tells the user that nothing was written, so it belongs only in errors thrown before the
// first write of a calculation.
QString FimDaMensagem()
{
    return QStringLiteral(".\nConfira os valores da planilha; nada foi gravado.");
}

// A figure that no column can hold stops Calcular before it writes anything, with a message
// that names where it is.
void confereFiguras(const SqlDataset &itens, const ResultadoPlanilha &r,
                    const ResumoPlanilha &resumo, const SqlDataset &debitos)
{
    // The index of a result is also the row number in `itens`, since the additions were read from
    // it in order from the first row.
    for (size_t i = 0; i < r.itens.size(); ++i)
        ConfereFiguraDaAdicao(itens, int(i), figuraInvalida(r.itens[i]));
    const QString fim = FimDaMensagem();
    for (size_t i = 0; i < r.debitosConvertidos.size(); ++i) {
        if (const auto f = calculo::figuraInvalida("VALOR", r.debitosConvertidos[i])) {
            throw TecError(
                QStringLiteral("O débito \"%1\" tem um valor grande demais para ser calculado: %2")
                    .arg(debitos.valueAt(int(i), debitos.fieldIndex(QStringLiteral("Descricao")))
                             .toString(),
                         *f) +
                fim);
        }
    }
    // The totals are checked last: a sum can go out of range even when each addition in it fits,
    // and a fault in one addition is better reported with its number.
    if (const auto f = calculo::figuraInvalida(resumo.quadro))
        throw TecError(
            QStringLiteral("A planilha tem um valor grande demais para ser calculado: %1 (total)")
                .arg(*f) +
            fim);
}

} // namespace

void ConfereFiguraDaAdicao(const Dataset &itens, int linha, const std::optional<QString> &figura)
{
    // No figure means no error, so callers can pass the outcome of the check straight in.
    if (!figura)
        return;
    // Reads by row number instead of through the cursor, which stands past the last row after the
    // additions have been read.
    const auto campo = [&](const char *nome) {
        return itens.valueAt(linha, itens.fieldIndex(QLatin1String(nome))).toString();
    };
    throw TecError(
        QStringLiteral("A adição %1 (NCM %2) tem um valor grande demais para ser calculado: %3")
            .arg(campo("ITEM"), campo("NCM"), *figura) +
        FimDaMensagem());
}

ResultadoCalculo CalculaAdicaoUnica(TdmCalculo &dm)
{
    SqlDataset &h = dm.tbPlanilhaAtu();
    SqlDataset &item = dm.tbItensAtu();
    // Without a header, an addition or an FOB currency the calculation is not attempted; an empty
    // result goes back and no row is touched.
    if (h.isEmpty() || item.isEmpty() || texto(h, "MOEDAFOB").trimmed().isEmpty())
        return {};

    EntradaAdicaoUnica e;
    e.ncm = texto(item, "NCM");
    linhasDoCabecalho(h, e);
    // Weight, quantity, tax rates, fine and customs expenses come from the addition here; the
    // Siscomex fee, storage rate and transport come from the header.
    e.peso = num(item, "PESO");
    e.qtde = num(item, "QTDE");
    e.siscomex = num(h, "SISCOMEX");
    e.cifCapatazia = marcado(h, "CPT");
    e.ii = LinhasTrabalho::tributo(item, QStringLiteral("TIPOII"), QStringLiteral("PERCII"));
    e.ipi = LinhasTrabalho::tributo(item, QStringLiteral("TIPOIPI"), QStringLiteral("PERCIPI"));
    e.pis = LinhasTrabalho::tributo(item, QStringLiteral("TIPOPIS"), QStringLiteral("PERCPIS"));
    e.cofins =
        LinhasTrabalho::tributo(item, QStringLiteral("TIPOCOFINS"), QStringLiteral("PERCCOFINS"));
    e.icms = LinhasTrabalho::icms(item);
    e.multa = num(item, "MULTABR");
    e.acordo = LinhasTrabalho::acordo(item);
    e.margem = num(item, "MARGEM");
    e.taxaArmazenagem = num(h, "ARM");
    // A TRANSTIPO that matches no known transport is calculated as air.
    e.transporte = transporte(inteiro(h, "TRANSTIPO")).value_or(Transporte::Aereo);
    // The column works the other way round from the incidence flags: 0 means that the charge
    // applies, and any other number that it does not.
    e.marinhaIncide = inteiro(h, "MARINHA") == 0;
    e.outrasDespesasAfrmm = num(item, "OutrasAFRMM");
    e.incide = incidenciasAdicao(item, h);
    e.despesasAduaneiras = num(item, "VALOROUTROSBR");
    // Looked up anew at each calculation. It must be read before gravaCabecalho, which replaces
    // the header's COTACAOUSD that serves as its fallback.
    e.cotacaoUsd = cotacaoDolar(dm);
    e.debitosBr = debitosBr(dm.tbDiversosAtu());

    ResultadoCalculo r = calculoAdicaoUnica(e);
    // The status travels back with the result, so that the caller can show its reason through
    // Mensagem. Up to here nothing has been written.
    if (!r.status.calculado())
        return r;

    gravaCabecalho(h, r.swift, r.cotacaoMe, r.cotacaoUsd);
    editando(item);
    // The addition carries the header's options, as the window's Calcular stores them.
    LinhasTrabalho::gravaIncidencias(item, e.incide);
    item.setValue(QStringLiteral("TRANSPTIPO"), inteiro(h, "TRANSTIPO"));
    item.setValue(QStringLiteral("MARINHA"), inteiro(h, "MARINHA"));
    item.setValue(QStringLiteral("ARM"), e.taxaArmazenagem);
    item.setValue(QStringLiteral("COTACAOUSD"), r.cotacaoUsd);
    // The expenses are typed in reais; the other two amounts follow from the rates just settled.
    // For example, 540.00 at a dollar rate of 5.40 gives 100.00.
    item.setValue(QStringLiteral("VALOROUTROSUSD"), divide(e.despesasAduaneiras, r.cotacaoUsd));
    item.setValue(QStringLiteral("VALOROUTROSME"), divide(e.despesasAduaneiras, r.cotacaoMe));
    LinhasTrabalho::gravaQuadro(item, r.quadro, r.totalAdicao);
    item.post();
    // r.debitos answers to e.debitosBr, which was read from this same dataset in row order.
    gravaDebitos(dm.tbDiversosAtu(), r.debitos);
    return r;
}

void PreparaItens(TdmCalculo &dm, SqlDataset &itens)
{
    // The statement, order and keys are set only the first time. Later calls just renew the
    // parameters, so one dataset can serve another worksheet once it is opened again.
    if (itens.sql().isEmpty()) {
        // In addition order, put here rather than by the server, which sorts these wide rows
        // slowly.
        itens.setSql(QStringLiteral("SELECT * FROM itematual WHERE planilha = :id AND ip = :ip "
                                    "AND cliente = :cliente"));
        itens.setOrder({QStringLiteral("ITEM")});
        // The table and the key columns by which a changed row is found when it is written back.
        itens.setUpdateTable(QStringLiteral("itematual"),
                             {QStringLiteral("CLIENTE"), QStringLiteral("IP"),
                              QStringLiteral("PLANILHA"), QStringLiteral("ID")});
    }
    // The worksheet is the one on the header's current row, so the header must be open before this
    // runs. Station and client narrow the rows to this user's own working copy.
    itens.setParam(QStringLiteral("id"), dm.tbPlanilhaAtu().field(QStringLiteral("ID")).value());
    itens.setParam(QStringLiteral("ip"), dm.IP());
    itens.setParam(QStringLiteral("cliente"), dm.Cliente());
}

std::unique_ptr<SqlDataset> AbreItens(TdmCalculo &dm)
{
    auto itens = std::make_unique<SqlDataset>(dm.dbt_Calc());
    PreparaItens(dm, *itens);
    itens->open();
    return itens;
}

// Reads only; the debits are left for the caller to fill in. CalculaAdicoesMultiplas also replaces
// the three rate fields set at the end, which are here as last stored.
EntradaPlanilha EmbarqueDoCabecalho(const Dataset &h)
{
    EntradaPlanilha p;
    linhasDoCabecalho(h, p);
    p.pesoTotal = num(h, "PESO");
    p.cifCapatazia = marcado(h, "CPT");
    p.taxaArmazenagem = num(h, "ARM");
    p.transporte = transporte(inteiro(h, "TRANSTIPO")).value_or(Transporte::Aereo);
    p.marinhaIncide = inteiro(h, "MARINHA") == 0;
    p.outrasDespesasAfrmm = num(h, "OutrasAFRMM");
    p.incide = LinhasTrabalho::incidencias(h);
    p.despesasAduaneiras = num(h, "VALOROUTROSBR");
    p.siscomex = num(h, "SISCOMEX");
    p.cotacaoUsd = num(h, "COTACAOUSD");
    p.swift = texto(h, "SWIFT").trimmed();
    p.cotacaoMe = num(h, "COTACAOME");
    return p;
}

Multiplas CalculaAdicoesMultiplas(TdmCalculo &dm, SqlDataset &itens)
{
    SqlDataset &h = dm.tbPlanilhaAtu();
    Multiplas m;
    if (h.isEmpty())
        return m;

    // A reference into the returned structure: the currency and rates settled below reach the
    // caller as the calculation used them.
    EntradaPlanilha &p = m.entrada;
    p = EmbarqueDoCabecalho(h);
    // The other currency is chosen again from the four amount lines and the insurance mode, so a
    // change in any of them overrides the code and rate stored in the header.
    const MoedaMe me = escolheMoedaMe(p.fob, p.frete, p.seguro, p.capatazia, p.modoSeguro);
    p.swift = me.codigo;
    p.cotacaoMe = me.cotacao;
    p.cotacaoUsd = cotacaoDolar(dm);
    p.debitosBr = debitosBr(dm.tbDiversosAtu());

    std::vector<Adicao> adicoes;
    // The order of this vector is the order of r.itens, on which the check and the write loop
    // below depend.
    for (itens.first(); !itens.eof(); itens.next())
        adicoes.push_back(LinhasTrabalho::adicao(itens));

    m.resultado = calculoPlanilha(p, adicoes);
    const ResultadoPlanilha &r = m.resultado;
    // When it did not run, the caller gets the input and the status, with the summary still empty.
    if (!r.status.calculado())
        return m;
    m.resumo = resumo(p, r);
    // Must stay ahead of gravaCabecalho: it throws when a figure does not fit, and the rows then
    // keep what they held.
    confereFiguras(itens, r, m.resumo, dm.tbDiversosAtu());

    gravaCabecalho(h, p.swift, p.cotacaoMe, p.cotacaoUsd);
    // Every addition is rewritten: one statement for all of them.
    SqlDataset::HeldUpdates juntas(itens);
    size_t i = 0;
    for (itens.first(); !itens.eof() && i < r.itens.size(); itens.next(), ++i) {
        const ItemCalculado &it = r.itens[i];
        // Only what changed is written. The header's options, which every addition carries.
        LinhasTrabalho::gravaIncidencias(itens, p.incide);
        LinhasTrabalho::escreve(itens, "TRANSPTIPO", inteiro(h, "TRANSTIPO"));
        LinhasTrabalho::escreve(itens, "MARINHA", inteiro(h, "MARINHA"));
        LinhasTrabalho::escreve(itens, "ARM", p.taxaArmazenagem);

        LinhasTrabalho::escreve(itens, "COTACAOUSD", p.cotacaoUsd);
        // The additions repeat the header's currencies and rates. Each entry pairs the two column
        // names with the amount line that supplies them.
        const std::tuple<const char *, const LinhaMoeda *, const char *> moedas[] = {
            {"MOEDAFOB", &p.fob, "COTACAOFOB"},
            {"MOEDAFRETE", &p.frete, "COTACAOFRE"},
            {"MOEDASEGUR", &p.seguro, "COTACAOSEG"},
            {"MOEDACAPAT", &p.capatazia, "COTACAOCAP"}};
        for (const auto &[moeda, linhaMoeda, cotacao] : moedas) {
            LinhasTrabalho::escreve(itens, moeda, linhaMoeda->moeda);
            LinhasTrabalho::escreve(itens, cotacao, linhaMoeda->cotacao);
        }
        for (const auto &f : kFigurasAdicao)
            LinhasTrabalho::gravaValor(itens, QLatin1String(f.coluna), it.*f.valor);
        // What each tax was computed with, so that a typed rate survives reopening.
        for (const auto &a : kAliquotasAdicao)
            LinhasTrabalho::escreve(itens, a.coluna, it.aliquotas.*a.valor);
        // Posted row by row, but held by `juntas` until write() below.
        itens.post();
    }
    juntas.write();
    // Leaves the list, which the window shows, on its first addition and not past the last.
    itens.first();
    gravaDebitos(dm.tbDiversosAtu(), r.debitosConvertidos);
    return m;
}

QString Mensagem(const Status &status)
{
    // The calculation's own reason comes first; the general text serves for a status without one,
    // listing what must be filled in.
    if (!status.mensagem.isEmpty())
        return status.mensagem;
    return QStringLiteral("A planilha não foi calculada.\nPreencha a posição NCM, o valor FOB, a "
                          "moeda FOB e o PESO antes de imprimir, enviar ou gerar a planilha.");
}

} // namespace CalculoTrabalho
