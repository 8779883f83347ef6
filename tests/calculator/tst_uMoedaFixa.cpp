// The multi-addition worksheet, driven by its controls' names against the private server: three
// additions entered through the entry form (one through the tariff search, one with Ex lines),
// calculated as the calculation gives them, changed, deleted and renumbered, saved and reopened;
// the consistency status, discarding, deleting, an interrupted save, and two stations of one
// client saving different worksheets at the same moment.

#include "DravikDb.h"

#include "calculator/CalculoTrabalho.h"
#include "calculator/Controles.h"
#include "calculator/DataForm.h"
#include "calculator/GravacaoPlanilha.h"
#include "calculator/LinhasTrabalho.h"
#include "calculator/Numeracao.h"
#include "calculator/QuadroValores.h"
#include "calculator/calculo/Arredondamento.h"
#include "calculator/calculo/Formatos.h"
#include "calculator/calculo/Siscomex.h"
#include "calculator/uAddItem.h"
#include "calculator/uBusPosicao.h"
#include "calculator/uDataCotacao.h"
#include "calculator/uDescricao.h"
#include "calculator/uExs.h"
#include "calculator/uMoedaFixa.h"
#include "common/About.h"
#include "platform/Application.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/SqlDataset.h"
#include "tests/support/Atalhos.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Formulario.h"
#include "tests/support/Tabulacao.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace {

const QString kEstacao = QStringLiteral("st");

using Formulario::Digita;

CampoValor *v(QWidget *janela, const char *nome)
{
    return w<CampoValor>(janela, nome);
}

// One addition of the entry form: code, FOB, weight and the state's ICMS rate.
struct Adicao
{
    QString ncm; // digits; empty: chosen before
    QString fob;
    QString peso;
};

void preencheAdicao(TfrmAddItem &f, const Adicao &a)
{
    if (!a.ncm.isEmpty())
        Digita(w<QLineEdit>(&f, "EDTncm"), a.ncm, v(&f, "valor1"));
    Digita(v(&f, "valor1"), a.fob, v(&f, "valor2"));
    Digita(v(&f, "valor2"), a.peso, v(&f, "valor3"));
    Digita(v(&f, "lbpercIcms2"), QStringLiteral("18"), v(&f, "valor3"));
}

// The figures of the grids: every cell of the summary and the totals line.
QStringList resumo(QWidget *janela)
{
    QStringList textos;
    for (QLabel *label : w<QuadroValores>(janela, "quadro")->findChildren<QLabel *>())
        textos << label->objectName() + QLatin1Char('=') + label->text();
    for (const char *nome : {"lbtotplanilhabr", "lbtotplanilhausd", "lbtotplanilhame", "LBME6"})
        textos << QLatin1String(nome) + QLatin1Char('=') + w<QLabel>(janela, nome)->text();
    return textos;
}

} // namespace

class tst_uMoedaFixa : public QObject
{
    Q_OBJECT

    std::unique_ptr<TdmCalculo> dm;
    std::unique_ptr<dravik::Tdm1> tarifa;
    std::unique_ptr<TfrmMoedaFixa> frm;
    bool m_traduzido = false;

    template <typename T> T *c(const char *nome) { return w<T>(frm.get(), nome); }
    CampoValor *v(const char *nome) { return ::v(frm.get(), nome); }
    QLineEdit *e(const char *nome) { return c<QLineEdit>(nome); }
    QLabel *l(const char *nome) { return c<QLabel>(nome); }
    void clica(const char *nome) { c<QAbstractButton>(nome)->click(); }
    SqlDataset &itens() { return frm->qItens(); }
    // The caption of the worksheet and of its entry form.
    static QString titulo()
    {
        return QStringLiteral("ZEV - Ovudid Aruruze Varod     ESTIMATIVA DO CÁLCULO DA "
                              "IMPORTAÇÃO     ") +
               QString::fromUtf8(kNomeEditora);
    }

    void abre(int tag, const std::optional<PreenchimentoForma> &preenchimento = {})
    {
        frm = std::make_unique<TfrmMoedaFixa>(*dm, *tarifa);
        frm->SetTag(tag);
        if (preenchimento)
            frm->Preenche(*preenchimento);
        frm->show();
        QVERIFY(Formulario::Ativa(frm.get()));
        QTRY_VERIFY(!e("edtAcesso")->text().isEmpty() && !frm->Carregando());
    }
    void nova()
    {
        dm->NovaPlanilha(TipoPlanilha::AdicoesMultiplas);
        abre(0);
    }
    void reabre(const QString &codigo)
    {
        dm->ApagaTrabalhoEstacao();
        const auto salva = dm->LocalizaPlanilha(codigo);
        QVERIFY(salva);
        dm->CopiaParaTrabalho(*salva);
        abre(1, PreencheForma(dm->tbPlanilhaAtu(), nullptr));
    }
    void linha(const char *valorNome, double quanto, const char *moedaNome, const QString &moeda)
    {
        v(valorNome)->setValor(quanto);
        Digita(e(moedaNome), moeda, v(valorNome));
    }
    // The shipment of the worked example: FOB 10 000, freight 1 000 and insurance 100 in
    // dollars at 5, capatazia 200 in reais, 100 kg in three additions.
    void embarque()
    {
        c<QComboBox>("edtPlanilha")->setEditText(QStringLiteral("IMPORTADORA MULTI"));
        c<QComboBox>("edtUsuario")->setEditText(QStringLiteral("ANA"));
        e("edtArquivo")->setText(QStringLiteral("TRES"));
        linha("valor1", 10000, "moeda1", QStringLiteral("220"));
        linha("valor2", 1000, "moeda2", QStringLiteral("220"));
        linha("ValorSeguro", 100, "EDMoeda", QStringLiteral("220"));
        linha("valor3", 200, "moeda3", QStringLiteral("790"));
        v("valor4")->setValor(100);
        v("edtAdicoes")->setValor(3);
    }
    // The three additions: sugar typed, a refrigerator through the tariff search, a computer
    // of an Ex line chosen in the chooser. The entry form stays open from one to the next.
    void tresAdicoes(DialogScript &dialogs)
    {
        nova();
        embarque();
        bool entrou = false;
        Formulario::QuandoAbrir<TfrmAddItem>([&](TfrmAddItem &f) {
            entrou = true;
            // It fills the work area of the smallest screen the suite runs on.
            QVERIFY(f.minimumSizeHint().width() <= 1024);
            // There the worksheet's and the partial FOB and weight show whole.
            f.resize(1024, 692);
            f.layout()->activate();
            for (const auto &[nome, figura] : {std::pair{"edtfob2", "0.000.000,00"},
                                               {"edtFOBPARCIAL", "0.000.000,00"},
                                               {"edtPeso2", "00.000,0000000"},
                                               {"edtPESOPARCIAL", "00.000,0000000"}}) {
                CampoValor *campo = ::v(&f, nome);
                QVERIFY2(campo->fontMetrics().horizontalAdvance(QLatin1String(figura)) + 12 <=
                             campo->width(),
                         nome);
            }
            QCOMPARE(f.windowTitle(), titulo());
            QCOMPARE(w<QLabel>(&f, "Label1")->text(), QStringLiteral("00001"));
            QCOMPARE(::v(&f, "edtfob2")->valor(), 10000.0);
            // The tax values and the partial weight show 0 as a figure.
            for (const char *nome : {"lbPercII2", "lbPercIpi2", "lbPercPIS2", "lbPercCofins2",
                                     "lbpercIcms2", "edtPESOPARCIAL"})
                QVERIFY2(::v(&f, nome)->text().startsWith(QLatin1String("0,00")), nome);
            preencheAdicao(
                f, {QStringLiteral("17011400"), QStringLiteral("5000"), QStringLiteral("50")});
            QCOMPARE(w<QLabel>(&f, "lbUnidade")->text(), QStringLiteral("KG"));
            QCOMPARE(::v(&f, "edtFOBPARCIAL")->valor(), 5000.0);
            // Leaving the quantity by the keyboard goes on to the II type; a field the user
            // clicks keeps the focus for what is typed next.
            CampoValor *qtde = ::v(&f, "edtQtde");
            qtde->setFocus(Qt::TabFocusReason);
            ::v(&f, "lbpercIcms2")->setFocus(Qt::MouseFocusReason);
            QVERIFY(::v(&f, "lbpercIcms2")->hasFocus());
            qtde->setFocus(Qt::TabFocusReason);
            QTest::keyClick(qtde, Qt::Key_Tab);
            QVERIFY(w<QComboBox>(&f, "TipoII")->hasFocus());
            dialogs.answer(QMessageBox::Yes); // a further addition
            w<QAbstractButton>(&f, "btnGravar")->click();
            QCOMPARE(w<QLabel>(&f, "Label1")->text(), QStringLiteral("00002"));
            // The emptied code box takes a code typed as it stands.
            auto *codigo = w<QLineEdit>(&f, "EDTncm");
            QTest::keyClicks(codigo, QStringLiteral("8418"));
            QCOMPARE(codigo->text(), QStringLiteral("8418.."));
            codigo->clear();

            Formulario::QuandoAbrir<TfrmBusPosicao>([](TfrmBusPosicao &busca) {
                auto *posicao = w<QLineEdit>(&busca, "MaskEdit1");
                posicao->setFocus();
                QTest::keyClicks(posicao, QStringLiteral("84181000"));
                QCOMPARE(posicao->text(), QStringLiteral("8418.10.00"));
                auto *grade = w<QTableView>(&busca, "frmfrm");
                grade->setFocus();
                QTest::keyClick(grade, Qt::Key_Return);
            });
            w<QAbstractButton>(&f, "SpeedButton3")->click();
            QCOMPARE(w<QLineEdit>(&f, "EDTncm")->text(), QStringLiteral("8418.10.00"));
            QCOMPARE(f.IdEscolhido(), 42);
            preencheAdicao(f, {QString(), QStringLiteral("3000"), QStringLiteral("30")});
            dialogs.answer(QMessageBox::Yes);
            w<QAbstractButton>(&f, "btnGravar")->click();

            Formulario::QuandoAbrir<dravik::TfrmExs>([](dravik::TfrmExs &chooser) {
                auto *grade = chooser.findChild<QTableView *>(QStringLiteral("frmfrm"));
                grade->setCurrentIndex(grade->model()->index(4, 0)); // Ex 004
                grade->setFocus();
                QTest::keyClick(grade, Qt::Key_Return);
            });
            preencheAdicao(
                f, {QStringLiteral("84713012"), QStringLiteral("2000"), QStringLiteral("20")});
            QCOMPARE(w<QLabel>(&f, "lbPercII")->text(), QStringLiteral("2"));
            // The worksheet's FOB is taken up: the form closes without asking for more.
            w<QAbstractButton>(&f, "btnGravar")->click();
        });
        clica("btnNovo");
        QVERIFY(entrou);
        QVERIFY(!qobject_cast<TfrmAddItem *>(QApplication::activeModalWidget()));
    }

