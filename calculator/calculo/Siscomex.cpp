#include "calculator/calculo/Siscomex.h"

#include <array>

namespace {

struct Faixa
{
    int primeira;     // first addition count of the band
    double acumulado; // fee at the count before it
    double porAdicao;
};

// The published bands; each constant is the fee at the band's first count minus one.
constexpr std::array<Faixa, 6> kFaixas{{
    {51, 786.54, 3.86},
    {21, 555.24, 7.71},
    {11, 401.04, 15.42},
    {6, 285.34, 23.14},
    {3, 192.79, 30.85},
    {1, 115.67, 38.56},
}};

} // namespace

std::optional<double> TaxaSiscomex(int adicoes)
{
    for (const Faixa &f : kFaixas) {
        if (adicoes >= f.primeira)
            return f.acumulado + f.porAdicao * (adicoes - (f.primeira - 1));
    }
    return std::nullopt;
}
