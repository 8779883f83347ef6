#include "browser/DataForm.h"
#include "browser/UnitDMMoedas.h"
#include "browser/uCadMoedaResumo.h"
#include "browser/unitFrameMoeda.h"
#include "browser/unitResumoNovo.h"
#include "common/ConfigSettings.h"
#include "common/MapiControl.h"
#include "platform/dataset/MemoryDataset.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/Datas.h"
#include "tests/support/DialogScript.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using Datas::dma;
using Datas::segunda;

// The summary's rows as "name:rate1/rate2/rate3".
QStringList resumo(TFormResumoNovo &janela)
{
    const MemoryDataset &cds = janela.ClientDataSet1();
    QStringList out;
    for (int row = 0; row < cds.recordCount(); ++row) {
        auto v = [&](const char *campo) {
            return cds.valueAt(row, cds.fieldIndex(QLatin1String(campo))).toString();
        };
        out << v("Moeda") + ":" + v("Data1") + "/" + v("Data2") + "/" + v("Data3");
    }
    return out;
}

} // namespace

// The currency summary on the fixture's weekly rates: three dates side by side, the list view,
// the user's list and its editor, print and mail.
class tst_unitResumoNovo : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;
    QTemporaryDir m_dir;
    std::unique_ptr<RecordingProgram> mail;

