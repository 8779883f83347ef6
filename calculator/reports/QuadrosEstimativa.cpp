#include "calculator/reports/QuadrosEstimativa.h"

#include "calculator/calculo/Arredondamento.h"
#include "calculator/reports/DadosEstimativa.h"

#include <QDate>
#include <QLocale>

using calculo::R;
using calculo::Valor;

namespace QuadrosEstimativa {

namespace {

enum Linhas
{
    Fob,
    Frete,
    Seguro,
    Cif,
    Capatazia,
    CifCapatazia,
    BaseII,
    II,
    BaseIpi,
    Ipi,
    BasePisCofins,
    Pis,
    Cofins,
    BaseIcms,
    Icms,
    Impostos,
    Multa,
    Armazenagem,
    Afrmm,
    Siscomex,
    DespesasAduaneiras,
    OutrosDebitos,
    Total
};

QString S(const char *texto)
{
    return QString::fromLatin1(texto);
}

// A column of the item in the three currencies (FOB gives FOBBR, FOBUSD, FOBME).
Valor colunas(const Linha &item, const char *coluna)
{
    const QString c = S(coluna);
    return {item.num(c + S("BR")), item.num(c + S("USD")), item.num(c + S("ME")), 0};
}

Valor somas(const DadosEstimativa &d, const char *coluna)
{
    const QString c = S(coluna);
    return {d.soma(c + S("BR")), d.soma(c + S("USD")), d.soma(c + S("ME")), 0};
}

// value / rate, only when the rate is above 0.
double por(double valor, double cotacao)
{
    return cotacao > 0 ? valor / cotacao : 0;
}

// Fills a row's three currency cells, and its percentage of `total` unless the row has none.
void poe(Tabela &t, const DadosEstimativa &d, int linha, const Valor &v, double total)
{
    t[size_t(linha)] = {d.valor(v.br), d.valor(v.usd), d.valor(v.me),
                        calculo::Quadro::linhas[size_t(linha)].temPercentual
                            ? d.percentual(v.br, total)
                            : QString()};
}

// The ICMS base of an addition, from CIF (and capatazia when the taxes count it), the values
// the incidence flags add and the fine, rounded as the estimate rounds it.
double baseIcms(const DadosEstimativa &d, const Linha &item, const Linha &flags, double siscomex)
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
        if (flags.inteiro(S(flag)) == 1)
            b += valor;
    }
    return R(R(b) + R(item.num(S("MULTABR"))));
}

double somaArredondada(std::initializer_list<double> parcelas)
{
    double total = 0;
    for (const double p : parcelas)
        total += R(p);
    return total;
}

} // namespace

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

    const Valor cif = somas(d, "CIF");
    const Valor capatazia = somas(d, "CAPATAZIA");
    const Valor ii = somas(d, "VALORII");
    const Valor ipi = somas(d, "VALORIPI");
    const Valor pis = somas(d, "VALORPIS");
    const Valor cofins = somas(d, "VALORCOFINS");
    const Valor icms = somas(d, "VALORICMS");
    const Valor debitos = DebitosArredondados(d);
    const double siscomexBr = h.num(S("SISCOMEX"));
    const Valor siscomex{siscomexBr, R(por(siscomexBr, u)), R(por(siscomexBr, m)), 0};
    const Valor itens = somas(d, "TOTALITEM");
    const Valor total{itens.br + debitos.br, itens.usd + debitos.usd, itens.me + debitos.me, 0};

    Valor cifCapatazia{cif.br + capatazia.br, cif.usd + capatazia.usd, cif.me + capatazia.me, 0};
    Valor impostos;
    for (double Valor::*c : {&Valor::br, &Valor::usd, &Valor::me})
        impostos.*c = somaArredondada({ii.*c, ipi.*c, pis.*c, cofins.*c, icms.*c});

    // The bases; a foreign cell whose rate is not above 0 shows 0.
    Valor baseII;
    baseII.br = cpt ? cifCapatazia.br : cif.br;
    baseII.usd = u > 0 ? (cpt ? cifCapatazia.usd : cif.usd) : 0;
    baseII.me = m > 0 ? (cpt ? cifCapatazia.me : cif.me) : 0;
    const Valor baseIpi{baseII.br + R(ii.br), u > 0 ? baseII.usd + R(ii.usd) : 0,
                        m > 0 ? baseII.me + R(ii.me) : 0, 0};
    const Valor basePis{baseII.br, por(baseII.br, u), por(baseII.br, m), 0};
    Valor icmsBase;
    if (!d.itens.isEmpty()) {
        const Linha &item = d.itens.first();
        icmsBase.br = baseIcms(d, item, item, siscomexBr);
        icmsBase.usd = por(icmsBase.br, u);
        icmsBase.me = por(icmsBase.br, m);
    }

    Tabela t;
    const double T = total.br;
    poe(t, d, Fob, somas(d, "FOB"), T);
    poe(t, d, Frete, somas(d, "FRETE"), T);
    poe(t, d, Seguro, somas(d, "SEGURO"), T);
    poe(t, d, Cif, cif, T);
    poe(t, d, Capatazia, capatazia, T);
    poe(t, d, CifCapatazia, cifCapatazia, T);
    poe(t, d, BaseII, baseII, T);
    poe(t, d, II, ii, T);
    poe(t, d, BaseIpi, baseIpi, T);
    poe(t, d, Ipi, ipi, T);
    poe(t, d, BasePisCofins, basePis, T);
    poe(t, d, Pis, pis, T);
    poe(t, d, Cofins, cofins, T);
    poe(t, d, BaseIcms, icmsBase, T);
    poe(t, d, Icms, icms, T);
    poe(t, d, Impostos, impostos, T);
    poe(t, d, Multa, somas(d, "MULTA"), T);
    poe(t, d, Armazenagem, somas(d, "ARMAZEM"), T);
    poe(t, d, Afrmm, somas(d, "AFRMM"), T);
    poe(t, d, Siscomex, siscomex, T);
    poe(t, d, DespesasAduaneiras, somas(d, "VALOROUTROS"), T);
    poe(t, d, OutrosDebitos, debitos, T);
    poe(t, d, Total, total, T);
    return t;
}

