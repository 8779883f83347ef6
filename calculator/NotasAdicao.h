#pragma once

#include <QString>
#include <QVariant>
#include <array>
#include <utility>

class QAbstractButton;
class QWidget;
namespace dravik {
class Tdm1;
}

// The notes behind the rates of an addition, from the single-addition window and the addition
// entry form: the notes window filled with the notes of one kind that the addition's tariff
// line names (its column C), titled with the kind and the addition's NCM code; the II notes
// also show the line's convergence schedule.
namespace NotasAdicao {

enum class Nota
{
    II,
    IPI,
    PisCofins,
    ICMS,
    Unidade,
    NVE,
    Secex
};

// The II title of the entry form carries its blanks in another place.
enum class Forma
{
    AdicaoUnica,
    EntradaAdicao
};

// The note buttons of an addition form, AbreII ... AbreSecex: both forms name them alike. The
// PIS and the COFINS buttons show the same notes.
template <typename U> std::array<std::pair<QAbstractButton *, Nota>, 8> Botoes(U &ui)
{
    return {{{ui.AbreII, Nota::II},
             {ui.AbreIPI, Nota::IPI},
             {ui.AbrePis, Nota::PisCofins},
             {ui.AbreCofins, Nota::PisCofins},
             {ui.AbreICMS, Nota::ICMS},
             {ui.AbreUnidade, Nota::Unidade},
             {ui.AbreNVE, Nota::NVE},
             {ui.AbreSecex, Nota::Secex}}};
}

// Opens the notes window, or tells the user that the line has no notes of that kind.
void Abre(QWidget *parent, dravik::Tdm1 &tarifa, Nota nota, const QVariant &c, const QString &ncm,
          Forma forma);

} // namespace NotasAdicao
