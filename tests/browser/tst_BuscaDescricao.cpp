#include "browser/BuscaIndice.h"
#include "browser/BuscarNCMHelper.h"
#include "browser/DescricoesEmMemoria.h"
#include "common/RTFTools.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/MemoryDataset.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/TestServer.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

// Descriptions that tell the patterns apart: level marks, plurals, accents, units, short
// words, words joined by signs, LIKE's own characters.
const char *const kDescricoes[] = {
    "- - Açúcar de cana",
    "Açúcares e produtos de confeitaria.",
    "- Outros açúcares, incluindo a lactose",
    "AÇÚCAR-CANDI",
    "- - Parafusos perfurantes",
    "Outros parafusos para madeira",
    "Parafusos; pinos ou pernos e porcas",
    "De área superior a 10 m2",
    "- Com área não superior a 1 m², em rolos",
    "Tapetes de 2 m2 ou mais (m2)",
    "A vapor",
    "De peso inferior a 3,5 kg",
    "Ou outros, de ferro",
    "- Tubos de aço-carbono, sem costura",
    "Aço carbono laminado",
    "Tecidos de algodão 100% (cem por cento)",
    "Fios com 100%_A de fibras",
    "Chapas de PVC [rígido]",
    "{PVC} expandido",
    "<PVC> flexível",
    "\"Cristal\" lapidado, de vidro",
    "Carnes de bovino, congeladas",
    "- -  Cavalos reprodutores",
    "-  - Cavaloes de corrida",
    "Cavalinhos de balanço",
    "Cabo c/ alça; conector",
    "Recipientes $ e § diversos",
    "Artigos de uso doméstico/hospitalar",
    "S",
    "- Os demais",
    // Characters whose equals only the server's collation knows: a combining accent, a soft
    // hyphen, full-width letters, a control character, signs outside Latin-1.
    "Parafu\u0301sos de cabeça",
    "PARA\u00ADFUSOS sextavados",
    "\uFF30\uFF21\uFF32\uFF21\uFF26\uFF35\uFF33\uFF2F\uFF33 de titânio",
    "Parafusos\x01 de latão",
    "Cabos \u2013 de 2 m\u00b2, Ø 10 mm",
    "ª CARNES; ºM2",
};

} // namespace

// The description search runs the patterns in memory, or behind a test of the text alone; these
// tests hold it to the rows the server's patterns find by themselves, over a table of words and
// both modes.
class tst_BuscaDescricao : public QObject
{
    Q_OBJECT

    std::unique_ptr<Connection> db;
    std::unique_ptr<SqlDataset> descricoes; // the rows the search is decided on
    DescricoesEmMemoria memoria;
    DescricoesEmMemoria indexada; // the same rows, their words noted

    // The rows (c) the patterns alone find, in tariff order.
    QStringList soPadroes(const QString &texto, bool inteira)
    {
        QString palavra = texto;
        RemoveAcentos(palavra);
        palavra = palavra.trimmed();
        const LikeWhere w = inteira ? SelecionarPalavraInteira(palavra) : SelecionarInicio(palavra);
        QSqlQuery q = db->select(QStringLiteral("SELECT c FROM tec WHERE ") + w.condicao +
                                     QStringLiteral(" ORDER BY posicao, tipo, ant"),
                                 QVariantList(w.padroes.cbegin(), w.padroes.cend()));
        QStringList linhas;
        while (q.next())
            linhas << q.value(0).toString();
        return linhas;
    }

    // The lines of both tables a pass of the index search finds, in one order.
    QStringList linhas(const QString &sql, const QVariantList &valores)
    {
        QSqlQuery q = db->select(sql, valores);
        QStringList achadas;
        while (q.next())
            achadas << q.value(0).toString() + QLatin1Char('|') + q.value(3).toString();
        achadas.sort();
        return achadas;
    }

    // The rows the main window's search finds, with the descriptions held in memory or without.
    QStringList daJanela(const QString &texto, bool inteira,
                         const DescricoesEmMemoria *emMemoria = nullptr)
    {
        QStringList linhas;
        for (const LinhaTEC &l : BuscaPorDescricao(*db, texto, inteira, emMemoria))
            linhas << QString::number(l.c);
        return linhas;
    }

