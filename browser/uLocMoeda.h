#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmLocMoeda;
}
class DatasetModel;
class SqlDataset;
class Tdm1;

// The choice of the currency of the day, shown in the main window's currency strip: a
// currency found by code or name and taken by Enter or a double click.
class TfrmLocMoeda : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLocMoeda(Tdm1 &dm, QWidget *parent = nullptr);
    ~TfrmLocMoeda() override;

    // Every currency by code, on the first whose code starts with `codigo` (letter case
    // respected). Throws TecError.
    void Prepare(const QString &codigo);
    // Stores the current row's code as the currency of the day and closes the window.
    void Conclui();

    SqlDataset &qMoeda() { return *m_qMoeda; }

public slots:
    void rgOrdemClick();
    void edtBuscaChange();
    void edtBuscaEnter();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool porCodigo() const;
    void carrega();
    bool localiza();

    std::unique_ptr<Ui::frmLocMoeda> ui;
    Tdm1 &m_dm;
    std::unique_ptr<SqlDataset> m_qMoeda;
    DatasetModel *m_model = nullptr; // owned by the window
};
