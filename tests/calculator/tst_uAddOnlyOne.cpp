// The single-addition worksheet window, driven by its controls' names against the private
// server: a worksheet entered, calculated, saved, reopened and left; Ex lines, debits, the
// quotation date with typed rates, red rates, an interrupted save.

#include "DravikDb.h"

#include "browser/OBS.h"
#include "calculator/Controles.h"
#include "calculator/DataForm.h"
#include "calculator/GradeTributos.h"
#include "calculator/QuadroValores.h"
#include "calculator/calculo/Arredondamento.h"
#include "calculator/calculo/Formatos.h"
#include "calculator/uAddOnlyOne.h"
#include "calculator/uDataCotacao.h"
#include "calculator/uDescricao.h"
#include "calculator/uDiversos.h"
#include "calculator/uExs.h"
#include "calculator/uItemDiversos.h"
#include "calculator/uaddComentario.h"
#include "common/About.h"
#include "common/Ajuda.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/Atalhos.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Formulario.h"
#include "tests/support/Tabulacao.h"
#include "tests/support/Widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kEstacao = QStringLiteral("st");

} // namespace

class tst_uAddOnlyOne : public QObject
{
    Q_OBJECT

    std::unique_ptr<TdmCalculo> dm;
    std::unique_ptr<dravik::Tdm1> tarifa;
    std::unique_ptr<TfrmAddOnlyOne> frm;

    template <typename T> T *w(const char *nome)
    {
        T *achado = frm->findChild<T *>(QLatin1String(nome));
        if (!achado)
            qFatal("no %s", nome);
        return achado;
    }
    CampoValor *v(const char *nome) { return w<CampoValor>(nome); }
    QLineEdit *e(const char *nome) { return w<QLineEdit>(nome); }
    QLabel *l(const char *nome) { return w<QLabel>(nome); }
    void clica(const char *nome) { w<QAbstractButton>(nome)->click(); }

