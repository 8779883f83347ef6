/*
 * Translates between a row of the working tables and the calculation's structures, on whatever row
 * the dataset currently stands. Reading turns missing or unknown codes into a default choice, so a
 * half-filled row still gives a complete input. Writing goes through `escreve`, which leaves a
 * column alone when its value is unchanged; `limpaValor` is the exception. Money columns are named
 * by a prefix plus BR, USD or ME, and the same prefixes serve writing, clearing and the totals
 * query, so a new result column has to be added to each list.
 */
#include "calculator/LinhasTrabalho.h"

#include "calculator/calculo/Arredondamento.h"
#include "platform/dataset/Dataset.h"

#include <QStringList>

namespace LinhasTrabalho {

namespace {

int codigo(const Dataset &linha, const QString &coluna)
{
    const Field f = linha.field(coluna);
    // NULL becomes -1 so that it stays distinct from a stored 0, which may be a real choice; the
    // callers' value_or then supplies the default.
    return f.isNull() ? -1 : int(f.asInteger());
}

bool marcado(const Dataset &linha, const char *coluna)
{
    // NULL and every code other than 1 count as not ticked.
    return codigo(linha, QLatin1String(coluna)) == 1;
}

// Values compared as the columns hold them.
bool mesmoValor(const QVariant &atual, const QVariant &novo)
{
    // NULL matches NULL alone: writing 0 over NULL is a change, and so is clearing a 0.
    if (atual.isNull() || novo.isNull())
        return atual.isNull() && novo.isNull();
    const bool numero = novo.typeId() == QMetaType::Double || novo.typeId() == QMetaType::Int ||
                        novo.typeId() == QMetaType::LongLong;
    // The type of the new value picks the comparison, because the column may come back as text: a
    // stored "12.50" equals a new 12.5. Text that is no number counts as different and is
    // overwritten.
    if (numero) {
        bool ok = false;
        const double a = atual.toDouble(&ok);
        // Exact, with no tolerance: a difference in the last decimal is still written.
        return ok && a == novo.toDouble();
    }
    // Only the day counts, so a stored date with a time of day equals the plain date.
    if (novo.typeId() == QMetaType::QDate)
        return atual.toDate() == novo.toDate();
    return atual.toString() == novo.toString();
}

} // namespace

void escreve(Dataset &linha, const QString &coluna, const QVariant &valor)
{
    // Assigning starts an edit of the row, hence the comparison first.
    if (!mesmoValor(linha.field(coluna).value(), valor))
        linha.setValue(coluna, valor);
}

void escreve(Dataset &linha, const char *coluna, const QVariant &valor)
{
    escreve(linha, QString::fromLatin1(coluna), valor);
}

calculo::Tributo tributo(const Dataset &item, const QString &tipo, const QString &perc)
{
    calculo::Tributo t;
    t.tipo = calculo::tipoTributo(codigo(item, tipo)).value_or(calculo::TipoTributo::AliquotaTec);
    const double figura = item.field(perc).asFloat();
    // The row keeps one figure per tax, so it fills both the tariff's rate and the typed one;
    // whichever of them the type selects, the calculation finds the stored figure.
    t.tec = figura;
    t.digitado = figura;
    return t;
}

calculo::Icms icms(const Dataset &item)
{
    calculo::Icms i;
    i.tipo = calculo::tipoIcms(codigo(item, QStringLiteral("TIPOICMS")))
                 .value_or(calculo::TipoIcms::Aliquota);
    i.aliquota = item.field(QStringLiteral("PERCICMS")).asFloat();
    return i;
}

calculo::Incidencias incidencias(const Dataset &linha)
{
    // Filled by position, so the order must stay that of the fields of `Incidencias`.
    return {marcado(linha, "INCIDEII"),       marcado(linha, "INCIDEIPI"),
            marcado(linha, "INCIDEPIS"),      marcado(linha, "INCIDECOFINS"),
            marcado(linha, "INCIDESISCOMEX"), marcado(linha, "INCIDEARM"),
            marcado(linha, "INCIDEAFRMM"),    marcado(linha, "INCIDEOUTROS")};
}

void gravaIncidencias(Dataset &linha, const calculo::Incidencias &i)
{
    const std::pair<const char *, bool> colunas[] = {
        {"INCIDEII", i.ii},         {"INCIDEIPI", i.ipi},           {"INCIDEPIS", i.pis},
        {"INCIDECOFINS", i.cofins}, {"INCIDESISCOMEX", i.siscomex}, {"INCIDEARM", i.armazenagem},
        {"INCIDEAFRMM", i.afrmm},   {"INCIDEOUTROS", i.outros}};
    // An unticked box is stored as 0, not NULL.
    for (const auto &[coluna, marcada] : colunas)
        escreve(linha, coluna, marcada ? 1 : 0);
}

QString texto(const Dataset &linha, const char *coluna)
{
    return linha.field(QLatin1String(coluna)).asString();
}

double numero(const Dataset &linha, const char *coluna)
{
    return linha.field(QLatin1String(coluna)).asFloat();
}

int inteiro(const Dataset &linha, const char *coluna)
{
    return int(linha.field(QLatin1String(coluna)).asInteger());
}

calculo::Acordo acordo(const Dataset &item)
{
    return calculo::acordo(codigo(item, QStringLiteral("ACORDO")))
        .value_or(calculo::Acordo::Nenhum);
}

calculo::Adicao adicao(const Dataset &item)
{
    calculo::Adicao a;
    a.peso = item.field(QStringLiteral("PESO")).asFloat();
    a.valorFob = item.field(QStringLiteral("VALORFOB")).asFloat();
    a.qtde = double(item.field(QStringLiteral("QTDE")).asInteger());
    a.ii = tributo(item, QStringLiteral("TIPOII"), QStringLiteral("PERCII"));
    a.ipi = tributo(item, QStringLiteral("TIPOIPI"), QStringLiteral("PERCIPI"));
    a.pis = tributo(item, QStringLiteral("TIPOPIS"), QStringLiteral("PERCPIS"));
    a.cofins = tributo(item, QStringLiteral("TIPOCOFINS"), QStringLiteral("PERCCOFINS"));
    a.icms = icms(item);
    a.acordo = acordo(item);
    a.margem = item.field(QStringLiteral("MARGEM")).asFloat();
    a.multaBr = item.field(QStringLiteral("MULTABR")).asFloat();
    a.incide = incidencias(item);
    return a;
}

void gravaValor(Dataset &linha, const QString &prefixo, const calculo::Valor &valor)
{
    escreve(linha, prefixo + QStringLiteral("BR"), valor.br);
    escreve(linha, prefixo + QStringLiteral("USD"), valor.usd);
    escreve(linha, prefixo + QStringLiteral("ME"), valor.me);
}

void gravaQuadro(Dataset &linha, const calculo::Quadro &q, const calculo::Valor &total,
                 bool arredonda)
{
    // Pointers, so the figures are read from `q` and `total` without copies. TOTALITEM comes from
    // `total`, which the caller works out apart from the grid. VALOROUTROS is not in this list and
    // keeps what it holds.
    const std::pair<const char *, const calculo::Valor *> colunas[] = {
        {"FOB", &q.fob},        {"FRETE", &q.frete},  {"CAPATAZIA", &q.capatazia},
        {"SEGURO", &q.seguro},  {"CIF", &q.cif},      {"VALORII", &q.ii},
        {"VALORIPI", &q.ipi},   {"VALORPIS", &q.pis}, {"VALORCOFINS", &q.cofins},
        {"VALORICMS", &q.icms}, {"MULTA", &q.multa},  {"ARMAZEM", &q.armazenagem},
        {"AFRMM", &q.afrmm},    {"TOTALITEM", &total}};
    // Rounded before `escreve` compares, so with `arredonda` a result of 10.004 over a stored
    // 10.00 is no change.
    const auto r = [arredonda](double v) { return arredonda ? calculo::R(v) : v; };
    for (const auto &[prefixo, v] : colunas) {
        const QString p = QLatin1String(prefixo);
        escreve(linha, p + QStringLiteral("BR"), r(v->br));
        escreve(linha, p + QStringLiteral("USD"), r(v->usd));
        escreve(linha, p + QStringLiteral("ME"), r(v->me));
    }
}

void limpaValor(Dataset &linha, const QString &prefixo)
{
    // Assigns without comparing, so all three columns are set even when they are NULL already.
    for (const char *moeda : {"BR", "USD", "ME"})
        linha.setValue(prefixo + QLatin1String(moeda), QVariant());
}

const QStringList &prefixosResultado()
{
    // Built on the first call and kept for the life of the program, so the reference stays valid.
    // The order is part of the result: SEGURO comes before CAPATAZIA here, unlike in the lists of
    // `gravaQuadro` and `sqlTotaisItens`.
    static const QStringList prefixos{
        QStringLiteral("FOB"),       QStringLiteral("FRETE"),     QStringLiteral("SEGURO"),
        QStringLiteral("CAPATAZIA"), QStringLiteral("CIF"),       QStringLiteral("VALORII"),
        QStringLiteral("VALORIPI"),  QStringLiteral("VALORPIS"),  QStringLiteral("VALORCOFINS"),
        QStringLiteral("VALORICMS"), QStringLiteral("MULTA"),     QStringLiteral("ARMAZEM"),
        QStringLiteral("AFRMM"),     QStringLiteral("TOTALITEM"), QStringLiteral("VALOROUTROS"),
    };
    return prefixos;
}

QString sqlTotaisItens()
{
    // Column prefix and the alias its totals are read by; renaming an alias breaks whoever reads
    // that field.
    static const std::pair<const char *, const char *> somas[] = {
        {"FOB", "totfob"},
        {"FRETE", "totfrete"},
        {"CAPATAZIA", "totcapatazia"},
        {"SEGURO", "totseguro"},
        {"CIF", "totcif"},
        {"VALORII", "totii"},
        {"VALORIPI", "totipi"},
        {"VALORPIS", "totpis"},
        {"VALORCOFINS", "totcofins"},
        {"VALORICMS", "toticms"},
        {"VALOROUTROS", "totOutros"},
        {"MULTA", "totmulta"},
        {"TOTALITEM", "TotItem"},
        {"ARMAZEM", "totARMAZEM"},
        {"AFRMM", "TotAFRMM"},
    };
    QStringList colunas;
    // Each pair gives three sums: FOB with ME becomes SUM(FOBME) AS totfobME. Fifteen pairs make
    // 45 columns.
    for (const auto &[coluna, soma] : somas)
        for (const char *moeda : {"ME", "BR", "USD"})
            colunas << QStringLiteral("SUM(%1%2) AS %3%2")
                           .arg(QLatin1String(coluna), QLatin1String(moeda), QLatin1String(soma));
    // VALORFOB is the FOB as typed, summed apart from the calculated FOBME. COUNT(item) skips rows
    // whose ITEM is NULL. With no GROUP BY the query returns one row even for a worksheet without
    // additions: the sums are then NULL and the count 0.
    colunas << QStringLiteral("SUM(VALORFOB) AS _totfobme")
            << QStringLiteral("SUM(PESO) AS totpeso") << QStringLiteral("COUNT(item) AS Adicoes");
    return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) +
           QStringLiteral(
               " FROM itematual WHERE planilha = :id AND ip = :ip AND cliente = :cliente");
}

} // namespace LinhasTrabalho
