#pragma once

#include "calculator/NotasAdicao.h"
#include "calculator/calculo/Calculo.h"

#include <QDialog>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

class Dataset;
class GradeTributos;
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
class TfrmAddItem;
}

// The addition entry form of a multi-addition worksheet: one addition (the goods of one NCM
// code) entered or changed in this station's working row of it, looked up in the tariff,
// calculated on its own before it is written, and written on "&Gravar". A new addition is a
// provisional row that leaving without writing removes.
class TfrmAddItem : public QDialog
{
    Q_OBJECT
public:
    // What the entry form reads of the open worksheet form.
    struct Planilha
    {
        int id = 0; // the worksheet's id (edtID)
        // The shipment as the worksheet form shows it: its four amount lines with currencies and
        // rates, the insurance mode, the total weight and its boxes (CIF + capatazia, the ICMS
        // incidences). The rates and options the header holds are read from the header.
        calculo::EntradaPlanilha embarque;
        QString nomeMoedaFob; // lbmoedafob2
        int selecionada = 0;  // the ID of the addition being changed
    };

    TfrmAddItem(TdmCalculo &dm, dravik::Tdm1 &tarifa, Planilha planilha, QWidget *parent = nullptr);
    ~TfrmAddItem() override;

    // 0 for a new addition, 1 to change the selected one.
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // The addition's number (Label1).
    void SetNumero(int numero);
    // A stored addition into the form, before it is shown (for a change).
    void Entrega(const Dataset &item);

    // The last calculation of the addition.
    const calculo::ResultadoAdicao &Resultado() const { return m_resultado; }
    // An addition was written during this showing.
    bool Gravou() const { return m_gravou; }
    int IdEscolhido() const { return m_idEscolhido; }

public slots:
    void CMFormSetup();
    void btnGravarClick();
    void btncancelarClick();
    void btnCalculoClick();
    bool calculo();
    void LimparLabel();
    void BtnAjudaClick();
    void EDTncmChange();
    void EDTncmExit();
    void SpeedButton3Click();
    void BtnRegrasClick();
    void valor1Change();
    void valor2Change();
    void valor1Exit();
    void valor2Exit();
    void edtQtdeExit();
    void TabSheet3Show();
    void IncideOutrosClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void liga();
    SqlDataset &item();
    SqlDataset &cabecalho();
    QString ncm() const;
    bool ncmVazio() const;
    void novaAdicao();
    void incidenciasDoCabecalho();
    bool localizaAdicao(int id);
    bool ncmNaPlanilha(const QString &codigo);
    calculo::EntradaPlanilha embarque();
    calculo::EntradaAdicao entrada() const;
    void mostra(const calculo::ResultadoAdicao &r);
    bool confereParaGravar();
    void gravaAdicao();
    void somas(double &fob, double &peso, int &adicoes);
    double armazenado(const char *coluna);
    void parciais();
    void apagaProvisoria();
    void restauraOriginal();
    void abreNotas(NotasAdicao::Nota nota);

    std::unique_ptr<Ui::TfrmAddItem> ui;
    TdmCalculo &m_dm;
    dravik::Tdm1 &m_tarifa;
    Planilha m_planilha;
    int m_tag = 0;
    int m_id = 0; // the working addition's ID
    bool m_mostrado = false;
    bool m_gravou = false; // the Tag 999 of crianovo: the current addition was written
    int m_idEscolhido = 0; // the tariff line chosen in the search (edtii's Tag)
    int m_saidasNcm = 0;   // lookups run, to know whether leaving the code ran one
    calculo::ResultadoAdicao m_resultado;
    std::vector<std::pair<QString, QVariant>> m_original; // the stored addition handed over
    std::unique_ptr<SqlDataset> m_qTec;
    EntradaNcm::CaixaNcm *m_ncm = nullptr; // its mark is NcmAlterado
    GradeTributos *m_tributos = nullptr;
    QButtonGroup *m_acordos = nullptr;
};
