#pragma once

#include "browser/UnitDMMoedas.h"

#include <QWidget>
#include <memory>

namespace Ui {
class OpcoesMoedas;
}

// The choice of rows of the currency report and export: all rows, the rows selected in the
// browser, or the currencies of the user's list, with the editor of that list. Every change of
// the list is saved at once.
class TOpcoesMoedas : public QWidget
{
    Q_OBJECT
public:
    explicit TOpcoesMoedas(QWidget *parent = nullptr);
    ~TOpcoesMoedas() override;

    // The report window's variant: its box takes three digits at most, a blank box adds nothing,
    // and its captions.
    void SetRelatorio();

    Moedas::Opcao Opcao() const;
    void SetOpcao(Moedas::Opcao opcao);
    QStringList Lista() const;

public slots:
    void RadioGroup1Click();
    void Edit1Change();
    void AdicionaClick();
    void DeletaClick();
    void ListBox1Click();

private:
    void salva();

    std::unique_ptr<Ui::OpcoesMoedas> ui;
    bool m_ignoraBranco = false;
};