    // The inputs of tresAdicoes as the calculation takes them.
    static calculo::EntradaPlanilha entradaExemplo()
    {
        calculo::EntradaPlanilha p;
        p.fob = {10000, QStringLiteral("220"), 5};
        p.frete = {1000, QStringLiteral("220"), 5};
        p.seguro = {100, QStringLiteral("220"), 5};
        p.capatazia = {200, QStringLiteral("790"), 1};
        p.pesoTotal = 100;
        p.taxaArmazenagem = 1;
        p.marinhaIncide = false;
        p.incide = {true, true, true, true, true, false, false, false};
        p.siscomex = *TaxaSiscomex(3);
        p.cotacaoUsd = 5;
        return p;
    }
    static calculo::Adicao adicaoExemplo(double fob, double peso, double ii, double ipi)
    {
        using calculo::TipoTributo;
        calculo::Adicao a;
        a.valorFob = fob;
        a.peso = peso;
        a.qtde = 1;
        a.ii = {TipoTributo::AliquotaTec, ii, ii};
        a.ipi = {TipoTributo::AliquotaTec, ipi, ipi};
        a.pis = {TipoTributo::AliquotaTec, 2.1, 2.1};
        a.cofins = {TipoTributo::AliquotaTec, 9.65, 9.65};
        a.icms = {calculo::TipoIcms::Aliquota, 18};
        return a;
    }

    // One addition's stored figures in the three currencies against the calculation's (the
    // full one or the provisional recomputation).
    template <typename Calculado> void confereItem(int item, const Calculado &it)
    {
        const std::pair<const char *, const calculo::Valor *> colunas[] = {
            {"FOB", &it.fob},        {"FRETE", &it.frete},        {"SEGURO", &it.seguro},
            {"CIF", &it.cif},        {"VALORII", &it.ii},         {"VALORIPI", &it.ipi},
            {"VALORICMS", &it.icms}, {"TOTALITEM", &it.totalItem}};
        for (const auto &[coluna, esperado] : colunas)
            for (const auto &[moeda, quanto] :
                 {std::pair{"BR", esperado->br}, {"USD", esperado->usd}, {"ME", esperado->me}}) {
                const QString nome = QLatin1String(coluna) + QLatin1String(moeda);
                const double gravado =
                    scalar(QStringLiteral("SELECT %1 FROM itematual WHERE ip = 'st' AND ITEM = %2")
                               .arg(nome)
                               .arg(item))
                        .toDouble();
                QVERIFY2(qFuzzyCompare(1 + gravado, 1 + quanto),
                         qPrintable(QStringLiteral("item %1 %2: %3, expected %4")
                                        .arg(item)
                                        .arg(nome)
                                        .arg(gravado, 0, 'g', 17)
                                        .arg(quanto, 0, 'g', 17)));
            }
    }

    // The saved worksheet 10001 (typed rates: the dollar at 5,1, the euro of its freight at 5,5)
    // as the calculation takes it, read before anything changes it; its additions and debits.
    struct Exemplo
    {
        calculo::EntradaPlanilha p;
        std::vector<calculo::Adicao> adicoes;
    };
    Exemplo abreExemplo()
    {
        reabre(QStringLiteral("0000010001"));
        Exemplo x;
        x.p = CalculoTrabalho::EmbarqueDoCabecalho(dm->tbPlanilhaAtu());
        x.p.debitosBr = {1200, 450.5};
        for (itens().first(); !itens().eof(); itens().next())
            x.adicoes.push_back(LinhasTrabalho::adicao(itens()));
        return x;
    }
    // This station's working debits in the order of their page: description, reais, dollars,
    // other currency, worksheet.
    struct Debito
    {
        QString descricao;
        double br, usd, me;
        int planilha;
    };
    static std::vector<Debito> debitos()
    {
        std::vector<Debito> lidos;
        QSqlQuery q(TestServer::instance().connection());
        if (!q.exec(QStringLiteral("SELECT Descricao, ValorBR, ValorUSD, ValorME, Planilha FROM "
                                   "debitoatual WHERE cliente = '0' AND ip = 'st' ORDER BY "
                                   "Descricao")))
            return lidos;
        while (q.next())
            lidos.push_back({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble(),
                             q.value(3).toDouble(), q.value(4).toInt()});
        return lidos;
    }
    // The debits in dollars and the other currency as the calculation converts them.
    static void confereDebitos(const std::vector<Debito> &lidos,
                               const calculo::ResultadoPlanilha &r)
    {
        QCOMPARE(lidos.size(), r.debitosConvertidos.size());
        for (size_t i = 0; i < lidos.size(); ++i) {
            QCOMPARE(lidos[i].usd, r.debitosConvertidos[i].usd);
            QCOMPARE(lidos[i].me, r.debitosConvertidos[i].me);
        }
    }
    // The debits as above, then the worksheet's totals in the three currencies.
    void confereDebitosETotais(const std::vector<Debito> &lidos, const calculo::EntradaPlanilha &p,
                               const calculo::ResultadoPlanilha &r)
    {
        confereDebitos(lidos, r);
        if (QTest::currentTestFailed())
            return;
        const calculo::ResumoPlanilha s = calculo::resumo(p, r);
        QCOMPARE(l("lbtotplanilhabr")->text(), valor(s.quadro.total.br));
        QCOMPARE(l("lbtotplanilhausd")->text(), valor(s.quadro.total.usd));
        QCOMPARE(l("lbtotplanilhame")->text(), valor(s.quadro.total.me));
    }
    // The rates of its lines: the dollar on FOB and insurance, the euro on freight.
    static void cotacoes(calculo::EntradaPlanilha &p, double usd, double eur)
    {
        p.fob.cotacao = p.seguro.cotacao = p.cotacaoUsd = usd;
        p.frete.cotacao = p.cotacaoMe = eur;
        p.swift = QStringLiteral("978");
    }