private slots:
    void initTestCase()
    {
        TestServer::instance();
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY(dm->DataModuleCreate({"Velmora"}));
        mail = std::make_unique<RecordingProgram>(m_dir.path(), QStringLiteral("xdg-email"));
        QVERIFY(mail->ok());
        TMapiControl::setProgram(mail->path());
        // The Swiss franc lacks last week's rate (on this program's own server).
        TestServer::instance().exec(
            "DELETE FROM codfator WHERE codpais = 30 AND dtini = CURDATE() - "
            "INTERVAL WEEKDAY(CURDATE()) DAY - INTERVAL 1 WEEK");
    }
    void init() { QVERIFY(ConfigSettings::GravaListaMoedas(QString())); }
    void cleanupTestCase()
    {
        TMapiControl::setProgram({});
        dm.reset();
    }

    // The three latest rate dates, side by side, for every currency with a rate on the oldest;
    // a missing rate leaves its column empty.
    void tresDatas()
    {
        const auto datas = TFormResumoNovo::GetData(dm->dbt_tec());
        QCOMPARE(datas[0], segunda());
        QCOMPARE(datas[1], segunda(1));
        QCOMPARE(datas[2], segunda(2));

        TFormResumoNovo janela(*dm);
        QVERIFY(janela.MostraResumo());
        QCOMPARE(janela.Cabecalho(),
                 QStringLiteral("Resumo de %1 e %2").arg(dma(segunda(2)), dma(segunda())));
        const QStringList linhas = resumo(janela);
        QCOMPARE(linhas.size(), 10);
        QCOMPARE(linhas[0], QStringLiteral("DOLAR AUSTRALIANO:3,3000/3,3000/3,3000"));
        QCOMPARE(linhas[4], QStringLiteral("FRANCO SUICO:2,5000//2,5000"));
        auto *grade = w<QTableView>(&janela, "DBGrid1");
        for (int i = 0; i < 3; ++i)
            QCOMPARE(grade->model()->headerData(4 + i, Qt::Horizontal).toString(),
                     dma(segunda(2 - i)));
    }

    // The user's list limits the summary to its currencies, by name; a code that is not a
    // currency, and blanks, change nothing.
    void listaDoUsuario()
    {
        QVERIFY(TDMMoedas::SalvarLista(QStringList{"978", " 220", "999", ""}));
        TFormResumoNovo janela(*dm);
        QCOMPARE(resumo(janela),
                 (QStringList{"DOLAR DOS EUA:5,0000/5,0000/5,0000", "EURO:5,4321/5,4321/5,4321"}));
        QVERIFY(w<QAbstractButton>(&janela, "btnExcluir")->isEnabled());

        // "Excluir" on the dollar's row takes it off the list.
        QVERIFY(janela.ClientDataSet1().locate("Codigo", "220"));
        w<QAbstractButton>(&janela, "btnExcluir")->click();
        QCOMPARE(TDMMoedas::CarregarLista(), (QStringList{"978", "999", ""}));
        QCOMPARE(resumo(janela), QStringList{"EURO:5,4321/5,4321/5,4321"});
        // Left with a code that is no currency, the summary is empty until the list is.
        w<QAbstractButton>(&janela, "btnExcluir")->click();
        QCOMPARE(TDMMoedas::CarregarLista(), (QStringList{"999", ""}));
        QCOMPARE(resumo(janela), QStringList{});
        w<QAbstractButton>(&janela, "btnExcluir")->click();
        QCOMPARE(TDMMoedas::CarregarLista(), (QStringList{"999", ""}));
    }

    // The list view: the rates of the period in force, newest first, by name or code; one
    // currency chosen; a view that finds nothing keeps the user's list.
    void listaDoPeriodo()
    {
        TFormResumoNovo janela(*dm);
        auto *codigo = w<QRadioButton>(&janela, "rbCodigo");
        codigo->click();
        QVERIFY(!janela.MostraResumo());
        QCOMPARE(janela.qMoeda().recordCount(), 10);
        QCOMPARE(janela.qMoeda().field("codigo").asString(), QStringLiteral("150"));
        QCOMPARE(janela.Cabecalho(), QString::fromUtf8("Período de %1 até %2\nTodas as Moedas")
                                         .arg(dma(segunda()), dma(segunda().addDays(6))));
        w<QRadioButton>(&janela, "rbMoeda")->click();
        QCOMPARE(janela.qMoeda().field("descricao").asString(),
                 QStringLiteral("DOLAR AUSTRALIANO"));

        TFrameMoedas *moeda = janela.findChild<TFrameMoedas *>("FrameMoedas1");
        QVERIFY(moeda);
        const int euro = moeda->ComboCodigo()->findText("978");
        QVERIFY(euro > 0);
        moeda->ComboMoeda()->setCurrentIndex(euro);
        emit moeda->ComboMoeda()->activated(euro);
        QCOMPARE(moeda->ComboSwift()->currentText(), QStringLiteral("EUR"));
        QCOMPARE(janela.qMoeda().recordCount(), 1);
        QVERIFY(janela.Cabecalho().endsWith(QString::fromUtf8("Moedas de Código \"978\"")));

        QVERIFY(TDMMoedas::SalvarLista(QStringList{"220"}));
        QCOMPARE(janela.SQLBusca("978", segunda(), segunda()), 0);
        QCOMPARE(TDMMoedas::CarregarLista(), QStringList{"220"});
        QCOMPARE(janela.SQLBusca("000", QDate(2001, 1, 1), QDate(2001, 1, 2)), 0);
        QCOMPARE(TDMMoedas::CarregarLista(), QStringList{"220"});
    }

    // A day no rate period covers takes the latest period before it.
    void periodoDeUmDiaSemCotacao()
    {
        TFormResumoNovo janela(*dm);
        QCOMPARE(janela.getDtIni(segunda().addDays(20)), segunda());
        QCOMPARE(janela.getDtFim(segunda().addDays(20)), segunda().addDays(6));
        QCOMPARE(janela.getDtIni(segunda(1).addDays(2)), segunda(1));
        QCOMPARE(janela.getDtFim(segunda(1).addDays(2)), segunda(1).addDays(6));
        QCOMPARE(janela.getDtIni(QDate(2001, 1, 1)), QDate());
    }

    // The editor: the currencies of the period in force; a currency found by code or name goes
    // into the list once, whether by Enter in the box or on the grid, or by a double click.
    void editorDaLista()
    {
        DialogScript dialogs;
        TfrmCadMResumo editor(*dm);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QTRY_COMPARE(editor.qMoeda().recordCount(), 10);
        QCOMPARE(editor.qMoeda().field("Codigo").asString(), QStringLiteral("150"));
        auto *busca = w<QLineEdit>(&editor, "edtBusca");
        QTest::keyClicks(busca, "97");
        QCOMPARE(editor.qMoeda().field("Codigo").asString(), QStringLiteral("978"));
        QTest::keyClicks(busca, "8");
        QTest::keyClick(busca, Qt::Key_Return);
        QCOMPARE(editor.Lista(), QStringList{"978"});
        QVERIFY(busca->text().isEmpty());

        w<QRadioButton>(&editor, "rbMoeda")->click();
        QCOMPARE(w<QLabel>(&editor, "lbtexto")->text(),
                 QStringLiteral("Digite a MOEDA a ser localizada"));
        QTest::keyClicks(busca, "eu");
        QCOMPARE(busca->text(), QStringLiteral("EU"));
        QCOMPARE(editor.qMoeda().field("descricao").asString(), QStringLiteral("EURO"));
        QTest::keyClick(busca, Qt::Key_Return);
        QCOMPARE(editor.Lista(), QStringList{"978"}); // once
        auto *grade = w<QTableView>(&editor, "DBGrid1");
        QTest::keyClick(grade, Qt::Key_Return);
        QCOMPARE(editor.Lista(), QStringList{"978"});
        QVERIFY(editor.qMoeda().locate("Codigo", "220"));
        emit grade->doubleClicked(grade->currentIndex());
        QCOMPARE(editor.Lista(), (QStringList{"978", "220"}));
        QCOMPARE(TDMMoedas::CarregarLista(), (QStringList{"978", "220"}));

        QTest::keyClicks(busca, "XYZ");
        QTest::keyClick(busca, Qt::Key_Return);
        QCOMPARE(dialogs.texts(), QStringList{QString::fromUtf8("Moeda não encontrada!")});

        auto *lista = w<QListWidget>(&editor, "ListBox1");
        lista->setCurrentRow(0);
        w<QAbstractButton>(&editor, "btnExcluir")->click();
        QCOMPARE(TDMMoedas::CarregarLista(), QStringList{"220"});
    }

    // Mailed, the summary is its report as a PDF; the list view mails the currency report.
    void emailDasDuasVistas()
    {
        DialogScript dialogs;
        TFormResumoNovo janela(*dm);
        mail->clear();
        w<QAbstractButton>(&janela, "btnEmail")->click();
        QStringList args = mail->arguments();
        QVERIFY(args.contains("[TEC] - Resumo de Moedas"));
        QVERIFY(PdfChecksOut(args.value(int(args.indexOf("--attach")) + 1)));

        w<QRadioButton>(&janela, "rbCodigo")->click();
        mail->clear();
        w<QAbstractButton>(&janela, "btnEmail")->click();
        args = mail->arguments();
        QVERIFY(args.contains(QString::fromUtf8("[TEC] - Relatório de Moedas")));
        QVERIFY(!dm->ModoEmail);
        QVERIFY(dialogs.seen().isEmpty());
    }

    // The summary's report, as the preview saves it: its three dates and rows.
    void relatorioDoResumo()
    {
        const QString pdf = m_dir.filePath("resumo.pdf");
        DialogScript dialogs;
        dialogs.answerPath(pdf);
        TFormResumoNovo janela(*dm);
        QString titulo;
        QTimer::singleShot(0, this, [&] {
            QWidget *previa = QApplication::activeModalWidget();
            if (!previa)
                return;
            titulo = previa->windowTitle();
            w<QAbstractButton>(previa, "ToolButton1")->click();
            previa->close();
        });
        w<QAbstractButton>(&janela, "btnImprimir")->click();
        QCOMPARE(titulo, QString::fromUtf8("Relatório de Resumo de Moedas"));
        const QString texto = PdfText(pdf, true);
        QVERIFY2(texto.contains(dma(segunda(2))) && texto.contains(dma(segunda(1))) &&
                     texto.contains(dma(segunda())),
                 qPrintable(texto));
        QVERIFY(texto.contains(QString::fromUtf8("Atualizado até o D.O.U.")));
        QVERIFY(texto.contains("LIBRA ESTERLINA"));
        QVERIFY(texto.contains("6,8765432"));
    }

    // With fewer than three rate dates the oldest found stands for the missing ones; with none
    // the summary is empty and says so.
    void poucasDatas()
    {
        TestServer &server = TestServer::instance();
        server.exec("CREATE TABLE codfator_copia AS SELECT * FROM codfator");
        const auto devolve = qScopeGuard([&] {
            server.exec("DELETE FROM codfator");
            server.exec("INSERT INTO codfator SELECT * FROM codfator_copia");
            server.exec("DROP TABLE codfator_copia");
        });
        server.exec("DELETE FROM codfator WHERE dtini < CURDATE() - INTERVAL WEEKDAY(CURDATE()) "
                    "DAY - INTERVAL 1 WEEK");
        auto datas = TFormResumoNovo::GetData(dm->dbt_tec());
        QCOMPARE(datas, (std::array<QDate, 3>{segunda(), segunda(1), segunda(1)}));
        server.exec("DELETE FROM codfator WHERE dtini < CURDATE() - INTERVAL WEEKDAY(CURDATE()) "
                    "DAY");
        datas = TFormResumoNovo::GetData(dm->dbt_tec());
        QCOMPARE(datas, (std::array<QDate, 3>{segunda(), segunda(), segunda()}));
        {
            TFormResumoNovo janela(*dm);
            QCOMPARE(resumo(janela).size(), 10);
            QCOMPARE(resumo(janela).value(2), QStringLiteral("DOLAR DOS EUA:5,0000/5,0000/5,0000"));
        }
        server.exec("DELETE FROM codfator");
        DialogScript dialogs;
        TFormResumoNovo janela(*dm);
        QCOMPARE(resumo(janela), QStringList{});
        QCOMPARE(janela.Cabecalho(), QString::fromUtf8("Nenhuma cotação cadastrada"));
        w<QRadioButton>(&janela, "rbCodigo")->click();
        QCOMPARE(janela.qMoeda().recordCount(), 0);
        QVERIFY(dialogs.seen().isEmpty());
    }
};

QTEST_MAIN(tst_unitResumoNovo)
#include "tst_unitResumoNovo.moc"
