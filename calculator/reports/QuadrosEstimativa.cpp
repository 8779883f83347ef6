/*
 * Works out the value tables of the printed estimates and a few header texts from an already
 * calculated worksheet. Unica and Item first fill a calculo::Quadro with numbers, deriving the
 * rows that are not stored, and then pass it to formata, which makes the texts. Resumo instead
 * starts from the ready figures in d.resumo and replaces part of their percentages. The functions
 * keep no state, but inside them order matters: taxes and customs values must be set before the
 * totals and bases that read them. Where rounding happens, per part or on the sum, differs between
 * the tables and decides the last digit shown.
 */
#include "calculator/reports/QuadrosEstimativa.h"

#include "calculator/calculo/Arredondamento.h"
#include "calculator/reports/DadosEstimativa.h"

#include <QDate>
#include <QLocale>

using calculo::R;
using calculo::Valor;

namespace QuadrosEstimativa {

namespace {

// Reads Latin-1, so an accented literal from a UTF-8 source would come out garbled; the texts
// passed here are plain ASCII.
QString S(const char *texto)
{
    return QString::fromLatin1(texto);
}

// Takes a column prefix: "FOB" adds up FOBBR, FOBUSD and FOBME over the worksheet. The fourth
// value stays 0, as formata works out the percentages itself.
Valor somas(const DadosEstimativa &d, const char *coluna)
{
    const QString c = S(coluna);
    return {d.soma(c + S("BR")), d.soma(c + S("USD")), d.soma(c + S("ME")), 0};
}

// The table's texts: each row's three currency cells, and its percentage of `total` unless the
// row has none.
Tabela formata(const DadosEstimativa &d, const calculo::Quadro &q, double total)
{
    Tabela t;
    // The position in linhas is the position in the table, so linhas must not grow beyond the 23
    // rows of Tabela.
    for (size_t i = 0; i < calculo::Quadro::linhas.size(); ++i) {
        const calculo::Quadro::Linha &l = calculo::Quadro::linhas[i];
        const Valor &v = q.*l.valor;
        t[i] = {d.valor(v.br), d.valor(v.usd), d.valor(v.me),
                l.temPercentual ? d.percentual(v.br, total) : QString()};
    }
    return t;
}

// The parts are rounded and the sum is not, so the result agrees with the parts as rounded.
double somaArredondada(std::initializer_list<double> parcelas)
{
    double total = 0;
    for (const double p : parcelas)
        total += R(p);
    return total;
}

} // namespace

calculo::Quadro ValoresDoItem(const Linha &item)
{
    calculo::Quadro q;
    // Pairs each stored row with its column prefix. Rows missing here, such as siscomex, impostos
    // and the bases, are for the caller to fill.
    const std::pair<Valor calculo::Quadro::*, const char *> colunas[] = {
        {&calculo::Quadro::fob, "FOB"},
        {&calculo::Quadro::frete, "FRETE"},
        {&calculo::Quadro::seguro, "SEGURO"},
        {&calculo::Quadro::cif, "CIF"},
        {&calculo::Quadro::capatazia, "CAPATAZIA"},
        {&calculo::Quadro::ii, "VALORII"},
        {&calculo::Quadro::ipi, "VALORIPI"},
        {&calculo::Quadro::pis, "VALORPIS"},
        {&calculo::Quadro::cofins, "VALORCOFINS"},
        {&calculo::Quadro::icms, "VALORICMS"},
        {&calculo::Quadro::multa, "MULTA"},
        {&calculo::Quadro::armazenagem, "ARMAZEM"},
        {&calculo::Quadro::afrmm, "AFRMM"},
        {&calculo::Quadro::despesasAduaneiras, "VALOROUTROS"},
        {&calculo::Quadro::total, "TOTALITEM"}};
    for (const auto &[linha, coluna] : colunas)
        q.*linha = item.valores(S(coluna));
    return q;
}

// The flags come in separately because their source differs: Unica passes the addition itself,
// Item passes the worksheet's header.
double BaseIcms(const DadosEstimativa &d, const Linha &item, const Linha &flags, double siscomex)
{
    double b = d.cifCapatazia() ? R(item.num(S("CIFBR")) + item.num(S("CAPATAZIABR")))
                                : R(item.num(S("CIFBR")));
    const std::pair<const char *, double> parcelas[] = {
        {"INCIDEII", item.num(S("VALORIIBR"))},
        {"INCIDEIPI", item.num(S("VALORIPIBR"))},
        {"INCIDEPIS", item.num(S("VALORPISBR"))},
        {"INCIDECOFINS", item.num(S("VALORCOFINSBR"))},
        {"INCIDESISCOMEX", siscomex},
        {"INCIDEARM", item.num(S("ARMAZEMBR"))},
        {"INCIDEAFRMM", item.num(S("AFRMMBR"))},
        {"INCIDEOUTROS", item.num(S("VALOROUTROSBR"))}};
    for (const auto &[flag, valor] : parcelas) {
        // Flagged values enter unrounded and are rounded once as a sum. With CIF 1000, II 140
        // flagged and IPI 50 not flagged, the sum is 1140; a fine of 10, which has no flag, makes
        // it 1150.
        if (flags.inteiro(S(flag)) == 1)
            b += valor;
    }
    return R(R(b) + R(item.num(S("MULTABR"))));
}

Valor DebitosArredondados(const DadosEstimativa &d)
{
    Valor total;
    for (const Linha &debito : d.debitos) {
        total.br += R(debito.num(S("ValorBR")));
        total.usd += R(debito.num(S("ValorUSD")));
        total.me += R(debito.num(S("ValorME")));
    }
    return total;
}

Tabela Unica(const DadosEstimativa &d)
{
    const Linha &h = d.cabecalho;
    const double u = h.num(S("COTACAOUSD"));
    const double m = h.num(S("COTACAOME"));
    const bool cpt = d.cifCapatazia();

    calculo::Quadro q;
    q.fob = somas(d, "FOB");
    q.frete = somas(d, "FRETE");
    q.seguro = somas(d, "SEGURO");
    q.cif = somas(d, "CIF");
    q.capatazia = somas(d, "CAPATAZIA");
    q.ii = somas(d, "VALORII");
    q.ipi = somas(d, "VALORIPI");
    q.pis = somas(d, "VALORPIS");
    q.cofins = somas(d, "VALORCOFINS");
    q.icms = somas(d, "VALORICMS");
    q.multa = somas(d, "MULTA");
    q.armazenagem = somas(d, "ARMAZEM");
    q.afrmm = somas(d, "AFRMM");
    q.despesasAduaneiras = somas(d, "VALOROUTROS");
    q.outrosDebitos = DebitosArredondados(d);
    const double siscomex = h.num(S("SISCOMEX"));
    q.siscomex = {siscomex, R(PorCotacao(siscomex, u)), R(PorCotacao(siscomex, m)), 0};
    const Valor itens = somas(d, "TOTALITEM");
    // Runs the same sums once per currency. The worksheet total is the additions' totals plus the
    // debits, which therefore must be filled in above.
    for (double Valor::*c : {&Valor::br, &Valor::usd, &Valor::me}) {
        q.total.*c = itens.*c + q.outrosDebitos.*c;
        q.cifCapatazia.*c = q.cif.*c + q.capatazia.*c;
        q.impostos.*c = somaArredondada({q.ii.*c, q.ipi.*c, q.pis.*c, q.cofins.*c, q.icms.*c});
    }

    // The bases; a foreign cell whose rate is not above 0 shows 0.
    const Valor &customs = cpt ? q.cifCapatazia : q.cif;
    q.baseII = {customs.br, u > 0 ? customs.usd : 0, m > 0 ? customs.me : 0, 0};
    // The IPI base is the II base plus the rounded II. With 1000 and 140 it is 1140; at a dollar
    // rate of 5 the dollar cell is 200 + 28 = 228.
    q.baseIpi = {q.baseII.br + R(q.ii.br), u > 0 ? q.baseII.usd + R(q.ii.usd) : 0,
                 m > 0 ? q.baseII.me + R(q.ii.me) : 0, 0};
    q.basePisCofins = {q.baseII.br, PorCotacao(q.baseII.br, u), PorCotacao(q.baseII.br, m), 0};
    // Without an addition there is no base to work out, and first() on an empty list is not
    // allowed.
    if (!d.itens.isEmpty()) {
        const Linha &item = d.itens.first();
        const double b = BaseIcms(d, item, item, siscomex);
        q.baseIcms = {b, PorCotacao(b, u), PorCotacao(b, m), 0};
    }
    return formata(d, q, q.total.br);
}

Tabela Item(const DadosEstimativa &d, const Linha &item)
{
    const Linha &h = d.cabecalho;
    const double u = h.num(S("COTACAOUSD"));
    const double m = h.num(S("COTACAOME"));
    const bool cpt = d.cifCapatazia();

    calculo::Quadro q = ValoresDoItem(item);
    // The fee is not stored per addition, so this addition's part of it is worked out here; the
    // totals and the ICMS base below need it.
    q.siscomex = d.parcelaSiscomex(item);

    // The addition's share of the other debits, by its FOB.
    const double totalFob = d.soma(S("FOBBR"));
    // With a FOB of 300 out of 1000 and debits of 50, the share is 15, or 3 dollars at a rate of
    // 5. A total FOB of 0 gives no share instead of a division by zero.
    const double s = totalFob != 0 ? R(q.fob.br * d.somaDebitos(S("ValorBR")) / totalFob) : 0;
    q.outrosDebitos = {s, u != 0 ? R(s / u) : 0, m != 0 ? R(s / m) : 0, 0};

    // The customs values in dollars and the other currency are sums of rounded parts.
    q.cif.br = item.num(S("CIFBR"));
    q.cifCapatazia.br = q.cif.br + q.capatazia.br;
    for (double Valor::*c : {&Valor::usd, &Valor::me}) {
        q.cif.*c = somaArredondada({q.fob.*c, q.frete.*c, q.seguro.*c});
        q.cifCapatazia.*c = q.cif.*c + R(q.capatazia.*c);
    }
    for (double Valor::*c : {&Valor::br, &Valor::usd, &Valor::me})
        q.impostos.*c = somaArredondada({q.ii.*c, q.ipi.*c, q.pis.*c, q.cofins.*c, q.icms.*c});

    // In reais the total starts from the stored one; the foreign totals below are built again from
    // rounded parts.
    q.total.br = R(item.num(S("TOTALITEMBR"))) + R(s);
    const auto somaTotal = [&](double Valor::*c, double cotacao) {
        // CIF is left out because FOB, freight and insurance already make it up, and the five
        // taxes enter through impostos, which must be ready by now.
        return somaArredondada({q.fob.*c, q.frete.*c, q.seguro.*c, q.capatazia.*c, q.impostos.*c,
                                q.multa.*c, q.armazenagem.*c, q.afrmm.*c, q.siscomex.*c,
                                q.despesasAduaneiras.*c}) +
               (cotacao != 0 ? R(s / cotacao) : 0);
    };
    q.total.usd = somaTotal(&Valor::usd, u);
    q.total.me = m != 0 ? somaTotal(&Valor::me, m) : 0;

    q.baseII.br = R(cpt ? q.cifCapatazia.br : q.cif.br);
    // The foreign bases are added up again from their parts, with capatazia only when the taxes
    // count it.
    for (double Valor::*c : {&Valor::usd, &Valor::me})
        q.baseII.*c =
            R(somaArredondada({q.fob.*c, q.frete.*c, q.seguro.*c}) + (cpt ? R(q.capatazia.*c) : 0));
    q.baseIpi = {R(q.baseII.br + R(q.ii.br)), R(q.baseII.usd + q.ii.usd), R(q.baseII.me + q.ii.me),
                 0};
    q.basePisCofins = {q.baseII.br, R(PorCotacao(q.baseII.br, u)), R(PorCotacao(q.baseII.br, m)),
                       0};
    const double b = BaseIcms(d, item, h, q.siscomex.br);
    q.baseIcms = {b, R(PorCotacao(b, u)), R(PorCotacao(b, m)), 0};
    // Percentages are taken of the addition's stored total plus its share of the debits, not of
    // the rounded total shown in the table.
    return formata(d, q, item.num(S("TOTALITEMBR")) + s);
}

Tabela Resumo(const DadosEstimativa &d)
{
    const calculo::Quadro &q = d.resumo.quadro;
    const bool me = d.resumo.mostraMe;
    double debitos = 0;
    for (const Linha &debito : d.debitos)
        debitos += R(debito.num(S("ValorBR")));
    // The whole that the percentages refer to: unrounded item totals plus debits rounded one by
    // one. Items of 1900 and debits of 100 give 2000, of which an II of 140 is 7 %.
    const double T = d.soma(S("TOTALITEMBR")) + debitos;

    // The percentage of the rows the summary works out itself, of the items' totals and debits.
    const auto calculado = [&](double valor) {
        // A worksheet without a positive total shows a formatted zero, which also avoids dividing
        // by zero.
        return T > 0 ? d.percentual(valor, T) : d.valor(0);
    };
    const double ii = d.soma(S("VALORIIBR"));
    const double ipi = d.soma(S("VALORIPIBR"));
    const double pis = d.soma(S("VALORPISBR"));
    const double cofins = d.soma(S("VALORCOFINSBR"));
    const double icms = d.soma(S("VALORICMSBR"));
    const double capatazia = d.soma(S("CAPATAZIABR"));
    using calculo::Quadro;
    const std::pair<Valor Quadro::*, double> percentuais[] = {
        {&Quadro::capatazia, capatazia},
        {&Quadro::cifCapatazia, d.soma(S("CIFBR")) + capatazia},
        {&Quadro::ii, ii},
        {&Quadro::ipi, ipi},
        {&Quadro::pis, pis},
        {&Quadro::cofins, cofins},
        {&Quadro::icms, icms},
        {&Quadro::impostos, ii + ipi + pis + cofins + icms},
        {&Quadro::multa, d.soma(S("MULTABR"))},
        {&Quadro::armazenagem, d.soma(S("ARMAZEMBR"))},
        {&Quadro::afrmm, d.soma(S("AFRMMBR"))},
        {&Quadro::siscomex, d.cabecalho.num(S("SISCOMEX"))},
        {&Quadro::despesasAduaneiras, d.soma(S("VALOROUTROSBR"))},
        {&Quadro::outrosDebitos, debitos}};

    Tabela t;
    for (size_t i = 0; i < Quadro::linhas.size(); ++i) {
        const Valor &v = q.*Quadro::linhas[i].valor;
        // When the other currency is hidden its cells show a formatted zero, not an empty text.
        // The percentage set here is the stored one and stands for rows the next loop does not
        // replace.
        t[i] = {d.valor(v.br), d.valor(v.usd), me ? d.valor(v.me) : d.valor(0),
                Quadro::linhas[i].temPercentual ? d.valor(v.perc) : QString()};
    }
    for (const auto &[linha, valor] : percentuais) {
        for (size_t i = 0; i < Quadro::linhas.size(); ++i) {
            // Rows are found by their member pointer, so reordering linhas does no harm. A row
            // listed in percentuais gets a percentage even if temPercentual is false.
            if (Quadro::linhas[i].valor == linha)
                t[i].perc = calculado(valor);
        }
    }
    return t;
}

QString DataCotacao(const DadosEstimativa &d)
{
    // An empty or unreadable value converts to an invalid date, which gives the text of nines.
    const QDate data = d.cabecalho.valor(S("MOEDA")).toDate();
    return data.isValid() ? data.toString(S("dd/MM/yyyy")) : S("99/99/9999");
}

QString CalculoSeguro(const DadosEstimativa &d)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The shortest form drops trailing zeros: 1.5 becomes "1,5" in a locale with a decimal comma,
    // not "1,50".
    const QString percentual =
        locale.toString(d.cabecalho.num(S("VALORSEGUR")), 'g', QLocale::FloatingPointShortest);
    switch (d.cabecalho.inteiro(S("SEGUROVAL"))) {
    case 0:
        return S("VALOR");
    case 1:
        return percentual + S(" % FOB");
    case 2:
        return percentual + S(" % FOB + FRETE");
    default:
        return {};
    }
}

QString ImpostosSobre(const DadosEstimativa &d)
{
    return d.cifCapatazia() ? S("CIF + CAPATAZIA") : S("CIF");
}

QString MoedaMe(const DadosEstimativa &d)
{
    if (d.swift().isEmpty())
        return {};
    return d.descricaoMe.toUpper() + S(" (") + d.swift() + S(")");
}

QString NumeroAdicao(int item)
{
    const QString numero = QString::number(item);
    // At most four zeros are available: 7 gets all four, 12 also four, 123 three, and a number of
    // six digits or more none.
    return QStringLiteral("0000").left(qMax(0, 6 - int(numero.size()))) + numero;
}

} // namespace QuadrosEstimativa
