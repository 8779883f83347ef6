#pragma once

#include "calculator/Debitos.h"

#include <QObject>
#include <functional>

class CampoValor;
class QAbstractButton;
class QLineEdit;
class QTableView;
class QWidget;
class TdmCalculo;

// The page "Outros Débitos" of both worksheet windows: the worksheet's other debits listed,
// added, changed and deleted in this station's working rows, the description search and the
// total in reais. The rules are Debitos'; this is their window side.
class DebitosPlanilha : public QObject
{
    Q_OBJECT
public:
    struct Campos
    {
        QTableView *grade;
        QAbstractButton *novo;
        QAbstractButton *alterar;
        QAbstractButton *excluir;
        QWidget *painel;
        QLineEdit *descricao;
        CampoValor *valor;
        QAbstractButton *gravar;
        QAbstractButton *cancelar;
        QAbstractButton *busca;
        CampoValor *total;
        QLineEdit *edtID; // the worksheet's id
    };
    using Protege = std::function<void(const std::function<void()> &)>;

    // `aoCancelar` runs after the entry panel closed: each window brings its figures up to date.
    DebitosPlanilha(TdmCalculo &dm, Campos campos, Debitos::Forma forma,
                    std::function<void()> aoCancelar, Protege protege, QWidget *janela);

    void btnNovoClick();
    void btnAltItemClick();
    void btnExcItemClick();
    void btngravarClick();
    void btncancelitemClick();
    void sbBuscaClick();
    // The total of this worksheet's debits in reais into the page's total.
    void SomaDebitos();
    // The total changed: changing and deleting need a debit.
    void totalChange();

    bool painelAberto() const { return m_painel != 0; }

    // What the debit windows share. The grid of the worksheet's debits, description and value
    // in reais (the value's title `valor`); its model belongs to the grid.
    static void PreparaGrade(TdmCalculo &dm, QTableView *grade, const QString &valor);
    // The sum of the worksheet's debits in reais.
    static double Total(TdmCalculo &dm);
    // Writes a debit of worksheet `planilha`, a new one or the current one changed, with its
    // dollar and other-currency values; it then stands in its place in the description's
    // order, as the current debit. Throws TecError; nothing stays half written.
    static void Grava(TdmCalculo &dm, bool novo, int planilha, const QString &descricao,
                      double valor, Debitos::Forma forma);
    // Deletes the current debit at once, without a question; nothing when there is none.
    static void Exclui(TdmCalculo &dm);

private:
    TdmCalculo &m_dm;
    Campos m_c;
    Debitos::Forma m_forma;
    std::function<void()> m_aoCancelar;
    Protege m_protege;
    QWidget *m_janela;
    int m_painel = 0; // 1 adding a debit, 2 changing the current one
};