    // The summary grid and each addition's row against the calculation of the same inputs.
    void confereCalculo(const std::vector<calculo::Adicao> &adicoes)
    {
        const calculo::EntradaPlanilha p = entradaExemplo();
        const calculo::ResultadoPlanilha r = calculo::calculoPlanilha(p, adicoes);
        QVERIFY(r.status.calculado());
        const calculo::ResumoPlanilha s = calculo::resumo(p, r);
        auto *grade = c<QuadroValores>("quadro");
        for (size_t i = 0; i < calculo::Quadro::linhas.size(); ++i) {
            const calculo::Valor &esperado = s.quadro.*calculo::Quadro::linhas[i].valor;
            QCOMPARE(grade->celula(int(i), QuadroValores::BR)->text(), valor(esperado.br));
            QCOMPARE(grade->celula(int(i), QuadroValores::USD)->text(), valor(esperado.usd));
            QCOMPARE(grade->celula(int(i), QuadroValores::ME)->text(), QString());
            if (QLabel *pc = grade->celula(int(i), QuadroValores::Percentual);
                pc && calculo::Quadro::linhas[i].temPercentual)
                QCOMPARE(pc->text(), valor(esperado.perc));
        }
        QCOMPARE(l("lbtotplanilhabr")->text(), valor(s.quadro.total.br));
        // Each addition as stored, and the worksheet's taxes as the sum of the additions'.
        double ii = 0, total = 0;
        for (size_t i = 0; i < adicoes.size(); ++i) {
            confereItem(int(i + 1), r.itens[i]);
            ii += r.itens[i].ii.br;
            total += r.itens[i].totalItem.br;
        }
        QCOMPARE(l("lbII")->text(), valor(ii));
        QCOMPARE(valor(frm->qsoma().field(QStringLiteral("TotItemBR")).asFloat()), valor(total));
        QCOMPARE(valor(frm->qsoma().field(QStringLiteral("totiiBR")).asFloat()), valor(ii));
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
        QCOMPARE(frm->windowTitle(), titulo());
        for (const auto &[botao, dica] : {std::pair{"RxSpeedButton5", "Imprimir planilha"},
                                          {"RxSpeedButton7", "Enviar esta planilha por e-mail"},
                                          {"BtnNesh", "Gerar planilha no formato xls"}})
            QCOMPARE(c<QAbstractButton>(botao)->toolTip(), QString::fromUtf8(dica));
        QCOMPARE(frm->frameGeometry().size(), frm->screen()->availableGeometry().size());
        // The importer's box shows a whole name of its 40 characters, on the smallest screen too.
        QVERIFY(frm->minimumSizeHint().width() <= 1024);
        auto *cliente = c<QComboBox>("edtPlanilha");
        QVERIFY(cliente->lineEdit()->width() >=
                cliente->fontMetrics().horizontalAdvance(
                    QStringLiteral("COMERCIAL EXPORTADORA BRASILEIRA DE MAQU")));
        const QStringList ambiguos = Atalhos::Ambiguos(frm.get());
        QVERIFY2(ambiguos.isEmpty(), qPrintable(ambiguos.join(QStringLiteral("; "))));
        const QStringList paginas{QStringLiteral("Informações Gerais"), QStringLiteral("Itens"),
                                  QStringLiteral("Outros Débitos"), QStringLiteral("Resumo"),
                                  QStringLiteral("Comentários")};
        for (int i = 0; i < paginas.size(); ++i)
            QCOMPARE(c<QTabWidget>("PageControl1")->tabText(i), paginas[i]);
        // A station seen for the first time gets its defaults.
        QCOMPARE(conta(QStringLiteral("planilhacfg"), QStringLiteral("ip = 'st'")), 1);
        QVERIFY(c<QCheckBox>("Capatazia")->isChecked());
        QVERIFY(c<QCheckBox>("IncideSISCOMEX")->isChecked());
        QVERIFY(!c<QCheckBox>("IncideARM")->isChecked());
        QCOMPARE(c<QComboBox>("edtUsuario")->currentText(), QString());
        QVERIFY(!e("edtCotacao")->text().isEmpty());
        // Totals show every figure, 0 as well.
        for (const auto &[nome, zero] :
             {std::pair{"EDTDIVERSOS", "0,00"}, {"edtTotFob", "0,00"}, {"edtTotAdd", "0"}})
            QCOMPARE(v(nome)->text(), QLatin1String(zero));
        // The fee follows the number of additions.
        v("edtAdicoes")->setValor(3);
        QCOMPARE(v("edtSiscomex")->text(), QStringLiteral("223,64"));
        QCOMPARE(dm->tbPlanilhaAtu().field(QStringLiteral("QTDEADICAO")).asInteger(), 3);
        QCOMPARE(dm->tbPlanilhaAtu().field(QStringLiteral("SISCOMEX")).asFloat(), 223.64);
        // The file name refuses what a file name cannot hold, and says so.
        Digita(e("edtArquivo"), QStringLiteral("a:b?c"), v("valor1"));
        QCOMPARE(e("edtArquivo")->text(), QStringLiteral("ABC"));
        QTRY_COMPARE(dialogs.texts().filter(QStringLiteral("O nome do arquivo não pode")).size(),
                     2);
        c<QRadioButton>("MT1")->setChecked(true);
        QVERIFY(!c<QWidget>("MM")->isHidden());
        QVERIFY(c<QRadioButton>("MM0")->isChecked());
        c<QRadioButton>("MT0")->setChecked(true);
        QVERIFY(c<QWidget>("MM")->isHidden());
        // The checks before an addition, in their order.
        v("edtAdicoes")->setValor(0);
        QVERIFY(!c<QAbstractButton>("btnNovo")->isEnabled());
        c<QAbstractButton>("btnNovo")->setEnabled(true);
        clica("btnNovo");
        QCOMPARE(dialogs.texts().last(), QStringLiteral("Valor FOB Não Preenchido!"));
        v("valor1")->setValor(1000);
        v("valor4")->setValor(10);
        clica("btnNovo");
        QCOMPARE(dialogs.texts().last(), QStringLiteral("Total de Adições Não Preenchido!"));
        QCOMPARE(QApplication::focusWidget(), v("edtAdicoes"));
    }

    // Tab visits every field of each page in the order they stand on screen and Shift+Tab goes
    // back the same way, on the worksheet and on its entry form; the head of each leads on to
    // its first page, the general page to a new addition.
    void tabulacao()
    {
        DialogScript dialogs;
        nova();
        embarque();
        // Every field that can show is shown: the other expenses and sea transport.
        c<QCheckBox>("IncideOutros")->setChecked(true);
        c<QRadioButton>("MT1")->setChecked(true);
        auto *paginas = c<QTabWidget>("PageControl1");
        auto vaiPara = [](QWidget *janela, const char *de, const char *para) {
            QVERIFY(Formulario::Ativa(janela));
            QCOMPARE(Tabulacao::Avanca(w<QWidget>(janela, de)), w<QWidget>(janela, para));
        };
        QVERIFY(Formulario::Ativa(frm.get()));
        Tabulacao::Confere(frm.get(), {"edtPlanilha", "edtUsuario", "edtArquivo"});
        paginas->setCurrentWidget(c<QWidget>("TabSheet3"));
        vaiPara(frm.get(), "edtArquivo", "valor1");
        QCOMPARE(paginas->currentWidget(), c<QWidget>("TabSheet1"));
        Tabulacao::Confere(frm.get(),
                           {"valor1",         "moeda1",    "valor2",       "moeda2",
                            "ValorSeguro",    "EDMoeda",   "RadioButton2", "valor3",
                            "moeda3",         "valor4",    "edtAdicoes",   "Capatazia",
                            "incideII",       "IncideIPI", "IncidePIS",    "IncideCOFINS",
                            "IncideSISCOMEX", "IncideARM", "IncideAFRMM",  "IncideOutros",
                            "edtOutrosVal",   "MT1",       "MM0",          "TXOutrasDespesasAFRMM",
                            "TXArmazenagem"});
        if (QTest::currentTestFailed())
            return;

        bool entrou = false;
        Formulario::QuandoAbrir<TfrmAddItem>([&](TfrmAddItem &f) {
            entrou = true;
            w<QRadioButton>(&f, "ACORDOS1")->setChecked(true); // its margin shows
            Tabulacao::Confere(&f, {"EDTncm", "valor1", "valor2", "edtQtde"});
            vaiPara(&f, "edtQtde", "TipoII");
            Tabulacao::Confere(&f, {"TipoII", "TipoIPI", "TipoPis", "tipoCofins", "tipoICMS",
                                    "lbpercIcms2", "valor3", "ACORDOS1", "EditMargem"});
            w<QRadioButton>(&f, "ACORDOS0")->setChecked(true);
            preencheAdicao(
                f, {QStringLiteral("17011400"), QStringLiteral("5000"), QStringLiteral("50")});
            dialogs.answer(QMessageBox::No); // no further addition
            w<QAbstractButton>(&f, "btnGravar")->click();
        });
        QVERIFY(Formulario::Ativa(frm.get()));
        Tabulacao::Avanca(v("TXArmazenagem"));
        QVERIFY(entrou);
        QCOMPARE(paginas->currentWidget(), c<QWidget>("TabSheet2"));
        QCOMPARE(itens().recordCount(), 1);
        QVERIFY(Formulario::Ativa(frm.get()));
        Tabulacao::Confere(frm.get(), {"frmfrm", "btnNovo", "btnAlterarItem", "btnExcluirItem"});

        paginas->setCurrentWidget(c<QWidget>("TabSheet3"));
        clica("btnNovoDebito");
        QVERIFY(Formulario::Ativa(frm.get()));
        Tabulacao::Confere(frm.get(), {"DBGrid1", "edtDesc", "edttotal"});
        paginas->setCurrentWidget(c<QWidget>("TabSheet4"));
        QVERIFY(Tabulacao::TabSaiDoMemo(c<QPlainTextEdit>("mComentario")));
    }

