/*
 * Turns one JSON case into the calculator's input structures, runs the calculation it names and
 * flattens the result into named figures. The calcula function picks the route from the "calculo"
 * key, and the chosen figuras function builds its inputs with the small readers, calls the
 * calculation and fills a fresh Figuras. No state survives from one case to the next. A missing
 * key does not stop the reading: it becomes zero, false, empty text or an empty optional, except
 * for a few flags that default to true. Choices go through converters that can reject a number,
 * which ends the case with std::invalid_argument.
 */
#include "tests/calculator/CasoCalculo.h"

#include "calculator/calculo/Siscomex.h"

#include <QJsonArray>

#include <stdexcept>

using namespace calculo;

namespace casos {

namespace {

// ---- Reading a case ------------------------------------------------------------------------

template <typename Enum>
Enum comoEnum(const QJsonValue &valor, std::optional<Enum> (*converte)(int))
{
    // A missing choice, text or a fractional number reads as 0 here, so it is treated exactly like
    // an explicit 0, and the converter decides whether 0 is acceptable.
    const std::optional<Enum> e = converte(valor.toInt());
    if (!e)
        throw std::invalid_argument("invalid choice in case file");
    return *e;
}

// Keeps "no rate given" apart from a rate of zero: 0 gives an optional holding 0.0, while a
// missing key, null or the text "14" gives an empty one.
std::optional<double> opcional(const QJsonValue &valor)
{
    return valor.isDouble() ? std::optional<double>(valor.toDouble()) : std::nullopt;
}

LinhaMoeda linhaMoeda(const QJsonValue &valor)
{
    const QJsonObject o = valor.toObject();
    // The braces fill the structure by position, so this order must follow the declaration of
    // LinhaMoeda. The two doubles could be swapped without a compile error.
    return {o[u"valor"].toDouble(), o[u"moeda"].toString(), o[u"cotacao"].toDouble()};
}

// {"tipo": 0, "tec": 14, "digitado": 10}; an item row's single PERC figure as {"perc": 14}.
Tributo tributo(const QJsonValue &valor)
{
    const QJsonObject o = valor.toObject();
    Tributo t;
    t.tipo = comoEnum(o[u"tipo"], &tipoTributo);
    // The presence of "perc" decides, not its value. {"tipo": 0, "perc": 14} sets both tec and
    // digitado to 14, and a null "perc" leaves both empty even when "tec" is also present.
    if (o.contains(QStringLiteral("perc"))) {
        t.tec = t.digitado = opcional(o[u"perc"]);
    } else {
        t.tec = opcional(o[u"tec"]);
        t.digitado = opcional(o[u"digitado"]);
    }
    return t;
}

Icms icms(const QJsonValue &valor)
{
    const QJsonObject o = valor.toObject();
    return {comoEnum(o[u"tipo"], &tipoIcms), opcional(o[u"aliquota"])};
}

// Each tax is off unless the case says true, so leaving out the whole object switches off all
// eight flags. They are filled by position and are all of type bool, so a change of order in
// Incidencias would go unnoticed by the compiler.
Incidencias incidencias(const QJsonValue &valor)
{
    const QJsonObject o = valor.toObject();
    return {o[u"ii"].toBool(),     o[u"ipi"].toBool(),      o[u"pis"].toBool(),
            o[u"cofins"].toBool(), o[u"siscomex"].toBool(), o[u"armazenagem"].toBool(),
            o[u"afrmm"].toBool(),  o[u"outros"].toBool()};
}

// An entry that is not a number becomes 0 and keeps its place, so later values do not shift. A
// missing or non-array value gives an empty vector.
std::vector<double> valores(const QJsonValue &valor)
{
    std::vector<double> v;
    for (const QJsonValue &x : valor.toArray())
        v.push_back(x.toDouble());
    return v;
}

// The fields the single-addition and multi-addition inputs share.
template <typename Entrada> void leEmbarque(Entrada &e, const QJsonObject &o)
{
    e.fob = linhaMoeda(o[u"fob"]);
    e.frete = linhaMoeda(o[u"frete"]);
    e.seguro = linhaMoeda(o[u"seguro"]);
    e.capatazia = linhaMoeda(o[u"capatazia"]);
    e.modoSeguro = comoEnum(o[u"modoSeguro"], &modoSeguro);
    // Absent means true here and for marinhaIncide below, unlike the other flags, so a case must
    // write false to turn them off.
    e.cifCapatazia = o[u"cifCapatazia"].toBool(true);
    e.taxaArmazenagem = o[u"taxaArmazenagem"].toDouble();
    e.transporte = comoEnum(o[u"transporte"], &transporte);
    e.marinhaIncide = o[u"marinhaIncide"].toBool(true);
    e.outrasDespesasAfrmm = o[u"outrasDespesasAfrmm"].toDouble();
    e.incide = incidencias(o[u"incide"]);
    e.despesasAduaneiras = o[u"despesasAduaneiras"].toDouble();
    e.siscomex = o[u"siscomex"].toDouble();
    e.cotacaoUsd = o[u"cotacaoUsd"].toDouble();
    e.debitosBr = valores(o[u"debitosBr"]);
}

// The tax options every addition carries, with the quantity the unit values multiply.
template <typename Item> void leTributos(Item &a, const QJsonObject &o)
{
    a.qtde = o[u"qtde"].toDouble();
    a.ii = tributo(o[u"ii"]);
    a.ipi = tributo(o[u"ipi"]);
    a.pis = tributo(o[u"pis"]);
    a.cofins = tributo(o[u"cofins"]);
    a.icms = icms(o[u"icms"]);
    a.acordo = comoEnum(o[u"acordo"], &acordo);
    a.margem = o[u"margem"].toDouble();
}

// Both shared readers take the same object, so the shipment, the taxes and the addition's own
// values lie side by side in a single-addition case, with no nested "adicao".
EntradaAdicaoUnica entradaAdicaoUnica(const QJsonObject &o)
{
    EntradaAdicaoUnica e;
    leEmbarque(e, o);
    e.ncm = o[u"ncm"].toString();
    e.peso = o[u"peso"].toDouble();
    leTributos(e, o);
    e.multa = o[u"multa"].toDouble();
    return e;
}

EntradaPlanilha entradaPlanilha(const QJsonObject &o)
{
    EntradaPlanilha e;
    leEmbarque(e, o);
    e.pesoTotal = o[u"pesoTotal"].toDouble();
    // The currency code and rate read here stand only if the case does not ask for escolheMoedaMe;
    // figurasPlanilha replaces both in that case.
    e.swift = o[u"swift"].toString();
    e.cotacaoMe = o[u"cotacaoMe"].toDouble();
    return e;
}

// The fields an item row and the entry form share: the addition's own values and tax options.
template <typename Item> void leAdicao(Item &a, const QJsonObject &o)
{
    a.peso = o[u"peso"].toDouble();
    a.valorFob = o[u"valorFob"].toDouble();
    leTributos(a, o);
    a.incide = incidencias(o[u"incide"]);
}

// An item row takes its fine from "multaBr", while the entry form below reads "multa".
Adicao adicao(const QJsonValue &valor)
{
    const QJsonObject o = valor.toObject();
    Adicao a;
    leAdicao(a, o);
    a.multaBr = o[u"multaBr"].toDouble();
    return a;
}

EntradaAdicao entradaAdicao(const QJsonObject &o)
{
    EntradaAdicao e;
    leAdicao(e, o);
    e.ncm = o[u"ncm"].toString();
    e.multa = o[u"multa"].toDouble();
    e.cifCapatazia = o[u"cifCapatazia"].toBool(true);
    return e;
}

// ---- Flattening a result into named figures ------------------------------------------------

#define CAMPO(Tipo, nome)                                                                          \
    {                                                                                              \
#nome, &Tipo::nome                                                                         \
    }

// The tables pair each figure's name with a pointer to its member. The name is the member's own
// spelling, so renaming a member also renames the figure, and the expected keys in the case files
// must follow.
const std::pair<const char *, Valor ItemCalculado::*> camposItem[] = {
    CAMPO(ItemCalculado, fob),      CAMPO(ItemCalculado, frete),
    CAMPO(ItemCalculado, seguro),   CAMPO(ItemCalculado, capatazia),
    CAMPO(ItemCalculado, cif),      CAMPO(ItemCalculado, ii),
    CAMPO(ItemCalculado, ipi),      CAMPO(ItemCalculado, pis),
    CAMPO(ItemCalculado, cofins),   CAMPO(ItemCalculado, icms),
    CAMPO(ItemCalculado, multa),    CAMPO(ItemCalculado, armazenagem),
    CAMPO(ItemCalculado, afrmm),    CAMPO(ItemCalculado, valorOutros),
    CAMPO(ItemCalculado, totalItem)};

const std::pair<const char *, Valor ResultadoPlanilha::*> camposPlanilha[] = {
    CAMPO(ResultadoPlanilha, fob),
    CAMPO(ResultadoPlanilha, frete),
    CAMPO(ResultadoPlanilha, seguro),
    CAMPO(ResultadoPlanilha, cif),
    CAMPO(ResultadoPlanilha, capatazia),
    CAMPO(ResultadoPlanilha, cifCapatazia),
    CAMPO(ResultadoPlanilha, baseII),
    CAMPO(ResultadoPlanilha, siscomex),
    CAMPO(ResultadoPlanilha, despesasAduaneiras),
    CAMPO(ResultadoPlanilha, ii),
    CAMPO(ResultadoPlanilha, ipi),
    CAMPO(ResultadoPlanilha, pis),
    CAMPO(ResultadoPlanilha, cofins),
    CAMPO(ResultadoPlanilha, icms),
    CAMPO(ResultadoPlanilha, multa),
    CAMPO(ResultadoPlanilha, armazenagem),
    CAMPO(ResultadoPlanilha, afrmm),
    CAMPO(ResultadoPlanilha, basePisCofins),
    CAMPO(ResultadoPlanilha, baseIcms),
    CAMPO(ResultadoPlanilha, debitos),
    CAMPO(ResultadoPlanilha, cifResumo),
    CAMPO(ResultadoPlanilha, cifCapataziaResumo),
    CAMPO(ResultadoPlanilha, impostos),
    CAMPO(ResultadoPlanilha, total)};

const std::pair<const char *, Valor ResultadoCalculaItem::*> camposCalculaItem[] = {
    CAMPO(ResultadoCalculaItem, fob),    CAMPO(ResultadoCalculaItem, frete),
    CAMPO(ResultadoCalculaItem, seguro), CAMPO(ResultadoCalculaItem, capatazia),
    CAMPO(ResultadoCalculaItem, cif),    CAMPO(ResultadoCalculaItem, ii),
    CAMPO(ResultadoCalculaItem, ipi),    CAMPO(ResultadoCalculaItem, pis),
    CAMPO(ResultadoCalculaItem, cofins), CAMPO(ResultadoCalculaItem, icms),
    CAMPO(ResultadoCalculaItem, multa),  CAMPO(ResultadoCalculaItem, totalItem)};

#undef CAMPO

// Each table row yields four figures: with prefix "itens.0." and name "icms" it writes
// itens.0.icms.br, .usd, .me and .perc. The array reference lets the compiler deduce the length,
// so a table can grow without other changes.
template <typename Struct, size_t N>
void campos(Figuras &f, const QString &prefixo, const Struct &s,
            const std::pair<const char *, Valor Struct::*> (&tabela)[N])
{
    for (const auto &[nome, membro] : tabela)
        f.valor(prefixo + QLatin1String(nome), s.*membro);
}

Figuras figurasAdicaoUnica(const QJsonObject &entrada)
{
    const ResultadoCalculo r = calculoAdicaoUnica(entradaAdicaoUnica(entrada));
    Figuras f;
    f.status(r.status);
    f.textos.insert(QStringLiteral("swift"), r.swift);
    f.numeros.insert(QStringLiteral("cotacaoMe"), r.cotacaoMe);
    f.numeros.insert(QStringLiteral("cotacaoUsd"), r.cotacaoUsd);
    f.quadro(QStringLiteral("quadro."), r.quadro);
    f.valor(QStringLiteral("totalAdicao"), r.totalAdicao);
    f.lista(QStringLiteral("debitos."), r.debitos);
    f.aliquotas(QStringLiteral("aliquotas."), r.aliquotas);
    return f;
}
// The order matters: the currency is settled first, then the items are read and calculated, and
// confere sees the result before flattening. The figures are written whatever the status, so a
// case can also check a calculation that did not complete.
Figuras figurasPlanilha(const QJsonObject &caso,
                        const std::function<void(const ResultadoPlanilha &)> &confere)
{
    EntradaPlanilha planilha = entradaPlanilha(caso[u"entrada"].toObject());
    Figuras f;
    // As Calcular does before the calculation: settle the other currency from the amount lines.
    if (caso[u"escolheMoedaMe"].toBool()) {
        // The chosen currency must be in planilha before calculoPlanilha runs, and it stays there
        // for parcelaSiscomex and resumo further down. The "swift" text exists only for cases that
        // take this branch.
        const MoedaMe me = escolheMoedaMe(planilha.fob, planilha.frete, planilha.seguro,
                                          planilha.capatazia, planilha.modoSeguro);
        planilha.swift = me.codigo;
        planilha.cotacaoMe = me.cotacao;
        f.textos.insert(QStringLiteral("swift"), me.codigo);
    }
    std::vector<Adicao> itens;
    for (const QJsonValue &item : caso[u"itens"].toArray())
        itens.push_back(adicao(item));
    const ResultadoPlanilha r = calculoPlanilha(planilha, itens);
    // An empty std::function throws when called, hence the first test. The second keeps the check
    // away from results that were not calculated.
    if (confere && r.status.calculado())
        confere(r);

    f.status(r.status);
    f.numeros.insert(QStringLiteral("cotacaoMe"), r.cotacaoMe);
    f.numeros.insert(QStringLiteral("cotacaoUsd"), r.cotacaoUsd);
    campos(f, QString(), r, camposPlanilha);
    for (size_t i = 0; i < r.itens.size(); ++i) {
        const QString prefixo = QStringLiteral("itens.%1.").arg(i);
        const ItemCalculado &item = r.itens[i];
        campos(f, prefixo, item, camposItem);
        f.numeros.insert(prefixo + QStringLiteral("parcelaSiscomex"), item.parcelaSiscomex);
        f.aliquotas(prefixo + QStringLiteral("aliquotas."), item.aliquotas);
        // The share is worked out again from the item's CIF and stored apart from the one inside
        // the result. For the first item, itens.0.parcelaSiscomex is a single number, while
        // parcelaSiscomex.0 has its .br, .usd, .me and .perc parts.
        f.valor(QStringLiteral("parcelaSiscomex.%1").arg(i),
                parcelaSiscomex(planilha, item.cif.br));
    }
    f.lista(QStringLiteral("debitosConvertidos."), r.debitosConvertidos);
    const ResumoPlanilha s = resumo(planilha, r);
    f.quadro(QStringLiteral("resumo."), s.quadro);
    f.booleano(QStringLiteral("mostraMe"), s.mostraMe);
    return f;
}

// The shipment comes from "entrada" and the form's values from "adicao", so each object can carry
// its own "incide" and "cifCapatazia".
Figuras figurasAdicao(const QJsonObject &caso)
{
    const ResultadoAdicao r = calculoAdicao(entradaPlanilha(caso[u"entrada"].toObject()),
                                            entradaAdicao(caso[u"adicao"].toObject()));
    Figuras f;
    f.status(r.status);
    f.quadro(QStringLiteral("quadro."), r.quadro);
    f.booleano(QStringLiteral("mostraMe"), r.mostraMe);
    f.aliquotas(QStringLiteral("aliquotas."), r.aliquotas);
    return f;
}

// Calculates one row without a list around it. Its figures carry no "itens.N." prefix, and its
// table has no storage, AFRMM or other-expenses entries.
Figuras figurasCalculaItem(const QJsonObject &caso)
{
    const ResultadoCalculaItem r =
        calculaItem(entradaPlanilha(caso[u"entrada"].toObject()), adicao(caso[u"item"]));
    Figuras f;
    f.status(r.status);
    campos(f, QString(), r, camposCalculaItem);
    f.aliquotas(QStringLiteral("aliquotas."), r.aliquotas);
    return f;
}

} // namespace

// Names are matched exactly, including case, and a missing "calculo" ends in the exception at the
// bottom. Only the "planilha" route uses confere; the others ignore it.
Figuras calcula(const QJsonObject &caso,
                const std::function<void(const ResultadoPlanilha &)> &confere)
{
    const QString calculo = caso[u"calculo"].toString();
    if (calculo == QStringLiteral("adicaoUnica"))
        return figurasAdicaoUnica(caso[u"entrada"].toObject());
    if (calculo == QStringLiteral("planilha"))
        return figurasPlanilha(caso, confere);
    if (calculo == QStringLiteral("adicao"))
        return figurasAdicao(caso);
    if (calculo == QStringLiteral("calculaItem"))
        return figurasCalculaItem(caso);
    if (calculo == QStringLiteral("siscomex")) {
        Figuras f;
        // With no fee for that number of additions the result stays empty, without even a
        // "situacao" text, so a case expecting "taxa" then fails by name. A missing "adicoes"
        // counts as 0.
        if (const std::optional<double> taxa = TaxaSiscomex(caso[u"adicoes"].toInt()))
            f.numeros.insert(QStringLiteral("taxa"), *taxa);
        return f;
    }
    throw std::invalid_argument("unknown calculation in case file");
}

} // namespace casos