    // The window on the station's working rows, loaded.
    void abre(int tag, const std::optional<PreenchimentoForma> &preenchimento = {})
    {
        frm = std::make_unique<TfrmAddOnlyOne>(*dm, *tarifa);
        frm->SetTag(tag);
        if (preenchimento)
            frm->Preenche(*preenchimento);
        frm->show();
        frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frm.get()));
        QTRY_VERIFY(!e("edtAcesso")->text().isEmpty());
    }
    void nova()
    {
        dm->NovaPlanilha(TipoPlanilha::AdicaoUnica);
        abre(0);
    }
    void reabre(const QString &codigo)
    {
        dm->ApagaTrabalhoEstacao();
        const auto salva = dm->LocalizaPlanilha(codigo);
        QVERIFY(salva);
        dm->CopiaParaTrabalho(*salva);
        abre(1, PreencheForma(dm->tbPlanilhaAtu(), &dm->tbItensAtu()));
    }
    // A dialog that closed may leave no window active; focus moves only in an active one.
    void ativa()
    {
        if (!Formulario::Ativa(frm.get()))
            qFatal("the worksheet window does not become active");
    }
    // Typing into a box and leaving it, as the user does.
    void digita(QWidget *campo, const QString &texto, QWidget *proximo)
    {
        Formulario::Digita(campo, texto, proximo);
    }
    void ncm(const QString &digitos) { digita(e("EDTncm"), digitos, v("valor4")); }
    void linha(const char *valorNome, double quanto, const char *moedaNome, const QString &moeda)
    {
        v(valorNome)->setValor(quanto);
        digita(e(moedaNome), moeda, v(valorNome));
    }
    void escolheTipo(const char *combo, int indice, QWidget *proximo)
    {
        auto *c = w<QComboBox>(combo);
        c->setFocus();
        while (c->currentIndex() < indice)
            QTest::keyClick(c, Qt::Key_Down);
        proximo->setFocus();
    }
    QStringList quadro()
    {
        QStringList textos;
        for (QLabel *label : w<QuadroValores>("quadro")->findChildren<QLabel *>())
            textos << label->objectName() + QLatin1Char('=') + label->text();
        for (const char *nome : {"lbtotplanilhabr", "lbtotplanilhausd", "lbtotplanilhame", "lbME6"})
            textos << QLatin1String(nome) + QLatin1Char('=') + l(nome)->text();
        return textos;
    }

    // The worked example of the calculation rules, entered through the window: FOB 10 000,
    // freight 1 000 and insurance 100 in dollars at 5, capatazia 200 in reais; II 14 and IPI
    // 10 typed, PIS 2,1 and COFINS 9,65 from the tariff; ICMS 18 on II, IPI, PIS and COFINS.
    void exemplo()
    {
        nova();
        ncm(QStringLiteral("17011400"));
        QCOMPARE(e("EDTncm")->text(), QStringLiteral("1701.14.00"));
        QCOMPARE(l("lbUnidade")->text(), QStringLiteral("KG"));
        QCOMPARE(l("lbPercII")->text(), QStringLiteral("16"));
        v("valor4")->setValor(450);
        linha("valor1", 10000, "moeda1", QStringLiteral("220"));
        QCOMPARE(v("cotacao1")->valor(), 5.0);
        QCOMPARE(l("lbDescFOB")->text(), QStringLiteral("DOLAR DOS EUA"));
        linha("valor2", 1000, "moeda2", QStringLiteral("220"));
        linha("ValorSeguro", 100, "EDMoeda", QStringLiteral("220"));
        linha("valor3", 200, "moeda3", QStringLiteral("790"));
        escolheTipo("TipoII", 1, v("valor1"));
        digita(v("lbPercII2"), QStringLiteral("14"), v("valor1"));
        escolheTipo("TipoIPI", 1, v("valor1"));
        digita(v("lbPercIpi2"), QStringLiteral("10"), v("valor1"));
        QVERIFY(v("lbpercIcms2")->property("vermelho").toBool());
        digita(v("lbpercIcms2"), QStringLiteral("18"), v("valor1"));
        QVERIFY(!v("lbpercIcms2")->property("vermelho").toBool());
        w<QCheckBox>("IncideSISCOMEX")->setChecked(false);
        clica("btnCalculo");
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        DialogScript settingsCreated;
        TestServer::instance();
    }
    void init()
    {
        TestServer::instance().resetDatabase();
        dm = startCalculo({QStringLiteral("0"), kEstacao});
        tarifa = std::make_unique<dravik::Tdm1>(nullptr, [](bool) {});
        tarifa->DataModuleCreate();
    }
    void cleanup()
    {
        frm.reset();
        tarifa.reset();
        dm.reset();
    }

    void janela()
    {
        DialogScript dialogs;
        nova();
        QCOMPARE(frm->size(), QSize(841, 551));
        QCOMPARE(frm->windowTitle(), QStringLiteral("ZEV - Ovudid Aruruze Varod     ESTIMATIVA DO "
                                                    "CÁLCULO DA IMPORTAÇÃO     ") +
                                         QString::fromUtf8(kNomeEditora));
        for (const auto &[botao, dica] : {std::pair{"RxSpeedButton5", "Imprimir planilha"},
                                          {"RxSpeedButton4", "Enviar esta planilha por e-mail"},
                                          {"BtnNesh", "Gerar planilha no formato xls"}})
            QCOMPARE(w<QAbstractButton>(botao)->toolTip(), QString::fromUtf8(dica));
        const QStringList ambiguos = Atalhos::Ambiguos(frm.get());
        QVERIFY2(ambiguos.isEmpty(), qPrintable(ambiguos.join(QStringLiteral("; "))));
        // A new worksheet: the station's defaults, the quotation date of the list, the code.
        QCOMPARE(e("edtAcesso")->text(), QStringLiteral("0000010002"));
        QVERIFY(!e("edtCotacao")->text().isEmpty());
        QVERIFY(w<QCheckBox>("IncideSISCOMEX")->isChecked());
        QVERIFY(!w<QCheckBox>("IncideARM")->isChecked());
        QCOMPARE(v("TXArmazenagem")->valor(), 1.0);
        QCOMPARE(v("edtSiscomex")->text(), QStringLiteral("154,23"));
        // The tax values and the debits' total show 0 as a figure.
        for (const char *nome : {"lbPercII2", "lbPercIpi2", "lbPercPIS2", "lbPercCofins2",
                                 "lbpercIcms2", "EDTTOTDIVERSOS"})
            QVERIFY2(v(nome)->text() == QLatin1String("0,00"), nome);
        QCOMPARE(w<QTabWidget>("PageControl1")->tabText(1), QStringLiteral("Impostos / Multas"));
        // Texts are cut where their columns end, at the edit.
        QCOMPARE(w<QComboBox>("edtPlanilha")->lineEdit()->maxLength(), 40);
        QCOMPARE(w<QComboBox>("edtUsuario")->lineEdit()->maxLength(), 20);
        QCOMPARE(e("edtArquivo")->maxLength(), 20);
        QCOMPARE(e("edtDesc")->maxLength(), 40);
        // The file name refuses what a file name cannot hold, and says so.
        digita(e("edtArquivo"), QStringLiteral("a:b?c"), v("valor1"));
        QCOMPARE(e("edtArquivo")->text(), QStringLiteral("ABC"));
        QTRY_COMPARE(dialogs.texts().filter(QStringLiteral("O nome do arquivo não pode")).size(),
                     2);
        dialogs.clear();
        // Sea transport: the merchant-navy choice and the other AFRMM expenses show.
        w<QRadioButton>("MT1")->setChecked(true);
        QVERIFY(!w<QWidget>("MM")->isHidden());
        QCOMPARE(v("TXArmazenagem")->valor(), 0.42);
        QVERIFY(w<QRadioButton>("MM0")->isChecked());
        w<QRadioButton>("MT2")->setChecked(true);
        QVERIFY(w<QWidget>("MM")->isHidden());
        QCOMPARE(v("TXArmazenagem")->valor(), 0.0);
        QVERIFY(dialogs.texts().isEmpty());
    }

    // Every figure the window shows is what the calculation gives for the same inputs: the
    // worked example of the rules, to the centavo, and stored in the working addition.
    void calcularComoNaRegra()
    {
        DialogScript dialogs;
        exemplo();
        QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(l("lbMercadoria")->text(), QStringLiteral("50.000,00"));
        QCOMPARE(l("lbCif")->text(), QStringLiteral("55.500,00"));
        QCOMPARE(l("lbBaseIIBR")->text(), QStringLiteral("55.700,00"));
        QCOMPARE(l("lbII")->text(), QStringLiteral("7.798,00"));
        QCOMPARE(l("lbBaseIPIBR")->text(), QStringLiteral("63.498,00"));
        QCOMPARE(l("lbipiBR")->text(), QStringLiteral("6.349,80"));
        QCOMPARE(l("lbPIS")->text(), QStringLiteral("1.169,70"));
        QCOMPARE(l("lbCofins")->text(), QStringLiteral("5.375,05"));
        QCOMPARE(l("lbArmBR")->text(), QStringLiteral("557,00"));
        QCOMPARE(l("lbSiscomexBR")->text(), QStringLiteral("154,23"));
        QCOMPARE(l("lbbaseICMSBR")->text(), QStringLiteral("76.392,55"));
        QCOMPARE(l("lbicms")->text(), QStringLiteral("16.769,10"));
        QCOMPARE(l("lbImpostosBR")->text(), QStringLiteral("37.461,65"));
        QCOMPARE(l("lbTotalBR")->text(), QStringLiteral("93.872,88"));
        QCOMPARE(l("lbIIUSD")->text(), QStringLiteral("1.559,60"));
        QCOMPARE(l("lbICMSUSD")->text(), QStringLiteral("3.353,82"));
        QCOMPARE(l("lbSiscomexUSD")->text(), QStringLiteral("30,85"));
        QCOMPARE(l("lbTotalUSD")->text(), QStringLiteral("18.774,58"));
        QCOMPARE(l("lbtotplanilhabr")->text(), QStringLiteral("93.872,88"));
        QCOMPARE(l("lbFobME")->text(), QString()); // no other currency
        QCOMPARE(l("lbME")->text(), QString());

        // The same inputs through the calculation itself, cell by cell.
        calculo::EntradaAdicaoUnica entrada;
        entrada.ncm = QStringLiteral("1701.14.00");
        entrada.fob = {10000, QStringLiteral("220"), 5};
        entrada.frete = {1000, QStringLiteral("220"), 5};
        entrada.seguro = {100, QStringLiteral("220"), 5};
        entrada.capatazia = {200, QStringLiteral("790"), 1};
        entrada.peso = 450;
        entrada.qtde = 1;
        entrada.siscomex = 154.23;
        entrada.ii = {calculo::TipoTributo::AliquotaDigitada, 16, 14};
        entrada.ipi = {calculo::TipoTributo::AliquotaDigitada, 0, 10};
        entrada.pis = {calculo::TipoTributo::AliquotaTec, 2.1, 2.1};
        entrada.cofins = {calculo::TipoTributo::AliquotaTec, 9.65, 9.65};
        entrada.icms = {calculo::TipoIcms::Aliquota, 18};
        entrada.taxaArmazenagem = 1;
        entrada.marinhaIncide = false;
        entrada.incide = {true, true, true, true, false, false, false, false};
        entrada.cotacaoUsd = 5;
        const calculo::ResultadoCalculo r = calculo::calculoAdicaoUnica(entrada);
        QVERIFY(r.status.calculado());
        auto *grade = w<QuadroValores>("quadro");
        for (size_t i = 0; i < calculo::Quadro::linhas.size(); ++i) {
            const calculo::Valor &esperado = r.quadro.*calculo::Quadro::linhas[i].valor;
            QCOMPARE(grade->celula(int(i), QuadroValores::BR)->text(), valor(esperado.br));
            QCOMPARE(grade->celula(int(i), QuadroValores::USD)->text(), valor(esperado.usd));
            if (QLabel *p = grade->celula(int(i), QuadroValores::Percentual);
                p && calculo::Quadro::linhas[i].temPercentual)
                QCOMPARE(p->text(), valor(esperado.perc));
        }
        // Stored in the working addition: the figures and the rates each tax used.
        QCOMPARE(scalar("SELECT CONCAT_WS('/', TOTALITEMBR, VALORIIBR, VALORICMSUSD, PERCII, "
                        "TIPOII, PERCIPI, PERCPIS, PERCICMS, TECII) FROM itematual WHERE ip = 'st'")
                     .toString(),
                 QStringLiteral("93872.88/7798/3353.82/14/1/10/2.1/18/16"));
        QCOMPARE(scalar("SELECT CONCAT_WS('/', VALORFOB, MOEDAFOB, SISCOMEX, QTDEADICAO, "
                        "COALESCE(SWIFT, ''), COTACAOUSD) FROM planilhatual WHERE ip = 'st'")
                     .toString(),
                 QStringLiteral("10000/220/154.23/1//5"));
    }

    // Saved, closed and opened again: every figure and typed rate comes back.
    void salvaFechaEReabre()
    {
        DialogScript dialogs;
        exemplo();
        const QStringList antes = quadro();
        w<QComboBox>("edtPlanilha")->setEditText(QStringLiteral("IMPORTADORA NOVA"));
        w<QComboBox>("edtUsuario")->setEditText(QStringLiteral("ANA"));
        e("edtArquivo")->setText(QStringLiteral("ACUCAR"));
        v("edtQtde")->setValor(25);
        clica("RxSpeedButton2");
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Planilha gravada com sucesso!")});
        QVERIFY(!frm->isVisible());
        QCOMPARE(conta(QStringLiteral("planilhatual"), QStringLiteral("ip = 'st'")), 0);
        QCOMPARE(conta(QStringLiteral("planilha"), QStringLiteral("ID = 10002")), 1);
        QCOMPARE(conta(QStringLiteral("item"), QStringLiteral("PLANILHA = 10002")), 1);
        frm.reset();

        dialogs.clear();
        reabre(QStringLiteral("0000010002"));
        QCOMPARE(quadro(), antes);
        QCOMPARE(v("lbPercII2")->valor(), 14.0);
        QCOMPARE(w<QComboBox>("TipoII")->currentIndex(), 1);
        QVERIFY(!v("lbPercII2")->isReadOnly());
        QCOMPARE(v("lbPercIpi2")->valor(), 10.0);
        QCOMPARE(v("lbpercIcms2")->valor(), 18.0);
        QCOMPARE(w<QComboBox>("edtPlanilha")->currentText(), QStringLiteral("IMPORTADORA NOVA"));
        QCOMPARE(v("edtQtde")->valor(), 25.0);
        QCOMPARE(scalar("SELECT QTDE FROM itematual WHERE planilha = 10002").toInt(), 25);
        QVERIFY(dialogs.texts().isEmpty());

        // Saved again as a new worksheet: the one it came from stays as it was.
        dialogs.answer(QMessageBox::Yes);
        clica("RxSpeedButton2");
        QCOMPARE(dialogs.texts(),
                 (QStringList{QStringLiteral("Deseja salvar como uma nova planilha?"),
                              QStringLiteral("Planilha gravada com sucesso!")}));
        QCOMPARE(conta(QStringLiteral("planilha"), QStringLiteral("ID = 10003")), 1);
        QCOMPARE(conta(QStringLiteral("planilha"), QStringLiteral("ID = 10002")), 1);
    }

    // A saved worksheet missing what the calculation needs (a hand edit, an old file): Calcular
    // asks for it as the save does, on the page that holds it, instead of showing zeros.
    void planilhaDanificada_data()
    {
        QTest::addColumn<QString>("dano");
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("campo");
        QTest::newRow("NCM") << "UPDATE item SET NCM = NULL WHERE ID = 10000"
                             << "a posição NCM."
                             << "EDTncm";
        QTest::newRow("FOB") << "UPDATE planilha SET VALORFOB = NULL WHERE ID = 10000"
                             << "o valor FOB."
                             << "valor1";
        QTest::newRow("moeda FOB") << "UPDATE planilha SET MOEDAFOB = NULL WHERE ID = 10000"
                                   << "a moeda FOB."
                                   << "moeda1";
        QTest::newRow("peso") << "UPDATE planilha SET PESO = NULL WHERE ID = 10000"
                              << "o PESO."
                              << "valor4";
    }
    void planilhaDanificada()
    {
        QFETCH(QString, dano);
        QFETCH(QString, pedido);
        QFETCH(QString, campo);
        TestServer::instance().exec(dano);
        DialogScript dialogs;
        reabre(QStringLiteral("0000010000"));
        dialogs.clear();
        clica("btnCalculo");
        QCOMPARE(dialogs.texts(),
                 QStringList{QStringLiteral("CAMPO OBRIGATÓRIO NÃO PREENCHIDO\rPor favor, entre "
                                            "com ") +
                             pedido});
        QTRY_COMPARE(QApplication::focusWidget(), w<QWidget>(qPrintable(campo)));
        QCOMPARE(l("lbtotplanilhabr")->text(), QStringLiteral("0,00"));
    }

    void cancelaESai()
    {
        DialogScript dialogs;
        nova();
        clica("btnCancelar");
        QVERIFY(dialogs.texts().isEmpty());
        QCOMPARE(conta(QStringLiteral("planilhatual"), QStringLiteral("ip = 'st'")), 0);
        frm.reset();

        nova();
        v("valor1")->setValor(10);
        dialogs.answer(QMessageBox::No);
        frm->close();
        QVERIFY(frm->isVisible());
        QCOMPARE(conta(QStringLiteral("itematual"), QStringLiteral("ip = 'st' AND VALORFOB = 10")),
                 1);
        dialogs.answer(QMessageBox::Yes);
        QTest::keyClick(v("valor1"), Qt::Key_Escape);
        QCOMPARE(dialogs.texts().size(), 2);
        QVERIFY(dialogs.texts().at(1).startsWith(
            QStringLiteral("Este procedimento irá sair da tela sem salvar")));
        QVERIFY(!frm->isVisible());
        QCOMPARE(conta(QStringLiteral("itematual"), QStringLiteral("ip = 'st'")), 0);
    }

    // A position with Ex lines: the chooser opens; a double click keeps the line for the item,
    // and a later code with several lines opens it again.
    void linhasEx()
    {
        DialogScript dialogs;
        nova();
        Formulario::QuandoAbrir<dravik::TfrmExs>([](dravik::TfrmExs &chooser) {
            auto *grade = chooser.findChild<QTableView *>(QStringLiteral("frmfrm"));
            const QModelIndex ex004 = grade->model()->index(4, 0);
            grade->setCurrentIndex(ex004);
            chooser.frmfrmDblClick();
        });
        ncm(QStringLiteral("84713012"));
        QCOMPARE(frm->IdEscolhido(), 52);
        QCOMPARE(l("lbPercII")->text(), QStringLiteral("2"));
        QCOMPARE(w<QPlainTextEdit>("Memo2")->toPlainText(),
                 QStringLiteral("Ex 004 - Ex-tarifário de bens de informática"));
        QCOMPARE(l("lbUnidade")->text(), QStringLiteral("UN")); // from the position's own line
        QCOMPARE(scalar("SELECT CONCAT_WS('/', C, TIPO, PERCII, PERCIPI, NVE) FROM itematual "
                        "WHERE ip = 'st'")
                     .toString(),
                 QStringLiteral("52/42/2/15/NÃO"));

        bool abriu = false;
        Formulario::QuandoAbrir<dravik::TfrmExs>([&abriu](dravik::TfrmExs &chooser) {
            abriu = true;
            chooser.reject();
        });
        ncm(QStringLiteral("84181000"));
        QCOMPARE(e("EDTncm")->text(), QStringLiteral("8418.10.00"));
        QVERIFY(abriu);
        QCOMPARE(scalar("SELECT C FROM itematual WHERE ip = 'st'").toInt(), 42);
        QVERIFY(dialogs.texts().isEmpty());
    }

    // Added, changed, deleted; converted by the dollar rate when entered and rounded by the
    // calculation.
    void debitos()
    {
        DialogScript dialogs;
        exemplo();
        w<QTabWidget>("PageControl1")->setCurrentWidget(w<QWidget>("TabSheet5"));
        clica("btnNovo");
        QVERIFY(!w<QWidget>("btnNovo")->isEnabled());
        digita(e("edtDesc"), QStringLiteral("despachante"), v("edttotal"));
        // A debit may be a credit: its amount, unlike the others, takes a minus.
        digita(v("edttotal"), QStringLiteral("-5"), e("edtDesc"));
        QCOMPARE(v("edttotal")->valor(), -5.0);
        v("edttotal")->setValor(1000.01);
        dialogs.answer(QMessageBox::Yes);
        clica("btngravar");
        QCOMPARE(dialogs.texts().last(),
                 QStringLiteral("Inclusão concluída com sucesso!\rDeseja incluir novo item?"));
        QCOMPARE(scalar("SELECT CONCAT_WS('/', Descricao, ValorBR, ValorUSD) FROM debitoatual "
                        "WHERE ip = 'st'")
                     .toString(),
                 QStringLiteral("DESPACHANTE/1000.01/200.002"));
        e("edtDesc")->setText(QStringLiteral("FRETE"));
        v("edttotal")->setValor(0);
        clica("btngravar");
        QCOMPARE(dialogs.texts().last(), QStringLiteral("CAMPO OBRIGATÓRIO NÃO PREENCHIDO\rPor "
                                                        "favor, entre com o Valor do Item"));
        v("edttotal")->setValor(250);
        dialogs.answer(QMessageBox::No);
        clica("btngravar");
        QVERIFY(!w<QWidget>("pnNovoDebito")->isVisibleTo(frm.get()));
        QCOMPARE(v("EDTTOTDIVERSOS")->valor(), 1250.01);
        // Closing the panel showed "Totais", which calculates: every debit rounded.
        QCOMPARE(
            scalar("SELECT GROUP_CONCAT(ValorUSD ORDER BY Descricao) FROM debitoatual").toString(),
            QStringLiteral("200,50"));
        QCOMPARE(l("lbOutrosBR")->text(), QStringLiteral("1.250,01"));
        QCOMPARE(l("lbTotalBR")->text(), valor(93872.88 + 1250.01));

        w<QTabWidget>("PageControl1")->setCurrentWidget(w<QWidget>("TabSheet5"));
        dm->tbDiversosAtu().locate(QStringLiteral("Descricao"), QStringLiteral("FRETE"));
        clica("btnAltItem");
        QCOMPARE(e("edtDesc")->text(), QStringLiteral("FRETE"));
        v("edttotal")->setValor(300);
        clica("btngravar");
        QCOMPARE(scalar("SELECT ValorBR FROM debitoatual WHERE Descricao = 'FRETE'").toDouble(),
                 300.0);
        w<QTabWidget>("PageControl1")->setCurrentWidget(w<QWidget>("TabSheet5"));
        clica("btnExcItem");
        QCOMPARE(conta(QStringLiteral("debitoatual"), QStringLiteral("ip = 'st'")), 1);
        QCOMPARE(v("EDTTOTDIVERSOS")->valor(), 1000.01);
    }

    // Amounts of twelve digits in three currencies: every caption and figure of "Totais" shows
    // whole within the window's fixed width.
    void totaisGrandesInteiros()
    {
        DialogScript dialogs;
        exemplo();
        v("valor1")->setValor(123456789012);
        linha("valor2", 123456789012, "moeda2", QStringLiteral("978"));
        auto *paginas = w<QTabWidget>("PageControl1");
        paginas->setCurrentWidget(w<QWidget>("TabSheet3"));
        QTRY_VERIFY(l("lbTotalME")->text().size() >= 18);
        QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join('|')));
        QCOMPARE(l("lbME")->text(), QStringLiteral("978"));
        const auto cortados = [this] {
            QStringList t;
            for (QLabel *rotulo : w<QWidget>("TabSheet3")->findChildren<QLabel *>()) {
                if (rotulo->isVisible() && rotulo->fontMetrics().horizontalAdvance(rotulo->text()) >
                                               rotulo->contentsRect().width())
                    t << rotulo->text();
            }
            return t;
        };
        // The page lays itself out again for what it now shows.
        QTRY_VERIFY2(cortados().isEmpty(), qPrintable(cortados().join(QStringLiteral(" | "))));
    }

    // The hidden "&Outros Débitos" opens the debits in a window of their own: two added (the
    // second offered after the first and saved with Enter), one changed, one deleted without a
    // question; the list in the description's order with its total, and afterwards the
    // worksheet's own total and "OUTROS DÉBITOS" cell.
    void outrosDebitosEmJanela()
    {
        DialogScript dialogs;
        exemplo(); // a dollar at 5, no other currency
        dialogs.clear();
        bool mostrou = false;
        Formulario::QuandoAbrir<TfrmDiversos>([&](TfrmDiversos &lista) {
            auto *grade = ::w<QTableView>(&lista, "DBGrid1");
            const auto linhas = [grade] {
                QStringList t;
                for (int r = 0; r < grade->model()->rowCount(); ++r)
                    t << grade->model()->index(r, 0).data().toString() + QLatin1Char('=') +
                             grade->model()->index(r, 1).data().toString();
                return t;
            };
            auto *total = ::w<CampoValor>(&lista, "edtTotal");
            QCOMPARE(total->text(), QStringLiteral("0,00"));
            QVERIFY(::w<QLineEdit>(&lista, "edtID")->isHidden());

            Formulario::QuandoAbrir<TfrmItemDiversos>([&](TfrmItemDiversos &item) {
                auto *desc = ::w<QLineEdit>(&item, "edtDesc");
                auto *valor = ::w<CampoValor>(&item, "edttotal");
                // A debit may be a credit.
                Formulario::Digita(valor, QStringLiteral("-5"), desc);
                QCOMPARE(valor->valor(), -5.0);
                QVERIFY(dialogs.seen().isEmpty());
                valor->setValor(0);
                ::w<QAbstractButton>(&item, "btngravar")->click();
                QCOMPARE(dialogs.texts().value(0),
                         QStringLiteral("CAMPO OBRIGATÓRIO NÃO PREENCHIDO\rPor favor, entre com "
                                        "a Descrição do Item"));
                // F2 chooses a common description.
                Formulario::QuandoAbrir<TfrmDescricoes>([](TfrmDescricoes &comuns) {
                    auto *descricoes = ::w<QListWidget>(&comuns, "ListBox1");
                    emit descricoes->itemDoubleClicked(descricoes->item(0));
                });
                desc->setFocus();
                QTest::keyClick(desc, Qt::Key_F2);
                QCOMPARE(desc->text(), dm->DescricaoDebito);
                QVERIFY(!desc->text().isEmpty());
                digita(desc, QStringLiteral("zeta"), valor);
                valor->setValor(100);
                dialogs.answer(QMessageBox::Yes);
                ::w<QAbstractButton>(&item, "btngravar")->click();
                QCOMPARE(dialogs.texts().value(1), QStringLiteral("Inclusão concluída com "
                                                                  "sucesso!\rDeseja incluir novo "
                                                                  "item?"));
                QVERIFY(item.isVisible());
                QCOMPARE(desc->text(), QString());
                QCOMPARE(total->text(), QStringLiteral("100,00"));
                digita(desc, QStringLiteral("alfa"), valor);
                valor->setFocus();
                QTest::keyClicks(valor, QStringLiteral("50"));
                dialogs.answer(QMessageBox::No);
                QTest::keyClick(valor, Qt::Key_Return);
            });
            ::w<QAbstractButton>(&lista, "btnNovo")->click();
            QCOMPARE(linhas(), QStringList({"ALFA=50", "ZETA=100"}));
            QCOMPARE(total->text(), QStringLiteral("150,00"));
            QCOMPARE(scalar("SELECT CONCAT_WS('/', ValorUSD, ValorME IS NULL) FROM debitoatual "
                            "WHERE ip = 'st' AND Descricao = 'ZETA'")
                         .toString(),
                     QStringLiteral("20/1"));

            grade->setCurrentIndex(grade->model()->index(1, 0));
            Formulario::QuandoAbrir<TfrmItemDiversos>([&](TfrmItemDiversos &item) {
                QCOMPARE(::w<QLineEdit>(&item, "edtDesc")->text(), QStringLiteral("ZETA"));
                QCOMPARE(::w<CampoValor>(&item, "edttotal")->valor(), 100.0);
                ::w<CampoValor>(&item, "edttotal")->setValor(300);
                ::w<QAbstractButton>(&item, "btngravar")->click();
                QVERIFY(!item.isVisible());
            });
            ::w<QAbstractButton>(&lista, "btnAltItem")->click();
            QCOMPARE(total->text(), QStringLiteral("350,00"));

            grade->setCurrentIndex(grade->model()->index(0, 0));
            ::w<QAbstractButton>(&lista, "btnExcItem")->click();
            QCOMPARE(linhas(), QStringList({"ZETA=300"}));
            QCOMPARE(total->text(), QStringLiteral("300,00"));
            mostrou = true;
            lista.accept();
        });
        clica("RxSpeedButton3");
        QVERIFY(mostrou);
        QCOMPARE(dialogs.seen().size(), 3); // the missing description, the question twice
        QCOMPARE(scalar("SELECT GROUP_CONCAT(CONCAT_WS('/', Descricao, ValorBR, ValorUSD)) FROM "
                        "debitoatual WHERE ip = 'st'")
                     .toString(),
                 QStringLiteral("ZETA/300/60"));
        QCOMPARE(v("EDTTOTDIVERSOS")->valor(), 300.0);
        QCOMPARE(l("lbOutrosBR")->text(), QStringLiteral("300,00"));
    }

    // Typed rates: the dollar and an other currency typed in the quotation dialog; each line
    // answers from them and the worksheet is calculated with them.
    void cotacaoDigitada()
    {
        DialogScript dialogs;
        exemplo();
        linha("valor2", 1000, "moeda2", QStringLiteral("978"));
        QCOMPARE(v("cotacao2")->valor(), 5.4321);
        Formulario::QuandoAbrir<TfrmData>([](TfrmData &dialogo) {
            dialogo.findChild<QRadioButton *>(QStringLiteral("rbmoeda"))->setChecked(true);
            dialogo.findChild<CampoValor *>(QStringLiteral("valor1"))->setValor(4.9);
            dialogo.findChild<QLineEdit *>(QStringLiteral("moeda2"))
                ->setText(QStringLiteral("978"));
            dialogo.findChild<CampoValor *>(QStringLiteral("valor2"))->setValor(6.1);
            dialogo.btnOkClick();
        });
        dialogs.answer(QMessageBox::Yes);
        clica("RxSpeedButton1");
        QCOMPARE(e("edtCotacao")->text(), QStringLiteral("99/99/9999"));
        QCOMPARE(v("cotacao1")->valor(), 4.9);
        QCOMPARE(v("cotacao2")->valor(), 6.1);
        QCOMPARE(v("cotacao3")->valor(), 1.0);
        QCOMPARE(l("lbDescFOB")->text(), QStringLiteral("DOLAR DOS ESTADOS UNIDOS"));
        QCOMPARE(l("lbDescFRETE")->text(), QStringLiteral("EURO"));
        QCOMPARE(l("lbME")->text(), QStringLiteral("978"));
        QCOMPARE(scalar("SELECT CONCAT_WS('/', COALESCE(MOEDA, 'null'), COTACAOUSD, SWIFT, "
                        "COTACAOME) FROM planilhatual WHERE ip = 'st'")
                     .toString(),
                 QStringLiteral("null/4.9/978/6.1"));
        QCOMPARE(l("lbMercadoria")->text(), QStringLiteral("49.000,00"));
        QCOMPARE(l("lbFreteR")->text(), QStringLiteral("6.100,00"));
    }

    // A rate the tariff does not give is red: Calcular refuses until it is typed, and nothing
    // of an earlier calculation stays in the addition.
    void aliquotaVermelha()
    {
        DialogScript dialogs;
        nova();
        ncm(QStringLiteral("01013000")); // PIS and COFINS "Reduz"
        QVERIFY(v("lbPercPIS2")->property("vermelho").toBool());
        QCOMPARE(w<QComboBox>("TipoPis")->currentIndex(), 1);
        QVERIFY(!v("lbPercPIS2")->isReadOnly());
        v("valor4")->setValor(10);
        linha("valor1", 100, "moeda1", QStringLiteral("220"));
        digita(v("lbpercIcms2"), QStringLiteral("18"), v("valor1"));
        clica("btnCalculo");
        QCOMPARE(dialogs.texts().last(),
                 QStringLiteral("ATENÇÃO\rPor favor, confirme o valor das aliquotas em vermelho."));
        QCOMPARE(w<QTabWidget>("PageControl1")->currentIndex(), 1);
        QCOMPARE(l("lbTotalBR")->text(), QStringLiteral("0,00"));
        QVERIFY(scalar("SELECT TOTALITEMBR FROM itematual WHERE ip = 'st'").isNull());
        // Saving is refused the same way.
        clica("RxSpeedButton2");
        QCOMPARE(dialogs.texts().last(), QStringLiteral("CAMPO OBRIGATÓRIO NÃO PREENCHIDO\rPor "
                                                        "favor, entre com o nome do cliente."));

        digita(v("lbPercPIS2"), QStringLiteral("1,65"), v("valor1"));
        digita(v("lbPercCofins2"), QStringLiteral("7,6"), v("valor1"));
        dialogs.clear();
        clica("btnCalculo");
        QVERIFY(dialogs.texts().isEmpty());
        QCOMPARE(l("lbPIS")->text(), valor(calculo::R(1.65 / 100 * 500)));
        QCOMPARE(scalar("SELECT PERCPIS FROM itematual WHERE ip = 'st'").toDouble(), 1.65);
    }

    // The mouse as the user works with it: a click into the empty code box types from its
    // start; a tax type chosen in its list opens the value box for the rate typed next; tabbing
    // through the unchanged code keeps the rates and their colours, and Calcular goes on.
    void comOMouse()
    {
        DialogScript dialogs;
        nova();
        ativa();
        auto *codigo = e("EDTncm");
        QTest::mouseClick(codigo, Qt::LeftButton, {},
                          QPoint(codigo->width() - 4, codigo->height() / 2));
        QTest::keyClicks(codigo, QStringLiteral("17011400"));
        QCOMPARE(codigo->text(), QStringLiteral("1701.14.00"));
        v("valor4")->setFocus();
        QCOMPARE(l("lbPercPIS")->text(), QStringLiteral("2,1"));
        v("valor4")->setValor(450);
        linha("valor1", 10000, "moeda1", QStringLiteral("220"));
        w<QTabWidget>("PageControl1")->setCurrentWidget(w<QWidget>("TabSheet4"));

        auto *tipo = w<QComboBox>("TipoPis");
        Formulario::EscolheNaLista(tipo, 1);
        QCOMPARE(tipo->currentIndex(), 1);
        QVERIFY(v("lbPercPIS2")->hasFocus());
        QVERIFY(!v("lbPercPIS2")->isReadOnly());
        QTest::keyClicks(v("lbPercPIS2"), QStringLiteral("3"));
        digita(v("lbpercIcms2"), QStringLiteral("18"), v("valor1"));

        codigo->setFocus();
        QTest::keyClick(codigo, Qt::Key_Tab);
        QVERIFY(!codigo->hasFocus());
        QVERIFY(!GradeTributos::vermelho(v("lbpercIcms2")));
        QCOMPARE(v("lbpercIcms2")->valor(), 18.0);
        QCOMPARE(v("lbPercPIS2")->valor(), 3.0);
        QCOMPARE(tipo->currentIndex(), 1);
        clica("btnCalculo");
        QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(scalar("SELECT CONCAT_WS('/', PERCPIS, TIPOPIS, PERCICMS) FROM itematual WHERE "
                        "ip = 'st'")
                     .toString(),
                 QStringLiteral("3/1/18"));
    }

    // A click puts the caret in the box clicked and what is typed goes there: a type box left by
    // a click takes nothing with it, and the message about a missing FOB leaves the caret where
    // it is. A red rate the caret only sat in stays red through Salvar, which asks for it.
    void cliqueNaAliquotaVermelha()
    {
        DialogScript dialogs;
        nova();
        ativa();
        ncm(QStringLiteral("17011400"));
        v("valor4")->setValor(450);
        w<QComboBox>("edtPlanilha")->setEditText(QStringLiteral("IMPORTADORA"));
        w<QComboBox>("edtUsuario")->setEditText(QStringLiteral("ANA"));
        e("edtArquivo")->setText(QStringLiteral("UM"));
        linha("valor1", 10000, "moeda1", QStringLiteral("220"));
        auto clicaEm = [this](QWidget *campo) {
            ativa();
            QTest::mouseClick(campo, Qt::LeftButton, {}, campo->rect().center());
        };
        auto *paginas = w<QTabWidget>("PageControl1");
        paginas->setCurrentWidget(w<QWidget>("TabSheet4"));
        CampoValor *icms = v("lbpercIcms2");
        clicaEm(v("lbPercIpi2"));
        QTest::keyClick(v("lbPercIpi2"), Qt::Key_Tab);
        QVERIFY(w<QComboBox>("TipoPis")->hasFocus());
        clicaEm(icms);
        QVERIFY(icms->hasFocus());
        QVERIFY(GradeTributos::vermelho(icms));
        clica("RxSpeedButton2");
        QCOMPARE(dialogs.texts(),
                 QStringList{QStringLiteral("ATENÇÃO\rPor favor, confirme o valor das aliquotas em "
                                            "vermelho.")});
        QVERIFY(GradeTributos::vermelho(icms));
        clicaEm(icms);
        icms->selectAll();
        QTest::keyClicks(icms, QStringLiteral("18"));
        QTest::keyClick(icms, Qt::Key_Tab);
        QCOMPARE(icms->valor(), 18.0);
        QVERIFY(!GradeTributos::vermelho(icms));

        // Without FOB the page says so, and the caret stays in the box clicked.
        dialogs.clear();
        v("valor1")->setValor(0);
        v("valor4")->setValor(451); // the addition being edited
        e("edtArquivo")->setFocus();
        clicaEm(icms);
        QTRY_COMPARE(dialogs.texts(), QStringList{QStringLiteral("Valor FOB não preenchido!")});
        QTRY_VERIFY(icms->hasFocus());
        QCOMPARE(paginas->currentWidget(), w<QWidget>("TabSheet4"));
        // The caret coming back from the message's window is not the page entered again.
        QWidget caixa;
        caixa.show();
        QVERIFY(Formulario::Ativa(&caixa));
        ativa();
        QVERIFY(icms->hasFocus());
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.texts().size(), 1);
        icms->selectAll();
        QTest::keyClicks(icms, QStringLiteral("12"));
        QCOMPARE(icms->valor(), 12.0);
        QCOMPARE(v("valor1")->valor(), 0.0);
    }

    // A tax type chosen with the arrow keys opens its value box at once: Tab reaches it and the
    // rate typed there is the tax's.
    void tipoPeloTeclado()
    {
        DialogScript dialogs;
        nova();
        ativa();
        ncm(QStringLiteral("17011400"));
        linha("valor1", 10000, "moeda1", QStringLiteral("220"));
        w<QTabWidget>("PageControl1")->setCurrentWidget(w<QWidget>("TabSheet4"));
        for (const auto &[tipo, valor] :
             {std::pair{"TipoII", "lbPercII2"}, std::pair{"TipoIPI", "lbPercIpi2"}}) {
            auto *combo = w<QComboBox>(tipo);
            combo->setFocus(Qt::TabFocusReason);
            QTest::keyClick(combo, Qt::Key_Down);
            QCOMPARE(combo->currentIndex(), 1);
            QTest::keyClick(combo, Qt::Key_Tab);
            QVERIFY2(v(valor)->hasFocus(), valor);
            QTest::keyClicks(v(valor), QStringLiteral("14"));
            QTest::keyClick(v(valor), Qt::Key_Tab);
            QCOMPARE(v(valor)->valor(), 14.0);
        }
        QCOMPARE(scalar("SELECT CONCAT_WS('/', PERCII, TIPOII, PERCIPI, TIPOIPI) FROM itematual "
                        "WHERE ip = 'st'")
                     .toString(),
                 QStringLiteral("14/1/14/1"));
        QVERIFY(dialogs.texts().isEmpty());
    }

    // Tab visits every field of each page in the order they stand on screen, Shift+Tab goes
    // back the same way, and the last field of a page leads on to the next page.
    void tabulacao()
    {
        DialogScript dialogs;
        exemplo();
        ativa();
        // Every field that can show is shown: the other expenses, an agreement's margin, sea
        // transport, and (once the transport page leads on to the debits) a debit being entered
        // below one in the list.
        w<QCheckBox>("IncideOutros")->setChecked(true);
        w<QRadioButton>("ACORDOS1")->setChecked(true);
        w<QRadioButton>("MT1")->setChecked(true);
        auto *paginas = w<QTabWidget>("PageControl1");
        paginas->setCurrentWidget(w<QWidget>("TabSheet5"));
        clica("btnNovo");
        e("edtDesc")->setText(QStringLiteral("FRETE"));
        v("edttotal")->setValor(100);
        dialogs.answer(QMessageBox::No);
        clica("btngravar");
        QCOMPARE(conta(QStringLiteral("debitoatual"), QStringLiteral("ip = 'st'")), 1);
        v("valor4")->setValor(451); // the addition being edited

        auto pagina = [&](const char *nome) {
            paginas->setCurrentWidget(w<QWidget>(nome));
            ativa();
        };
        auto vaiPara = [&](const char *de, const char *para, const char *naPagina) {
            ativa();
            QCOMPARE(Tabulacao::Avanca(w<QWidget>(de)), w<QWidget>(para));
            QCOMPARE(paginas->currentWidget(), w<QWidget>(naPagina));
        };
        const QStringList faixa{"edtPlanilha", "edtUsuario", "edtArquivo",
                                "EDTncm",      "valor4",     "edtQtde"};
        ativa();
        Tabulacao::Confere(frm.get(), faixa);
        vaiPara("edtQtde", "valor1", "TabSheet1");
        pagina("TabSheet1");
        Tabulacao::Confere(frm.get(), {"valor1", "moeda1", "valor2", "moeda2", "ValorSeguro",
                                       "EDMoeda", "RadioButton2", "valor3", "moeda3"});
        vaiPara("moeda3", "TipoII", "TabSheet4");
        pagina("TabSheet4");
        Tabulacao::Confere(frm.get(),
                           {"TipoII", "lbPercII2", "TipoIPI", "lbPercIpi2", "TipoPis", "tipoCofins",
                            "tipoICMS", "lbpercIcms2", "Capatazia", "incideII", "IncideIPI",
                            "IncidePIS", "IncideCOFINS", "IncideSISCOMEX", "IncideARM",
                            "IncideAFRMM", "IncideOutros", "edtOutrosVal", "CurrencyEdit1"});
        vaiPara("CurrencyEdit1", "ACORDOS1", "TabSheet2");
        pagina("TabSheet2");
        Tabulacao::Confere(frm.get(), {"ACORDOS1", "EditMargem", "MT1", "MM0",
                                       "TXOutrasDespesasAFRMM", "TXArmazenagem"});
        vaiPara("TXArmazenagem", "edtDesc", "TabSheet5");
        Tabulacao::Confere(frm.get(), {"DBGrid1", "edtDesc", "edttotal"});
        pagina("TabSheet6");
        QVERIFY(Tabulacao::TabSaiDoMemo(w<QPlainTextEdit>("mComentario")));
    }

    // A save that fails leaves the window open with its working copy, the saved worksheet as it
    // was, and leaving still asks first.
    void gravacaoQueFalha()
    {
        DialogScript dialogs;
        reabre(QStringLiteral("0000010000"));
        digita(v("lbpercIcms2"), QStringLiteral("18"), v("valor1"));
        e("edtArquivo")->setText(QStringLiteral("CAVALOS"));
        TestServer::instance().exec(QStringLiteral("RENAME TABLE planilha TO planilha_fora"));
        dialogs.answer(QMessageBox::No); // not as a new worksheet
        clica("RxSpeedButton2");
        TestServer::instance().exec(QStringLiteral("RENAME TABLE planilha_fora TO planilha"));
        QCOMPARE(dialogs.seen().last().kind, Dialogs::Kind::Critical);
        QVERIFY(frm->isVisible());
        QCOMPARE(conta(QStringLiteral("planilhatual"), QStringLiteral("ip = 'st'")), 1);
        QCOMPARE(scalar("SELECT NOMEPL FROM planilha WHERE ID = 10000").toString(),
                 QStringLiteral("IMPORTADORA TESTE"));
        QCOMPARE(conta(QStringLiteral("item"), QStringLiteral("PLANILHA = 10000")), 1);
        dialogs.answer(QMessageBox::No);
        frm->close();
        QVERIFY(frm->isVisible());
        QVERIFY(dialogs.texts().last().startsWith(QStringLiteral("Este procedimento")));

        // Saved once it can be: one saved copy.
        dialogs.answer(QMessageBox::No);
        clica("RxSpeedButton2");
        QCOMPARE(dialogs.texts().last(), QStringLiteral("Planilha gravada com sucesso!"));
        QCOMPARE(conta(QStringLiteral("planilha"), QStringLiteral("ID = 10000")), 1);
        QCOMPARE(scalar("SELECT ARQUIVO FROM planilha WHERE ID = 10000").toString(),
                 QStringLiteral("CAVALOS"));
    }

    // The notes behind the item's rates, titled with the code; the help of the window.
    void notasEAjuda()
    {
        DialogScript dialogs;
        nova();
        clica("AbreII");
        QCOMPARE(dialogs.texts().last(), QStringLiteral("Por favor, entre com a NCM."));
        ncm(QStringLiteral("01012100"));
        clica("AbreUnidade");
        QCOMPARE(dialogs.texts().last(),
                 QStringLiteral("Não há observações de Unidade de Medidas para esta posição."));
        QString titulo, texto;
        Formulario::QuandoAbrir<TFOBS>([&](TFOBS &notas) {
            titulo = notas.windowTitle();
            texto = notas.RichEdit1()->toPlainText();
            notas.reject();
        });
        clica("AbreII");
        QCOMPARE(titulo, QStringLiteral("OBS do Imposto sobre Importação - II  - 0101.21.00"));
        QVERIFY2(texto.contains(QStringLiteral("Nota 001 do II")), qPrintable(texto));
        Formulario::QuandoAbrir<TFOBS>([&](TFOBS &notas) {
            titulo = notas.windowTitle();
            notas.reject();
        });
        clica("AbreCofins");
        QCOMPARE(titulo, QStringLiteral("OBS do PIS / COFINS - 0101.21.00"));
        Formulario::QuandoAbrir<TFormAjuda>([&](TFormAjuda &ajuda) {
            texto = ajuda.DBRTF()->toPlainText();
            ajuda.reject();
        });
        clica("btnAjuda");
        QVERIFY2(texto.contains(QStringLiteral("planilha de uma adição")), qPrintable(texto));
    }

    // The item's comment follows its description; Enter walks the fields; a selector that
    // holds no choice counts as its first; the worksheet deleted from its window.
    void comentarioTeclasEExclusao()
    {
        DialogScript dialogs;
        nova();
        ncm(QStringLiteral("01012100"));
        Formulario::QuandoAbrir<TfrmAddComentario>([](TfrmAddComentario &comentario) {
            comentario.findChild<QPlainTextEdit *>(QStringLiteral("Memo2"))
                ->setPlainText(QStringLiteral(" (lote 7)"));
            comentario.accept();
        });
        clica("BtnRegras");
        QCOMPARE(w<QPlainTextEdit>("Memo2")->toPlainText(),
                 QStringLiteral("-- Reprodutores de raça pura (lote 7)"));
        Formulario::QuandoAbrir<TfrmAddComentario>([](TfrmAddComentario &comentario) {
            comentario.findChild<QPlainTextEdit *>(QStringLiteral("Memo2"))->clear();
            comentario.reject();
        });
        clica("BtnRegras");
        QCOMPARE(w<QPlainTextEdit>("Memo2")->toPlainText(),
                 QStringLiteral("-- Reprodutores de raça pura (lote 7)"));

        ativa();
        v("valor4")->setFocus();
        QTest::keyClick(v("valor4"), Qt::Key_Return);
        QVERIFY(v("edtQtde")->hasFocus());
        w<QPlainTextEdit>("mComentario")->setFocus();
        QTest::keyClick(w<QPlainTextEdit>("mComentario"), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(w<QPlainTextEdit>("mComentario")->toPlainText(), QStringLiteral("\n"));

        v("valor4")->setValor(10);
        linha("valor1", 100, "moeda1", QStringLiteral("220"));
        digita(v("lbpercIcms2"), QStringLiteral("18"), v("valor1"));
        Controles::indice(w<QComboBox>("TipoII"), -1);
        Controles::indice(w<QComboBox>("tipoICMS"), -1);
        clica("btnCalculo");
        QVERIFY(frm->Resultado().status.calculado());
        QCOMPARE(scalar("SELECT CONCAT_WS('/', TIPOII, TIPOICMS) FROM itematual WHERE ip = 'st'")
                     .toString(),
                 QStringLiteral("0/0"));

        // A worksheet never saved: its working rows go and the window closes without asking.
        dialogs.clear();
        clica("RxSpeedButton7");
        QCOMPARE(dialogs.texts(),
                 QStringList{QStringLiteral("Deseja realmente excluir esta planilha?")});
        QVERIFY(!frm->isVisible());
        QCOMPARE(conta(QStringLiteral("planilhatual"), QStringLiteral("ip = 'st'")), 0);
    }

    // A date without a dollar rate is refused and the earlier one comes back.
    void dataSemCotacao()
    {
        DialogScript dialogs;
        nova();
        const QString antes = e("edtCotacao")->text();
        Formulario::QuandoAbrir<TfrmData>([](TfrmData &dialogo) {
            dialogo.findChild<QLineEdit *>(QStringLiteral("edtData"))
                ->setText(QStringLiteral("01/01/2001"));
            dialogo.btnOkClick();
        });
        dialogs.answer(QMessageBox::Yes);
        clica("RxSpeedButton1");
        QCOMPARE(dialogs.texts().last(),
                 QStringLiteral("Não foram encontradas moedas com a data escolhida."));
        QCOMPARE(e("edtCotacao")->text(), antes);
    }
};

QTEST_MAIN(tst_uAddOnlyOne)
#include "tst_uAddOnlyOne.moc"
