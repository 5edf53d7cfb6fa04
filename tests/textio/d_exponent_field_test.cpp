// D-exponent fields of the minimisers' console lines, in both mantissa forms.
#include "textio/d_exponent_field.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace oilgem::textio {
namespace {

struct FieldCase {
    double x;
    int w, d;
    const char* want;
};

const double kInf = std::numeric_limits<double>::infinity();

// "0." and d digits (the least-squares minimiser's 17-column fields).
TEST(DExponentField, FractionMantissa) {
    const FieldCase cases[] = {
        {0.0, 17, 8, "   0.00000000D+00"},
        {-0.0, 17, 8, "   0.00000000D+00"},
        {1.0, 17, 8, "   0.10000000D+01"},
        {-1.5, 17, 8, "  -0.15000000D+01"},
        {0.1, 17, 8, "   0.10000000D+00"},
        {123456785.0, 17, 8, "   0.12345678D+09"},   // exact tie: to the even digit
        {123456795.0, 17, 8, "   0.12345680D+09"},   // exact tie: to the even digit
        {0.999999999, 17, 8, "   0.10000000D+01"},   // rounding carries into the exponent
        {1e98, 17, 8, "   0.10000000D+99"},
        {-1e-100, 17, 8, "  -0.10000000D-99"},
        {1e99, 17, 8, "   0.10000000+100"},
        {-1e-101, 17, 8, "  -0.10000000-100"},
        {4.9406564584124654e-324, 17, 8, "   0.49406565-323"},
        {std::nan(""), 17, 8, "              NaN"},
        {kInf, 17, 8, "         Infinity"},
        {-kInf, 17, 8, "        -Infinity"},
    };
    for (const FieldCase& c : cases) EXPECT_EQ(d_exponent_field(c.x, c.w, c.d, DMantissa::Fraction), c.want) << c.x;
}

// One digit before the point (the bound-constrained minimiser's fields).
TEST(DExponentField, LeadingDigitMantissa) {
    const FieldCase cases[] = {
        {1.0, 11, 4, " 1.0000D+00"},
        {0.01, 11, 4, " 1.0000D-02"},
        {5.680353888084285, 23, 15, "  5.680353888084285D+00"},
        {-0.5, 15, 6, "  -5.000000D-01"},
        {0.0, 15, 6, "   0.000000D+00"},
        {-0.0, 15, 6, "   0.000000D+00"},     // no sign on a zero
        {0.125, 8, 1, " 1.2D-01"},            // exact tie to the even digit
        {0.375, 8, 1, " 3.8D-01"},
        {9.99995, 11, 4, " 1.0000D+01"},      // rounding carries into the exponent
        {1.5e-300, 15, 6, "   1.500000-300"}, // three exponent digits, no letter
        {-2.5e123, 15, 6, "  -2.500000+123"},
        {1e99, 12, 4, "  1.0000D+99"},
        {123.456, 18, 10, "  1.2345600000D+02"},
        {1.0, 9, 4, "*********"},             // too narrow
        {std::nan(""), 15, 6, "            NaN"},
        {kInf, 15, 6, "       Infinity"},
        {-kInf, 11, 4, "  -Infinity"},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(d_exponent_field(c.x, c.w, c.d, DMantissa::LeadingDigit), c.want) << c.x;
}

// A fraction mantissa without digits or a negative digit count is a
// programming error, not a field.
TEST(DExponentField, FieldWithoutDigitsIsAProgrammingError) {
    EXPECT_THROW((void)d_exponent_field(1.0, 17, 0, DMantissa::Fraction), std::logic_error);
    EXPECT_THROW((void)d_exponent_field(1.0, 17, -1, DMantissa::LeadingDigit), std::logic_error);
    EXPECT_THROW((void)d_exponent_field(1.0, 0, 4, DMantissa::LeadingDigit), std::logic_error);
    EXPECT_EQ(d_exponent_field(1.0, 5, 0, DMantissa::LeadingDigit), "1D+00");
}

}  // namespace
}  // namespace oilgem::textio
