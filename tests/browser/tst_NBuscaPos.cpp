#include "browser/BuscaIndice.h"
#include "browser/DataForm.h"
#include "browser/NBuscaPos.h"
#include "browser/RelTEC.h"
#include "browser/UAbreRelIndice.h"
#include "common/MapiControl.h"
#include "common/VelmTools.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"
#include "platform/report/PageStore.h"
#include "tests/support/DialogScript.h"
#include "tests/support/RecordingProgram.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace BuscaIndice;

class tst_NBuscaPos : public QObject
{
    Q_OBJECT

    std::unique_ptr<Tdm1> dm;
    std::unique_ptr<TFrmBuscaIdx> janela;
    QTemporaryDir m_dir;

    QLineEdit *Edit2() const { return w<QLineEdit>(janela.get(), "Edit2"); }
    QLineEdit *posicao() const { return w<QLineEdit>(janela.get(), "posicao"); }
    QTableView *grade() const { return w<QTableView>(janela.get(), "DBGrid1"); }

    QStringList descricoes() const
    {
        QStringList out;
        for (const Linha &l : janela->Resultado().linhas())
            out << l.descricao;
        return out;
    }

    void busca(const QString &texto)
    {
        janela->Limpar();
        Edit2()->setText(texto);
        janela->Localizar();
    }

