// Scientific fields with the letter D before the exponent, as the
// minimisers write numbers on the console.
#pragma once

#include <string>

namespace oilgem::textio {

// How the mantissa of a D-exponent field is written.
enum class DMantissa {
    Fraction,      // "0." then d digits: 1.5 is 0.15000000D+01 (d = 8)
    LeadingDigit,  // one digit (non-zero unless the value is zero), the point,
                   // d decimals: 1.5 is 1.5000D+00 (d = 4)
};

// Field of width w with d digits after the point: a minus sign before a
// negative value (none before a zero of either sign), the mantissa correctly
// rounded (ties to even on the exact binary value), "D", the exponent's sign
// and two digits -- beyond an exponent of 99 no letter and three digits --
// right-justified. NaN and infinities are written as words; a field too
// narrow for its text is w asterisks. A Fraction field needs d >= 1.
std::string d_exponent_field(double x, int w, int d, DMantissa form);

// The same field appended to `out`.
void append_d_exponent_field(std::string& out, double x, int w, int d, DMantissa form);

}  // namespace oilgem::textio
