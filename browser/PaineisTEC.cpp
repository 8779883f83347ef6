#include "browser/PaineisTEC.h"

namespace {

// A note list needs at least one code (and its separator) to be worth opening.
Painel porLista(const QString &lista, QChar simbolo)
{
    if (lista.size() < 2)
        return {};
    return {QString(simbolo), true};
}

// A rate shown as text; any text, blanks included, has notes behind it.
Painel porTexto(const QString &texto)
{
    return {texto, !texto.isEmpty()};
}

} // namespace

EstadoPaineis CalculaPaineis(const LinhaPaineis &l)
{
    EstadoPaineis e;
    e.naladi = l.naladi.size() >= 2;
    e.II = porLista(l.obsII, kSimboloII);
    e.IPI = porLista(l.obsIPI, kSimboloIPI);
    e.PIS = porLista(l.obsPIS, kSimboloPIS);
    e.ICMS = porTexto(l.icms);
    e.DUMPING = porTexto(l.dumping);
    e.DECEX = porTexto(l.secex);
    e.NVE = porTexto(l.nve);
    e.GATT = porTexto(l.gatt);
    e.SGPC = porTexto(l.sgpc);
    e.ALADI = porTexto(l.aladi);
    e.MERCOSUL = porTexto(l.mercosul);
    e.CIDE = porTexto(l.cide);
    e.umAplica = l.temUM;
    if (l.temUM)
        e.UM = {l.um, !l.obsTAU.isEmpty()};
    const QString bk = l.bk.toUpper();
    e.animBK = bk == QLatin1String("BK");
    e.animBIT = bk == QLatin1String("BIT");
    e.exGatt = l.tipo == 40;
    e.exIpi = l.tipo == 41;
    e.exII = l.tipo == 42;
    return e;
}
