// The rules both worksheet windows share: currencies, header options, debits, tax choices, the
// value boxes and the adapter from working rows to the calculation.

#include "calculator/Controles.h"
#include "calculator/Debitos.h"
#include "calculator/LinhasTrabalho.h"
#include "calculator/OpcoesTributo.h"
#include "calculator/QuadroValores.h"
#include "calculator/RegrasCabecalho.h"
#include "calculator/RegrasMoeda.h"
#include "calculator/calculo/Formatos.h"
#include "platform/dataset/MemoryDataset.h"
#include "tests/support/DialogScript.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <map>

using namespace RegrasMoeda;

// QTest stores the cells of a data table as metatypes, so the enums used as column types are
// declared here. The macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(RegrasMoeda::Linha)
Q_DECLARE_METATYPE(calculo::ModoSeguro)
Q_DECLARE_METATYPE(calculo::Transporte)
Q_DECLARE_METATYPE(RegrasCabecalho::Forma)
Q_DECLARE_METATYPE(OpcoesTributo::Imposto)

namespace {

// Rates of a quotation date: dollar 5, euro 5.4321, yen without a rate; the currency list
// knows the euro and the yen.
Cotacao naData(const QString &codigo)
{
    // Each code maps to its rate and the name the quotation gives it.
    static const std::map<QString, std::pair<double, QString>> taxas{
        {QStringLiteral("220"), {5, QStringLiteral("DOLAR DOS EUA")}},
        {QStringLiteral("790"), {1, QStringLiteral("REAL")}},
        {QStringLiteral("978"), {5.4321, QStringLiteral("EURO")}},
        {QStringLiteral("425"), {2.5, QStringLiteral("FRANCO SUICO")}},
    };
    const auto it = taxas.find(codigo);
    // A code without a rate can still have a name: 470 comes back not found, with rate 0 and IENE,
    // and any other unknown code comes back with no name. atualizaLinhas depends on that
    // difference.
    if (it == taxas.end())
        return {false, 0, codigo == QLatin1String("470") ? QStringLiteral("IENE") : QString()};
    return {true, it->second.first, it->second.second};
}

std::optional<QString> lista(const QString &codigo)
{
    // The name is in lower case here while the row with typed rates expects EURO, so a name copied
    // unchanged from this list would fail it.
    if (codigo == QLatin1String("978"))
        return QStringLiteral("euro");
    return std::nullopt;
}

} // namespace

// The rules for currencies, header, debits and taxes are plain functions that take their lookups
// as arguments, so those cases need neither a database nor a window. The cases for value boxes,
// masks and other controls use real widgets; some of them also need an active window, because
// typing, pasting and returning the focus depend on it.
class tst_RegrasPlanilha : public QObject
{
    Q_OBJECT

private slots:
    // Both directions depend on this: figures are shown as 1.234.567,01, and typed or pasted ones
    // are read with a decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // A change of a currency code, dated and typed; `me` is the other currency afterwards.
    void trocaCodigo_data()
    {
        QTest::addColumn<Linha>("linha");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("swift");
        QTest::addColumn<double>("cotacao");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("grava");
        QTest::addColumn<QString>("me");
        QTest::addColumn<bool>("invalida");
        const QString dia = QStringLiteral("10/03/2025");
        // The date field doubles as a switch: when it holds kCotacaoDigitada instead of a date,
        // the rates come from the header as the user typed them.
        const QString dig = kCotacaoDigitada;
        // An unfinished code finds no rate, so nothing is stored and the other currency stays as
        // it was.
        QTest::newRow("dated, partial code")
            << Linha::Fob << "97" << dia << "" << 0.0 << "" << false << "" << false;
        // The dollar has its own rate in the header, so it is stored for the line but does not
        // become the other currency.
        QTest::newRow("dated, dollar")
            << Linha::Fob << "220" << dia << "" << 5.0 << "DOLAR DOS EUA" << true << "" << false;
        // No other currency has been chosen yet, so the euro takes that place, with its rate of
        // 5.4321.
        QTest::newRow("dated, first foreign")
            << Linha::Frete << "978" << dia << "" << 5.4321 << "EURO" << true << "978" << false;
        // The place is already taken by 978: the line gets its own rate of 2.5, and the header
        // keeps the euro.
        QTest::newRow("dated, second foreign") << Linha::Frete << "425" << dia << "978" << 2.5
                                               << "FRANCO SUICO" << true << "978" << false;
        // The lookup does know the name IENE, but without a rate the line receives neither name
        // nor rate.
        QTest::newRow("dated, no rate")
            << Linha::Fob << "470" << dia << "" << 0.0 << "" << false << "" << false;
        QTest::newRow("typed, real")
            << Linha::Seguro << "790" << dig << "978" << 1.0 << "REAL" << false << "978" << false;
        // The rate is the dollar rate typed in the header, 4.9, not the 5 of the quotation. The
        // name is spelled with an accent on the FOB line and without one on the freight line
        // below; both spellings are fixed by these rows.
        QTest::newRow("typed, dollar on FOB") << Linha::Fob << "220" << dig << "" << 4.9
                                              << "DÓLAR DOS ESTADOS UNIDOS" << false << "" << false;
        QTest::newRow("typed, dollar on freight")
            << Linha::Frete << "220" << dig << "" << 4.9 << "DOLAR DOS ESTADOS UNIDOS" << false
            << "" << false;
        QTest::newRow("typed, the other currency") << Linha::Capatazia << "978" << dig << "978"
                                                   << 6.1 << "EURO" << false << "978" << false;
        // The code matches the header, so the typed rate of 6.1 still applies; only the missing
        // entry in the currency list makes it invalid. The quotation's own name for 425 is not
        // used instead.
        QTest::newRow("typed, other currency not listed")
            << Linha::Fob << "425" << dig << "425" << 6.1 << "" << false << "425" << true;
        // 425 is neither the dollar, the real nor the header's 978, so there is no typed rate for
        // it. It gets 0 but is not reported as invalid.
        QTest::newRow("typed, any other code")
            << Linha::Fob << "425" << dig << "978" << 0.0 << "" << false << "978" << false;
    }
    void trocaCodigo()
    {
        QFETCH(Linha, linha);
        QFETCH(QString, codigo);
        QFETCH(QString, data);
        QFETCH(QString, swift);
        QFETCH(double, cotacao);
        QFETCH(QString, nome);
        QFETCH(bool, grava);
        QFETCH(QString, me);
        QFETCH(bool, invalida);
        // The header holds the other currency's code, the dollar rate and the other currency's
        // rate, in that order.
        const Cabecalho cab{swift, 4.9, 6.1};
        const Troca t = RegrasMoeda::trocaCodigo(linha, codigo, data, cab, naData, lista);
        QCOMPARE(t.cotacao, cotacao);
        QCOMPARE(t.nome, nome);
        QCOMPARE(t.gravaCodigo, grava);
        // A result without novaMe means the header stays as it is, so the old one stands in for
        // the comparison.
        QCOMPARE(t.novaMe.value_or(cab).swift, me);
        // A newly chosen other currency must carry the rate the line has just received, or lines
        // in the same currency would be converted differently.
        if (t.novaMe)
            QCOMPARE(t.novaMe->cotacaoMe, cotacao);
        QCOMPARE(t.moedaInvalida, invalida);
    }

