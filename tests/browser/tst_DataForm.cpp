#include "browser/DataForm.h"
#include "browser/Form01.h"
#include "browser/GradeTEC.h"
#include "browser/Velmora.h"
#include "common/Cripto.h"
#include "common/MySQLTools.h"
#include "common/VelmTools.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestServer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>
#include <QWindow>

class tst_DataForm : public QObject
{
    Q_OBJECT

    QString m_port;
    std::function<void()> m_aoExpor;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && m_aoExpor &&
            static_cast<QWindow *>(watched)->isExposed())
            m_aoExpor();
        return QObject::eventFilter(watched, event);
    }

    // The test server is not the installation's local one to start or stop.
    static void semControle(bool) {}

private slots:
    void initTestCase()
    {
        TestServer::instance();
        m_port = ReadIni("DATABASE", "Port", {});
    }
    void init()
    {
        GravaIni("DATABASE", "Port", m_port);
        Tdm1::SetConfigurador({});
    }

    void chaveEstacao_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("chave");
        QTest::newRow("no arguments") << QStringList{"Velmora"} << "0.0.0.0";
        QTest::newRow("only two") << QStringList{"Velmora", "a", "b"} << "0.0.0.0";
        QTest::newRow("blank third") << QStringList{"Velmora", "a", "b", "   "} << "0.0.0.0";
        QTest::newRow("third kept untrimmed")
            << QStringList{"Velmora", "a", "b", " 10.0.0.7 "} << " 10.0.0.7 ";
    }
    void chaveEstacao()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, chave);
        QCOMPARE(Tdm1::ChaveDaLinhaDeComando(args), chave);
    }

    void escopoInicial_data()
    {
        QTest::addColumn<QString>("exibe");
        QTest::addColumn<QString>("prefixo"); // every row starts with it
        QTest::addColumn<bool>("todos");      // the whole tariff
        QTest::newRow("chapter") << "0"
                                 << "01" << false;
        QTest::newRow("heading") << "1"
                                 << "0101" << false;
        QTest::newRow("whole tariff") << "2"
                                      << "" << true;
        QTest::newRow("other number: design value") << "7"
                                                    << "01" << false;
        QTest::newRow("not a number: whole tariff") << "x"
                                                    << "" << true;
    }
    void escopoInicial()
    {
        QFETCH(QString, exibe);
        QFETCH(QString, prefixo);
        QFETCH(bool, todos);
        GravaIni("CORVANE", "Exibe", exibe);
        Tdm1 dm(nullptr, semControle);
        DialogScript dialogs;
        QVERIFY(dm.DataModuleCreate({"Velmora"}));
        QVERIFY(dialogs.seen().isEmpty());
        SqlDataset &q = dm.QTEC();
        QVERIFY(!q.isEmpty());
        bool outroCapitulo = false;
        for (q.first(); !q.eof(); q.next()) {
            const QString pos = q.field("posicao").asString();
            QVERIFY2(pos.startsWith(prefixo), qPrintable(pos));
            outroCapitulo |= !pos.startsWith("01");
        }
        QCOMPARE(outroCapitulo, todos);
        QCOMPARE(dm.ChaveEstacao, QStringLiteral("0.0.0.0"));
    }

    void localizaComoAVarredura()
    {
        GravaIni("CORVANE", "Exibe", "2");
        Tdm1 dm(nullptr, semControle);
        QVERIFY(dm.DataModuleCreate({"Velmora"}));
        SqlDataset &q = dm.QTEC();
        QStringList textos{"", "9", "0101.3", "8471.30.19", "8471.30.2", "99"};
        for (int row = 0; row < q.recordCount(); ++row) {
            const QString pos = q.valueAt(row, q.fieldIndex("posicao")).toString();
            for (int n = 1; n <= pos.size(); ++n)
                textos << pos.left(n);
        }
        for (const QString &texto : std::as_const(textos)) {
            for (const bool exata : {false, true}) {
                q.first();
                const bool achou = dm.LocalizaPosicao(texto, exata);
                const int onde = q.recNo();
                q.first();
                const bool varredura = q.locate(
                    "posicao", texto, exata ? Dataset::LocateOptions() : Dataset::PartialKey);
                QCOMPARE(achou, varredura);
                if (achou)
                    QCOMPARE(onde, q.recNo());
            }
        }
    }

    // The scope on screen asked for again reads nothing, and leaves the current row on the
    // first as a reload does; another scope, a change of table tec or a new connection read the
    // rows again.
    void mesmoEscopoNaoReleLinhas()
    {
        GravaIni("CORVANE", "Exibe", "2");
        Tdm1 dm(nullptr, semControle);
        QVERIFY(dm.DataModuleCreate({"Velmora"}));
        SqlDataset &q = dm.QTEC();
        int leituras = 0;
        connect(&q, &Dataset::rowsReset, this, [&] { leituras += q.isActive(); });
        const int linhas = q.recordCount();

        QVERIFY(dm.LocalizaPosicao("8471"));
        dm.RecarregaEscopo("%");
        QCOMPARE(leituras, 0);
        QCOMPARE(q.recNo(), 1);
        QCOMPARE(q.recordCount(), linhas);

        dm.RecarregaEscopo("01%");
        QCOMPARE(leituras, 1);
        dm.RecarregaEscopo("%");
        QCOMPARE(leituras, 2);

        TestServer::instance().exec(
            "INSERT INTO tec (c, cod, posicao, tipo, ant, descricao) VALUES "
            "(9001, 9001, '9999.99.99', 3, 0, 'Linha nova')");
        dm.RecarregaEscopo("%");
        QCOMPARE(leituras, 3);
        QCOMPARE(q.recordCount(), linhas + 1);
        dm.RecarregaEscopo("%");
        QCOMPARE(leituras, 3);

        dm.dbt_tec().disconnect();
        dm.RecarregaEscopo("%");
        QCOMPARE(leituras, 4);
        TestServer::instance().resetDatabase();
    }

    // The descriptions held for the search follow table tec, whether the whole tariff is on
    // screen or one chapter.
    void buscaAcompanhaATabela()
    {
        TestServer &servidor = TestServer::instance();
        for (const char *exibe : {"2", "0"}) {
            GravaIni("CORVANE", "Exibe", exibe);
            Tdm1 dm(nullptr, semControle);
            QVERIFY(dm.DataModuleCreate({"Velmora"}));
            const auto achadas = [&dm] {
                QStringList linhas;
                for (const LinhaTEC &l : dm.BuscaDescricao("ZUNIDOR", false))
                    linhas << QString::number(l.c);
                return linhas;
            };
            QCOMPARE(achadas(), QStringList());
            servidor.exec("INSERT INTO tec (c, cod, posicao, tipo, ant, descricao) VALUES "
                          "(9001, 9001, '9999.99.99', 3, 0, '- - Zunidores elétricos')");
            QCOMPARE(achadas(), QStringList{"9001"});
            servidor.exec("UPDATE tec SET descricao = 'Outros' WHERE c = 9001");
            QCOMPARE(achadas(), QStringList());
            servidor.resetDatabase();
        }
    }

    // At start the main window is on screen before the tariff is read; the grid and the panels
    // fill right after, and the wait cursor is gone again. Rows read on a second connection
    // that are there before the window is painted are in its first paint. The start-up notices
    // come only once the rows are in.
    void janelaAntesDaTarifa()
    {
        GravaIni("CORVANE", "Exibe", "2");
        // Rates out of date, so that the start has a notice to give.
        TestServer::instance().exec("UPDATE codfator SET dtfim = dtfim - INTERVAL 1 YEAR");
        const auto repoe = qScopeGuard([] {
            TestServer::instance().exec("UPDATE codfator SET dtfim = dtfim + INTERVAL 1 YEAR");
        });
        for (const bool leituraPronta : {false, true}) {
            DialogScript dialogs;
            Tdm1 dm(nullptr, semControle);
            QVERIFY(dm.Conecta({"Velmora"}));
            QVERIFY(!dm.QTEC().isActive());
            if (leituraPronta) {
                dm.IniciaLeituraTEC();
                QTRY_VERIFY(!dm.LendoTEC());
            }
            TVelmFormTEC01 form(dm);
            PreencheAoMostrar(form, dm);
            int exposta = -1; // rows of the tariff when the window was first on screen
            form.windowHandle()->installEventFilter(this);
            m_aoExpor = [&] {
                if (exposta < 0)
                    exposta = dm.QTEC().isActive() ? dm.QTEC().recordCount() : 0;
            };
            qsizetype avisosAntes = -1; // notices shown when the rows came
            connect(&dm.QTEC(), &Dataset::rowsReset, &form, [&] {
                if (dm.QTEC().isActive() && avisosAntes < 0)
                    avisosAntes = dialogs.seen().size();
            });
            form.show();
            QTRY_VERIFY(dm.QTEC().isActive());
            QCOMPARE(exposta, leituraPronta ? dm.QTEC().recordCount() : 0);
            auto *grade = form.findChild<QAbstractItemView *>("DBGrid1");
            QCOMPARE(grade->model()->rowCount(), dm.QTEC().recordCount());
            QVERIFY(dm.QTEC().recordCount() > 0);
            QCOMPARE(form.findChild<QLabel *>("DBText1")->text(),
                     dm.QTEC().field("posicao").asString());
            QVERIFY(!QApplication::overrideCursor());
            QTRY_VERIFY(!dialogs.texts().filter("atualize assim que for possivel").isEmpty());
            QCOMPARE(avisosAntes, 0);
            m_aoExpor = {};
        }
    }

    // Also when the tariff is read on a second connection: the user is told exactly what the
    // plain read tells.
    void tarifaIlegivelEncerra()
    {
        QStringList mensagens;
        for (const bool segundaConexao : {false, true}) {
            DialogScript dialogs;
            Tdm1 dm(nullptr, semControle);
            QVERIFY(dm.Conecta({"Velmora"}));
            TestServer::instance().exec("RENAME TABLE tec TO tec_fora");
            if (segundaConexao)
                dm.IniciaLeituraTEC();
            TVelmFormTEC01 form(dm);
            PreencheAoMostrar(form, dm);
            form.show();
            // The program's message loop, as the start runs it.
            const int codigo = QCoreApplication::exec();
            TestServer::instance().exec("RENAME TABLE tec_fora TO tec");
            QCOMPARE(codigo, 1);
            const QStringList ditas = dialogs.texts().filter("Não foi possível abrir as tabelas");
            QCOMPARE(ditas.size(), 1);
            QVERIFY(!QApplication::overrideCursor());
            mensagens << ditas;
        }
        QCOMPARE(mensagens[1], mensagens[0]);
    }

    // Table tec changed after the start's read began (an update replaced it): the grid gets the
    // rows it holds now, not those read before.
    void tabelaMudaDuranteALeitura()
    {
        GravaIni("CORVANE", "Exibe", "2");
        DialogScript dialogs;
        Tdm1 dm(nullptr, semControle);
        QVERIFY(dm.Conecta({"Velmora"}));
        dm.IniciaLeituraTEC();
        QTRY_VERIFY(!dm.LendoTEC());
        TestServer::instance().exec("INSERT INTO tec (c, cod, posicao, tipo, ant, descricao) "
                                    "VALUES (9002, 9002, '0101.99.98', 3, 0, '- - Novos')");
        QVERIFY(dm.AbreTEC());
        QVERIFY(dm.LocalizaPosicao("0101.99.98", true));
        SqlDataset todas(dm.dbt_tec());
        todas.setSql("SELECT c FROM tec");
        todas.open();
        QCOMPARE(dm.QTEC().recordCount(), todas.recordCount());
        TestServer::instance().exec("DELETE FROM tec WHERE c = 9002");
    }

    // With the tariff read on a second connection, keys typed before its rows reach the grid
    // act on them as keys typed afterwards do: the chapter typed is on screen, not the start's
    // scope delivered late, and nothing is read twice.
    void teclasAntesDasLinhas()
    {
        GravaIni("CORVANE", "Exibe", "0");
        DialogScript dialogs;
        QStringList resultados;
        for (const bool antes : {true, false}) {
            Tdm1 dm(nullptr, semControle);
            QVERIFY(dm.Conecta({"Velmora"}));
            int leituras = 0;
            connect(&dm.QTEC(), &Dataset::rowsReset, this,
                    [&] { leituras += dm.QTEC().isActive(); });
            dm.IniciaLeituraTEC();
            TVelmFormTEC01 form(dm);
            PreencheAoMostrar(form, dm);
            form.show();
            auto *posicao = form.findChild<QLineEdit *>("posicao");
            if (antes)
                QVERIFY(!dm.QTEC().isActive());
            else
                QTRY_VERIFY(dm.QTEC().isActive() && !QApplication::overrideCursor());
            QTest::keyClicks(posicao, "84713012");
            QTRY_VERIFY(!dm.LendoTEC() && !QApplication::overrideCursor());
            QTest::qWait(50); // a late delivery would show now
            resultados << QStringList{dm.QTEC().param("param_posic").toString(),
                                      QString::number(dm.QTEC().recordCount()),
                                      dm.QTEC().field("posicao").asString(),
                                      posicao->text(),
                                      form.findChild<QLabel *>("DBText1")->text(),
                                      QString::number(leituras)}
                              .join(' ');
        }
        QCOMPARE(resultados[0], resultados[1]);
        QVERIFY2(resultados[0].startsWith("84% "), qPrintable(resultados[0]));
        QVERIFY2(resultados[0].endsWith(" 8471.30.12 8471.30.12 8471.30.12 2"),
                 qPrintable(resultados[0]));
        QVERIFY(dialogs.seen().isEmpty());
        GravaIni("CORVANE", "Exibe", "2");
    }

    void convergenciaDoAno()
    {
        Tdm1 dm(nullptr, semControle);
        dm.AbreConvergencia();
        // Fixture: code 1 has a rate in every year, code 2 none after 2019.
        QCOMPARE(dm.ValorConvergencia("1").value_or("?"), QStringLiteral("4"));
        QCOMPARE(dm.ValorConvergencia("2").value_or("?"), QString());
        QVERIFY(!dm.ValorConvergencia("99"));
        QVERIFY(!dm.ValorConvergencia(""));
    }

    void anoSemColunaContaComoVazio()
    {
        const QString coluna = ColunaAnoConv(QDate::currentDate());
        TestServer::instance().exec("ALTER TABLE convergencia DROP COLUMN " + coluna);
        Tdm1 dm(nullptr, semControle);
        DialogScript dialogs;
        GravaIni("CORVANE", "Exibe", "2");
        QVERIFY(dm.DataModuleCreate({"Velmora"}));
        QVERIFY(dialogs.seen().isEmpty());
        QCOMPARE(dm.ValorConvergencia("1").value_or("?"), QString());
        QCOMPARE(TextoII("0", "1", dm.ValorConvergencia("1"), "EX"), QStringLiteral("EX"));
        TestServer::instance().resetDatabase();
    }

    void usuarioMailSoNaInstalacaoHospedada()
    {
        TestServer &server = TestServer::instance();
        server.exec("CREATE DATABASE IF NOT EXISTS sardivadb");
        server.exec("CREATE TABLE IF NOT EXISTS sardivadb.usuariomail LIKE tec.usuariomail");
        server.exec("DELETE FROM sardivadb.usuariomail");
        server.exec("INSERT INTO sardivadb.usuariomail (usuario, moeda, ricms) VALUES "
                    "('10.0.0.7', '790', 'SP')");
        for (const char *host : {"localhost", "127.0.0.1"})
            server.exec(
                QStringLiteral("GRANT ALL ON sardivadb.* TO '%1'@'%2'").arg(server.user(), host));
        server.exec("DELETE FROM tec.usuariomail");
        server.exec("INSERT INTO tec.usuariomail (usuario, moeda) VALUES ('10.0.0.7', '790')");
        const auto moeda = [&](const QString &base) {
            QSqlQuery q(server.connection());
            q.exec("SELECT moeda FROM " + base + ".usuariomail");
            return q.next() ? q.value(0).toString() : QString();
        };

        Tdm1 local(nullptr, semControle);
        local.ChaveEstacao = "10.0.0.7";
        local.AtualizaUsuarioMail("moeda", "220");
        QCOMPARE(moeda("tec"), QStringLiteral("790")); // not a hosted installation

        const QString base = ReadIni("DATABASE", "Base", {});
        GravaIni("DATABASE", "Base", EnCript("sardivadb", kChaveConfig));
        Tdm1 hospedada(nullptr, semControle);
        hospedada.ChaveEstacao = "10.0.0.7";
        hospedada.AtualizaUsuarioMail("moeda = 'x', ricms", "220"); // not a known column
        QCOMPARE(moeda("sardivadb"), QStringLiteral("790"));
        hospedada.AtualizaUsuarioMail("moeda", "220");
        QCOMPARE(moeda("sardivadb"), QStringLiteral("220"));
        GravaIni("DATABASE", "Base", base);
    }

    void servidorForaOUsuarioCorrige()
    {
        GravaIni("DATABASE", "Port", "1"); // nothing listens there
        int dialogos = 0;
        Tdm1::SetConfigurador([&] {
            ++dialogos;
            GravaIni("DATABASE", "Port", m_port); // the user corrects the settings and saves
            return true;
        });
        DialogScript dialogs;
        Tdm1 dm(nullptr, semControle);
        QVERIFY(dm.DataModuleCreate({"Velmora"}));
        QCOMPARE(dialogos, 1);
        QCOMPARE(dialogs.seen().size(), 1);
        QVERIFY(dialogs.texts().at(0).startsWith(
            "Não foi possível estabelecer conexão com o Servidor.\n"
            "Verifique se as configurações estão corretas e o PELLARO está ativo."));
        QVERIFY(dm.dbt_tec().isConnected());
        QVERIFY(!dm.QTEC().isEmpty());
    }

    // "Fechar" in the settings dialog gives up: the program ends after the one message, with
    // no further try that would keep the user waiting for the same failure.
    void servidorForaOUsuarioDesiste()
    {
        GravaIni("DATABASE", "Port", "1");
        int dialogos = 0;
        Tdm1::SetConfigurador([&] {
            ++dialogos;
            return false;
        });
        DialogScript dialogs;
        int tentativas = 0;
        Tdm1 dm(nullptr, [&](bool) { ++tentativas; });
        QVERIFY(!dm.DataModuleCreate({"Velmora"}));
        QCOMPARE(dialogos, 1);
        QCOMPARE(tentativas, 1);
        QCOMPARE(dialogs.seen().size(), 1);
        QVERIFY(dialogs.texts().at(0).startsWith("Não foi possível estabelecer conexão"));
        QVERIFY(!dm.dbt_tec().isConnected());
        // The program then ends as a choice of the user's, not as a failure.
        QCOMPARE(AbreVelmora(nullptr, semControle), 0);
        QCOMPARE(dialogos, 2);
    }

    // A port that takes the connection and never answers fails within the connection's time,
    // instead of holding the program for good.
    void portaMuda()
    {
        QTcpServer muda;
        QVERIFY(muda.listen(QHostAddress::LocalHost));
        GravaIni("DATABASE", "Port", QString::number(muda.serverPort()));
        Tdm1::SetConfigurador([] { return false; });
        DialogScript dialogs;
        Tdm1 dm(nullptr, semControle);
        QElapsedTimer relogio;
        relogio.start();
        QVERIFY(!dm.DataModuleCreate({"Velmora"}));
        QCOMPARE_LT(relogio.elapsed(), (kConnectTimeoutS + 20) * 1000);
        QCOMPARE(dialogs.seen().size(), 1);
    }
};

QTEST_MAIN(tst_DataForm)
#include "tst_DataForm.moc"