    // A tax type chosen in its list with the mouse on a changed addition takes the digits typed
    // next into the value it asks for.
    void tipoEscolhidoComOMouse()
    {
        DialogScript dialogs;
        nova();
        embarque();
        Formulario::QuandoAbrir<TfrmAddItem>([&](TfrmAddItem &f) {
            preencheAdicao(
                f, {QStringLiteral("17011400"), QStringLiteral("5000"), QStringLiteral("50")});
            dialogs.answer(QMessageBox::No); // no further addition
            w<QAbstractButton>(&f, "btnGravar")->click();
        });
        clica("btnNovo");
        QCOMPARE(itens().recordCount(), 1);
        Formulario::QuandoAbrir<TfrmAddItem>([&](TfrmAddItem &f) {
            Formulario::EscolheNaLista(w<QComboBox>(&f, "TipoII"), 1);
            QVERIFY(::v(&f, "lbPercII2")->hasFocus());
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
            QCOMPARE(::v(&f, "lbPercII2")->valor(), 5.0);
            w<QAbstractButton>(&f, "btncancelar")->click();
        });
        clica("btnAlterarItem");
    }

    // Three additions entered, calculated: every figure as the calculation gives it for the
    // same inputs, the worksheet's totals the sums of its additions.
    void tresAdicoesCalculadas()
    {
        DialogScript dialogs;
        tresAdicoes(dialogs);
        QCOMPARE(itens().recordCount(), 3);
        QCOMPARE(scalar("SELECT GROUP_CONCAT(CONCAT(ITEM, ':', NCM, ':', C) ORDER BY ITEM) FROM "
                        "itematual WHERE ip = 'st'")
                     .toString(),
                 QStringLiteral("1:1701.14.00:23,2:8418.10.00:42,3:8471.30.12:52"));
        QCOMPARE(v("edtTotFob")->valor(), 10000.0);
        QCOMPARE(v("edtTotAdd")->valor(), 3.0);
        clica("btnCalculo");
        confereCalculo({adicaoExemplo(5000, 50, 16, 0), adicaoExemplo(3000, 30, 20, 10),
                        adicaoExemplo(2000, 20, 2, 15)});
        QVERIFY2(dialogs.texts().filter(QStringLiteral("CAMPO")).isEmpty(),
                 qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
        QTRY_VERIFY(!l("PC")->isHidden());
        QVERIFY(l("PI")->isHidden());
        c<QTabWidget>("PageControl1")->setCurrentIndex(3);
        QCOMPARE(e("edtCifCapt")->text(), QStringLiteral("CIF + CAPATAZIA"));
        QCOMPARE(e("edtSeg")->text(), QStringLiteral("VALOR"));
        QVERIFY(!l("lbmecot")->isVisible());
    }

    // A new quotation date, or typed rates, re-read the rates of every line; each addition and
    // debit follows them and the worksheet is calculated: every stored figure as the
    // calculation gives it for the new rates.
    void trocaDataCotacao_data()
    {
        QTest::addColumn<QString>("data"); // empty: typed rates
        QTest::addColumn<double>("usd");
        QTest::addColumn<double>("eur");
        const QString dia =
            QDate::currentDate().addDays(-14).toString(QStringLiteral("dd/MM/yyyy"));
        QTest::newRow("a date of the tables") << dia << 5.0 << 5.4321;
        QTest::newRow("typed rates") << QString() << 4.9 << 6.1;
    }
    void trocaDataCotacao()
    {
        QFETCH(QString, data);
        QFETCH(double, usd);
        QFETCH(double, eur);
        DialogScript dialogs;
        Exemplo x = abreExemplo();
        QCOMPARE(itens().recordCount(), 3);
        // First a date the tables have no rates for: told, and nothing changes.
        const QString gravados = QStringLiteral(
            "SELECT CONCAT_WS('/', COALESCE(MOEDA, 'null'), COTACAOUSD, COTACAOFRE, SWIFT, "
            "COTACAOME) FROM planilhatual");
        Formulario::QuandoAbrir<TfrmData>([](TfrmData &dialogo) {
            w<QRadioButton>(&dialogo, "rbData")->setChecked(true);
            w<QLineEdit>(&dialogo, "edtData")->setText(QStringLiteral("01/01/2001"));
            dialogo.btnOkClick();
        });
        dialogs.answer(QMessageBox::Yes);
        clica("RxSpeedButton6");
        QCOMPARE(dialogs.texts().last(),
                 QStringLiteral("Não foram encontradas moedas com a data escolhida."));
        QCOMPARE(e("edtCotacao")->text(), QStringLiteral("99/99/9999"));
        QCOMPARE(scalar(gravados).toString(), QStringLiteral("null/5.1/5.5/978/5.5"));
        QCOMPARE(v("cotacao2")->valor(), 5.5);
        dialogs.clear();

        bool abriu = false;
        Formulario::QuandoAbrir<TfrmData>([&](TfrmData &dialogo) {
            abriu = true;
            if (data.isEmpty()) {
                w<QRadioButton>(&dialogo, "rbmoeda")->setChecked(true);
                ::v(&dialogo, "valor1")->setValor(usd);
                w<QLineEdit>(&dialogo, "moeda2")->setText(QStringLiteral("978"));
                ::v(&dialogo, "valor2")->setValor(eur);
            } else {
                w<QRadioButton>(&dialogo, "rbData")->setChecked(true);
                w<QLineEdit>(&dialogo, "edtData")->setText(data);
            }
            dialogo.btnOkClick();
        });
        dialogs.answer(QMessageBox::Yes);
        clica("RxSpeedButton6");
        QVERIFY(abriu);
        QVERIFY2(dialogs.texts().size() == 1, qPrintable(dialogs.texts().join(QLatin1Char('|'))));
        QCOMPARE(e("edtCotacao")->text(), data.isEmpty() ? QStringLiteral("99/99/9999") : data);
        QCOMPARE(v("cotacao1")->valor(), usd);
        QCOMPARE(v("cotacao2")->valor(), eur);
        QCOMPARE(scalar("SELECT CONCAT_WS('/', COALESCE(DATE_FORMAT(MOEDA, '%d/%m/%Y'), "
                        "'99/99/9999'), COTACAOUSD, SWIFT, COTACAOME) FROM planilhatual WHERE "
                        "ip = 'st'")
                     .toString(),
                 QStringLiteral("%1/%2/978/%3")
                     .arg(data.isEmpty() ? QStringLiteral("99/99/9999") : data)
                     .arg(usd)
                     .arg(eur));

        cotacoes(x.p, usd, eur);
        const calculo::ResultadoPlanilha r = calculo::calculoPlanilha(x.p, x.adicoes);
        QVERIFY(r.status.calculado());
        for (int i = 0; i < 3; ++i) {
            confereItem(i + 1, r.itens[size_t(i)]);
            QCOMPARE(scalar(QStringLiteral("SELECT CONCAT_WS('/', COTACAOFOB, COTACAOFRE, "
                                           "COTACAOUSD) FROM itematual WHERE ip = 'st' AND "
                                           "ITEM = %1")
                                .arg(i + 1))
                         .toString(),
                     QStringLiteral("%1/%2/%1").arg(usd).arg(eur));
        }
        // The debits in dollars and euros by the new rates.
        const std::vector<Debito> lidos = debitos();
        QCOMPARE(lidos.size(), size_t(2));
        QCOMPARE(lidos[0].br, 1200.0);
        confereDebitosETotais(lidos, x.p, r);
    }

    // Leaving a currency field after its code or rate changed brings every addition in line
    // with the new rate at once: each stored as the provisional recomputation gives it, the
    // worksheet's other currency kept until the next calculation.
    void saiMoeda_data()
    {
        QTest::addColumn<bool>("datada");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<double>("cotacao");
        QTest::newRow("typed rates, freight in dollars") << false << "220" << 5.1;
        QTest::newRow("dated, freight in Swiss francs") << true << "425" << 2.5;
    }
    void saiMoeda()
    {
        QFETCH(bool, datada);
        QFETCH(QString, codigo);
        QFETCH(double, cotacao);
        DialogScript dialogs;
        if (datada)
            TestServer::instance().exec(
                QStringLiteral("UPDATE planilha SET MOEDA = CURDATE() - INTERVAL 14 DAY WHERE "
                               "ID = 10001"));
        Exemplo x = abreExemplo();
        QCOMPARE(itens().recordCount(), 3);
        Digita(e("moeda2"), codigo, v("valor2"));
        QCOMPARE(v("cotacao2")->valor(), cotacao);
        QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));

