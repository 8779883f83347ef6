#pragma once

#include <QDialog>
#include <memory>

class TdmCalculo;
namespace Ui {
class TfrmDiversos;
}

// The open worksheet's other debits in a window of their own: the list with its total in
// reais, a new debit, the selected one changed or deleted. The caller puts the worksheet's id
// into edtID.
class TfrmDiversos : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDiversos(TdmCalculo &dm, QWidget *parent = nullptr);
    ~TfrmDiversos() override;

    void SetPlanilha(int id);

public slots:
    void btnNovoClick();
    void btnAltItemClick();
    void btnExcItemClick();
    // The sum of the debits into the total.
    void SomaTotal();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void abreItem(int tag);
    int planilha() const;

    std::unique_ptr<Ui::TfrmDiversos> ui;
    TdmCalculo &m_dm;
};
