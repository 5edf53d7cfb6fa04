// Fixed-layout fields and lines.
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "textio/fixed.hpp"

namespace oilgem::textio {
namespace {

// Builds the blank padding of the expected fields.
std::string blanks(std::size_t n) { return std::string(n, ' '); }

TEST(FixedReal, RoundedRightJustifiedOrAsterisks) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x;
        int w, d;
        std::string expected;
    };
    // Worked cases: 1e11 with 10 decimals is 23 characters and fits in 35, while 1e25 needs 37 and
    // gives asterisks. -0.004 to 2 decimals is "-0.00", 5 characters, so the 0 before the point is
    // dropped to fit 4, and the minus stays because the value is below zero; -0.0 has no minus.
    const Case cases[] = {
        {-0.00000000001, 35, 10, blanks(22) + "-0.0000000000"},
        {0.0, 35, 10, blanks(23) + "0.0000000000"},
        {-0.0, 35, 10, blanks(23) + "0.0000000000"},
        {1.0e25, 35, 10, std::string(35, '*')},
        {1.0e11, 35, 10, blanks(12) + "100000000000.0000000000"},
        {-3.1415, 35, 10, blanks(22) + "-3.1415000000"},
        {0.3, 35, 12, blanks(21) + "0.300000000000"},
        {123.456, 10, 3, "   123.456"},
        {12345.678, 8, 3, "********"},
        {0.99999, 4, 2, "1.00"},
        // The 0 before the point only when room allows.
        {0.5, 2, 1, ".5"},
        {0.5, 3, 1, "0.5"},
        {-0.5, 3, 1, "-.5"},
        {-0.5, 4, 1, "-0.5"},
        {-0.004, 4, 2, "-.00"},
        {0.5, 1, 1, "*"},
        // Correct rounding of the exact binary value, exact ties to even.
        {0.125, 4, 2, "0.12"},
        {0.375, 4, 2, "0.38"},
        {-0.125, 5, 2, "-0.12"},
        {2.5, 2, 0, "2."},
        {3.5, 2, 0, "4."},
        {1.005, 4, 2, "1.00"},  // 1.00499999999999989...
        {std::numeric_limits<double>::quiet_NaN(), 35, 10, blanks(32) + "NaN"},
        {std::numeric_limits<double>::quiet_NaN(), 2, 0, "**"},
        {inf, 35, 10, blanks(27) + "Infinity"},
        {-inf, 9, 1, "-Infinity"},
        {-inf, 8, 1, "********"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(fixed_real(c.x, c.w, c.d), c.expected);
    }
}

TEST(FixedIntAndText, RightJustifiedAsterisksOrCut) {
    struct IntCase {
        std::int64_t v;
        int w;
        std::string expected;
    };
    // The minus counts as a column: -123 fits 4 exactly, -1234 needs 5 and fills the field with
    // asterisks.
    const IntCase ints_[] = {
        {5, 4, "   5"}, {-123, 4, "-123"}, {12345, 4, "****"}, {-1234, 4, "****"}, {1, 1, "1"}, {0, 3, "  0"},
    };
    for (const IntCase& c : ints_) EXPECT_EQ(fixed_int(c.v, c.w), c.expected) << c.v;

    // Every digit count: powers of ten and their neighbours up to the
    // extremes of 64 bits, in fields just too narrow, just wide enough and
    // wider than 64 columns.
    std::vector<std::int64_t> values = {std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::max()};
    // The bound stops p at 10^17 before p * 10 could overflow; 10 * p - 1 then reaches 18 digits,
    // and min and max add the 19-digit values and the 20-character minimum.
    for (std::int64_t p = 1; p <= std::numeric_limits<std::int64_t>::max() / 10; p *= 10)
        for (std::int64_t v : {p - 1, p, p + 1, 10 * p - 1}) values.insert(values.end(), {v, -v});
    for (std::int64_t v : values) {
        const std::string digits = std::to_string(v);
        const int n = static_cast<int>(digits.size());
        // For one-digit values n - 1 is 0, which is not a field width and is skipped.
        for (int w : {n - 1, n, n + 1, 70}) {
            if (w < 1) continue;
            const std::string expected = w < n ? std::string(static_cast<std::size_t>(w), '*')
                                               : blanks(static_cast<std::size_t>(w - n)) + digits;
            EXPECT_EQ(fixed_int(v, w), expected) << v << " in " << w;
        }
    }

    struct TextCase {
        std::string s;
        int w;
        std::string expected;
    };
    // A text longer than the field is cut on the right, keeping its first characters; a shorter
    // one is right-justified with its own blanks kept.
    const TextCase texts_[] = {
        {"abc", 5, "  abc"}, {"abcdef", 3, "abc"}, {"abc", 3, "abc"}, {"", 2, "  "}, {" a ", 4, "  a "},
    };
    for (const TextCase& c : texts_) EXPECT_EQ(fixed_text(c.s, c.w), c.expected) << c.s;
}

TEST(FormatFixed, LayoutCyclesAndStopsAfterLastItem) {
    struct Case {
        std::string name;
        Layout layout;
        std::vector<Item> items;
        std::string expected;
    };
    // When the items outrun a line's fields, a new line starts again at the layout's first field;
    // a line ends after the last item without filling the unused fields, and no items give one
    // empty line. In "texts and integers", -12 fills its 3 columns exactly.
    const std::vector<Case> cases = {
        {"two-field layout, three items",
         {reals(2, 35, 10)},
         {1.0, 2.0, 3.0},
         fixed_real(1.0, 35, 10) + fixed_real(2.0, 35, 10) + "\r\n" + fixed_real(3.0, 35, 10) + "\r\n"},
        {"one-field layout, one value per line",
         {reals(1, 35, 12)},
         {0.5, -0.5},
         fixed_real(0.5, 35, 12) + "\r\n" + fixed_real(-0.5, 35, 12) + "\r\n"},
        {"mixed groups, left-over fields not written",
         {ints(1, 4), reals(2, 20, 6)},
         {std::int64_t{1}, 0.5, 1.5, std::int64_t{2}, 2.5},
         "   1" + blanks(12) + "0.500000" + blanks(12) + "1.500000\r\n" + "   2" + blanks(12) + "2.500000\r\n"},
        {"texts and integers",
         {texts(1, 6), ints(2, 3)},
         {std::string("label"), std::int64_t{7}, std::int64_t{-12}},
         " label  7-12\r\n"},
        {"integer field of width 1", {ints(1, 1)}, {std::int64_t{1}}, "1\r\n"},
        {"trailing blanks kept", {texts(1, 4)}, {std::string("a  ")}, " a  \r\n"},
        {"no items: one empty line", {reals(1, 35, 10)}, {}, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format_fixed(c.layout, c.items), c.expected);
    }
}

TEST(FormatFixed, ItemOfWrongKindIsAProgrammingError) {
    // An item whose kind differs from its field's kind, or an item for an empty layout, throws
    // instead of writing a field.
    EXPECT_THROW((void)format_fixed({reals(1, 10, 2)}, {std::int64_t{1}}), std::logic_error);
    EXPECT_THROW((void)format_fixed({ints(1, 4)}, {1.0}), std::logic_error);
    EXPECT_THROW((void)format_fixed({texts(1, 4)}, {1.0}), std::logic_error);
    EXPECT_THROW((void)format_fixed({ints(1, 4), reals(1, 10, 2)}, {std::int64_t{1}, std::string("x")}),
                 std::logic_error);
    EXPECT_THROW((void)format_fixed({}, {1.0}), std::logic_error);
    // The appending form leaves the buffer as it was: no half-written line
    // reaches a file.
    std::string out = "kept\r\n";
    EXPECT_THROW(append_fixed(out, {reals(2, 10, 2)}, {1.0, 2.0, 3.0, std::string("x")}), std::logic_error);
    EXPECT_EQ(out, "kept\r\n");
}

TEST(FixedLines, PiecesFollowEachOtherAndLinesEndCrLf) {
    // Each call returns the builder so calls chain; pieces join with no separator, empty_lines(2)
    // gives two bare CR LF, and 12345 in 3 columns gives asterisks.
    FixedLines l;
    l.empty_lines(2)
        .text("  N =")
        .integer(7, 4)
        .real(-0.5, 6, 2)
        .d_exponent(1.5, 11, 4, DMantissa::LeadingDigit)
        .d_exponent(-1.5, 14, 6, DMantissa::Fraction)
        .end_line()
        .text("x")
        .integer(12345, 3)
        .end_line();
    EXPECT_EQ(l.str(), "\r\n\r\n  N =   7 -0.50 1.5000D+00 -0.150000D+01\r\nx***\r\n");
    // A builder with nothing added gives the empty string, not an empty line.
    EXPECT_EQ(FixedLines().str(), "");
}

}  // namespace
}  // namespace oilgem::textio