Tabela Item(const DadosEstimativa &d, const Linha &item)
{
    const Linha &h = d.cabecalho;
    const double u = h.num(S("COTACAOUSD"));
    const double m = h.num(S("COTACAOME"));
    const bool cpt = d.cifCapatazia();

    const Valor fob = colunas(item, "FOB");
    const Valor frete = colunas(item, "FRETE");
    const Valor seguro = colunas(item, "SEGURO");
    const Valor capatazia = colunas(item, "CAPATAZIA");
    const Valor ii = colunas(item, "VALORII");
    const Valor ipi = colunas(item, "VALORIPI");
    const Valor pis = colunas(item, "VALORPIS");
    const Valor cofins = colunas(item, "VALORCOFINS");
    const Valor icms = colunas(item, "VALORICMS");
    const Valor multa = colunas(item, "MULTA");
    const Valor armazenagem = colunas(item, "ARMAZEM");
    const Valor afrmm = colunas(item, "AFRMM");
    const Valor outras = colunas(item, "VALOROUTROS");
    const Valor siscomex = d.parcelaSiscomex(item);

    Valor impostos;
    for (double Valor::*c : {&Valor::br, &Valor::usd, &Valor::me})
        impostos.*c = somaArredondada({ii.*c, ipi.*c, pis.*c, cofins.*c, icms.*c});

    // The addition's share of the other debits, by its FOB.
    const double totalFob = d.soma(S("FOBBR"));
    const double s = totalFob != 0 ? R(fob.br * d.somaDebitos(S("ValorBR")) / totalFob) : 0;
    const Valor debitos{s, u != 0 ? R(s / u) : 0, m != 0 ? R(s / m) : 0, 0};

    // The customs values in dollars and the other currency are sums of rounded parts.
    Valor cif{item.num(S("CIFBR")), 0, 0, 0};
    Valor cifCapatazia{item.num(S("CIFBR")) + item.num(S("CAPATAZIABR")), 0, 0, 0};
    for (double Valor::*c : {&Valor::usd, &Valor::me}) {
        cif.*c = somaArredondada({fob.*c, frete.*c, seguro.*c});
        cifCapatazia.*c = cif.*c + R(capatazia.*c);
    }

    Valor total;
    total.br = R(item.num(S("TOTALITEMBR"))) + R(s);
    const auto somaTotal = [&](double Valor::*c, double cotacao) {
        return somaArredondada({fob.*c, frete.*c, seguro.*c, capatazia.*c, impostos.*c, multa.*c,
                                armazenagem.*c, afrmm.*c, siscomex.*c, outras.*c}) +
               (cotacao != 0 ? R(s / cotacao) : 0);
    };
    total.usd = somaTotal(&Valor::usd, u);
    total.me = m != 0 ? somaTotal(&Valor::me, m) : 0;

    Valor baseII;
    baseII.br = cpt ? R(cifCapatazia.br) : R(cif.br);
    for (double Valor::*c : {&Valor::usd, &Valor::me})
        baseII.*c = R(somaArredondada({fob.*c, frete.*c, seguro.*c}) + (cpt ? R(capatazia.*c) : 0));
    const Valor baseIpi{R(baseII.br + R(ii.br)), R(baseII.usd + ii.usd), R(baseII.me + ii.me), 0};
    const Valor basePis{baseII.br, R(por(baseII.br, u)), R(por(baseII.br, m)), 0};
    Valor icmsBase;
    icmsBase.br = baseIcms(d, item, h, siscomex.br);
    icmsBase.usd = R(por(icmsBase.br, u));
    icmsBase.me = R(por(icmsBase.br, m));

    Tabela t;
    const double D = item.num(S("TOTALITEMBR")) + s;
    poe(t, d, Fob, fob, D);
    poe(t, d, Frete, frete, D);
    poe(t, d, Seguro, seguro, D);
    poe(t, d, Cif, cif, D);
    poe(t, d, Capatazia, capatazia, D);
    poe(t, d, CifCapatazia, cifCapatazia, D);
    poe(t, d, BaseII, baseII, D);
    poe(t, d, II, ii, D);
    poe(t, d, BaseIpi, baseIpi, D);
    poe(t, d, Ipi, ipi, D);
    poe(t, d, BasePisCofins, basePis, D);
    poe(t, d, Pis, pis, D);
    poe(t, d, Cofins, cofins, D);
    poe(t, d, BaseIcms, icmsBase, D);
    poe(t, d, Icms, icms, D);
    poe(t, d, Impostos, impostos, D);
    poe(t, d, Multa, multa, D);
    poe(t, d, Armazenagem, armazenagem, D);
    poe(t, d, Afrmm, afrmm, D);
    poe(t, d, Siscomex, siscomex, D);
    poe(t, d, DespesasAduaneiras, outras, D);
    poe(t, d, OutrosDebitos, debitos, D);
    poe(t, d, Total, total, D);
    return t;
}