    void saiCodigo()
    {
        const Saida achou = RegrasMoeda::saiCodigo(QStringLiteral("978"), {}, naData);
        QVERIFY(achou.achou);
        QCOMPARE(achou.novaMe->swift, QStringLiteral("978"));
        // On leaving the field a code without a rate is a failure, and the header must not take it
        // as the other currency.
        const Saida falhou = RegrasMoeda::saiCodigo(QStringLiteral("470"), {}, naData);
        QVERIFY(!falhou.achou);
        QCOMPARE(falhou.cotacao, 0.0);
        QVERIFY(!falhou.novaMe);
    }

    // After a new date every line found takes its rate and the first foreign one becomes the
    // other currency; a line not found keeps what it had. With typed rates the single window
    // zeroes it and names the currency, the multi-addition window keeps it.
    void atualizaLinhas()
    {
        // In order: a dollar line, one without a rate, then two foreign currencies that both have
        // one. The order matters, as the first foreign one found is chosen: 425 wins over 978.
        const std::array<QString, 4> codigos{QStringLiteral("220"), QStringLiteral("470"),
                                             QStringLiteral("425"), QStringLiteral("978")};
        const Atualizacao datada = RegrasMoeda::atualizaLinhas(
            codigos, QStringLiteral("10/03/2025"), {}, naData, FalhaDigitada::Zera);
        QVERIFY(datada.linhas[0].muda);
        // Zera was passed, yet the line is kept: what happens to a line not found is a choice only
        // when the rates are typed.
        QVERIFY(!datada.linhas[1].muda);
        QCOMPARE(datada.linhas[2].cotacao, 2.5);
        QCOMPARE(datada.cabecalho.swift, QStringLiteral("425"));
        QCOMPARE(datada.cabecalho.cotacaoMe, 2.5);

        const Atualizacao zera = RegrasMoeda::atualizaLinhas(codigos, kCotacaoDigitada,
                                                             {QStringLiteral("978"), 4.9, 6.1},
                                                             naData, FalhaDigitada::Zera);
        // The line counts as changed although nothing was found, because its rate goes to 0 and
        // its name to IENE.
        QVERIFY(zera.linhas[1].muda);
        QCOMPARE(zera.linhas[1].cotacao, 0.0);
        QCOMPARE(zera.linhas[1].nome, QStringLiteral("IENE"));
        QCOMPARE(zera.cabecalho.swift, QStringLiteral("978")); // typed rates choose nothing
        const Atualizacao mantem = RegrasMoeda::atualizaLinhas(codigos, kCotacaoDigitada, {},
                                                               naData, FalhaDigitada::Mantem);
        // Same codes and lookup as before; only the last argument differs, and the line keeps its
        // old figures.
        QVERIFY(!mantem.linhas[1].muda);
    }