    // Selects the result line holding `descricao`.
    void escolhe(const QString &descricao)
    {
        const int linha = int(descricoes().indexOf(descricao));
        QVERIFY2(linha >= 0, qPrintable(descricoes().join('|')));
        grade()->setCurrentIndex(grade()->model()->index(linha, 0));
        grade()->selectRow(linha);
    }

private slots:
    void initTestCase()
    {
        TestServer::instance();
        dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
        QVERIFY(dm->DataModuleCreate({"Velmora"}));
        janela = std::make_unique<TFrmBuscaIdx>(*dm);
        janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(janela.get()));
    }
    void cleanupTestCase()
    {
        janela.reset();
        dm.reset();
    }

    // The first pass sends the start-of-item patterns (11 prefixes, each with the 115 separator
    // and plural endings, 116 when the text holds a blank), the second the whole-word ones (8
    // prefixes with the 23 separator endings): each list behind a test of the text alone and
    // each prefix's patterns behind a test of that prefix and the text (the 11 prefixes of the
    // first pass stand at the start: those of one length, 6 lengths, share their endings), once
    // per table.
    void padroes()
    {
        QCOMPARE(SelecionaInicio("CAVALO", false).valores.size(), 2 * (1 + 1 + 11 + 6 * 115));
        QCOMPARE(SelecionaInicio("CAVALOS VIVOS", false).valores.size(),
                 2 * (1 + 1 + 11 + 6 * 116));
        const Consulta palavra = SelecionaPalavraInteira("CAVALO", false);
        QCOMPARE(palavra.valores.size(), 2 * (1 + 185 + 8));
        QCOMPARE(palavra.valores.at(1).toString(), QStringLiteral("CAVALO"));
        QCOMPARE(palavra.valores.at(2).toString(), QStringLiteral("% CAVALO%"));
        QCOMPARE(palavra.valores.at(3).toString(), QStringLiteral("% CAVALO %"));
        QCOMPARE(palavra.valores.at(193).toString(), QStringLiteral("%<CAVALO"));
        QVERIFY(SelecionaTodas("X", true).sql.endsWith("LIMIT 100"));
        QCOMPARE(SelecionaTodas("100%_\\", false).valores.at(0).toString(),
                 QStringLiteral("%100\\%\\_\\\\%"));
    }

    void limparCaracteres_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("limpo");
        QTest::newRow("locants") << "1,2-Dicloroetano"
                                 << "Dicloroetano";
        QTest::newRow("level marks") << "-- Outros"
                                     << " Outros";
        QTest::newRow("quote") << "\"Notebook\" (portátil)"
                               << "Notebook\" (portátil)";
        QTest::newRow("bracket is in the range") << "[rígido]"
                                                 << "[rígido]";
        QTest::newRow("nothing qualifies") << "123-4"
                                           << "";
    }
    void limparCaracteres()
    {
        QFETCH(QString, texto);
        QFETCH(QString, limpo);
        QCOMPARE(LimparCaracteres(texto), limpo);
    }

    // A line counts once per position, description and address; a later pass keeps the first
    // pass's number, which sorts first.
    void lista()
    {
        Lista l;
        QVERIFY(l.adiciona("0101", " Cavalos ", 1, "", 2));
        QVERIFY(!l.adiciona("0101", "Cavalos", 9, "", 0));
        QVERIFY(l.adiciona("0101", "Cavalos", 2, "https://www.example.com", 2));
        QVERIFY(l.adiciona("0102", "cavalos", 3, "", 2));
        QVERIFY(l.adiciona("0103", "1,2-Zebras", 4, "", 0));
        QVERIFY(l.adiciona("0100", "- Asnos", 5, "", 1));
        l.ordena(false);
        QStringList ordem;
        for (const Linha &linha : l.linhas())
            ordem << QString::number(linha.c);
        QCOMPARE(ordem, (QStringList{"4", "5", "1", "2", "3"}));
        l.ordena(true);
        ordem.clear();
        for (const Linha &linha : l.linhas())
            ordem << linha.posicao;
        QCOMPARE(ordem, (QStringList{"0103", "0100", "0101", "0101", "0102"}));
        QCOMPARE(l.linhas().at(0).tipo, 0);
        QCOMPARE(TextoOcorrencias(0),
                 QString::fromUtf8("Nenhuma ocorrências para o termo digitado."));
        QCOMPARE(TextoOcorrencias(1), QString::fromUtf8("Foi encontrada 1 ocorrência."));
        QCOMPARE(TextoOcorrencias(3), QString::fromUtf8("Foram encontradas 3 ocorrências."));
    }

    // Every column is wide enough for its caption in this screen's fonts.
    void titulosCabem()
    {
        busca("CAVALO");
        const QHeaderView *titulos = grade()->horizontalHeader();
        for (int coluna = 0; coluna < titulos->count(); ++coluna)
            QVERIFY2(titulos->sectionSize(coluna) >= titulos->sectionSizeHint(coluna),
                     qPrintable(grade()->model()->headerData(coluna, Qt::Horizontal).toString()));
    }

    // A word at the start of descriptions of the index and of the tariff, its plural included,
    // in the order of the cleaned descriptions.
    void buscaNasDuasTabelas()
    {
        DialogScript dialogs;
        busca("cavalo");
        QCOMPARE(descricoes(), (QStringList{"- Cavalos:", "Cavalos reprodutores de raça pura",
                                            "Cavalos, asininos e muares, vivos."}));
        QCOMPARE(w<QLabel>(janela.get(), "lbOcorrencia")->text(),
                 QString::fromUtf8("Foram encontradas 3 ocorrências."));
        QVERIFY(janela->ResultadoAtivo());
        QCOMPARE(grade()->selectionModel()->selectedRows().size(), 1);
        QVERIFY(dialogs.seen().isEmpty());

        // Ordered by position instead, at the next search.
        w<QComboBox>(janela.get(), "ComboBox1")->setCurrentIndex(0);
        busca("CAVALO");
        QCOMPARE(janela->Resultado().linhas().at(0).posicao, QStringLiteral("0101"));
        w<QComboBox>(janela.get(), "ComboBox1")->setCurrentIndex(1);
    }

    // Without hits at the start, every occurrence is tried by itself; a line of the index equal
    // to a tariff line shows once. Without any hit the user is told once and the box emptied.
    void semResultado()
    {
        DialogScript dialogs;
        busca("REPRODUTORES");
        QCOMPARE(descricoes().size(), 3);
        QVERIFY(descricoes().contains("Cavalos reprodutores de raça pura"));
        QCOMPARE(descricoes().count("-- Reprodutores de raça pura"), 2); // 0101.21.00, 0102.21
        for (const Linha &l : janela->Resultado().linhas())
            QCOMPARE(l.tipo, 2);
        QVERIFY(dialogs.seen().isEmpty());

        busca("XYZWQ");
        QCOMPARE(dialogs.seen().size(), 1);
        QVERIFY(dialogs.texts().at(0).startsWith(QString::fromUtf8("Descrição não encontrada.")));
        QVERIFY(Edit2()->text().isEmpty());
        QVERIFY(!janela->ResultadoAtivo());
        QCOMPARE(w<QComboBox>(janela.get(), "inteira")->currentIndex(), 0);

        dialogs.clear();
        janela->Limpar();
        janela->Localizar();
        QCOMPARE(dialogs.seen().size(), 1); // both boxes empty
    }

    // What the user types is found literally, LIKE's own characters and quotes included.
    void caracteresEspeciais_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("achadas");
        QTest::newRow("percent") << "100%" << QStringList{"Fios com 100% de algodão"};
        QTest::newRow("underscore") << "FIOS_DE" << QStringList{"Fios_de algodão"};
        QTest::newRow("quote and backslash") << "D'AGUA\\" << QStringList{};
    }
    void caracteresEspeciais()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, achadas);
        DialogScript dialogs;
        busca(texto);
        QCOMPARE(descricoes(), achadas);
    }

    // The position box writes the dots; a search by position lists what starts with it; one
    // without hits empties both boxes without a message.
    void posicaoPorTeclas()
    {
        DialogScript dialogs;
        janela->Limpar();
        posicao()->setFocus();
        QTest::keyClicks(posicao(), "010121009");
        QCOMPARE(posicao()->text(), QStringLiteral("0101.21.00"));
        QTest::keyClick(posicao(), Qt::Key_Backspace);
        QCOMPARE(posicao()->text(), QStringLiteral("0101.21.0"));
        QTest::keyClick(posicao(), Qt::Key_Backspace);
        QCOMPARE(posicao()->text(), QStringLiteral("0101.21"));
        QTest::keyClicks(posicao(), "x");
        QCOMPARE(posicao()->text(), QStringLiteral("0101.21"));
        QTest::keyClick(posicao(), Qt::Key_Return);
        QCOMPARE(descricoes(), (QStringList{"-- Reprodutores de raça pura",
                                            "Cavalos reprodutores de raça pura"}));

        janela->Limpar();
        QTest::keyClicks(posicao(), "9999");
        QTest::keyClick(posicao(), Qt::Key_Return);
        QVERIFY(posicao()->text().isEmpty());
        QVERIFY(Edit2()->text().isEmpty());
        QVERIFY(dialogs.seen().isEmpty());
    }

    // A double click takes the main window's tariff to the line, reloading its scope when the
    // line is outside, and closes the search; a position the tariff lacks is told and the
    // search stays.
    void irParaLinha()
    {
        DialogScript dialogs;
        dm->RecarregaEscopo("01%");
        busca("ACUCAR");
        escolhe("Açúcar de cana, bruto");
        janela->DBGrid1DblClick();
        QCOMPARE(dm->QTEC().field("posicao").asString(), QStringLiteral("1701.14.00"));
        QVERIFY(!janela->isVisible());
        QVERIFY(dialogs.seen().isEmpty());

        janela->show();
        busca("DICLOROETANO");
        escolhe("1,2-Dicloroetano");
        janela->DBGrid1DblClick();
        QCOMPARE(dialogs.texts(), QStringList{QString::fromUtf8("Posição não encontrada!")});
        QVERIFY(janela->isVisible());

        // No result stands after Limpar: a double click does nothing.
        janela->Limpar();
        janela->DBGrid1DblClick();
        QVERIFY(janela->isVisible());
    }

    // The list printed with only the selected line, and mailed; printing an empty list or no
    // selection is refused.
    void impressao()
    {
        const RecordingProgram mail(m_dir.path(), "xdg-email");
        QVERIFY(mail.ok());
        TMapiControl::setProgram(mail.path());
        std::shared_ptr<const report::PageStore> paginas;
        TRelTEC::SetPreviewBanda(
            [&](std::shared_ptr<const report::PageStore> p, QWidget *) { paginas = p; });
        const auto volta = qScopeGuard([] {
            TMapiControl::setProgram({});
            TRelTEC::SetPreviewBanda({});
        });

        DialogScript dialogs;
        busca("XYZWQ");
        dialogs.clear();
        w<QAbstractButton>(janela.get(), "btnImprimir")->click();
        QCOMPARE(dialogs.texts(),
                 QStringList{QString::fromUtf8("Não é possível imprimir com um consulta vazia.")});

        busca("CAVALO");
        escolhe("Cavalos, asininos e muares, vivos.");
        dialogs.clear();
        bool selecionadas = true;
        QTimer::singleShot(0, this, [&] {
            auto *dlg = qobject_cast<TfrmAbreRelIndice *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            // One selected line: all of them is the choice at first.
            selecionadas = w<QRadioButton>(dlg, "rbSelecionadas")->isChecked();
            w<QRadioButton>(dlg, "rbSelecionadas")->setChecked(true);
            w<QAbstractButton>(dlg, "btnImprimir")->click();
        });
        w<QAbstractButton>(janela.get(), "btnImprimir")->click();
        QVERIFY(!selecionadas);
        QVERIFY2(dialogs.seen().isEmpty(), qPrintable(dialogs.texts().join('|')));
        QVERIFY(paginas);
        const QString arquivo = m_dir.filePath("indice.pdf");
        paginas->writePdf(arquivo);
        const QString texto = PdfText(arquivo).simplified();
        QVERIFY2(texto.contains("Cavalos, asininos e muares, vivos."), qPrintable(texto));
        QVERIFY2(!texto.contains("Cavalos reprodutores"), qPrintable(texto));
        QVERIFY2(texto.contains(QString::fromUtf8("Relatório \"Classificação de Mercadorias\"")),
                 qPrintable(texto));
        QVERIFY(texto.contains(QString::fromUtf8("Página 1 de 1")));

        // Mail mode: the other button, the subject of the index.
        QString botao;
        QTimer::singleShot(0, this, [&] {
            auto *dlg = qobject_cast<TfrmAbreRelIndice *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            auto *email = w<QAbstractButton>(dlg, "btnEmail");
            botao = email->isVisibleTo(dlg) ? email->text() : QString();
            email->click();
        });
        w<QAbstractButton>(janela.get(), "btnEmail")->click();
        QCOMPARE(botao, QStringLiteral("E&mail"));
        QVERIFY(!dm->ModoEmail);
        const QStringList args = mail.arguments();
        QVERIFY2(args.contains("[TEC] - Indice"), qPrintable(args.join('|')));
        QCOMPARE(PdfPageSizes(args.value(args.indexOf("--attach") + 1)).size(), 1);

        // "Somente selecionadas" with nothing selected stays in the dialog.
        grade()->clearSelection();
        QStringList avisos;
        QTimer::singleShot(0, this, [&] {
            auto *dlg = qobject_cast<TfrmAbreRelIndice *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            w<QRadioButton>(dlg, "rbSelecionadas")->setChecked(true);
            w<QAbstractButton>(dlg, "btnImprimir")->click();
            avisos = dialogs.texts();
            if (dlg->isVisible())
                dlg->reject();
        });
        dialogs.clear();
        w<QAbstractButton>(janela.get(), "btnImprimir")->click();
        QCOMPARE(avisos, QStringList{QString::fromUtf8("Não existe Linhas selecionadas")});
    }

    // Closing keeps the boxes in the settings.
    void salvaPesquisa()
    {
        DialogScript dialogs;
        busca("CAVALO");
        janela->close();
        QCOMPARE(ReadIni("INDICE", "LastDescricao", "-"), QStringLiteral("CAVALO"));
        QCOMPARE(ReadIni("INDICE", "LastOpcao", "-"), QStringLiteral("0"));
        QCOMPARE(ReadIni("INDICE", "LastPosicao", "-"), QString());
    }
};

QTEST_MAIN(tst_NBuscaPos)
#include "tst_NBuscaPos.moc"
