#pragma once

#include <QString>
#include <QVariant>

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

// Opens the notes window, or tells the user that the line has no notes of that kind.
void Abre(QWidget *parent, dravik::Tdm1 &tarifa, Nota nota, const QVariant &c, const QString &ncm,
          Forma forma);

} // namespace NotasAdicao
