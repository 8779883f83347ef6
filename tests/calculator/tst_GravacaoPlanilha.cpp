// Saving a worksheet survives being cut off at any statement: the saved worksheet and the
// working copy are never lost, and the next start asks before it clears a working copy whose
// save never finished.

#include "DravikDb.h"

#include "calculator/GravacaoPlanilha.h"
#include "calculator/Numeracao.h"
#include "calculator/uPergunta.h"
#include "platform/Error.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/DialogScript.h"

#include <QMutex>
#include <QSqlError>
#include <QSqlRecord>
#include <QTest>
#include <QThread>
#include <atomic>

namespace {

const char *const kTabelas[] = {"planilha",  "planilhatual", "item",
                                "itematual", "debito",       "debitoatual",
                                "ids",       "planilhacfg",  "gravacaopendente"};
const QString kCliente = QStringLiteral("0");
const QString kEstacao = QStringLiteral("st");

QStringList linhas(const QString &sql)
{
    QSqlQuery q(TestServer::instance().connection());
    if (!q.exec(sql))
        qFatal("%s", qPrintable(q.lastError().text()));
    QStringList out;
    while (q.next()) {
        QStringList campos;
        for (int i = 0; i < q.record().count(); ++i)
            campos << q.value(i).toString();
        out << campos.join(QLatin1Char('|'));
    }
    return out;
}

// Everything of the station's working copy.
QStringList trabalho()
{
    return linhas(QStringLiteral("SELECT * FROM planilhatual WHERE ip = 'st' ORDER BY id")) +
           linhas(QStringLiteral("SELECT * FROM itematual WHERE ip = 'st' ORDER BY id")) +
           linhas(QStringLiteral("SELECT * FROM debitoatual WHERE ip = 'st' ORDER BY id"));
}

// What the saved worksheet `id` holds, without the columns a save sets itself.
QString gravada(int id)
{
    const QString w = QString::number(id);
    return linhas(QStringLiteral(
                      "SELECT CONCAT_WS(',', CODIGO, NOMEPL, COALESCE(VALORFOB, '')) FROM planilha "
                      "WHERE cliente = '0' AND ID = ") +
                  w)
               .join(QLatin1Char(';')) +
           QLatin1Char('/') +
           linhas(QStringLiteral(
                      "SELECT CONCAT_WS(',', ID, NCM, COALESCE(FOBBR, '')) FROM item WHERE cliente "
                      "= '0' AND PLANILHA = ") +
                  w + QStringLiteral(" ORDER BY ID"))
               .join(QLatin1Char(';')) +
           QLatin1Char('/') +
           linhas(
               QStringLiteral(
                   "SELECT CONCAT_WS(',', id, Descricao, COALESCE(ValorBR, '')) FROM debito WHERE "
                   "cliente = '0' AND Planilha = ") +
               w + QStringLiteral(" ORDER BY id"))
               .join(QLatin1Char(';'));
}

int sobras()
{
    return scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM planilha WHERE ID < 0) + (SELECT "
                                 "COUNT(*) FROM item WHERE PLANILHA < 0) + (SELECT COUNT(*) FROM "
                                 "debito WHERE Planilha < 0) + (SELECT COUNT(*) FROM "
                                 "gravacaopendente)"))
        .toInt();
}

const char *const kAntiga = "0000010000,IMPORTADORA TESTE,1000/10000,0101.21.00,/10000,"
                            "Despachante,800";
const char *const kNova = "0000010000,NOVO CLIENTE,1000/10000,0101.21.00,123.45/10000,"
                          "Despachante,800;10009,Frete interno,250";

// The failure the fault hook raises.
struct Corte
{
    int passo;
    bool *cortou;
    void operator()(int n) const
    {
        if (n == passo && !*cortou) {
            *cortou = true;
            throw TecError(QStringLiteral("falha de teste"));
        }
    }
};

} // namespace

class tst_GravacaoPlanilha : public QObject
{
    Q_OBJECT

    std::unique_ptr<TdmCalculo> dm;

