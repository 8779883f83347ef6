// The tax calculations against worked cases kept as data: one JSON file per case in cases/, holding
// the input structure and the expected figures, so a new case needs no code. Figures are compared
// exactly after R(x), to the centavo.

#include "calculator/calculo/Arredondamento.h"
#include "calculator/calculo/Calculo.h"
#include "calculator/calculo/Formatos.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTest>

#include <cmath>

using namespace calculo;

namespace {

// ---- Reading a case ------------------------------------------------------------------------

template <typename Enum>
Enum comoEnum(const QJsonValue &valor, std::optional<Enum> (*converte)(int))
{
    const std::optional<Enum> e = converte(valor.toInt());
    if (!e)
        throw std::invalid_argument("invalid choice in case file");
    return *e;
}

std::optional<double> opcional(const QJsonValue &valor)
{
    return valor.isDouble() ? std::optional<double>(valor.toDouble()) : std::nullopt;
}

LinhaMoeda linhaMoeda(const QJsonValue &valor)
{
    const QJsonObject o = valor.toObject();
    return {o[u"valor"].toDouble(), o[u"moeda"].toString(), o[u"cotacao"].toDouble()};
}

// {"tipo": 0, "tec": 14, "digitado": 10}; an item row's single PERC figure as {"perc": 14}.
Tributo tributo(const QJsonValue &valor)
{
    const QJsonObject o = valor.toObject();
    Tributo t;
    t.tipo = comoEnum(o[u"tipo"], &tipoTributo);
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

Incidencias incidencias(const QJsonValue &valor)
{
    const QJsonObject o = valor.toObject();
    return {o[u"ii"].toBool(),     o[u"ipi"].toBool(),      o[u"pis"].toBool(),
            o[u"cofins"].toBool(), o[u"siscomex"].toBool(), o[u"armazenagem"].toBool(),
            o[u"afrmm"].toBool(),  o[u"outros"].toBool()};
}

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

EntradaAdicaoUnica entradaAdicaoUnica(const QJsonObject &o)
{
    EntradaAdicaoUnica e;
    leEmbarque(e, o);
    e.ncm = o[u"ncm"].toString();
    e.peso = o[u"peso"].toDouble();
    e.qtde = o[u"qtde"].toDouble();
    e.ii = tributo(o[u"ii"]);
    e.ipi = tributo(o[u"ipi"]);
    e.pis = tributo(o[u"pis"]);
    e.cofins = tributo(o[u"cofins"]);
    e.icms = icms(o[u"icms"]);
    e.multa = o[u"multa"].toDouble();
    e.acordo = comoEnum(o[u"acordo"], &acordo);
    e.margem = o[u"margem"].toDouble();
    return e;
}

EntradaPlanilha entradaPlanilha(const QJsonObject &o)
{
    EntradaPlanilha e;
    leEmbarque(e, o);
    e.pesoTotal = o[u"pesoTotal"].toDouble();
    e.swift = o[u"swift"].toString();
    e.cotacaoMe = o[u"cotacaoMe"].toDouble();
    return e;
}

Adicao adicao(const QJsonValue &valor)
{
    const QJsonObject o = valor.toObject();
    Adicao a;
    a.peso = o[u"peso"].toDouble();
    a.valorFob = o[u"valorFob"].toDouble();
    a.qtde = o[u"qtde"].toDouble();
    a.ii = tributo(o[u"ii"]);
    a.ipi = tributo(o[u"ipi"]);
    a.pis = tributo(o[u"pis"]);
    a.cofins = tributo(o[u"cofins"]);
    a.icms = icms(o[u"icms"]);
    a.acordo = comoEnum(o[u"acordo"], &acordo);
    a.margem = o[u"margem"].toDouble();
    a.multaBr = o[u"multaBr"].toDouble();
    a.incide = incidencias(o[u"incide"]);
    return a;
}

EntradaAdicao entradaAdicao(const QJsonObject &o)
{
    EntradaAdicao e;
    e.ncm = o[u"ncm"].toString();
    e.valorFob = o[u"valorFob"].toDouble();
    e.peso = o[u"peso"].toDouble();
    e.multa = o[u"multa"].toDouble();
    e.qtde = o[u"qtde"].toDouble();
    e.ii = tributo(o[u"ii"]);
    e.ipi = tributo(o[u"ipi"]);
    e.pis = tributo(o[u"pis"]);
    e.cofins = tributo(o[u"cofins"]);
    e.icms = icms(o[u"icms"]);
    e.acordo = comoEnum(o[u"acordo"], &acordo);
    e.margem = o[u"margem"].toDouble();
    e.cifCapatazia = o[u"cifCapatazia"].toBool(true);
    e.incide = incidencias(o[u"incide"]);
    return e;
}

// ---- Flattening a result into named figures ------------------------------------------------

struct Figuras
{
    QHash<QString, double> numeros;
    QHash<QString, QString> textos;

    void valor(const QString &nome, const Valor &v)
    {
        numeros.insert(nome + QStringLiteral(".br"), v.br);
        numeros.insert(nome + QStringLiteral(".usd"), v.usd);
        numeros.insert(nome + QStringLiteral(".me"), v.me);
        numeros.insert(nome + QStringLiteral(".perc"), v.perc);
    }
    void quadro(const QString &prefixo, const Quadro &q)
    {
        for (const Quadro::Linha &linha : Quadro::linhas)
            valor(prefixo + QLatin1String(linha.nome), q.*linha.valor);
    }
    void lista(const QString &prefixo, const std::vector<Valor> &lista)
    {
        for (size_t i = 0; i < lista.size(); ++i)
            valor(prefixo + QString::number(i), lista[i]);
    }
    void aliquotas(const QString &prefixo, const AliquotasUsadas &a)
    {
        numeros.insert(prefixo + QStringLiteral("ii"), a.ii);
        numeros.insert(prefixo + QStringLiteral("ipi"), a.ipi);
        numeros.insert(prefixo + QStringLiteral("pis"), a.pis);
        numeros.insert(prefixo + QStringLiteral("cofins"), a.cofins);
        numeros.insert(prefixo + QStringLiteral("icms"), a.icms);
    }
    void status(const Status &s)
    {
        static const char *const nomes[] = {"Calculado", "NaoExecutado", "AliquotaADigitar"};
        textos.insert(QStringLiteral("situacao"),
                      QLatin1String(nomes[static_cast<int>(s.situacao)]));
        textos.insert(QStringLiteral("mensagem"), s.mensagem);
    }
    void booleano(const QString &nome, bool b)
    {
        textos.insert(nome, b ? QStringLiteral("true") : QStringLiteral("false"));
    }
};

#define CAMPO(Tipo, nome)                                                                          \
    {                                                                                              \
#nome, &Tipo::nome                                                                         \
    }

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

// Totals that must be the sums of the additions' figures, as the calculation defines them.
void confereSomas(const ResultadoPlanilha &r)
{
    const std::pair<Valor ResultadoPlanilha::*, Valor ItemCalculado::*> somas[] = {
        {&ResultadoPlanilha::ii, &ItemCalculado::ii},
        {&ResultadoPlanilha::ipi, &ItemCalculado::ipi},
        {&ResultadoPlanilha::pis, &ItemCalculado::pis},
        {&ResultadoPlanilha::cofins, &ItemCalculado::cofins},
        {&ResultadoPlanilha::icms, &ItemCalculado::icms},
        {&ResultadoPlanilha::armazenagem, &ItemCalculado::armazenagem},
        {&ResultadoPlanilha::afrmm, &ItemCalculado::afrmm},
        {&ResultadoPlanilha::multa, &ItemCalculado::multa}};
    for (const auto &[total, doItem] : somas) {
        double soma = 0;
        double somaUsd = 0;
        for (const ItemCalculado &item : r.itens) {
            soma += (item.*doItem).br;
            somaUsd += (item.*doItem).usd;
        }
        QCOMPARE(R((r.*total).br), R(soma));
        if (total == &ResultadoPlanilha::armazenagem)
            QCOMPARE(R((r.*total).usd), R(somaUsd));
    }
}

Figuras figurasPlanilha(const QJsonObject &caso)
{
    EntradaPlanilha planilha = entradaPlanilha(caso[u"entrada"].toObject());
    Figuras f;
    // As Calcular does before the calculation: settle the other currency from the amount lines.
    if (caso[u"escolheMoedaMe"].toBool()) {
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
    if (r.status.calculado())
        confereSomas(r);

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
        f.valor(QStringLiteral("parcelaSiscomex.%1").arg(i),
                parcelaSiscomex(planilha, item.cif.br));
    }
    f.lista(QStringLiteral("debitosConvertidos."), r.debitosConvertidos);
    const ResumoPlanilha s = resumo(planilha, r);
    f.quadro(QStringLiteral("resumo."), s.quadro);
    f.booleano(QStringLiteral("mostraMe"), s.mostraMe);
    return f;
}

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

Figuras calcula(const QJsonObject &caso)
{
    const QString calculo = caso[u"calculo"].toString();
    if (calculo == QStringLiteral("adicaoUnica"))
        return figurasAdicaoUnica(caso[u"entrada"].toObject());
    if (calculo == QStringLiteral("planilha"))
        return figurasPlanilha(caso);
    if (calculo == QStringLiteral("adicao"))
        return figurasAdicao(caso);
    if (calculo == QStringLiteral("calculaItem"))
        return figurasCalculaItem(caso);
    throw std::invalid_argument("unknown calculation in case file");
}

QString pastaCasos()
{
    return qEnvironmentVariable("TEC_SOURCE_DIR", QStringLiteral(TEC_SOURCE_DIR_DEFAULT)) +
           QStringLiteral("/tests/calculator/cases");
}

} // namespace

class tst_Calculo : public QObject
{
    Q_OBJECT

private slots:
    void casos_data();
    void casos();
    void arredondamento_data();
    void arredondamento();
    void textos_data();
    void textos();
    void aliquotaDeTexto_data();
    void aliquotaDeTexto();
};

void tst_Calculo::casos_data()
{
    QTest::addColumn<QString>("arquivo");
    const QDir pasta(pastaCasos());
    const QStringList arquivos = pasta.entryList({QStringLiteral("*.json")}, QDir::Files);
    QVERIFY2(!arquivos.isEmpty(), qPrintable(pasta.path()));
    for (const QString &arquivo : arquivos)
        QTest::newRow(qPrintable(arquivo)) << pasta.filePath(arquivo);
}

void tst_Calculo::casos()
{
    QFETCH(QString, arquivo);
    QFile file(arquivo);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonParseError erro;
    const QJsonObject caso = QJsonDocument::fromJson(file.readAll(), &erro).object();
    QVERIFY2(erro.error == QJsonParseError::NoError, qPrintable(erro.errorString()));

    Figuras f;
    try {
        f = calcula(caso);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    if (QTest::currentTestFailed())
        return;

    // No figure of any calculation is ever infinite or not a number.
    for (auto it = f.numeros.cbegin(); it != f.numeros.cend(); ++it)
        QVERIFY2(std::isfinite(it.value()), qPrintable(it.key()));

    const QJsonObject esperado = caso[u"esperado"].toObject();
    QVERIFY(!esperado.isEmpty());
    for (auto it = esperado.constBegin(); it != esperado.constEnd(); ++it) {
        const QString nome = it.key();
        if (it.value().isDouble()) {
            QVERIFY2(f.numeros.contains(nome), qPrintable(QStringLiteral("no figure ") + nome));
            const double obtido = f.numeros.value(nome);
            QVERIFY2(R(obtido) == R(it.value().toDouble()),
                     qPrintable(QStringLiteral("%1: got %2, expected %3")
                                    .arg(nome)
                                    .arg(obtido, 0, 'f', 6)
                                    .arg(it.value().toDouble(), 0, 'f', 2)));
        } else {
            const QString texto =
                it.value().isBool()
                    ? (it.value().toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                    : it.value().toString();
            QVERIFY2(f.textos.contains(nome), qPrintable(QStringLiteral("no text ") + nome));
            QCOMPARE(f.textos.value(nome), texto);
        }
    }
}

void tst_Calculo::arredondamento_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("esperado");
    // The half-cent examples of the calculation, and values where x / 0.01 in double differs.
    QTest::newRow("0,125 half cent rounds down") << 0.125 << 0.12;
    QTest::newRow("0,135") << 0.135 << 0.14;
    QTest::newRow("1,005") << 1.005 << 1.00;
    QTest::newRow("12,345 (double division: 12,34)") << 12.345 << 12.35;
    QTest::newRow("0,165 (double division: 0,16)") << 0.165 << 0.17;
    QTest::newRow("2,675 (double division: 2,68)") << 2.675 << 2.67;
    QTest::newRow("0,615 (double division: 0,62)") << 0.615 << 0.61;
    QTest::newRow("1,115 (double division: 1,12)") << 1.115 << 1.11;
    QTest::newRow("123456789,015 (double division: ,02)") << 123456789.015 << 123456789.01;
    QTest::newRow("negative half cent") << -0.125 << -0.12;
    QTest::newRow("ICMS of the worked example") << 16769.096341463415 << 16769.10;
    QTest::newRow("zero") << 0.0 << 0.0;
}

void tst_Calculo::arredondamento()
{
    QFETCH(double, x);
    QFETCH(double, esperado);
    QCOMPARE(R(x), esperado);
}

void tst_Calculo::textos_data()
{
    QTest::addColumn<QString>("obtido");
    QTest::addColumn<QString>("esperado");
    const Separadores br;
    const Separadores en = Separadores::de(QLocale(QLocale::English, QLocale::UnitedStates));
    QTest::newRow("amount") << textoValor(93872.88, br) << "93.872,88";
    QTest::newRow("amount rounded first") << textoValor(0.125, br) << "0,12";
    QTest::newRow("millions") << textoValor(1234567.5, br) << "1.234.567,50";
    QTest::newRow("small") << textoValor(7.1, br) << "7,10";
    QTest::newRow("negative") << textoValor(-1234.5, br) << "-1.234,50";
    QTest::newRow("negative zero has no sign") << textoValor(-0.001, br) << "0,00";
    QTest::newRow("user separators") << textoValor(93872.88, en) << "93,872.88";
    QTest::newRow("rate seven decimals") << textoCotacao(5.1234567, br) << "5,1234567";
    QTest::newRow("rate thousands") << textoCotacao(1234.5, br) << "1.234,5000000";
    QTest::newRow("weight") << textoPeso(60, br) << "60,0000000";
    QTest::newRow("storage rate") << textoTaxaArmazenagem(0.42, br) << "0,420";
    QTest::newRow("percentage") << textoPercentual(7798, 93872.88, br) << "8,31";
    QTest::newRow("percentage of a zero total") << textoPercentual(100, 0, br) << "0,00";
    QTest::newRow("percentage of a total rounding left near zero")
        << textoPercentual(5, 0.0004, br) << "0,00";
    QTest::newRow("Brazilian locale")
        << textoValor(1234.5, Separadores::de(QLocale(QLocale::Portuguese, QLocale::Brazil)))
        << "1.234,50";
}

void tst_Calculo::textos()
{
    QFETCH(QString, obtido);
    QFETCH(QString, esperado);
    QCOMPARE(obtido, esperado);
}

void tst_Calculo::aliquotaDeTexto_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("numero");
    QTest::addColumn<double>("aliquota");
    QTest::newRow("integer") << "14" << true << 14.0;
    QTest::newRow("decimal comma") << "9,65" << true << 9.65;
    QTest::newRow("decimal point, blanks") << " 2.1 " << true << 2.1;
    QTest::newRow("zero is a rate") << "0" << true << 0.0;
    QTest::newRow("not taxed") << "NT" << false << 0.0;
    QTest::newRow("note mark") << "*" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("half a number") << "12%" << false << 0.0;
}

void tst_Calculo::aliquotaDeTexto()
{
    QFETCH(QString, texto);
    QFETCH(bool, numero);
    QFETCH(double, aliquota);
    const std::optional<double> lida = calculo::aliquotaDeTexto(texto);
    QCOMPARE(lida.has_value(), numero);
    if (numero)
        QCOMPARE(*lida, aliquota);
}

QTEST_GUILESS_MAIN(tst_Calculo)
#include "tst_Calculo.moc"
