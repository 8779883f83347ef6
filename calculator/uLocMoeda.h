#pragma once

#include <QDialog>
#include <memory>
#include <optional>

class DatasetModel;
class QButtonGroup;
class SqlDataset;
class TdmCalculo;

namespace dravik {

namespace Ui {
class TfrmLocMoeda;
}

// The currency picker of the worksheet windows and the quotation dialog: the currencies of the
// rate tables, found by code, name, symbol or country. With typed rates only the dollar, the
// real and the worksheet's other currency are offered. The chosen code goes to the caller's
// field (Tag 1-9 of the original: the caller knows its target).
class TfrmLocMoeda : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLocMoeda(TdmCalculo &dm, QWidget *parent = nullptr);
    ~TfrmLocMoeda() override;

    // The code chosen; nothing when the picker was closed without a choice.
    const std::optional<QString> &Codigo() const { return m_codigo; }

public slots:
    void rgOrdemClick();
    void edtBuscaChange();
    void DBGrid1DblClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void abre();
    void edtBuscaKeyPress();
    void entrega();

    std::unique_ptr<Ui::TfrmLocMoeda> ui;
    TdmCalculo &m_dm;
    std::unique_ptr<SqlDataset> m_moedas;
    DatasetModel *m_modelo = nullptr;
    QButtonGroup *m_ordem = nullptr;
    std::optional<QString> m_codigo;
};

} // namespace dravik