        x.p.frete = {x.p.frete.valor, codigo, cotacao};
        QCOMPARE(x.p.swift, QStringLiteral("978"));
        for (int i = 0; i < 3; ++i) {
            const calculo::ResultadoCalculaItem r = calculo::calculaItem(x.p, x.adicoes[size_t(i)]);
            QVERIFY(r.status.calculado());
            confereItem(i + 1, r);
            QCOMPARE(scalar(QStringLiteral("SELECT MOEDAFRETE FROM itematual WHERE ip = 'st' AND "
                                           "ITEM = %1")
                                .arg(i + 1))
                         .toString(),
                     codigo);
        }
        QCOMPARE(scalar("SELECT SWIFT FROM planilhatual WHERE ip = 'st'").toString(),
                 QStringLiteral("978"));

        // Calcular takes the new currency: the other currency chosen afresh from the lines.
        clica("btnCalculo");
        const calculo::MoedaMe me =
            calculo::escolheMoedaMe(x.p.fob, x.p.frete, x.p.seguro, x.p.capatazia, x.p.modoSeguro);
        x.p.swift = me.codigo;
        x.p.cotacaoMe = me.cotacao;
        const calculo::ResultadoPlanilha r = calculo::calculoPlanilha(x.p, x.adicoes);
        QVERIFY(r.status.calculado());
        for (int i = 0; i < 3; ++i)
            confereItem(i + 1, r.itens[size_t(i)]);
        QCOMPARE(
            scalar("SELECT CONCAT_WS('/', MOEDAFRETE, COTACAOFRE, COALESCE(SWIFT, ''), "
                   "COTACAOME) FROM planilhatual WHERE ip = 'st'")
                .toString(),
            QStringLiteral("%1/%2/%3/%4").arg(codigo).arg(cotacao).arg(me.codigo).arg(me.cotacao));
        const calculo::ResumoPlanilha resumo = calculo::resumo(x.p, r);
        QCOMPARE(l("lbtotplanilhabr")->text(), valor(resumo.quadro.total.br));
        QCOMPARE(l("LBME6")->text(), me.codigo);
    }

    // A debit entered on its page, its description chosen with F2: stored with its dollar and
    // euro values, counted in the page's total and in the worksheet's, which is calculated when
    // the entry closes.
    void novoDebito()
    {
        DialogScript dialogs;
        Exemplo x = abreExemplo();
        auto *paginas = c<QTabWidget>("PageControl1");
        paginas->setCurrentWidget(c<QWidget>("TabSheet3"));
        QCOMPARE(v("EDTDIVERSOS")->valor(), 1650.5);
        const int contador = scalar("SELECT idDiversos FROM ids WHERE cliente = '0'").toInt();
        clica("btnNovoDebito");
        QVERIFY(!c<QWidget>("btnNovoDebito")->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), e("edtDesc"));
        QString escolhida;
        Formulario::QuandoAbrir<TfrmDescricoes>([&](TfrmDescricoes &lista) {
            auto *linhas = w<QListWidget>(&lista, "ListBox1");
            QVERIFY(linhas->count() > 0);
            escolhida = linhas->item(0)->text();
            emit linhas->itemDoubleClicked(linhas->item(0));
        });
        QTest::keyClick(e("edtDesc"), Qt::Key_F2);
        QVERIFY(!escolhida.isEmpty());
        QCOMPARE(e("edtDesc")->text(), escolhida);
        Digita(v("edttotal"), QStringLiteral("99,9"), e("edtDesc"));
        dialogs.answer(QMessageBox::No);
        clica("btngravar");
        QCOMPARE(dialogs.texts().last(),
                 QStringLiteral("Inclusão concluída com sucesso!\rDeseja incluir novo item?"));
        QVERIFY(!c<QWidget>("pnNovoDebito")->isVisibleTo(frm.get()));
        QCOMPARE(paginas->currentWidget(), c<QWidget>("TabSheet3"));
        QCOMPARE(v("EDTDIVERSOS")->valor(), 1750.4);
        // The list stays in the description's order, the new debit in its place.
        const QAbstractItemModel *grade = c<QTableView>("DBGrid1")->model();
        QStringList naGrade;
        for (int r = 0; r < grade->rowCount(); ++r)
            naGrade << grade->index(r, 0).data().toString();
        QCOMPARE(naGrade.join('|'), scalar("SELECT GROUP_CONCAT(Descricao ORDER BY Descricao "
                                           "SEPARATOR '|') FROM debitoatual WHERE ip = 'st'")
                                        .toString());
        QVERIFY(naGrade.indexOf(escolhida) < naGrade.indexOf(QStringLiteral("Frete interno")));
        // The counter stood on a number the worksheet's debits hold: the new one takes the
        // next free number, so that every debit can still be changed and deleted.
        QCOMPARE(conta(QStringLiteral("debitoatual"),
                       QStringLiteral("ip = 'st' AND id = %1").arg(contador)),
                 1);
        QCOMPARE(scalar("SELECT COUNT(DISTINCT id) FROM debitoatual WHERE ip = 'st'").toInt(), 3);
        QVERIFY(scalar("SELECT MAX(id) FROM debitoatual WHERE ip = 'st'").toInt() <
                scalar("SELECT idDiversos FROM ids WHERE cliente = '0'").toInt());

        // Calculated with the worksheet's typed rates, the debits in the page's order: each
        // one converted as the calculation gives it, and in the worksheet's total.
        const std::vector<Debito> lidos = debitos();
        QStringList gravados;
        x.p.debitosBr.clear();
        for (const Debito &d : lidos) {
            gravados << QStringLiteral("%1/%2/%3").arg(d.descricao).arg(d.br).arg(d.planilha);
            x.p.debitosBr.push_back(d.br);
        }
        gravados.sort();
        QStringList esperados{QStringLiteral("Despachante/1200/10001"),
                              QStringLiteral("Frete interno/450.5/10001"),
                              escolhida + QStringLiteral("/99.9/10001")};
        esperados.sort();
        QCOMPARE(gravados, esperados);
        const calculo::ResultadoPlanilha r = calculo::calculoPlanilha(x.p, x.adicoes);
        QVERIFY(r.status.calculado());
        confereDebitosETotais(lidos, x.p, r);
    }

    // An addition changed and one deleted: the rest numbered again, the status shows the FOB
    // left over; saved, reopened: the same figures.
    void alteraExcluiSalvaReabre()
    {
        DialogScript dialogs;
        tresAdicoes(dialogs);
        itens().setRecNo(2);
        Formulario::QuandoAbrir<TfrmAddItem>([](TfrmAddItem &f) {
            QCOMPARE(w<QLabel>(&f, "Label1")->text(), QStringLiteral("00002"));
            QCOMPARE(w<QLineEdit>(&f, "EDTncm")->text(), QStringLiteral("8418.10.00"));
            QCOMPARE(::v(&f, "valor1")->valor(), 3000.0);
            // Above what the worksheet leaves: refused.
            Digita(::v(&f, "valor1"), QStringLiteral("3000,01"), ::v(&f, "valor2"));
            QCOMPARE(::v(&f, "valor1")->valor(), 0.0);
            Digita(::v(&f, "valor1"), QStringLiteral("2500"), ::v(&f, "valor2"));
            w<QAbstractButton>(&f, "btnGravar")->click();
        });
        clica("btnAlterarItem");
        QCOMPARE(dialogs.texts().filter(QStringLiteral("Valor superior")).size(), 1);
        itens().setRecNo(1);
        clica("btnExcluirItem");
        QCOMPARE(scalar("SELECT GROUP_CONCAT(CONCAT(ITEM, ':', NCM, ':', VALORFOB) ORDER BY ITEM) "
                        "FROM itematual WHERE ip = 'st'")
                     .toString(),
                 QStringLiteral("1:8418.10.00:2500,2:8471.30.12:2000"));
        QCOMPARE(v("edtTotFob")->valor(), 4500.0);
        QTRY_VERIFY(!l("PI")->isHidden());
        clica("btnCalculo");
        confereCalculo({adicaoExemplo(2500, 30, 20, 10), adicaoExemplo(2000, 20, 2, 15)});
        const QStringList antes = resumo(frm.get());

        clica("BtnRegras");
        QCOMPARE(dialogs.texts().last(), QStringLiteral("Planilha gravada com sucesso!"));
        QVERIFY(!frm->isVisible());
        QCOMPARE(conta(QStringLiteral("itematual"), QStringLiteral("ip = 'st'")), 0);
        const QString codigo = scalar("SELECT CODIGO FROM planilha WHERE NOMEPL = 'IMPORTADORA "
                                      "MULTI'")
                                   .toString();
        QCOMPARE(conta(QStringLiteral("item"), QStringLiteral("PLANILHA = %1").arg(codigo.toInt())),
                 2);
        // Numbered against the order of their codes, the additions are listed by number.
        TestServer::instance().exec(
            QStringLiteral("UPDATE item SET ITEM = 3 - ITEM WHERE PLANILHA = %1")
                .arg(codigo.toInt()));
        reabre(codigo);
        QCOMPARE(itens().recordCount(), 2);
        QStringList lista;
        for (itens().first(); !itens().eof(); itens().next())
            lista << itens().field(QStringLiteral("ITEM")).asString() + QLatin1Char(':') +
                         itens().field(QStringLiteral("NCM")).asString() + QLatin1Char(':') +
                         itens().field(QStringLiteral("VALORFOB")).asString();
        QCOMPARE(lista, QStringList({"1:8471.30.12:2000", "2:8418.10.00:2500"}));
        QCOMPARE(resumo(frm.get()), antes);
        QCOMPARE(c<QComboBox>("edtPlanilha")->currentText(), QStringLiteral("IMPORTADORA MULTI"));
        // Calculated again as it stands, it writes nothing.
        const auto gravacoes = [this] {
            return dm->dbt_Calc()
                .value(QStringLiteral("SELECT SUM(VARIABLE_VALUE) FROM information_schema."
                                      "SESSION_STATUS WHERE VARIABLE_NAME IN ('Com_update', "
                                      "'Com_update_multi', 'Com_insert', 'Com_delete')"))
                .toInt();
        };
        const int gravadas = gravacoes();
        clica("btnCalculo");
        QCOMPARE(gravacoes(), gravadas);
        QCOMPARE(resumo(frm.get()), antes);
    }

    // "Cancelar" on a changed addition leaves it exactly as it was: a new code looked up, a
    // typed PIS rate and the state's ICMS rate stored meanwhile are all undone.
    void cancelaAlteracao()
    {
        DialogScript dialogs;
        tresAdicoes(dialogs);
        const auto adicao = [] {
            QSqlQuery q(TestServer::instance().connection());
            QStringList valores;
            if (q.exec(QStringLiteral("SELECT * FROM itematual WHERE ip = 'st' AND ITEM = 2")) &&
                q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    valores << q.record().fieldName(i) + QLatin1Char('=') + q.value(i).toString();
            return valores;
        };
        const QStringList antes = adicao();
        QVERIFY(!antes.isEmpty());
        itens().setRecNo(2);
        Formulario::QuandoAbrir<TfrmAddItem>([](TfrmAddItem &f) {
            auto *tipo = w<QComboBox>(&f, "TipoPis");
            tipo->setFocus();
            QTest::keyClick(tipo, Qt::Key_Down);
            Digita(::v(&f, "lbPercPIS2"), QStringLiteral("3"), ::v(&f, "valor3"));
            Digita(::v(&f, "lbpercIcms2"), QStringLiteral("12"), ::v(&f, "valor3"));
            Digita(w<QLineEdit>(&f, "EDTncm"), QStringLiteral("17011400"), ::v(&f, "valor1"));
            QCOMPARE(w<QLabel>(&f, "lbUnidade")->text(), QStringLiteral("KG"));
            w<QAbstractButton>(&f, "btncancelar")->click();
        });
        clica("btnAlterarItem");
        QCOMPARE(adicao(), antes);
    }

    // The entry form's own rules: a code twice, a partial code, a red rate, leaving without
    // writing, the fine's Enter.
    void entrada()
    {
        DialogScript dialogs;
        nova();
        embarque();
        const int ids = scalar("SELECT idItem FROM ids WHERE cliente = '0'").toInt();
        Formulario::QuandoAbrir<TfrmAddItem>([&](TfrmAddItem &f) {
            // A click into the empty code box types from its start.
            auto *ncm = w<QLineEdit>(&f, "EDTncm");
            QTest::mouseClick(ncm, Qt::LeftButton, {}, QPoint(ncm->width() - 4, ncm->height() / 2));
            QTest::keyClicks(ncm, QStringLiteral("170114"));
            QCOMPARE(ncm->text(), QStringLiteral("1701.14."));
            ::v(&f, "valor1")->setFocus();
            QCOMPARE(dialogs.texts().last(), QStringLiteral("Posição não encontrada!"));
            QCOMPARE(ncm->displayText(), QString::fromUtf16(calculo::ncmVazio));
            // "Reduz" for PIS: the user types the rate; until then nothing is written.
            Digita(ncm, QStringLiteral("01013000"), ::v(&f, "valor1"));
            QVERIFY(::v(&f, "lbPercPIS2")->property("vermelho").toBool());
            preencheAdicao(f, {QString(), QStringLiteral("4000"), QStringLiteral("40")});
            w<QAbstractButton>(&f, "btnGravar")->click();
            QCOMPARE(dialogs.texts().last(),
                     QStringLiteral("ATENÇÃO\rPor favor, confirme o valor das aliquotas em "
                                    "vermelho."));
            Digita(::v(&f, "lbPercPIS2"), QStringLiteral("1,65"), ::v(&f, "valor3"));
            Digita(::v(&f, "lbPercCofins2"), QStringLiteral("7,6"), ::v(&f, "valor3"));
            // Enter in the fine calculates and writes; the next addition is offered.
            dialogs.answer(QMessageBox::Yes);
            auto *multa = ::v(&f, "valor3");
            multa->setFocus();
            QTest::keyClick(multa, Qt::Key_Return);
            QVERIFY2(w<QLabel>(&f, "Label1")->text() == QStringLiteral("00002"),
                     qPrintable(dialogs.texts().join(QLatin1Char('|'))));
            // The same code again is asked about; No clears it.
            dialogs.answer(QMessageBox::No);
            Digita(ncm, QStringLiteral("01013000"), ::v(&f, "valor1"));
            QCOMPARE(dialogs.texts().last(),
                     QStringLiteral("Posição já adicionada.\rDeseja adicioná-la novamente?"));
            QCOMPARE(ncm->displayText(), QString::fromUtf16(calculo::ncmVazio));
            Digita(ncm, QStringLiteral("17011400"), ::v(&f, "valor1"));
            // Leaving without writing: the provisional row goes, its number is used up.
            QTest::keyClick(ncm, Qt::Key_Escape);
        });
        clica("btnNovo");
        QCOMPARE(scalar("SELECT GROUP_CONCAT(CONCAT(ITEM, ':', NCM, ':', PERCPIS, ':', TIPOPIS)) "
                        "FROM itematual WHERE ip = 'st'")
                     .toString(),
                 QStringLiteral("1:0101.30.00:1.65:1"));
        QCOMPARE(scalar("SELECT idItem FROM ids WHERE cliente = '0'").toInt(), ids + 2);
        QCOMPARE(itens().recordCount(), 1);
    }

    // The additions' counter stands on the number of an addition the worksheet holds: the new
    // addition takes the next free number, both are stored and each can still be changed.
    void novaAdicaoContadorEmUso()
    {
        DialogScript dialogs;
        nova();
        embarque();
        // The same code twice: the second time it is confirmed.
        const auto adiciona = [&](const Adicao &a, bool repetida) {
            bool entrou = false;
            Formulario::QuandoAbrir<TfrmAddItem>([&](TfrmAddItem &f) {
                entrou = true;
                if (repetida)
                    dialogs.answer(QMessageBox::Yes);
                preencheAdicao(f, a);
                dialogs.answer(QMessageBox::No);
                w<QAbstractButton>(&f, "btnGravar")->click();
            });
            clica("btnNovo");
            QVERIFY(entrou);
            QVERIFY(!qobject_cast<TfrmAddItem *>(QApplication::activeModalWidget()));
        };
        adiciona({QStringLiteral("17011400"), QStringLiteral("5000"), QStringLiteral("50")}, false);
        if (QTest::currentTestFailed())
            return;
        const int id = scalar("SELECT MAX(ID) FROM itematual WHERE ip = 'st'").toInt();
        QVERIFY(id > 0);
        TestServer::instance().exec(
            QStringLiteral("UPDATE ids SET idItem = %1 WHERE cliente = '0'").arg(id));
        adiciona({QStringLiteral("17011400"), QStringLiteral("3000"), QStringLiteral("30")}, true);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(scalar("SELECT GROUP_CONCAT(CONCAT(ITEM, ':', NCM, ':', VALORFOB) ORDER BY ITEM) "
                        "FROM itematual WHERE ip = 'st'")
                     .toString(),
                 QStringLiteral("1:1701.14.00:5000,2:1701.14.00:3000"));
        QCOMPARE(scalar("SELECT COUNT(DISTINCT ID) FROM itematual WHERE ip = 'st'").toInt(), 2);
        QCOMPARE(itens().recordCount(), 2);
        QCOMPARE(v("edtTotFob")->valor(), 8000.0);
    }

    // The header against its additions, and the questions when an opened worksheet's FOB or
    // weight changes.
    void consistenciaEPerguntas()
    {
        DialogScript dialogs;
        reabre(QStringLiteral("0000010001"));
        QCOMPARE(itens().recordCount(), 3);
        QCOMPARE(v("edtTotFob")->valor(), 3000.0);
        QTRY_VERIFY(!l("PC")->isHidden());
        dialogs.answer(QMessageBox::No);
        Digita(v("valor1"), QStringLiteral("3500"), v("valor2"));
        QVERIFY(dialogs.texts().last().startsWith(QStringLiteral("Atenção!")));
        QCOMPARE(v("valor1")->valor(), 3000.0);
        dialogs.answer(QMessageBox::Yes);
        Digita(v("valor4"), QStringLiteral("40"), v("valor1"));
        QCOMPARE(conta(QStringLiteral("itematual"), QStringLiteral("ip = 'st' AND PESO <> 0")), 0);
        QTRY_VERIFY(!l("PI")->isHidden());
        QVERIFY(l("PC")->isHidden());
    }

    // A damaged addition whose figures no column can hold (its FOB 1e308): Calcular stops
    // with a message naming the addition and the figure, shows no result and writes nothing.
    // So does a worksheet whose additions each fit but whose total does not.
    void figuraQueNaoCabe_data()
    {
        QTest::addColumn<QString>("dano");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("an addition") << "UPDATE item SET VALORFOB = 1e308 WHERE ITEM = 2"
                                     << "A adição 2 (NCM 8418.10.00) tem um valor grande demais "
                                        "para ser calculado: FOB em R$.";
        QTest::newRow("the total")
            << "UPDATE item SET TIPOICMS = 1, MULTABR = 1e308 WHERE ITEM <> 2"
            << "A planilha tem um valor grande demais para ser calculado: MULTA em R$ (total).";
    }
    void figuraQueNaoCabe()
    {
        QFETCH(QString, dano);
        QFETCH(QString, mensagem);
        mensagem += QStringLiteral("\nConfira os valores da planilha; nada foi gravado.");
        TestServer::instance().exec(dano);
        const QString trabalho = QStringLiteral(
            "SELECT CONCAT((SELECT GROUP_CONCAT(CONCAT_WS('/', ID, FOBBR, CIFBR, VALORIIBR, "
            "VALOROUTROSBR, TOTALITEMBR, PERCII) ORDER BY ID) FROM itematual), '|', (SELECT "
            "CONCAT_WS('/', SWIFT, COTACAOME, COTACAOUSD) FROM planilhatual), '|', (SELECT "
            "GROUP_CONCAT(CONCAT_WS('/', id, ValorUSD, ValorME) ORDER BY id) FROM debitoatual))");
        DialogScript dialogs;
        dm->ApagaTrabalhoEstacao();
        dm->CopiaParaTrabalho(*dm->LocalizaPlanilha(QStringLiteral("0000010001")));
        const QString copiada = scalar(trabalho).toString();
        abre(1, PreencheForma(dm->tbPlanilhaAtu(), nullptr));
        QCOMPARE(dialogs.texts(), QStringList{mensagem});
        clica("btnCalculo");
        QCOMPARE(dialogs.texts(), QStringList({mensagem, mensagem}));
        QCOMPARE(scalar(trabalho).toString(), copiada);
        QCOMPARE(l("lbtotplanilhabr")->text(), QStringLiteral("0,00"));
        QVERIFY(!frm->Resultado().resultado.status.calculado());

        // Leaving a currency recomputes every addition at once: the same check, made before
        // any addition is written.
        if (QTest::currentDataTag() != QByteArrayLiteral("an addition"))
            return;
        dialogs.clear();
        Digita(e("moeda2"), QStringLiteral("220"), v("valor2"));
        QCOMPARE(dialogs.texts(), QStringList{mensagem});
        QCOMPARE(scalar(trabalho).toString(), copiada);
    }

    // A key that answers a real message box stays in the box, even held down until it
    // repeats: Alt+N ("Não") must not also press the form's "Ca&ncelar" and discard the
    // worksheet, nor Alt+S ("Sim") its "&Salvar Planilha", nor Esc or Enter reach the form.
    void teclaDaCaixaFicaNaCaixa_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("modificador");
        QTest::addColumn<bool>("outro"); // the box's answer is Yes: a further debit is offered
        QTest::newRow("Alt+N") << int(Qt::Key_N) << int(Qt::AltModifier) << false;
        QTest::newRow("Alt+S") << int(Qt::Key_S) << int(Qt::AltModifier) << true;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    }
    void teclaDaCaixaFicaNaCaixa()
    {
        QFETCH(int, tecla);
        QFETCH(int, modificador);
        QFETCH(bool, outro);
        const auto mods = Qt::KeyboardModifiers(modificador);
        // The box's buttons as the programs show them: "&Sim" and "&Não".
        if (!m_traduzido)
            QVERIFY(m_traduzido = Application::loadQtTranslations(*qApp));
        DialogScript dialogs;
        abreExemplo();
        auto *paginas = c<QTabWidget>("PageControl1");
        paginas->setCurrentWidget(c<QWidget>("TabSheet3"));
        clica("btnNovoDebito");
        QTRY_COMPARE(QApplication::focusWidget(), e("edtDesc"));
        Digita(e("edtDesc"), QStringLiteral("FRETE"), v("edttotal"));
        Digita(v("edttotal"), QStringLiteral("10"), e("edtDesc"));
        // The box itself, answered by the key as the window system delivers it; the key is
        // still down when the box has closed.
        const Dialogs::Hook script = Dialogs::setHook({});
        QString pergunta;
        Formulario::QuandoAbrir<QMessageBox>([&](QMessageBox &caixa) {
            pergunta = caixa.text();
            if (modificador)
                qt_handleKeyEvent(caixa.windowHandle(), QEvent::KeyPress, Qt::Key_Alt, mods);
            qt_handleKeyEvent(caixa.windowHandle(), QEvent::KeyPress, tecla, mods);
            QTRY_VERIFY(!caixa.isVisible());
        });
        QTest::keyClick(e("edtDesc"), Qt::Key_R, Qt::AltModifier); // G&ravar
        QTRY_VERIFY(!pergunta.isEmpty());
        Dialogs::setHook(script);
        QVERIFY(pergunta.endsWith(QStringLiteral("Deseja incluir novo item?")));
        QVERIFY(frm->isVisible());
        QVERIFY(Formulario::Ativa(frm.get()));
        // Held on: it repeats in the form, then it is let go.
        const qsizetype perguntas = dialogs.seen().size();
        QWindow *janela = frm->windowHandle();
        for (int n = 0; n < 3; ++n) {
            qt_handleKeyEvent(janela, QEvent::KeyRelease, tecla, mods, {}, true);
            qt_handleKeyEvent(janela, QEvent::KeyPress, tecla, mods, {}, true);
        }
        qt_handleKeyEvent(janela, QEvent::KeyRelease, tecla, mods);
        if (modificador)
            qt_handleKeyEvent(janela, QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        // A button pressed by a mnemonic shows down and clicks a moment later.
        const auto botoes = frm->findChildren<QAbstractButton *>();
        QTRY_VERIFY(std::none_of(botoes.begin(), botoes.end(),
                                 [](QAbstractButton *b) { return b->isDown(); }));
        QVERIFY(frm->isVisible());
        QCOMPARE(dialogs.seen().size(), perguntas);
        QCOMPARE(c<QWidget>("pnNovoDebito")->isVisibleTo(frm.get()), outro);
        QCOMPARE(conta(QStringLiteral("planilhatual"), QStringLiteral("ip = 'st'")), 1);
        QCOMPARE(conta(QStringLiteral("itematual"), QStringLiteral("ip = 'st'")), 3);
    }

    // Closing asks; No keeps everything, Yes drops this station's working rows and nothing
    // else. Deleting from the form removes the worksheet this station saved and closes without
    // the question; one saved by another station stays, and the user is told.
    void descartaEExclui()
    {
        DialogScript dialogs;
        reabre(QStringLiteral("0000010001"));
        dialogs.answer(QMessageBox::No);
        frm->close();
        QVERIFY(frm->isVisible());
        QVERIFY(dialogs.texts().last().startsWith(QStringLiteral("Este procedimento")));
        frm->close();
        QVERIFY(!frm->isVisible());
        QCOMPARE(conta(QStringLiteral("planilhatual"), QStringLiteral("ip = 'st'")), 0);
        QCOMPARE(conta(QStringLiteral("itematual"), QStringLiteral("ip = 'st'")), 0);
        QCOMPARE(conta(QStringLiteral("item"), QStringLiteral("PLANILHA = 10001")), 3);

        reabre(QStringLiteral("0000010001"));
        dialogs.clear();
        clica("RxSpeedButton8");
        QVERIFY(!frm->isVisible());
        QCOMPARE(dialogs.texts().size(), 2);
        QVERIFY(dialogs.texts().last().startsWith(QStringLiteral("A planilha gravada não foi")));
        QCOMPARE(conta(QStringLiteral("item"), QStringLiteral("PLANILHA = 10001")), 3);

        for (const char *tabela : {"planilha", "item", "debito"})
            TestServer::instance().exec(
                QStringLiteral("UPDATE %1 SET ip = 'st' WHERE cliente = '0'").arg(tabela));
        reabre(QStringLiteral("0000010001"));
        dialogs.clear();
        clica("RxSpeedButton8");
        QVERIFY(!frm->isVisible());
        QCOMPARE(dialogs.texts(),
                 QStringList{QStringLiteral("Deseja realmente excluir esta planilha?")});
        QCOMPARE(conta(QStringLiteral("planilha"), QStringLiteral("ID = 10001")), 0);
        QCOMPARE(conta(QStringLiteral("item"), QStringLiteral("PLANILHA = 10001")), 0);
        QCOMPARE(conta(QStringLiteral("itematual"), QStringLiteral("ip = 'st'")), 0);
    }

    // A save cut off at its first, a middle and its last kind of statement: the saved
    // worksheet and the working rows stand as they were, the window stays open; saved later,
    // one whole copy.
    void gravacaoInterrompida()
    {
        DialogScript dialogs;
        reabre(QStringLiteral("0000010001"));
        e("edtArquivo")->setText(QStringLiteral("NOVO NOME"));
        const QString gravada = scalar("SELECT GROUP_CONCAT(CONCAT(ID, ':', NCM, ':', VALORFOB) "
                                       "ORDER BY ID) FROM item WHERE PLANILHA = 10001")
                                    .toString();
        for (const char *tabela : {"gravacaopendente", "debito", "item", "planilha"}) {
            const QString t = QLatin1String(tabela);
            TestServer::instance().exec(QStringLiteral("RENAME TABLE %1 TO %1_fora").arg(t));
            dialogs.answer(QMessageBox::No); // in place
            clica("BtnRegras");
            TestServer::instance().exec(QStringLiteral("RENAME TABLE %1_fora TO %1").arg(t));
            QVERIFY2(dialogs.seen().last().kind == Dialogs::Kind::Critical, tabela);
            QVERIFY(frm->isVisible());
            QCOMPARE(scalar("SELECT ARQUIVO FROM planilha WHERE ID = 10001").toString(),
                     QStringLiteral("maquinas"));
            QCOMPARE(scalar("SELECT GROUP_CONCAT(CONCAT(ID, ':', NCM, ':', VALORFOB) ORDER BY "
                            "ID) FROM item WHERE PLANILHA = 10001")
                         .toString(),
                     gravada);
            QCOMPARE(conta(QStringLiteral("itematual"), QStringLiteral("ip = 'st'")), 3);
            QCOMPARE(conta(QStringLiteral("planilhatual"), QStringLiteral("ip = 'st'")), 1);
        }
        dialogs.answer(QMessageBox::No);
        clica("BtnRegras");
        QCOMPARE(dialogs.texts().last(), QStringLiteral("Planilha gravada com sucesso!"));
        QCOMPARE(conta(QStringLiteral("planilha"), QStringLiteral("ID = 10001")), 1);
        QCOMPARE(conta(QStringLiteral("item"), QStringLiteral("PLANILHA = 10001")), 3);
        QCOMPARE(conta(QStringLiteral("debito"), QStringLiteral("Planilha = 10001")), 2);
        QCOMPARE(scalar("SELECT ARQUIVO FROM planilha WHERE ID = 10001").toString(),
                 QStringLiteral("NOVO NOME"));
    }

    // Two stations of one client edit different worksheets at the same time and save at the
    // same moment: one station's save runs whole between any two statements of the other's.
    // Nothing is lost and no row of one worksheet reaches the other.
    void duasEstacoes()
    {
        DialogScript dialogs;
        // Station st: the saved worksheet 10001, opened. Station st2: a new one with one
        // addition of its own.
        reabre(QStringLiteral("0000010001"));
        auto dm2 = startCalculo({QStringLiteral("0"), QStringLiteral("st2")});
        const int id2 = dm2->NovaPlanilha(TipoPlanilha::AdicoesMultiplas);
        TestServer::instance().exec(
            QStringLiteral("INSERT INTO itematual (ID, PLANILHA, ITEM, NCM, VALORFOB, PESO, IP, "
                           "CLIENTE) VALUES (99001, %1, 1, '1704.10.00', 700, 7, 'st2', '0')")
                .arg(id2));
        TestServer::instance().exec(
            QStringLiteral("INSERT INTO debitoatual (id, Planilha, Descricao, ValorBR, ip, "
                           "CLIENTE) VALUES (99002, %1, 'OUTRA ESTACAO', 10, 'st2', '0')")
                .arg(id2));
        const QString codigo2 = CodigoPlanilha(id2);
        clica("btnCalculo");

        int passos = 0;
        for (int corte = 0;; ++corte) {
            int passo = 0;
            bool outraGravou = false;
            GravacaoPlanilha::grava(
                *dm, {10001, 10001, QStringLiteral("0000010001"), false}, [&](int n) {
                    passo = n;
                    if (n == corte) {
                        GravacaoPlanilha::grava(*dm2, {id2, id2, codigo2, false});
                        outraGravou = true;
                    }
                });
            passos = passo + 1;
            QVERIFY(outraGravou || corte >= passos);
            QCOMPARE(conta(QStringLiteral("planilha"), QStringLiteral("ID = 10001")), 1);
            QCOMPARE(
                conta(QStringLiteral("item"), QStringLiteral("PLANILHA = 10001 AND ip = 'st'")), 3);
            QCOMPARE(conta(QStringLiteral("debito"), QStringLiteral("Planilha = 10001")), 2);
            QCOMPARE(conta(QStringLiteral("planilha"), QStringLiteral("ID = %1").arg(id2)), 1);
            QCOMPARE(conta(QStringLiteral("item"), QStringLiteral("PLANILHA = %1").arg(id2)), 1);
            QCOMPARE(scalar(QStringLiteral("SELECT NCM FROM item WHERE PLANILHA = %1").arg(id2))
                         .toString(),
                     QStringLiteral("1704.10.00"));
            QCOMPARE(conta(QStringLiteral("debito"), QStringLiteral("Planilha = %1").arg(id2)), 1);
            QCOMPARE(conta(QStringLiteral("item"), QStringLiteral("PLANILHA < 0")), 0);
            // The working copies of both stations are untouched.
            QCOMPARE(conta(QStringLiteral("itematual"), QStringLiteral("ip = 'st'")), 3);
            QCOMPARE(conta(QStringLiteral("itematual"), QStringLiteral("ip = 'st2'")), 1);
            if (corte >= passos)
                break;
        }
        QVERIFY(passos > 5);
        // Closing one station's window leaves the other's working copy alone.
        frm->close();
        QCOMPARE(conta(QStringLiteral("itematual"), QStringLiteral("ip = 'st2'")), 1);
        QCOMPARE(conta(QStringLiteral("planilhatual"), QStringLiteral("ip = 'st2'")), 1);
    }
};

QTEST_MAIN(tst_uMoedaFixa)
#include "tst_uMoedaFixa.moc"
