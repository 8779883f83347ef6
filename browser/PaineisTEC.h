#pragma once

#include <QString>

// The rate panels, note buttons and marks of the main window for one tariff row, worked out
// apart from the window so the rules can be checked without one.

// The columns of the row the rules read.
struct LinhaPaineis
{
    QString naladi, obsII, obsIPI, obsPIS;
    QString icms, dumping, secex, nve, gatt, sgpc, aladi, mercosul, cide;
    bool temUM = true; // the tariff query has the unit-of-measure column
    QString um, obsTAU;
    QString bk;
    int tipo = 0;
};

struct Painel
{
    QString texto;
    bool botao = false; // the note button beside it is enabled
};

struct EstadoPaineis
{
    bool naladi = false; // the "NALADI" caption button
    Painel II, IPI, PIS; // shown by a symbol
    Painel ICMS, DUMPING, DECEX, NVE, GATT, SGPC, ALADI, MERCOSUL, CIDE;
    bool umAplica = false; // false: the unit panel and button are left as they are
    Painel UM;
    bool animBK = false, animBIT = false;
    bool exII = false, exIpi = false, exGatt = false;
};

// The symbols the note-list panels show (in the original symbol font).
inline constexpr QChar kSimboloII = QLatin1Char('S');
inline constexpr QChar kSimboloIPI = QChar(171);
inline constexpr QChar kSimboloPIS = QLatin1Char('t');

EstadoPaineis CalculaPaineis(const LinhaPaineis &linha);