Tabela Resumo(const DadosEstimativa &d)
{
    const calculo::Quadro &q = d.resumo.quadro;
    const bool me = d.resumo.mostraMe;
    double debitos = 0;
    for (const Linha &debito : d.debitos)
        debitos += R(debito.num(S("ValorBR")));
    const double T = d.soma(S("TOTALITEMBR")) + debitos;

    // The percentage of the rows the summary works out itself, of the items' totals and debits.
    const auto calculado = [&](double valor) {
        return T > 0 ? d.percentual(valor, T) : d.valor(0);
    };
    const double ii = d.soma(S("VALORIIBR"));
    const double ipi = d.soma(S("VALORIPIBR"));
    const double pis = d.soma(S("VALORPISBR"));
    const double cofins = d.soma(S("VALORCOFINSBR"));
    const double icms = d.soma(S("VALORICMSBR"));
    const double capatazia = d.soma(S("CAPATAZIABR"));
    const std::pair<int, double> percentuais[] = {{Capatazia, capatazia},
                                                  {CifCapatazia, d.soma(S("CIFBR")) + capatazia},
                                                  {II, ii},
                                                  {Ipi, ipi},
                                                  {Pis, pis},
                                                  {Cofins, cofins},
                                                  {Icms, icms},
                                                  {Impostos, ii + ipi + pis + cofins + icms},
                                                  {Multa, d.soma(S("MULTABR"))},
                                                  {Armazenagem, d.soma(S("ARMAZEMBR"))},
                                                  {Afrmm, d.soma(S("AFRMMBR"))},
                                                  {Siscomex, d.cabecalho.num(S("SISCOMEX"))},
                                                  {DespesasAduaneiras, d.soma(S("VALOROUTROSBR"))},
                                                  {OutrosDebitos, debitos}};

    Tabela t;
    for (size_t i = 0; i < calculo::Quadro::linhas.size(); ++i) {
        const Valor &v = q.*calculo::Quadro::linhas[i].valor;
        t[i] = {d.valor(v.br), d.valor(v.usd), me ? d.valor(v.me) : d.valor(0),
                calculo::Quadro::linhas[i].temPercentual ? d.valor(v.perc) : QString()};
    }
    for (const auto &[linha, valor] : percentuais)
        t[size_t(linha)].perc = calculado(valor);
    return t;
}

QString DataCotacao(const DadosEstimativa &d)
{
    const QDate data = d.cabecalho.valor(S("MOEDA")).toDate();
    return data.isValid() ? data.toString(S("dd/MM/yyyy")) : S("99/99/9999");
}

QString CalculoSeguro(const DadosEstimativa &d)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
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
    return QStringLiteral("0000").left(qMax(0, 6 - int(numero.size()))) + numero;
}

} // namespace QuadrosEstimativa
