#pragma once

#include "calculator/FormasPlanilha.h"

#include <QWidget>
#include <memory>
#include <optional>

namespace Ui {
class TfrmPergunta;
}
class DatasetModel;
class QButtonGroup;
class QMenu;
class SqlDataset;
class TdmCalculo;

// The calculator's main window: the saved worksheets, found by code, importer, user or file
// name; new single- and multi-addition worksheets; opening and deleting saved ones. It prepares
// this station's working rows and hands them to the worksheet form.
class TfrmPergunta : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmPergunta(TdmCalculo &dm, QWidget *parent = nullptr);
    ~TfrmPergunta() override;

    SqlDataset &qPlanilha() { return *m_qPlanilha; }
    void abreplanilha(const QString &codigo);

public slots:
    void RxSpeedButton1Click();
    void RxSpeedButton2Click();
    void RxSpeedButton3Click();
    void RxSpeedButton12Click();
    void ExcluirPlanilha1Click();
    void rgOrdemClick();
    void edtBuscaChange();
    void DBGrid1DblClick();
    void AbreRecuperacao();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    std::optional<PedidoForma> RecuperaGravacao();
    void FormShow();
    void CarregaLista();
    void edtBuscaKeyPress();
    void NovaPlanilha(TipoPlanilha tipo);
    QString codigoAtual() const;
    void focaBusca();

    std::unique_ptr<Ui::TfrmPergunta> ui;
    TdmCalculo &m_dm;
    std::unique_ptr<SqlDataset> m_qPlanilha;
    // Declared after the dataset it shows: the grid loses its model before the rows go.
    std::unique_ptr<DatasetModel> m_model;
    QButtonGroup *m_ordem = nullptr;
    QMenu *m_PopExclui = nullptr;
    // A working copy whose save never finished, to open once the list shows.
    std::optional<PedidoForma> m_recuperacao;
};

extern TfrmPergunta *frmPergunta;
