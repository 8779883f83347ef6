#pragma once

#include <optional>

// The Siscomex fee of a shipment of `adicoes` additions, in reais, not rounded: a base of
// 115.67 plus, per addition, the price of the band its position falls in. No fee for a count
// below 1 (the worksheet then keeps the fee it shows).
std::optional<double> TaxaSiscomex(int adicoes);
