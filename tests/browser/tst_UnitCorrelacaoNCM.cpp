#include "browser/CorrelacaoNCM.h"
#include "browser/DataForm.h"
#include "browser/RelTEC.h"
#include "browser/UnitCorrelacaoNCM.h"
#include "common/DataModuleEmail.h"
#include "common/MapiControl.h"
#include "platform/report/PageStore.h"
#include "tests/support/DialogScript.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using CorrelacaoNCM::Relacionado;

namespace {

QStringList lista(const QList<Relacionado> &relacionados)
{
    QStringList out;
    for (const Relacionado &r : relacionados)
        out << QStringLiteral("%1 %2 %3").arg(r.ano).arg(r.ncm, r.descricao);
    return out;
}

} // namespace

// The correlations window on the fixture's chain of editions.
class tst_UnitCorrelacaoNCM : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;
    std::unique_ptr<TDMEmail> mailModule; // keeps the attachments until the end
    QTemporaryDir m_dir;

    static void dblClick(TFormCorrelacaoNCM &janela, const char *grade, int linha)
    {
        auto *g = w<QTableView>(&janela, grade);
        emit g->doubleClicked(g->model()->index(linha, 1));
    }

private slots:
    void initTestCase()
    {
        TestServer::instance();
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY(dm->Conecta({"Velmora"}));
        mailModule = std::make_unique<TDMEmail>();
    }
    void cleanupTestCase()
    {
        mailModule.reset();
        dm.reset();
    }

    void tabelas()
    {
        QCOMPARE(CorrelacaoNCM::getTableName(2012), QStringLiteral("tec"));
        QCOMPARE(CorrelacaoNCM::getTableName(1996), QStringLiteral("tec_1996"));
        QVERIFY(CorrelacaoNCM::getTableName(2017).isEmpty());
        QVERIFY(CorrelacaoNCM::SqlCodigos(2017).isEmpty());
        // A year without an edition has nowhere to take a description from.
        QVERIFY(CorrelacaoNCM::Descricao(dm->dbt_tec(), 2017, "0101.21.00").isEmpty());
    }

    // From the tariff's line back to 1992 through the predecessors, and forward again through
    // the successors, the edition list following each step.
    void cadeia()
    {
        DialogScript dialogs;
        TFormCorrelacaoNCM janela(*dm);
        janela.SetNCM("0101.21.00");
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        auto *edicao = w<QComboBox>(&janela, "ComboBox1");
        QCOMPARE(edicao->currentText(), QStringLiteral("NCM SH 2012"));
        QCOMPARE(janela.Codigo(), QStringLiteral("0101.21.00"));
        QCOMPARE(lista(janela.Antecessores()),
                 QStringList{QString::fromUtf8("2007 0101.10.10 Reprodutores de raça pura")});
        QVERIFY(janela.Sucessores().isEmpty());

        const QList<std::pair<const char *, int>> passos = {
            {"NCM SH 2007", 2002}, {"NCM SH 2002", 1996}, {"NCM SH 1996", 1992}};
        for (const auto &[nome, anterior] : passos) {
            dblClick(janela, "gridAntecessores", 0);
            QCOMPARE(edicao->currentText(), QLatin1String(nome));
            QCOMPARE(janela.Antecessores().value(0).ano, anterior);
        }
        QCOMPARE(janela.Codigo(), QStringLiteral("0101.20.10"));
        dblClick(janela, "gridAntecessores", 0);
        QCOMPARE(edicao->currentText(), QStringLiteral("NCM SH 1992"));
        QVERIFY(janela.Antecessores().isEmpty());
        for (const char *nome : {"NCM SH 1996", "NCM SH 2002", "NCM SH 2007", "NCM SH 2012"}) {
            dblClick(janela, "gridSucessores", 0);
            QCOMPARE(edicao->currentText(), QLatin1String(nome));
        }
        QCOMPARE(janela.Codigo(), QStringLiteral("0101.21.00"));
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.texts().join('|')));
    }

    // Typed digits take their dots and find the first code that starts with them; a code the
    // edition lacks is told and leaves the lists as they were.
    void digitacao()
    {
        DialogScript dialogs;
        TFormCorrelacaoNCM janela(*dm);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        w<QComboBox>(&janela, "ComboBox1")->setCurrentIndex(1);
        auto *codigo = w<QLineEdit>(&janela, "edCodigo");
        QTest::keyClicks(codigo, "010190x");
        QCOMPARE(codigo->text(), QStringLiteral("0101.90"));
        QTest::keyClick(codigo, Qt::Key_Return);
        QCOMPARE(janela.Codigo(), QStringLiteral("0101.90.00"));
        QCOMPARE(lista(janela.Sucessores()),
                 (QStringList{QString::fromUtf8("2012 0101.30.00 - Asininos"),
                              QString::fromUtf8("2012 0101.90.00 - Outros")}));
        QTest::keyClick(codigo, Qt::Key_Backspace);
        QTest::keyClick(codigo, Qt::Key_Backspace);
        QCOMPARE(codigo->text(), QStringLiteral("0101.90."));
        janela.SetNCM("9999.99");
        QCOMPARE(dialogs.texts(), QStringList{QString::fromUtf8(
                                      "A posição não foi encontrada no ano selecionado.")});
        QCOMPARE(janela.Sucessores().size(), 2);
        w<QAbstractButton>(&janela, "btnLimpar")->click();
        QVERIFY(codigo->text().isEmpty());
        QCOMPARE(janela.Ano(), 2012);
    }

    // The printed report: the chosen code under its edition and, only when there are any, the
    // related codes. The mail carries it under a subject naming the window.
    void imprimeEEnvia()
    {
        DialogScript dialogs;
        std::shared_ptr<const report::PageStore> paginas;
        TRelTEC::SetPreviewBanda(
            [&](std::shared_ptr<const report::PageStore> p, QWidget *) { paginas = p; });
        const auto semPrevia = qScopeGuard([] { TRelTEC::SetPreviewBanda({}); });
        TFormCorrelacaoNCM janela(*dm);
        janela.SetNCM("0101.21.00");
        w<QAbstractButton>(&janela, "btnImprimir")->click();
        QVERIFY(paginas);
        QString arquivo = m_dir.filePath("correlacao.pdf");
        paginas->writePdf(arquivo);
        QString texto = PdfText(arquivo).simplified();
        for (const char *parte :
             {"CORRELAÇÕES DE NCM", "NCM SH 2012", "0101.21.00", "CORRELAÇÃO DE NCM'S ANTERIORES",
              "0101.10.10", "2007", "TEC - base de testes"})
            QVERIFY2(texto.contains(QString::fromUtf8(parte)), qPrintable(texto));
        QVERIFY2(!texto.contains("POSTERIORES"), qPrintable(texto));

        janela.SetNCM("0101.29.00");
        QVERIFY(janela.Antecessores().isEmpty() && janela.Sucessores().isEmpty());
        paginas.reset();
        w<QAbstractButton>(&janela, "btnImprimir")->click();
        QVERIFY(paginas);
        arquivo = m_dir.filePath("sem-correlacao.pdf");
        paginas->writePdf(arquivo);
        texto = PdfText(arquivo).simplified();
        QVERIFY2(texto.contains("0101.29.00") && !texto.contains(QString::fromUtf8("CORRELAÇÃO")),
                 qPrintable(texto));

        const RecordingProgram mail(m_dir.path(), "xdg-email");
        QVERIFY(mail.ok());
        TMapiControl::setProgram(mail.path());
        const auto volta = qScopeGuard([] { TMapiControl::setProgram({}); });
        w<QAbstractButton>(&janela, "btnEmail")->click();
        const QStringList args = mail.arguments();
        QVERIFY2(args.contains(QString::fromUtf8("[TEC] - CORRELAÇÕES")),
                 qPrintable(args.join('|')));
        QCOMPARE(PdfPageSizes(args.value(args.indexOf("--attach") + 1)).size(), 1);
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.texts().join('|')));
    }
};

QTEST_MAIN(tst_UnitCorrelacaoNCM)
#include "tst_UnitCorrelacaoNCM.moc"
