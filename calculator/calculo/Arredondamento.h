#pragma once

#include <initializer_list>

namespace calculo {

// Money rounding R(x) to two decimals, the one rule of every calculation, report and export.
// x is divided by the double nearest 0.01 in 80-bit extended precision, rounded half to even and
// multiplied back by the same constant. That divisor is slightly above one hundredth, so an exact
// half cent as a double (0,125) rounds down, while 0,165 and 12,345 follow their double value up.
// Plain double division gets those wrong.
double R(double x);

// Sum of several rounded amounts, formed in extended precision and stored as double.
double soma(std::initializer_list<double> parcelas);

// Amounts that differ by less than this are the same amount: all that rounding can leave between
// two figures that should agree, or in a total that should be zero.
inline constexpr double toleranciaValor = 0.001;

inline bool valorZero(double valor)
{
    return valor < toleranciaValor && valor > -toleranciaValor;
}

// a / b, or 0 when b is 0: no amount is ever divided by a zero or missing rate or total.
inline double divide(double a, double b)
{
    return b != 0 ? a / b : 0;
}

} // namespace calculo
