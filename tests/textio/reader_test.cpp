// Conversion of single input fields.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "textio/reader.hpp"

namespace oilgem::textio {
namespace {

// Integer fields ignore blanks anywhere in the field, including between digits and after a sign. A
// comma ends the field early, and an empty or all-blank field reads as zero.
TEST(ReadIntField, SignDigitsBlanksAndComma) {
    struct Case {
        std::string field;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"  12", 12},
        {"12  ", 12},
        {" 1 2", 12},
        {"    ", 0},
        {"", 0},
        {"   1", 1},
        {"  -7", -7},
        {"+  7", 7},
        {"3,9", 3},
        {",5", 0},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
    };
    for (const Case& c : cases) EXPECT_EQ(read_int_field(c.field), c.expected) << "'" << c.field << "'";
}

// A lone sign, a point or exponent, trailing or doubled signs, other characters, and values one
// past either int64 limit must all throw FieldError.
TEST(ReadIntField, MalformedFieldsAreConversionErrors) {
    for (const char* bad : {"-", " + ", "1.0", "1e2", "abc", "1-", "--1", "9223372036854775808",
                            "-9223372036854775809", "12x"}) {
        EXPECT_THROW((void)read_int_field(bad), FieldError) << "'" << bad << "'";
    }
}

// The decimals argument applies only when the field has no point. An exponent then adds to it:
// "5E2" with 9 decimals is 5 × 10^(2−9) = 5e-7.
TEST(ReadRealField, PointExponentImpliedDecimalsAndWords) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string field;
        int decimals;
        double expected;
    };
    const Case cases[] = {
        {"0.5", 9, 0.5},
        {"5.0E-1", 9, 0.5},
        {".5", 9, 0.5},
        {"   0.5        ", 9, 0.5},
        {"+.5", 9, 0.5},
        {"5.", 9, 5.0},
        {"0 . 5", 9, 0.5},
        // Without a point the digits are an integer scaled by 10^-decimals,
        // converted as the decimal value 5e-9 (not 5 * 1e-9).
        {"5", 9, 5e-9},
        {"3", 9, 3e-9},
        {"-12345", 9, -12345e-9},
        {"7", 0, 7.0},
        {"5E2", 9, 5e-7},
        {"", 9, 0.0},
        {"              ", 9, 0.0},
        {"-0.0", 9, -0.0},
        {"1.5D-03", 9, 1.5e-3},
        {"1.5d-3", 9, 1.5e-3},
        {"1.5e-03", 9, 1.5e-3},
        {"-2.5E+2", 9, -250.0},
        {"2.5E2", 9, 250.0},
        {"0.1", 9, 0.1},
        {"0.1,9", 9, 0.1},
        {"1,9", 9, 1e-9},
        {",", 9, 0.0},
        {"123456789.123456789", 9, 123456789.123456789},
        {"Inf", 9, inf},
        {"-inf", 9, -inf},
        {"+INFINITY", 9, inf},
        {" Infinity ", 9, inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.field + "'");
        const double v = read_real_field(c.field, c.decimals);
        // EXPECT_EQ compares doubles exactly. Because -0.0 equals 0.0, the signbit check below is
        // what tells "-0.0" apart from zero.
        EXPECT_EQ(v, c.expected);
        EXPECT_EQ(std::signbit(v), std::signbit(c.expected));
    }
    // NaN never equals itself, so these cases use isnan instead. Blanks between the letters are
    // dropped as they are for digits.
    for (const char* nan : {"NaN", "nan", "-NaN", " N a N "}) EXPECT_TRUE(std::isnan(read_real_field(nan, 9))) << nan;
}

// Exponent letters other than E or D, exponents without digits, hex, trailing text and partial
// words such as "In" are all rejected.
TEST(ReadRealField, MalformedFieldsAreConversionErrors) {
    for (const char* bad : {"-", "+", " - ", ".", "-.", "E5", "1.5E", "1.5E+", "1..5", "1.5x", "abc", "NaN1",
                            "In", "1.5E3.2", "--1", "1-3", "1.5F3", "0x10"}) {
        EXPECT_THROW((void)read_real_field(bad, 9), FieldError) << "'" << bad << "'";
    }
}

}  // namespace
}  // namespace oilgem::textio
