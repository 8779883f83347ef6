#pragma once

#include "calculator/Controles.h"
#include "calculator/FormasPlanilha.h"
#include "calculator/RegrasCabecalho.h"
#include "calculator/calculo/Calculo.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QObject>
#include <array>
#include <functional>
#include <initializer_list>

struct PadroesEstacao;

class QComboBox;
class QPlainTextEdit;
class QWidget;

// How the worksheet forms (single-addition, multi-addition, addition entry) behave alike: their
// size, their keys, handlers that never let an error escape, and the controls of an opened
// worksheet that the list window fills.

// Runs a handler the user triggered so that no error escapes it: the user reads what went
// wrong in a message box.
void Protege(QWidget *janela, const std::function<void()> &acao);

namespace JanelaPlanilha {

// The worksheet forms fill the screen's work area, with a fixed border and only the close
// button of the system menu.
void OcupaAreaDeTrabalho(QWidget *janela);

// A total that disagrees with what it should add up to: red, else the plain box.
void Destaca(QWidget *campo, bool difere);

// A control's event runs a handler of the window, protected.
template <typename J> void Clique(J *janela, QAbstractButton *botao, void (J::*slot)())
{
    QObject::connect(botao, &QAbstractButton::clicked, janela,
                     [janela, slot] { Protege(janela, [&] { (janela->*slot)(); }); });
}
template <typename J> void Alterado(J *janela, CampoValor *campo, void (J::*slot)())
{
    QObject::connect(campo, &CampoValor::alterado, janela,
                     [janela, slot] { Protege(janela, [&] { (janela->*slot)(); }); });
}
template <typename J> void Sai(J *janela, QWidget *campo, void (J::*slot)())
{
    Controles::aoSair(campo, [janela, slot] { Protege(janela, [&] { (janela->*slot)(); }); });
}
// A jump to another page and field when the user tabs on from `campo`, the last field of its
// page or box (see Controles::aoDeixarArea).
template <typename J> void Salta(J *janela, QWidget *campo, void (J::*slot)())
{
    Controles::aoDeixarArea(campo, [janela, slot] { Protege(janela, [&] { (janela->*slot)(); }); });
}

// What the list window fills on a worksheet it opened, into the controls both worksheet forms
// have: the quotation date, the insurance mode, the "CIF + capatazia" box, the id and the
// comment.
template <typename U> void Preenche(U &ui, const PreenchimentoForma &p)
{
    ui.edtCotacao->setText(p.edtCotacao);
    if (p.seguro == 0)
        ui.RadioButton2->setChecked(true);
    else if (p.seguro == 1)
        ui.RadioButton1->setChecked(true);
    else if (p.seguro == 2)
        ui.RadioButton3->setChecked(true);
    if (p.Capatazia)
        Controles::marca(ui.Capatazia, *p.Capatazia);
    ui.edtID->setText(QString::number(p.edtID));
    ui.mComentario->setPlainText(p.mComentario);
}

// The eight boxes of the ICMS base of a form (incideII ... IncideOutros), in the order of the
// columns INCIDEII ... INCIDEOUTROS.
using CaixasIncidencia = std::array<QCheckBox *, 8>;
template <typename U> CaixasIncidencia Incidencias(U &ui)
{
    return {ui.incideII,       ui.IncideIPI, ui.IncidePIS,   ui.IncideCOFINS,
            ui.IncideSISCOMEX, ui.IncideARM, ui.IncideAFRMM, ui.IncideOutros};
}
calculo::Incidencias Marcadas(const CaixasIncidencia &caixas);
// Ticks the boxes (running their click handlers).
void Marca(const CaixasIncidencia &caixas, const calculo::Incidencias &incide);
// A station's defaults for a new worksheet.
calculo::Incidencias Padroes(const PadroesEstacao &padroes);

// A new worksheet takes the station's defaults: its user, the "CIF + capatazia" box and the
// ICMS base.
void MarcaPadroes(QComboBox *usuario, QAbstractButton *capatazia, const CaixasIncidencia &caixas,
                  const PadroesEstacao &padroes);
template <typename U> void MarcaPadroes(U &ui, const PadroesEstacao &padroes)
{
    MarcaPadroes(ui.edtUsuario, ui.Capatazia, Incidencias(ui), padroes);
}

// A group of exclusive buttons owned by `dono`, numbered from 0 in the order given.
QButtonGroup *Grupo(QObject *dono, std::initializer_list<QAbstractButton *> botoes);

// Shows the transport group as a chosen kind leaves it: the merchant-navy group `mm` and the
// other AFRMM expenses only for sea transport, and the storage rate that goes with the kind.
template <typename U>
void MostraTransporte(U &ui, QButtonGroup *mm, const RegrasCabecalho::Transporte &t)
{
    ui.MM->setVisible(t.marinhaVisivel);
    Controles::item(mm, t.marinha);
    ui.lbOutrasDespesas->setVisible(t.marinhaVisivel);
    ui.TXOutrasDespesasAFRMM->setVisible(t.marinhaVisivel);
    if (t.taxaArmazenagem)
        ui.TXArmazenagem->setValor(*t.taxaArmazenagem);
    if (t.zeraOutrasAfrmm)
        ui.TXOutrasDespesasAFRMM->setValor(0);
}

} // namespace JanelaPlanilha

// The keys of the worksheet forms, which see every key before their controls do: Enter moves
// to the next field (Ctrl+Enter starts a new line in the comment), a few fields let Enter press
// a button instead, and Esc leaves.
class TeclasPlanilha : public QObject
{
    Q_OBJECT
public:
    struct Acoes
    {
        // Handles Enter in a field of its own choice; true when it did.
        std::function<bool(QWidget *campo)> enter;
        std::function<void()> proximo; // the window's focus to its next field
        std::function<void()> esc;     // leaves the window
    };
    // `comentario` is the memo where Ctrl+Enter breaks the line (may be null).
    TeclasPlanilha(QWidget *janela, Acoes acoes, QPlainTextEdit *comentario);
    ~TeclasPlanilha() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_janela;
    Acoes m_acoes;
    QPlainTextEdit *m_comentario;
};