    void seguro_data()
    {
        QTest::addColumn<calculo::ModoSeguro>("escolhido");
        QTest::addColumn<QString>("frete");
        QTest::addColumn<RegrasCabecalho::Forma>("forma");
        QTest::addColumn<calculo::ModoSeguro>("modo");
        QTest::addColumn<bool>("recusado");
        QTest::addColumn<bool>("copia");
        QTest::addColumn<bool>("limpa");
        using M = calculo::ModoSeguro;
        using F = RegrasCabecalho::Forma;
        // A fixed amount clears the insurance currency in the single window only; the
        // multi-addition window below keeps it.
        QTest::newRow("value, single")
            << M::Valor << "220" << F::AdicaoUnica << M::Valor << false << false << true;
        QTest::newRow("value, multi")
            << M::Valor << "220" << F::AdicoesMultiplas << M::Valor << false << false << false;
        // The freight does not enter this percentage, so its different currency, 978 against 220,
        // is no obstacle.
        QTest::newRow("% FOB") << M::PercentualFob << "978" << F::AdicaoUnica << M::PercentualFob
                               << false << true << false;
        QTest::newRow("% FOB + freight") << M::PercentualFobFrete << "220" << F::AdicaoUnica
                                         << M::PercentualFobFrete << false << true << false;
        // FOB in 220 and freight in 978 cannot be added before the percentage is taken. The choice
        // is refused and falls back to a fixed amount, with the same clearing as if that had been
        // chosen.
        QTest::newRow("% FOB + freight, two currencies")
            << M::PercentualFobFrete << "978" << F::AdicaoUnica << M::Valor << true << false
            << true;
    }
    void seguro()
    {
        QFETCH(calculo::ModoSeguro, escolhido);
        QFETCH(QString, frete);
        QFETCH(RegrasCabecalho::Forma, forma);
        QFETCH(calculo::ModoSeguro, modo);
        QFETCH(bool, recusado);
        QFETCH(bool, copia);
        QFETCH(bool, limpa);
        // The FOB currency is fixed at 220, so the freight column alone decides whether the two
        // agree.
        const auto s =
            RegrasCabecalho::escolheSeguro(escolhido, QStringLiteral("220"), frete, forma);
        QCOMPARE(s.modo, modo);
        QCOMPARE(s.recusado, recusado);
        QCOMPARE(s.copiaFob, copia);
        QCOMPARE(s.limpaMoeda, limpa);
        // The same box holds either money, with 2 decimals, or a percentage, with 7. The decimals
        // follow the mode that results, so a refused choice goes back to 2.
        QCOMPARE(s.decimais, modo == calculo::ModoSeguro::Valor ? 2 : 7);
    }

    void transporte_data()
    {
        QTest::addColumn<calculo::Transporte>("tipo");
        QTest::addColumn<RegrasCabecalho::Forma>("forma");
        QTest::addColumn<bool>("gravada");
        QTest::addColumn<double>("taxa"); // -1: kept
        QTest::addColumn<bool>("marinha");
        QTest::addColumn<bool>("zera");
        using T = calculo::Transporte;
        using F = RegrasCabecalho::Forma;
        QTest::newRow("air") << T::Aereo << F::AdicaoUnica << false << 1.0 << false << false;
        // The single window sets 0.42 even when the worksheet was already stored; only the
        // multi-addition window respects a stored rate.
        QTest::newRow("sea, single")
            << T::Maritimo << F::AdicaoUnica << true << 0.42 << true << false;
        // No rate is returned here, so the caller leaves the stored one alone; returning 0.42
        // would overwrite a rate the user may have changed.
        QTest::newRow("sea, multi, stored rate")
            << T::Maritimo << F::AdicoesMultiplas << true << -1.0 << true << false;
        QTest::newRow("sea, multi, new")
            << T::Maritimo << F::AdicoesMultiplas << false << 0.42 << true << false;
        // Land transport is the one row that also clears the other AFRMM values, and its rate of 0
        // is a real result, unlike a rate that is kept.
        QTest::newRow("land, multi")
            << T::Terrestre << F::AdicoesMultiplas << true << 0.0 << false << true;
    }
    void transporte()
    {
        QFETCH(calculo::Transporte, tipo);
        QFETCH(RegrasCabecalho::Forma, forma);
        QFETCH(bool, gravada);
        QFETCH(double, taxa);
        QFETCH(bool, marinha);
        QFETCH(bool, zera);
        const auto t = RegrasCabecalho::escolheTransporte(tipo, forma, gravada);
        // -1 is not among the rates the rows expect, so it can stand for no rate without hiding a
        // wrong one.
        QCOMPARE(t.taxaArmazenagem.value_or(-1), taxa);
        QCOMPARE(t.marinhaVisivel, marinha);
        // The choice is an index: 0 when the merchant marine group is shown, 1 when it is not.
        QCOMPARE(t.marinha, marinha ? 0 : 1);
        QCOMPARE(t.zeraOutrasAfrmm, zera);
    }