    // The saved single worksheet 10000 opened at station "st" and changed there: another client
    // name, a result in its addition and a second debit.
    void abreEAltera()
    {
        dm = startCalculo({kCliente, kEstacao});
        dm->ApagaTrabalhoEstacao();
        dm->CopiaParaTrabalho(*dm->LocalizaPlanilha(QStringLiteral("0000010000")));
        TestServer &s = TestServer::instance();
        s.exec(QStringLiteral("UPDATE planilhatual SET NOMEPL = 'NOVO CLIENTE' WHERE ip = 'st'"));
        s.exec(QStringLiteral("UPDATE itematual SET FOBBR = 123.45 WHERE ip = 'st'"));
        s.exec(QStringLiteral("INSERT INTO debitoatual (id, Planilha, Descricao, ValorBR, ip, "
                              "CLIENTE) VALUES (10009, 10000, 'Frete interno', 250, 'st', '0')"));
    }
    GravacaoPlanilha::Pedido noLugar() const { return {10000, 10000, "0000010000", false}; }

private slots:
    // Each case starts from the fixture's worksheets; the tariff is never written here, so only
    // the worksheet tables are put back.
    void initTestCase()
    {
        DialogScript settingsCreated;
        TestServer &s = TestServer::instance();
        s.resetDatabase();
        for (const char *t : kTabelas)
            s.exec(
                QStringLiteral("CREATE TABLE copia_%1 AS SELECT * FROM %1").arg(QLatin1String(t)));
    }
    void init()
    {
        for (const char *t : kTabelas) {
            TestServer::instance().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
            TestServer::instance().exec(
                QStringLiteral("INSERT INTO %1 SELECT * FROM copia_%1").arg(QLatin1String(t)));
        }
    }
    void cleanup()
    {
        dm.reset();
        RegistraFormaPlanilha({});
    }

