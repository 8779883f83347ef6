#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TFRMConfiguracoes;
}
class TdmCalculo;

// The station's defaults for new worksheets: the user name, taxes on CIF plus capatazia, and
// which amounts enter the ICMS base.
class TFRMConfiguracoes : public QDialog
{
    Q_OBJECT
public:
    explicit TFRMConfiguracoes(TdmCalculo &dm, QWidget *parent = nullptr);
    ~TFRMConfiguracoes() override;

public slots:
    void btnImprimirClick();
    void btnCancelarClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    std::unique_ptr<Ui::TFRMConfiguracoes> ui;
    TdmCalculo &m_dm;
};