    // No division by a zero rate; no other-currency value from anything but the other currency.
    void debitos()
    {
        QVERIFY(Debitos::confere(QString(), 10).endsWith(QStringLiteral("Descrição do Item")));
        QVERIFY(Debitos::confere(QStringLiteral("X"), 0).endsWith(QStringLiteral("Valor do Item")));
        // A negative amount passes, since a debit may be a credit; only 0 counts as not filled in.
        QVERIFY(Debitos::confere(QStringLiteral("X"), -5).isEmpty());

        using F = Debitos::Forma;
        const auto unica = Debitos::converteEntrada(100, 2.5, 0, F::AdicaoUnica);
        QCOMPARE(unica.valorUsd, 40.0);
        // The two windows treat a missing other rate differently: the single one returns no value
        // at all, the multi-addition one returns 0.
        QVERIFY(!unica.valorMe);
        QCOMPARE(Debitos::converteEntrada(100, 2.5, 0, F::AdicoesMultiplas).valorMe, 0.0);
        QCOMPARE(Debitos::converteEntrada(100, 0, 4, F::AdicaoUnica).valorUsd, 0.0);
        // 100 / 4 = 25, although the dollar rate is 0: each currency is guarded on its own.
        QCOMPARE(Debitos::converteEntrada(100, 0, 4, F::AdicaoUnica).valorMe, 25.0);

        // A rate of 5 is given, but without a currency code it belongs to nothing, so the value
        // stays 0; with 978 it is 100 / 5 = 20.
        QCOMPARE(Debitos::converteNaData(100, 4, QString(), 5).valorMe, 0.0);
        QCOMPARE(Debitos::converteNaData(100, 4, QStringLiteral("978"), 5).valorMe, 20.0);
        QCOMPARE(Debitos::converteNaData(100, 4, QStringLiteral("978"), 0).valorMe, 0.0);
        QCOMPARE(Debitos::converteNaData(100, 0, QStringLiteral("978"), 5).valorUsd, 0.0);
    }

    void aliquotaDaTec_data()
    {
        QTest::addColumn<OpcoesTributo::Imposto>("imposto");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("valor");
        QTest::addColumn<bool>("digitar");
        using I = OpcoesTributo::Imposto;
        // Surrounding spaces are ignored.
        QTest::newRow("II number") << I::II << " 14 " << 14.0 << false;
        // For II and IPI, NT or a blank simply means a rate of 0, and the user is not asked to
        // type one.
        QTest::newRow("II NT") << I::II << "NT" << 0.0 << false;
        QTest::newRow("IPI blank") << I::IPI << "  " << 0.0 << false;
        QTest::newRow("IPI decimals") << I::IPI << "9,65" << 9.65 << false;
        QTest::newRow("II not a number") << I::II << "*" << 0.0 << true;
        QTest::newRow("PIS number") << I::PIS << "2,1" << 2.1 << false;
        QTest::newRow("PIS Reduz") << I::PIS << "Reduz" << 0.0 << true;
        // The words are matched without regard to case.
        QTest::newRow("COFINS Fixada upper") << I::COFINS << "FIXADA" << 0.0 << true;
        QTest::newRow("COFINS blank") << I::COFINS << "" << 0.0 << true;
        // The same NT that gives II a finished rate of 0 leaves PIS and COFINS without one: for
        // these two, anything that is not a number has to be typed.
        QTest::newRow("PIS NT") << I::PIS << "NT" << 0.0 << true;
    }
    void aliquotaDaTec()
    {
        QFETCH(OpcoesTributo::Imposto, imposto);
        QFETCH(QString, texto);
        QFETCH(double, valor);
        QFETCH(bool, digitar);
        const auto a = OpcoesTributo::aliquotaDaTec(imposto, texto);
        QCOMPARE(a.valor, valor);
        QCOMPARE(a.digitar, digitar);
    }