    // How many times a search for `texto` asked the server about uncertain lines.
    static int perguntas(const DescricoesEmMemoria &emMemoria, const QString &texto)
    {
        int vezes = 0;
        const PadroesBusca p = PadroesInicio(texto);
        if (!emMemoria.procura(texto, p.prefixos, p.finais, [&](const std::vector<qint64> &c) {
                ++vezes;
                return c;
            }))
            return -1;
        return vezes;
    }

private slots:
    void initTestCase()
    {
        TestServer &s = TestServer::instance();
        db = std::make_unique<Connection>();
        s.configure(*db);
        int c = 90000;
        for (const char *descricao : kDescricoes) {
            ++c;
            db->execute(QStringLiteral("INSERT INTO tec (c, cod, posicao, tipo, ant, descricao) "
                                       "VALUES (?, ?, ?, 3, 0, ?)"),
                        {c, c, QStringLiteral("9%1").arg(c), QString::fromUtf8(descricao)});
            db->execute(QStringLiteral("INSERT INTO indice (C, indice, descricao, posicao, url) "
                                       "VALUES (?, 'X', ?, ?, 'u')"),
                        {c, QString::fromUtf8(descricao), QStringLiteral("9%1").arg(c)});
        }
        descricoes = std::make_unique<SqlDataset>(*db);
        descricoes->setSql(QStringLiteral("SELECT c, cod, descricao FROM tec"));
        descricoes->setOrder(
            {QStringLiteral("posicao"), QStringLiteral("tipo"), QStringLiteral("ant")});
        descricoes->open();
        indexada.usa(*descricoes);
        QTRY_VERIFY(indexada.indexada());
        // Its words are noted while the program is idle: these tests process no events,
        // so it keeps reading every description.
        memoria.usa(*descricoes);
        QVERIFY(memoria.carregada());
        // A word of characters it knows is decided in memory: the server is asked only about
        // the descriptions only it can compare.
        QCOMPARE(perguntas(memoria, QStringLiteral("CRISTAL")), 1);
        QCOMPARE(perguntas(indexada, QStringLiteral("CRISTAL")), 1);
    }
    void cleanupTestCase()
    {
        memoria.limpa();
        indexada.limpa();
        descricoes.reset();
        db.reset();
        TestServer::instance().resetDatabase();
    }

