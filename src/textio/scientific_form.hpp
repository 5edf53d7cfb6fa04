// The scientific form d.ddd...e+xx that the console's and the minimisers'
// number formats start from (used inside the text layer only).
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace oilgem::textio::detail {

// x with one digit before the point and `decimals` after it, correctly
// rounded (exact ties to the even digit), written into buf (room for
// decimals + 8 characters); returns the position of the letter e, which ends
// the mantissa, and sets exp10 to the decimal exponent.
inline char* scientific_form(char* buf, std::size_t size, double x, int decimals, int& exp10) {
    const auto r = std::to_chars(buf, buf + size, x, std::chars_format::scientific, decimals);
    char* e = std::find(buf, r.ptr, 'e');
    int mag = 0;
    std::from_chars(e + 2, r.ptr, mag);
    exp10 = e[1] == '-' ? -mag : mag;
    return e;
}

}  // namespace oilgem::textio::detail
