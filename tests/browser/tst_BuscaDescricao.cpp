#include "browser/BuscarNCMHelper.h"
#include "browser/DescricoesEmMemoria.h"
#include "common/RTFTools.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/TestServer.h"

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

// The description search runs the patterns behind a test of the text alone; these tests hold
// it to the rows the patterns find by themselves, over a table of words and both modes.
class tst_BuscaDescricao : public QObject
{
    Q_OBJECT

    std::unique_ptr<Connection> db;
    DescricoesEmMemoria memoria;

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

    // The rows the main window's search finds, through a dataset as the window runs it, with
    // the descriptions held in memory or without.
    QStringList daJanela(const QString &texto, bool inteira, bool comMemoria)
    {
        const ConsultaDescricao consulta =
            BuscaPorDescricao(texto, inteira, comMemoria ? &memoria : nullptr);
        SqlDataset busca(*db);
        busca.setSql(consulta.sql);
        for (auto it = consulta.valores.cbegin(); it != consulta.valores.cend(); ++it)
            busca.setParam(it.key(), it.value());
        busca.open();
        QStringList linhas;
        for (busca.first(); !busca.eof(); busca.next())
            linhas << busca.field(QStringLiteral("c")).asString();
        return linhas;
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
        }
        SqlDataset descricoes(*db);
        descricoes.setSql(QStringLiteral("SELECT c, descricao FROM tec"));
        descricoes.open();
        memoria.carrega(descricoes);
        QVERIFY(memoria.carregada());
        // Only the lines that may hold the word go to the server.
        QVERIFY(BuscaPorDescricao(QStringLiteral("CRISTAL"), false, &memoria)
                    .sql.startsWith(QStringLiteral("SELECT * FROM tec WHERE c IN (")));
    }
    void cleanupTestCase()
    {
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
            QCOMPARE(daJanela(texto, inteira, false), esperadas);
            QCOMPARE(daJanela(texto, inteira, true), esperadas);
            achadas += int(esperadas.size());
        }
        QCOMPARE(achadas > 0, achaAlgo);
    }
};

QTEST_GUILESS_MAIN(tst_BuscaDescricao)
#include "tst_BuscaDescricao.moc"
