#pragma once

#include <QString>
#include <functional>
#include <optional>

class Dataset;
class QWidget;

// How the list window hands a prepared worksheet to its form. The worksheet forms
// (TfrmAddOnlyOne, TfrmMoedaFixa) register one function that creates the form, sets its Tag,
// applies the prefill, shows it modally and frees it; the form reads the working rows the list
// window prepared.

enum class TipoPlanilha
{
    AdicaoUnica = 1,
    AdicoesMultiplas = 2
};

// The controls the list window fills on a worksheet it opened, from the working rows.
struct PreenchimentoForma
{
    QString edtCotacao;            // dd/MM/yyyy, "99/99/9999" for typed rates
    int seguro = -1;               // RadioButton2 / 1 / 3 for SEGUROVAL 0 / 1 / 2; -1 none
    std::optional<bool> Capatazia; // unchanged for a CPT other than 0 and 1
    int edtID = 0;
    QString mComentario;
    // Single-addition form only, from its one addition.
    double TXArmazenagem = 0;
    QString Memo2;
    QString lbUnidade;
    QString lbNVE;
    QString lbSecex;
};

// From the working header and, for a single-addition worksheet, its addition (null otherwise).
PreenchimentoForma PreencheForma(const Dataset &cabecalho, const Dataset *item);

struct PedidoForma
{
    TipoPlanilha tipo;
    int tag = 0; // 0 new worksheet, 1 opened one
    std::optional<PreenchimentoForma> preenchimento;
};

using MostraFormaPlanilha = std::function<void(QWidget *parent, const PedidoForma &)>;

// Replaces the registered function; an empty one means no form is shown. Returns the previous.
MostraFormaPlanilha RegistraFormaPlanilha(MostraFormaPlanilha mostra);
// Shows the form through the registered function; false when none is registered.
bool MostraForma(QWidget *parent, const PedidoForma &pedido);