    void tipos_data()
    {
        QTest::addColumn<OpcoesTributo::Imposto>("imposto");
        QTest::addColumn<int>("escolhido");
        QTest::addColumn<QString>("rotulo");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<double>("valor");
        using I = OpcoesTributo::Imposto;
        // Going back to the first choice reads the rate from the label again, 14, and drops the
        // 7.5 the box held.
        QTest::newRow("TEC rate back") << I::II << 0 << "14" << 0 << 14.0;
        QTest::newRow("immunity") << I::IPI << 4 << "10" << 4 << 0.0;
        // A total amount is typed by the user, so the figure in the box is left as it is.
        QTest::newRow("total keeps the rate") << I::II << 2 << "14" << 2 << 7.5;
        // The label holds no rate to go back to, so choice 0 turns into 1, the typed rate,
        // starting at 0.
        QTest::newRow("PIS Reduz stays typed") << I::PIS << 0 << "reduz" << 1 << 0.0;
        QTest::newRow("IPI NT") << I::IPI << 0 << "NT" << 0 << 0.0;
    }
    void tipos()
    {
        QFETCH(OpcoesTributo::Imposto, imposto);
        QFETCH(int, escolhido);
        QFETCH(QString, rotulo);
        QFETCH(int, codigo);
        QFETCH(double, valor);
        const auto e = OpcoesTributo::trocaTipo(imposto, escolhido, rotulo, 7.5);
        QCOMPARE(e.codigo, codigo);
        QCOMPARE(e.valor, valor);
        // Leaving the selector agrees with changing it except for the typed rate: with code 1 the
        // figure in the box is kept, so in the Reduz row trocaTipo gives 0 and saiTipo 7.5.
        QCOMPARE(OpcoesTributo::saiTipo(imposto, codigo, rotulo, 7.5), codigo == 1 ? 7.5 : valor);
        QCOMPARE(OpcoesTributo::entradas(imposto).size(), OpcoesTributo::kTiposImposto);
    }

    // A stored addition as the multi-addition calculation reads it; a selector the row does not
    // hold is the first choice, never an out-of-range one.
    void adicaoDaLinha()
    {
        MemoryDataset item({QStringLiteral("PESO"),           QStringLiteral("VALORFOB"),
                            QStringLiteral("QTDE"),           QStringLiteral("TIPOII"),
                            QStringLiteral("PERCII"),         QStringLiteral("TIPOIPI"),
                            QStringLiteral("PERCIPI"),        QStringLiteral("TIPOPIS"),
                            QStringLiteral("PERCPIS"),        QStringLiteral("TIPOCOFINS"),
                            QStringLiteral("PERCCOFINS"),     QStringLiteral("TIPOICMS"),
                            QStringLiteral("PERCICMS"),       QStringLiteral("ACORDO"),
                            QStringLiteral("MARGEM"),         QStringLiteral("MULTABR"),
                            QStringLiteral("INCIDEII"),       QStringLiteral("INCIDEIPI"),
                            QStringLiteral("INCIDEPIS"),      QStringLiteral("INCIDECOFINS"),
                            QStringLiteral("INCIDESISCOMEX"), QStringLiteral("INCIDEARM"),
                            QStringLiteral("INCIDEAFRMM"),    QStringLiteral("INCIDEOUTROS")});
        item.open();
        // The values follow the field list by position, so a field added above needs one here too.
        // Out of range are IPI type 7, ICMS type -1, agreement 9 and the SISCOMEX flag 2; the PIS
        // type and the COFINS flag are NULL.
        item.appendRecord({12.5, 700, 2,  1,  14, 7, 10, QVariant(), 2.1, 2, 300, -1,
                           18,   9,   35, 50, 1,  0, 1,  QVariant(), 2,   1, 0,   0});
        const calculo::Adicao a = LinhasTrabalho::adicao(item);
        QCOMPARE(a.peso, 12.5);
        QCOMPARE(a.qtde, 2.0);
        QCOMPARE(a.ii.tipo, calculo::TipoTributo::AliquotaDigitada);
        QCOMPARE(a.ii.digitado, std::optional<double>(14));
        QCOMPARE(a.ipi.tipo, calculo::TipoTributo::AliquotaTec); // 7 is no type
        QCOMPARE(a.pis.tipo, calculo::TipoTributo::AliquotaTec); // NULL neither
        QCOMPARE(a.cofins.tipo, calculo::TipoTributo::ValorTotal);
        // With type 2 the PERCCOFINS column holds an amount, 300, not a percentage.
        QCOMPARE(a.cofins.digitado, std::optional<double>(300));
        // A negative selector falls back to the first choice as well, not only one that is too
        // large.
        QCOMPARE(a.icms.tipo, calculo::TipoIcms::Aliquota);
        QCOMPARE(a.icms.aliquota, std::optional<double>(18));
        QCOMPARE(a.acordo, calculo::Acordo::Nenhum);
        QCOMPARE(a.multaBr, 50.0);
        // Only a stored 1 switches a charge on: 0, NULL and the 2 of SISCOMEX all read as off.
        QVERIFY(a.incide.ii && !a.incide.ipi && a.incide.pis && !a.incide.cofins);
        QVERIFY(!a.incide.siscomex && a.incide.armazenagem);
    }

