#pragma once

#include "calculator/CalculoTrabalho.h"
#include "calculator/FormasPlanilha.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class DatasetModel;
class DebitosPlanilha;
class MoedasPlanilha;
class QButtonGroup;
class QTimer;
class SqlDataset;
class TdmCalculo;
namespace dravik {
class Tdm1;
}
namespace Ui {
class TfrmMoedaFixa;
}

// The multi-addition worksheet: one shipment with several additions, each of its own NCM code.
// The window edits this station's working rows of the worksheet (header, additions, other
// debits): the shipment's values on "Informações Gerais", the additions on "Itens" (entered in
// the addition entry form), the debits, the calculation with its summary in reais, dollars and
// the other currency on "Resumo", and saving, discarding and deleting the worksheet.
class TfrmMoedaFixa : public QDialog
{
    Q_OBJECT
public:
    TfrmMoedaFixa(TdmCalculo &dm, dravik::Tdm1 &tarifa, QWidget *parent = nullptr);
    ~TfrmMoedaFixa() override;

    // 0 for a new worksheet, 1 for one opened from the list.
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // What the list window fills on a worksheet it opened, before the window shows.
    void Preenche(const PreenchimentoForma &preenchimento);
    bool Carregando() const { return m_carregando; }

    // The additions of the worksheet at this station, in addition order (qItens).
    SqlDataset &qItens() { return *m_qItens; }
    // Their one-row totals (qsoma).
    SqlDataset &qsoma() { return *m_qsoma; }
    // The last calculation; not calculated before the first one, nor after one that failed.
    const CalculoTrabalho::Multiplas &Resultado() const { return m_resultado; }

public slots:
    void CMFormSetup();
    void btnCalculoClick();
    void Calculo();
    void BtnRegrasClick();
    void btnCancelarClick();
    void RxSpeedButton8Click();
    void RxSpeedButton6Click();
    void RxSpeedButton5Click();
    void RxSpeedButton7Click();
    void SpeedButton1Click();
    void BtnAjudaClick();
    void Busca1Click();

    void btnNovoClick();
    void btnAlterarItemClick();
    void btnExcluirItemClick();

    void valor1Change();
    void valor1Exit();
    void valor4Change();
    void valor4Exit();
    void edtAdicoesChange();
    void MTClick();
    void MMClick();
    void TXArmazenagemChange();
    void TXArmazenagemExit();
    void IncideOutrosClick();
    void edtArquivoExit();
    void Timer1Timer();
    void TabSheet2Show();
    void TabSheet5Show();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void liga();
    SqlDataset &cabecalho();
    int idPlanilha() const;
    void carregaNova();
    void carregaAberta();
    void gravaOpcoes();
    void gravaCabecalho();
    void preparaMoedas();
    // `lidas`: a dataset that has just read these additions, whose rows are taken instead of
    // reading them again.
    void abreItens(const SqlDataset *lidas = nullptr);
    void somaItens();
    // abreItens on the same addition (`id`, else the selected one).
    void reabreItens(std::optional<int> id = {});
    void habilitaItens();
    void calculaItem();
    void calculaItens();
    void mostraResumo();
    void limpaResumo();
    void estimativa(const std::function<void()> &saida);
    void perguntaZera(bool fob);
    class TfrmAddItem *novaEntrada(int numero);

    std::unique_ptr<Ui::TfrmMoedaFixa> ui;
    TdmCalculo &m_dm;
    dravik::Tdm1 &m_tarifa;
    int m_tag = 0;
    bool m_carregando = false;
    bool m_fechaSemPerguntar = false; // the cancel button's 9999
    bool m_mostrado = false;
    bool m_calculando = false; // Calcular walks the additions: the grid does not follow
    CalculoTrabalho::Multiplas m_resultado;
    std::unique_ptr<SqlDataset> m_qItens, m_qsoma;
    DatasetModel *m_itens = nullptr;
    MoedasPlanilha *m_moedas = nullptr;
    DebitosPlanilha *m_debitos = nullptr;
    QButtonGroup *m_mt = nullptr;
    QButtonGroup *m_mm = nullptr;
    QTimer *m_timer = nullptr;
};

// The window of the multi-addition worksheet being edited, while it exists.
extern TfrmMoedaFixa *frmMoedaFixa;

// How the worksheet list shows it: created, filled, shown modally and freed.
void MostraAdicoesMultiplas(QWidget *parent, const PedidoForma &pedido);