    void savesInPlace()
    {
        abreEAltera();
        const QStringList antes = trabalho();
        int passos = 0;
        GravacaoPlanilha::grava(*dm, noLugar(), [&](int) { ++passos; });
        QCOMPARE(passos, 12);
        QCOMPARE(gravada(10000), QLatin1String(kNova));
        QCOMPARE(trabalho(), antes);
        QCOMPARE(sobras(), 0);
        // The saved rows carry the station that saved them, one copy only.
        QCOMPARE(scalar(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT IP) FROM planilha WHERE "
                                       "ID = 10000"))
                     .toString(),
                 kEstacao);
    }

    // A statement that fails: before the new header is written the earlier copy stands, after
    // it the save completes; the working copy is never touched and nothing is left over.
    void failureAtEveryStatement_data()
    {
        QTest::addColumn<int>("passo");
        for (int i = 0; i < 12; ++i)
            QTest::addRow("statement %d", i) << i;
    }
    void failureAtEveryStatement()
    {
        QFETCH(int, passo);
        abreEAltera();
        const QStringList antes = trabalho();
        bool cortou = false;
        bool falhou = false;
        try {
            GravacaoPlanilha::grava(*dm, noLugar(), Corte{passo, &cortou});
        } catch (const TecError &) {
            falhou = true;
        }
        QVERIFY(cortou);
        QCOMPARE(falhou, passo <= 3);
        QCOMPARE(gravada(10000), QLatin1String(passo <= 3 ? kAntiga : kNova));
        QCOMPARE(trabalho(), antes);
        QCOMPARE(sobras(), 0);

        // Saving again after a failure writes the worksheet once.
        GravacaoPlanilha::grava(*dm, noLugar());
        QCOMPARE(gravada(10000), QLatin1String(kNova));
        QCOMPARE(sobras(), 0);
    }

    // The server goes away between two statements of the save. The saved worksheet is whole
    // after the restart, the working copy is all there, and the next start of the calculator
    // asks before it discards it (or opens it again for the user).
    void serverKilledBetweenStatements_data()
    {
        QTest::addColumn<int>("passo");
        QTest::addColumn<bool>("reabre");
        for (int i = 0; i < 12; ++i)
            QTest::addRow("before statement %d", i) << i << (i % 2 == 1);
    }
    void serverKilledBetweenStatements()
    {
        QFETCH(int, passo);
        QFETCH(bool, reabre);
        abreEAltera();
        const QStringList antes = trabalho();
        TestServer &s = TestServer::instance();
        QVERIFY_THROWS_EXCEPTION(TecError, GravacaoPlanilha::grava(*dm, noLugar(), [&](int n) {
                                     if (n == passo)
                                         s.killHard();
                                 }));
        s.start();
        dm.reset();
        QCOMPARE(trabalho(), antes);

        QList<PedidoForma> abertos;
        RegistraFormaPlanilha([&](QWidget *, const PedidoForma &p) { abertos << p; });
        DialogScript dialogs;
        dialogs.answer(reabre ? QMessageBox::Yes : QMessageBox::No);
        dm = startCalculo({kCliente, kEstacao});
        TfrmPergunta lista(*dm);
        lista.show();
        QCOMPARE(gravada(10000), QLatin1String(passo <= 3 ? kAntiga : kNova));
        QCOMPARE(sobras(), 0);
        if (passo == 0) {
            // Nothing was written: nothing to ask, the copy goes as every left-over does.
            QVERIFY(dialogs.texts().isEmpty());
            QVERIFY(trabalho().isEmpty());
            return;
        }
        QCOMPARE(dialogs.texts().size(), 1);
        QVERIFY(dialogs.texts().at(0).startsWith(
            QStringLiteral("A gravação da planilha 0000010000 não terminou.")));
        if (!reabre) {
            QVERIFY(trabalho().isEmpty());
            return;
        }
        QCOMPARE(trabalho(), antes);
        QTRY_COMPARE(abertos.size(), 1);
        QCOMPARE(abertos[0].tag, 1);
        QCOMPARE(abertos[0].preenchimento->edtID, 10000);
    }

    // Two stations open and save one worksheet over and over at the same time. Only one holds
    // it at any moment (the other finds it in use, never missing, also while the other's save
    // replaces its saved rows), and the saved worksheet stays one, with its addition and debit.
    void twoStationsOpenAndSaveOneWorksheet()
    {
        constexpr int kVezes = 300;
        const QString codigo = QStringLiteral("0000010000");
        std::atomic<int> abertas{0};
        std::atomic<int> juntas{0};        // times both held it
        std::atomic<int> naoEncontrada{0}; // times it was reported missing
        QMutex guarda;
        QStringList erros;
        auto estacao = [&](TdmCalculo &d) {
            for (int i = 0; i < kVezes; ++i) {
                try {
                    d.ApagaTrabalhoEstacao();
                    TdmCalculo::PlanilhaSalva salva;
                    const TdmCalculo::Abertura abertura = d.AbrePlanilha(codigo, salva);
                    if (abertura == TdmCalculo::Abertura::NaoEncontrada)
                        ++naoEncontrada;
                    if (abertura != TdmCalculo::Abertura::Aberta)
                        continue;
                    ++abertas;
                    if (d.dbt_Calc()
                            .value(QStringLiteral(
                                "SELECT COUNT(*) FROM planilhatual WHERE ID = 10000"))
                            .toInt() != 1)
                        ++juntas;
                    GravacaoPlanilha::grava(d, noLugar());
                    d.ApagaTrabalhoEstacao();
                } catch (const TecError &e) {
                    const QMutexLocker trava(&guarda);
                    erros << e.message();
                }
            }
        };

        dm = startCalculo({kCliente, kEstacao});
        std::atomic<bool> pronta{false};
        std::atomic<bool> vai{false};
        std::unique_ptr<QThread> outra(QThread::create([&] {
            // A station of its own: its own connection, in the thread that uses it.
            auto d = startCalculo({kCliente, QStringLiteral("st2")});
            pronta = true;
            while (!vai)
                QThread::yieldCurrentThread();
            estacao(*d);
        }));
        outra->start();
        QVERIFY(QTest::qWaitFor([&] { return pronta.load(); }, 60000));
        vai = true;
        estacao(*dm);
        QVERIFY(outra->wait(120000));

        QVERIFY2(erros.isEmpty(), qPrintable(erros.join(QLatin1Char('\n'))));
        QCOMPARE(naoEncontrada.load(), 0);
        QCOMPARE(juntas.load(), 0);
        QVERIFY(abertas > 0);
        QCOMPARE(gravada(10000), QLatin1String(kAntiga));
        QCOMPARE(conta(QStringLiteral("planilha"), QStringLiteral("ID = 10000")), 1);
        QCOMPARE(sobras(), 0);
    }

    // As a new worksheet: a new number, every addition and debit renumbered from the counters,
    // the worksheet it was opened from untouched.
    void savesAsNew()
    {
        abreEAltera();
        const int id =
            NumeroPlanilha(kCliente, dm->ProximoContador(TdmCalculo::Contador::Planilha));
        QCOMPARE(id, 10002);
        GravacaoPlanilha::grava(*dm, {10000, id, CodigoPlanilha(id), true});
        QCOMPARE(gravada(10000), QLatin1String(kAntiga));
        QCOMPARE(gravada(10002), QStringLiteral("0000010002,NOVO CLIENTE,1000/10004,0101.21.00,"
                                                "123.45/10002,Despachante,800;10003,Frete "
                                                "interno,250"));
        QCOMPARE(scalar(QStringLiteral("SELECT CONCAT_WS(',', idPlanilha, idItem, idDiversos) "
                                       "FROM ids WHERE cliente = '0'"))
                     .toString(),
                 QStringLiteral("10003,10005,10004"));
        QCOMPARE(sobras(), 0);
    }

    // A worksheet never saved before: a save cut off before its rows are whole leaves no saved
    // worksheet at all, not a part of one.
    void newWorksheetCutOff()
    {
        dm = startCalculo({kCliente, kEstacao});
        const int id = dm->NovaPlanilha(TipoPlanilha::AdicaoUnica);
        dm->tbItensAtu().post();
        bool cortou = false;
        QVERIFY_THROWS_EXCEPTION(
            TecError,
            GravacaoPlanilha::grava(*dm, {id, id, CodigoPlanilha(id), false}, Corte{3, &cortou}));
        QCOMPARE(gravada(id), QStringLiteral("//"));
        QCOMPARE(sobras(), 0);
        GravacaoPlanilha::grava(*dm, {id, id, CodigoPlanilha(id), false});
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM item WHERE PLANILHA = %1").arg(id)).toInt(),
            1);
    }
};

QTEST_MAIN(tst_GravacaoPlanilha)
#include "tst_GravacaoPlanilha.moc"
