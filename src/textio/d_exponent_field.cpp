// Scientific fields with the letter D before the exponent.
#include "textio/d_exponent_field.hpp"

#include <cmath>
#include <stdexcept>
#include <string_view>

#include "textio/fixed.hpp"
#include "textio/scientific_form.hpp"

namespace oilgem::textio {

namespace {

// Room for the sign, the leading digit, the point and the exponent around the
// digits.
constexpr std::size_t kFrame = 16;

}  // namespace

void append_d_exponent_field(std::string& out, double x, int w, int d, DMantissa form) {
    if (w < 1 || d < 0 || (form == DMantissa::Fraction && d < 1))
        throw std::logic_error("d_exponent_field: bad field size");
    if (std::isnan(x)) return append_right_justified(out, "NaN", w);
    if (std::isinf(x)) return append_right_justified(out, x < 0.0 ? "-Infinity" : "Infinity", w);
    // The shortest text, 1D+00, has the d digits plus 5 characters: a field
    // narrower than that is asterisks whatever the value.
    if (static_cast<std::size_t>(d) + 5 > static_cast<std::size_t>(w)) {
        out.append(static_cast<std::size_t>(w), '*');
        return;
    }

    // Two pieces of one buffer: the scientific form, then the field's text.
    const std::size_t piece = static_cast<std::size_t>(d) + kFrame;
    char stack[2 * (32 + kFrame)];
    std::string heap;
    char* sci = stack;
    if (2 * piece > sizeof stack) {
        heap.resize(2 * piece);
        sci = heap.data();
    }
    char* field = sci + piece;
    std::size_t n = 0;

    // A minus sign before a negative value, none before a zero of either sign.
    if (x < 0.0) field[n++] = '-';
    const double mag = std::fabs(x);
    int exponent = 0;
    if (form == DMantissa::LeadingDigit) {
        const char* e = detail::scientific_form(sci, piece, mag, d, exponent);
        for (const char* p = sci; p != e; ++p) field[n++] = *p;
    } else {
        field[n++] = '0';
        field[n++] = '.';
        if (mag == 0.0) {
            for (int k = 0; k < d; ++k) field[n++] = '0';
        } else {
            // d significant digits; the mantissa 0.ddd... has the exponent
            // one higher than d.dd...
            const char* e = detail::scientific_form(sci, piece, mag, d - 1, exponent);
            ++exponent;
            field[n++] = sci[0];
            for (const char* p = sci + 2; p < e; ++p) field[n++] = *p;
        }
    }

    const int emag = exponent < 0 ? -exponent : exponent;
    if (emag <= 99) {
        field[n++] = 'D';
        field[n++] = exponent < 0 ? '-' : '+';
    } else {
        field[n++] = exponent < 0 ? '-' : '+';
        field[n++] = static_cast<char>('0' + emag / 100);
    }
    field[n++] = static_cast<char>('0' + emag / 10 % 10);
    field[n++] = static_cast<char>('0' + emag % 10);
    append_right_justified(out, std::string_view(field, n), w);
}

std::string d_exponent_field(double x, int w, int d, DMantissa form) {
    std::string out;
    append_d_exponent_field(out, x, w, d, form);
    return out;
}

}  // namespace oilgem::textio
