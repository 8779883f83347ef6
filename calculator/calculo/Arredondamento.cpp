#include "calculator/calculo/Arredondamento.h"

#include <cmath>
#include <limits>

namespace calculo {

// The stored figures depend on the 64-bit significand of the x87 extended format.
static_assert(std::numeric_limits<long double>::digits == 64, "R needs 80-bit long double");

double R(double x)
{
    // The double nearest 0.01 widened, not 0.01L: the stored figures depend on this exact divisor.
    constexpr long double centesimo = static_cast<long double>(0.01);
    // rint rounds half to even in the default rounding mode; unlike nearbyint it need not save
    // and restore the floating-point environment, which made R eight times slower.
    const long double quociente = std::rint(static_cast<long double>(x) / centesimo);
    return static_cast<double>(quociente * centesimo);
}

double soma(std::initializer_list<double> parcelas)
{
    long double total = 0;
    for (double parcela : parcelas)
        total += parcela;
    return static_cast<double>(total);
}

} // namespace calculo
