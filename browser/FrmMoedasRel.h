#pragma once

#include "browser/UnitDMMoedas.h"

#include <QDialog>
#include <memory>

namespace Ui {
class MoedasRel;
}
class Dataset;
class TMoedas;
class TOpcoesMoedas;
class Tdm1;

// The currency report window: which rows of the rates to print, then the report in the print
// preview, or, in mail mode (`Tdm1::ModoEmail` when created), mailed as a PDF.
class TMoedasRel : public QDialog
{
    Q_OBJECT
public:
    explicit TMoedasRel(Tdm1 &dm, QWidget *parent = nullptr);
    ~TMoedasRel() override;

    // The browser whose grid selection "Somente selecionadas" takes.
    void SetFormMoedas(TMoedas *browser) { m_browser = browser; }
    // The rates the report prints (not owned).
    void SetmyDataset(const Dataset *dataset) { m_dataset = dataset; }
    // The period line over the column headings.
    QString TextoPeriodo;

    TOpcoesMoedas *Opcoes() const;

public slots:
    // "Im&primir" and "E&mail": previews or mails the report of the chosen rows, then closes.
    void imprimeClick();

protected:
    void done(int result) override;

private:
    std::unique_ptr<Ui::MoedasRel> ui;
    Tdm1 &m_dm;
    bool m_modoEmail;
    TMoedas *m_browser = nullptr;
    const Dataset *m_dataset = nullptr;
};
