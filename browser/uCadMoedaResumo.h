#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class frmCadMResumo;
}
class DatasetModel;
class SqlDataset;
class TDMMoedas;
class Tdm1;

// The editor of the user's list of currencies: the currencies of the rate period in force, found
// by code or name, added by a double click or Enter; every change saved at once.
class TfrmCadMResumo : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCadMResumo(Tdm1 &dm, QWidget *parent = nullptr);
    ~TfrmCadMResumo() override;

    SqlDataset &qMoeda() { return *m_qMoeda; }
    QStringList Lista() const;

public slots:
    void rgOrdemClick();
    void edtBuscaChange();
    void edtBuscaEnter();
    void DBGrid1DblClick();
    void btnExcluirClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool porCodigo() const;
    void carrega();
    void adiciona(const QString &codigo);

    std::unique_ptr<Ui::frmCadMResumo> ui;
    Tdm1 &m_dm;
    std::unique_ptr<TDMMoedas> m_DMMoedas;
    std::unique_ptr<SqlDataset> m_qMoeda;
    DatasetModel *m_model = nullptr; // owned by the window
    bool m_mostrado = false;
};