    // The value box: rounded to its decimals, empty for 0, the change event on every set value
    // and every typed one, the bare number while typing.
    void campoValor()
    {
        CampoValor campo;
        QSignalSpy alterado(&campo, &CampoValor::alterado);
        campo.setDecimais(7);
        // The value itself is rounded, not just the text: at 7 decimals 5.43210004 becomes 5.4321,
        // and the box pads it with zeros.
        campo.setValor(5.43210004);
        QCOMPARE(campo.valor(), 5.4321);
        QCOMPARE(campo.text(), QStringLiteral("5,4321000"));
        campo.setDecimais(2);
        campo.setValor(1234567.006);
        QCOMPARE(campo.text(), QStringLiteral("1.234.567,01"));
        campo.setValor(0);
        QVERIFY(campo.text().isEmpty());
        QVERIFY(campo.vazio());
        // One signal for each of the three setValor calls, including the one that empties the box;
        // changing the decimals adds none.
        QCOMPARE(alterado.count(), 3);

        campo.show();
        campo.setFocus();
        QTest::keyClicks(&campo, QStringLiteral("12a,3456"));
        QCOMPARE(campo.text(), QStringLiteral("12,34")); // letters and extra decimals refused
        QCOMPARE(campo.valor(), 12.34);
        // Eight keys were pressed and five accepted: 1, 2, the comma, 3 and 4. The comma counts
        // although the number is still 12, and the refused a, 5 and 6 raise nothing.
        QCOMPARE(alterado.count(), 3 + 5);
    }

    // What a box refuses is refused whole and the user reads why: a minus in a value box, typed
    // or pasted, unless the box may hold a credit; a character a file name cannot hold in the
    // file-name box. A text refused only for its length says nothing.
    void recusas_data()
    {
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<bool>("colado");
        QTest::addColumn<QString>("fica");
        QTest::addColumn<QString>("aviso");
        const QString negativo =
            QStringLiteral("ATENÇÃO\rEste campo não aceita valores negativos.");
        const QString arquivo = QStringLiteral("O nome do arquivo não pode conter estes "
                                               "caracteres:\r\" * / : < > ? \\ |");
        // Typed, only the minus key is refused and the digits after it still go in, leaving 5000.
        // Pasted, the same text arrives as one piece, and nothing of it is kept.
        QTest::newRow("minus typed") << "valor"
                                     << "-5000" << false << "5000" << negativo;
        QTest::newRow("minus typed after") << "valor"
                                           << "50-" << false << "50" << negativo;
        QTest::newRow("negative pasted") << "valor"
                                         << "-5000" << true << "" << negativo;
        QTest::newRow("credit typed") << "credito"
                                      << "-5000" << false << "-5000"
                                      << "";
        QTest::newRow("credit pasted") << "credito"
                                       << "-5000" << true << "-5000"
                                       << "";
        QTest::newRow("slash typed") << "arquivo"
                                     << "A/B" << false << "AB" << arquivo;
        QTest::newRow("backslash pasted") << "arquivo"
                                          << "A\\B" << true << "" << arquivo;
        QTest::newRow("quote typed") << "arquivo"
                                     << "A\"B" << false << "AB" << arquivo;
        // Seven letters against a limit of five: the box stops at ABCDE, and the user sees the
        // limit without a message.
        QTest::newRow("too long") << "arquivo"
                                  << "ABCDEFG" << false << "ABCDE"
                                  << "";
    }
    void recusas()
    {
        QFETCH(QString, caixa);
        QFETCH(QString, digitado);
        QFETCH(bool, colado);
        QFETCH(QString, fica);
        QFETCH(QString, aviso);
        // Set up before any input, so that the message a refusal opens is collected in texts() and
        // the test does not wait for a user.
        DialogScript dialogs;
        QWidget janela;
        auto *layout = new QVBoxLayout(&janela);
        auto *valor = new CampoValor(&janela);
        if (caixa == QLatin1String("credito"))
            valor->setAceitaNegativo(true);
        auto *nome = new QLineEdit(&janela);
        nome->setMaxLength(5);
        Controles::nomeDeArquivo(nome);
        layout->addWidget(valor);
        layout->addWidget(nome);
        janela.show();
        janela.activateWindow();
        // Without an active window the box would not really have the focus, and the last check of
        // this case would mean nothing.
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        QLineEdit *alvo = caixa == QLatin1String("arquivo") ? nome : valor;
        alvo->setFocus();
        if (colado) {
            QApplication::clipboard()->setText(digitado);
            alvo->paste();
        } else {
            QTest::keyClicks(alvo, digitado);
        }
        QCOMPARE(alvo->text(), fica);
        const QStringList avisos = aviso.isEmpty() ? QStringList() : QStringList{aviso};
        // The message may open only once the event loop runs again, hence the retry. Comparing the
        // whole list also proves that one refused text gives one message, not one for each
        // character.
        QTRY_COMPARE(dialogs.texts(), avisos);
        // The expected texts have no separators, so a plain conversion reads them, and an empty
        // one gives 0. In the file-name rows the value box is never touched and stays at 0.
        QCOMPARE(valor->valor(), caixa == QLatin1String("arquivo") ? 0 : fica.toDouble());
        // After the message the user must be able to go on typing in the same box.
        QVERIFY(alvo->hasFocus());
    }

