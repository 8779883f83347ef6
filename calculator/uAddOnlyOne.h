#pragma once

#include "calculator/FormasPlanilha.h"
#include "calculator/NotasAdicao.h"
#include "calculator/calculo/Calculo.h"

#include <QDialog>
#include <functional>
#include <memory>

class DebitosPlanilha;
class GradeTributos;
class MoedasPlanilha;
class QButtonGroup;
class SqlDataset;
class TdmCalculo;
namespace EntradaNcm {
class CaixaNcm;
}
namespace dravik {
class Tdm1;
}
namespace Ui {
class TfrmAddOnlyOne;
}

// The single-addition worksheet: one shipment with one good. The window edits this station's
// working rows of the worksheet (header, its one addition, its other debits), computes the
// import's taxes, shows them on "Totais" and saves the worksheet.
//
// Handlers carry the names of the controls and events they serve; they run on programmatic
// changes as the worksheet rules expect (see Controles.h).
class TfrmAddOnlyOne : public QDialog
{
    Q_OBJECT
public:
    TfrmAddOnlyOne(TdmCalculo &dm, dravik::Tdm1 &tarifa, QWidget *parent = nullptr);
    ~TfrmAddOnlyOne() override;

    // 0 for a new worksheet, 1 for one opened from the list.
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // What the list window fills on a worksheet it opened, before the window shows.
    void Preenche(const PreenchimentoForma &preenchimento);

    // The window's last calculation; not calculated before the first one, nor after a
    // calculation that did not run or failed.
    const calculo::ResultadoCalculo &Resultado() const { return m_resultado; }
    // The totals of the working addition, reopened by each Calcular.
    SqlDataset &qsoma() { return *m_qsoma; }
    // The tariff line chosen for the addition (0: none yet).
    int IdEscolhido() const { return m_idEscolhido; }
    bool Carregando() const { return m_carregando; }

    // The estimate's print, mail and spreadsheet export.
    enum class Saida
    {
        Impressao,
        Email,
        Planilha
    };

public slots:
    void CMFormSetup();
    // "&Calcular" pressed: asks for what the calculation cannot do without, then runs
    // btnCalculoClick, which the window's other steps run themselves.
    void CalcularClick();
    void btnCalculoClick();
    bool calculo();
    void LimparLabel();
    void RxSpeedButton2Click();
    void btnCancelarClick();
    void RxSpeedButton1Click();
    void RxSpeedButton7Click();
    void RxSpeedButton5Click();
    void RxSpeedButton4Click();
    void BtnNeshClick();
    void BtnAjudaClick();
    void Ajuda1Click();
    void RxSpeedButton3Click();

    void EDTncmChange();
    void EDTncmExit();
    void btnNCMClick();
    void BtnRegrasClick();

    void valor1Change();
    void valor2Change();
    void ValorSeguroChange();
    void valor3Change();
    void valor4Change();
    void edtQtdeChange();
    void edtQtdeExit();
    void MTClick();
    void TXArmazenagemChange();
    void TXArmazenagemExit();
    void CapataziaExit();
    void moeda3Exit();
    void CurrencyEdit1Exit();
    void IncideOutrosClick();
    void TabSheet3Show();
    void TabSheet4Enter();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void liga();

    // Calculation and rows.
    calculo::EntradaAdicaoUnica entrada(bool &semCotacao);
    void gravaCabecalho();
    void gravaItem();
    void mostra(const calculo::ResultadoCalculo &r);
    void limpaResultadoDoItem();
    bool calculado() const { return m_resultado.status.calculado(); }
    void abreNotas(NotasAdicao::Nota nota);
    // The required fields, each asked for with its page brought to front: those of the
    // calculation (NCM, FOB value and currency, weight), without which it leaves every figure
    // at zero, and those of the save.
    bool confereParaCalcular();
    bool confereParaSalvar();
    void mostraCampo(QWidget *campo);
    void carregaAberta();
    void carregaNova();
    void estimativa(Saida saida);

    QString ncm() const;
    QString dataCotacao() const;
    SqlDataset &cabecalho();
    SqlDataset &item();

    std::unique_ptr<Ui::TfrmAddOnlyOne> ui;
    TdmCalculo &m_dm;
    dravik::Tdm1 &m_tarifa;
    int m_tag = 0;
    bool m_carregando = false;
    bool m_fechaSemPerguntar = false; // the cancel button's 9999
    bool m_mostrado = false;
    int m_idEscolhido = 0; // the tariff line chosen for the item (edtii's tag)
    int m_saidasNcm = 0;   // lookups run, to know whether leaving the code ran one
    calculo::ResultadoCalculo m_resultado;
    std::unique_ptr<SqlDataset> m_qTec, m_qsoma;
    QButtonGroup *m_acordos = nullptr;
    QButtonGroup *m_mt = nullptr;
    QButtonGroup *m_mm = nullptr;
    EntradaNcm::CaixaNcm *m_ncm = nullptr;
    GradeTributos *m_tributos = nullptr;
    MoedasPlanilha *m_moedas = nullptr;
    DebitosPlanilha *m_debitos = nullptr;
};

// The window of the single-addition worksheet being edited, while it exists.
extern TfrmAddOnlyOne *frmAddOnlyOne;

// How the worksheet list shows it: created, filled, shown modally and freed.
void MostraAdicaoUnica(QWidget *parent, const PedidoForma &pedido);