    void mesmasLinhasQueOsPadroes_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("achaAlgo"); // in one of the modes at least
        const QList<std::pair<const char *, bool>> palavras = {
            {"AÇÚCAR", true},    {"ACUCAR", true},      {"açúcares", true},
            {"PARAFUSOS", true}, {"PARAFUSO", true},    {"M2", true},
            {"A", true},         {"DE", true},          {"OU", true},
            {"S", true},         {"AÇO-CARBONO", true}, {"AÇO", true},
            {"CARBONO", true},   {"100%", true},        {"100%_A", true},
            {"PVC", true},       {"CRISTAL", true},     {"CAVALO", true},
            {"CAVALOS", true},   {"CARNES DE", true},   {"REPRODUTORES DE", true},
            {"C/", true},        {"$", true},           {"DOMESTICO", true},
            {"  Vapor  ", true}, {"OS DEMAIS", true},   {"XYZW", false},
            {"_", false},        {"%", false},          {"M\u00b2", true},
            {"\u00aa", true},    {"PARA-FUSOS", false}, {"TITANIO", true},
            {"LATAO", true},
        };
        for (const auto &[palavra, achaAlgo] : palavras)
            QTest::newRow(palavra) << QString::fromUtf8(palavra) << achaAlgo;
    }
    void mesmasLinhasQueOsPadroes()
    {
        QFETCH(QString, texto);
        QFETCH(bool, achaAlgo);
        int achadas = 0;
        for (const bool inteira : {false, true}) {
            const QStringList esperadas = soPadroes(texto, inteira);
            QCOMPARE(daJanela(texto, inteira), esperadas);
            QVERIFY(!memoria.indexada());
            QCOMPARE(daJanela(texto, inteira, &memoria), esperadas);
            QCOMPARE(daJanela(texto, inteira, &indexada), esperadas);
            achadas += int(esperadas.size());
        }
        QCOMPARE(achadas > 0, achaAlgo);

        // The index search's first pass, its patterns grouped by prefix, finds on both tables
        // the lines the patterns alone find.
        QString palavra = texto;
        RemoveAcentos(palavra);
        palavra = palavra.trimmed();
        const LikeWhere w = SelecionarInicio(palavra);
        const QVariantList valores(w.padroes.cbegin(), w.padroes.cend());
        const QStringList esperadas =
            linhas(QStringLiteral("SELECT DISTINCT C, posicao, descricao, url FROM indice WHERE "
                                  "(%1) UNION SELECT DISTINCT c, posicao, descricao, '' FROM tec "
                                  "WHERE (%1)")
                       .arg(w.condicao),
                   valores + valores);
        const BuscaIndice::Consulta passo = BuscaIndice::SelecionaInicio(palavra, false);
        QCOMPARE(linhas(passo.sql, passo.valores), esperadas);
    }

    // What was noted of the rows goes with them: rows read again, with a line more, are found
    // as they are now, before and after their words are noted again.
    void notadasComAsLinhas()
    {
        const QString palavra = QStringLiteral("ZEBRADURA");
        db->execute(QStringLiteral("INSERT INTO tec (c, cod, posicao, tipo, ant, descricao) "
                                   "VALUES (90500, 90500, '0101', 3, 0, ?)"),
                    {QStringLiteral("- Zebradura de cavalos")});
        const auto apaga = qScopeGuard([&] {
            db->execute(QStringLiteral("DELETE FROM tec WHERE c = 90500"));
            descricoes->close();
            descricoes->open();
        });
        const QStringList antes = daJanela(QStringLiteral("CAVALOS"), true);
        QVERIFY(antes.contains(QStringLiteral("90500")));
        QVERIFY(indexada.indexada());
        descricoes->close();
        descricoes->open();
        QVERIFY(!indexada.indexada());
        for (const bool notadas : {false, true}) {
            indexada.usa(*descricoes);
            if (notadas)
                QTRY_VERIFY(indexada.indexada());
            QCOMPARE(daJanela(palavra, true, &indexada), QStringList{QStringLiteral("90500")});
            QCOMPARE(daJanela(QStringLiteral("CAVALOS"), true, &indexada), antes);
        }
    }

    // Where a locate by cod lands, told from the notes: the first line with each cod, never a
    // line without one, and nothing about rows read again until they are noted again.
    void primeiraLinhaDoCod()
    {
        MemoryDataset linhas(
            {QStringLiteral("c"), QStringLiteral("cod"), QStringLiteral("descricao")});
        const auto abre = [&linhas](const QList<QVariant> &cods) {
            Rows r(3);
            for (qsizetype i = 0; i < cods.size(); ++i) {
                r.append(i + 1);
                r.append(cods[i]);
                r.append(QStringLiteral("Linha"));
            }
            linhas.open(std::move(r));
        };
        const QVariant semCod(QMetaType::fromType<int>());
        abre({10, 20, 10, semCod, 0, 30, 30});
        DescricoesEmMemoria notas;
        notas.usa(linhas);
        QVERIFY(!notas.primeiraComCod(linhas, 0, 10));
        QTRY_VERIFY(notas.indexada());
        const struct
        {
            int row;
            qint64 cod;
            bool primeira;
        } casos[] = {{0, 10, true}, {1, 20, true}, {2, 10, false}, {1, 10, false}, {3, 0, false},
                     {4, 0, true},  {5, 30, true}, {6, 30, false}, {7, 30, false}, {-1, 10, false}};
        for (const auto &caso : casos)
            QVERIFY2(notas.primeiraComCod(linhas, caso.row, caso.cod) == caso.primeira,
                     qPrintable(QStringLiteral("linha %1").arg(caso.row)));
        MemoryDataset outras({QStringLiteral("c"), QStringLiteral("cod")});
        QVERIFY(!notas.primeiraComCod(outras, 0, 10));

        abre({30, 10, 10});
        notas.usa(linhas);
        QVERIFY(!notas.primeiraComCod(linhas, 0, 10));
        QTRY_VERIFY(notas.indexada());
        QVERIFY(notas.primeiraComCod(linhas, 0, 30));
        QVERIFY(notas.primeiraComCod(linhas, 1, 10));
        QVERIFY(!notas.primeiraComCod(linhas, 2, 10));
    }
};

QTEST_GUILESS_MAIN(tst_BuscaDescricao)
#include "tst_BuscaDescricao.moc"