    // A figure pasted into a value box is read as the user means it or refused with a message,
    // never cut: both separators, the last is the decimal one; one kind, the user's own format.
    // A refused paste leaves the figure the box held.
    void colado_data()
    {
        QTest::addColumn<int>("decimais");
        QTest::addColumn<QString>("colado");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("aviso");
        // Expected in the rows whose text cannot be read as a number in the user's format; their
        // value of 7 is what the box held before the paste.
        const QString naoNumero = QStringLiteral("ATENÇÃO\rO texto colado não é um número como "
                                                 "1.234,56.");
        const QString duasCasas =
            QStringLiteral("ATENÇÃO\rEste campo aceita no máximo 2 casas decimais.");
        // Both separators occur, so the last one is the decimal point, although the user's own
        // format would read it as grouping.
        QTest::newRow("point last") << 2 << "1,234.56" << 1234.56 << "";
        QTest::newRow("comma last") << 2 << "1.234,56" << 1234.56 << "";
        QTest::newRow("storage rate") << 3 << "1,234.56" << 1234.56 << "";
        QTest::newRow("weight, groups") << 7 << "1,234,567.8912" << 1234567.8912 << "";
        // Only points, and in groups of three, so they are thousands separators.
        QTest::newRow("thousands only") << 2 << "1.234.567" << 1234567.0 << "";
        QTest::newRow("decimal only") << 2 << " 1,5 " << 1.5 << "";
        // The extra digits are zeros and dropping them loses nothing, so this is accepted despite
        // having four decimals.
        QTest::newRow("zeros past the decimals") << 2 << "10,5000" << 10.5 << "";
        // With the comma as the only separator this is 1.234 with three decimals, one too many for
        // the box. It must not be taken for 1234, nor cut to 1,23.
        QTest::newRow("decimals past the box") << 2 << "1,234" << 7.0 << duasCasas;
        QTest::newRow("whole numbers only") << 0 << "2,5" << 7.0
                                            << "ATENÇÃO\rEste campo aceita apenas números "
                                               "inteiros.";
        QTest::newRow("letters") << 2 << "12abc" << 7.0 << naoNumero;
        QTest::newRow("currency sign") << 2 << "R$ 10,00" << 7.0 << naoNumero;
        // A lone point can only group thousands, and a group has three digits. Guessing 1.5 here,
        // or reading 15, would store a figure the user may not have meant.
        QTest::newRow("point not grouping") << 2 << "1.5" << 7.0 << naoNumero;
        // Both separators are in the right order, but the group between them has two digits
        // instead of three.
        QTest::newRow("groups out of place") << 2 << "12.34,5" << 7.0 << naoNumero;
        QTest::newRow("two decimal commas") << 2 << "1,2,3" << 7.0 << naoNumero;
        QTest::newRow("too many digits")
            << 2 << "1234567890123456" << 7.0
            << "ATENÇÃO\rO número colado tem algarismos demais para este campo.";
    }
    void colado()
    {
        QFETCH(int, decimais);
        QFETCH(QString, colado);
        QFETCH(double, valor);
        QFETCH(QString, aviso);
        DialogScript dialogs;
        CampoValor campo;
        campo.setDecimais(decimais);
        // A known figure that no accepted row pastes, so a refused paste can be told from one that
        // emptied or changed the box.
        campo.setValor(7);
        campo.show();
        campo.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&campo));
        campo.setFocus();
        // With everything selected the paste would replace the 7; otherwise the pasted text would
        // be joined to it and judged as another number.
        campo.selectAll();
        QApplication::clipboard()->setText(colado);
        campo.paste();
        QCOMPARE(campo.valor(), valor);
        // The box shows what it holds.
        campo.clearFocus();
        // Compared only after the focus has left, because the box shows the bare number while it
        // is being edited and the grouped form afterwards.
        QCOMPARE(campo.text(), calculo::textoNumero(valor, decimais));
        const QStringList avisos = aviso.isEmpty() ? QStringList() : QStringList{aviso};
        QTRY_COMPARE(dialogs.texts(), avisos);
    }

    // A click into a masked box beyond what is typed puts the caret where typing goes on; a
    // click among typed digits stays where it is.
    void cliqueNaMascara_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<bool>("noFim");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("fica");
        QTest::newRow("empty") << "" << true << "84713019"
                               << "8471.30.19";
        // The caret has to land after 8471: the four digits typed next must fill the remaining
        // places of the mask.
        QTest::newRow("partly typed") << "8471" << true << "3019"
                                      << "8471.30.19";
        QTest::newRow("among digits") << "84713019" << false << ""
                                      << "8471.30.19";
    }
    void cliqueNaMascara()
    {
        QFETCH(QString, antes);
        QFETCH(bool, noFim);
        QFETCH(QString, digitado);
        QFETCH(QString, fica);
        QLineEdit caixa;
        // The part after the semicolon makes a space the filler for untyped places, so an empty
        // box still has clickable positions beyond the typed text.
        caixa.setInputMask(QStringLiteral("9999.99.99; "));
        Controles::mascara(&caixa);
        caixa.resize(200, 24);
        caixa.show();
        QVERIFY(QTest::qWaitForWindowExposed(&caixa));
        caixa.setText(antes);
        // The click lands either 4 pixels from the right edge, past anything typed, or 8 pixels
        // from the left, on the first digit.
        QTest::mouseClick(&caixa, Qt::LeftButton, {},
                          QPoint(noFim ? caixa.width() - 4 : 8, caixa.height() / 2));
        // A caret sent to the end here would make it impossible to correct a digit in the middle
        // with the mouse.
        if (!noFim)
            QVERIFY(caixa.cursorPosition() <= 1);
        QTest::keyClicks(&caixa, digitado);
        QCOMPARE(caixa.text(), fica);
    }

    // Per control kind: a combo box set by the program runs nothing and an out-of-range choice
    // reads as the default; a radio group and a check box run their handler when they change.
    void controles()
    {
        QComboBox combo;
        combo.addItems(OpcoesTributo::entradasIcms());
        // Watching starts after the entries are added, because filling an empty combo box selects
        // its first entry and raises this very signal.
        QSignalSpy ativado(&combo, &QComboBox::currentIndexChanged);
        Controles::indice(&combo, 1);
        QCOMPARE(combo.currentIndex(), 1);
        Controles::indice(&combo, 7);
        // An index past the last entry leaves nothing selected, and escolha then reads that as 0,
        // so the calculation never sees -1.
        QCOMPARE(combo.currentIndex(), -1);
        QCOMPARE(Controles::escolha(&combo), 0);
        QCOMPARE(ativado.count(), 0);

        QWidget grupo;
        QButtonGroup botoes;
        for (int i = 0; i < 3; ++i)
            botoes.addButton(new QRadioButton(&grupo), i);
        QSignalSpy clicado(&botoes, &QButtonGroup::idToggled);
        Controles::item(&botoes, 2);
        Controles::item(&botoes, 9);
        QCOMPARE(botoes.checkedId(), 2);
        // The spy counts every button that changes. None was checked before, so choosing 2 gives
        // one signal; 9 has no button, and the choice stays where it was.
        QCOMPARE(clicado.count(), 1);

        QVERIFY(Controles::caractereDeArquivo(u':'));
        QVERIFY(!Controles::caractereDeArquivo(u'A'));

        QPlainTextEdit memo;
        // The limit is in bytes, not characters: a, ç and ã take 1 + 2 + 2 = 5, so the o no longer
        // fits and the text ends there without splitting a letter.
        Controles::limitaBytes(&memo, 5);
        memo.setPlainText(QStringLiteral("ação!"));
        QCOMPARE(memo.toPlainText(), QStringLiteral("açã")); // ç and ã take two bytes each
    }

    void quadro()
    {
        QuadroValores q;
        calculo::Quadro valores;
        // Reais, dollars, other currency and percentage: 50000 at 5 and at 5.4321, and 50000 of
        // the total 93872.88, which is 53.26 percent.
        valores.fob = {50000, 10000, 9204.54, 53.26};
        valores.total = {93872.88, 18774.58, 0, 0};
        q.mostra(valores, QStringLiteral("978"));
        // The labels are found by object name, so renaming one makes the lookup return null and
        // breaks this case.
        auto l = [&](const char *nome) { return q.findChild<QLabel *>(QLatin1String(nome)); };
        QCOMPARE(l("lbMercadoria")->text(), QStringLiteral("50.000,00"));
        QCOMPARE(l("lbFobME")->text(), QStringLiteral("9.204,54"));
        QCOMPARE(l("lbPercFob")->text(), QStringLiteral("53,26"));
        QCOMPARE(l("lbME")->text(), QStringLiteral("978"));
        QVERIFY(!l("lbPercBaseII")); // the base rows have no percentage
        // Unlike the base rows, the total does have this label; it is left blank because its
        // percentage is 0.
        QCOMPARE(l("lbPercTOTAL")->text(), QString());
        // Without a currency code the whole column goes blank, even though the figures still hold
        // 9204.54.
        q.mostra(valores, QString());
        QCOMPARE(l("lbFobME")->text(), QString());
        q.limpa(QString());
        // Clearing writes 0,00 in reais and dollars, while the other currency stays blank because
        // no code was given.
        QCOMPARE(l("lbTotalUSD")->text(), QStringLiteral("0,00"));
        QCOMPARE(l("lbBaseIPIBR")->text(), QStringLiteral("0,00"));
        QCOMPARE(l("lbTotalME")->text(), QString());
    }
};

QTEST_MAIN(tst_RegrasPlanilha)
#include "tst_RegrasPlanilha.moc"
