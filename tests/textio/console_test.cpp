// Free-form items and the placement of records on 80-column lines.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "textio/console.hpp"

namespace oilgem::textio {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The lines of a finished record, without their CR LF; fails when a line
// does not end CR LF.
std::vector<std::string> split_lines(const std::string& s) {
    // An empty record gives no lines. A missing terminator stops the scan, so any text after it is
    // not returned.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t end = s.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "line without CR LF";
        if (end == std::string::npos) break;
        lines.push_back(s.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Every item is 24 columns. Fixed form is used for magnitudes in [0.1, 1e15) after rounding to 15
// significant digits: the number is right-justified in 19 columns and followed by 5 blanks.
// Otherwise scientific form is used, with 16 significant digits and a three-digit exponent. For
// example, "9.999999999999999E+014" is 22 characters plus 2 blanks.
TEST(FreeformDouble, FixedOrScientificAndSpecialValues) {
    struct Case {
        double x;
        std::string expected;
    };
    const Case cases[] = {
        {1.0, blanks(3) + "1.00000000000000" + blanks(5)},
        {2.5, blanks(3) + "2.50000000000000" + blanks(5)},
        {0.25, blanks(2) + "0.250000000000000" + blanks(5)},
        {-0.25, blanks(1) + "-0.250000000000000" + blanks(5)},
        {0.1, blanks(2) + "0.100000000000000" + blanks(5)},
        {-1234.5678, blanks(2) + "-1234.56780000000" + blanks(5)},
        // 15 significant digits in [1e14, 1e15): the point stays.
        {123456789012345.6, blanks(3) + "123456789012346." + blanks(5)},
        {-123456789012345.6, blanks(2) + "-123456789012346." + blanks(5)},
        // The choice is made after rounding to 15 digits: this rounds up to
        // 0.1 and is fixed; the next one rounds up to 1e15 and is scientific.
        {0.09999999999999999, blanks(2) + "0.100000000000000" + blanks(5)},
        {999999999999999.9, blanks(2) + "9.999999999999999E+014"},
        {0.0999, blanks(2) + "9.990000000000000E-002"},
        {1.0e15, blanks(2) + "1.000000000000000E+015"},
        {0.05, blanks(2) + "5.000000000000000E-002"},
        {0.01, blanks(2) + "1.000000000000000E-002"},
        {-1.0e-300, blanks(1) + "-1.000000000000000E-300"},
        {std::numeric_limits<double>::max(), blanks(2) + "1.797693134862316E+308"},
        {std::numeric_limits<double>::denorm_min(), blanks(2) + "4.940656458412465E-324"},
        // Exact zero of either sign: scientific form, no sign.
        {0.0, blanks(2) + "0.000000000000000E+000"},
        {-0.0, blanks(2) + "0.000000000000000E+000"},
        // Exact ties go to the even digit.
        {1000000000000002.5, blanks(2) + "1.000000000000002E+015"},
        {1000000000000003.5, blanks(2) + "1.000000000000004E+015"},
        {12345678901234.25, blanks(3) + "12345678901234.2" + blanks(5)},
        {12345678901234.75, blanks(3) + "12345678901234.8" + blanks(5)},
        {kNaN, blanks(21) + "NaN"},
        {kInf, blanks(16) + "Infinity"},
        {-kInf, blanks(15) + "-Infinity"},
    };
    for (const Case& c : cases) {
        // The trace names the expected text, so a failing value is identifiable.
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(freeform_double(c.x), c.expected);
        EXPECT_EQ(freeform_double(c.x).size(), 24u);
    }
}

// 32-bit integers take 12 columns and 64-bit ones 22. Their most negative values still leave one
// and two leading blanks.
TEST(FreeformIntegers, RightJustifiedInTwelveAndTwentyTwoColumns) {
    EXPECT_EQ(freeform_int32(0), blanks(11) + "0");
    EXPECT_EQ(freeform_int32(-42), blanks(9) + "-42");
    EXPECT_EQ(freeform_int32(std::numeric_limits<std::int32_t>::min()), " -2147483648");
    EXPECT_EQ(freeform_int64(123456789012LL), blanks(10) + "123456789012");
    EXPECT_EQ(freeform_int64(std::numeric_limits<std::int64_t>::min()), "  -9223372036854775808");
}

// A line holds at most 80 columns. Text that starts a line gets one leading blank and numbers
// never do. An item that would pass column 80 starts a new line, and longer text is cut into
// pieces of 79.
TEST(RecordLayout, LinesOfAtMostEightyColumns) {
    const std::string i1 = freeform_int32(1);
    const std::string d1 = freeform_double(1.0);
    const std::string i64 = freeform_int64(7);
    const std::string long_text(200, 'x');
    struct Case {
        std::string name;
        std::function<void(RecordBuilder&)> build;
        std::vector<std::string> lines;
    };
    auto repeat = [](const std::string& s, int n) {
        std::string r;
        for (int k = 0; k < n; ++k) r += s;
        return r;
    };
    const std::vector<Case> cases = {
        {"label and 37 integers",
         [](RecordBuilder& b) {
             // " conds" plus six integers is 6 + 72 = 78 columns, and a seventh would reach 90, so
             // 37 integers give six full lines and one more.
             b.text("conds");
             for (int k = 0; k < 37; ++k) b.int32(1);
         },
         {" conds" + repeat(i1, 6), repeat(i1, 6), repeat(i1, 6), repeat(i1, 6), repeat(i1, 6), repeat(i1, 6), i1}},
        {"eight-character label leaves room for five integers",
         [](RecordBuilder& b) {
             // 9 + 5 * 12 = 69 columns; the sixth integer would make 81.
             b.text("abcdefgh");
             for (int k = 0; k < 6; ++k) b.int32(1);
         },
         {" abcdefgh" + repeat(i1, 5), i1}},
        {"four doubles",
         [](RecordBuilder& b) {
             // 3 * 24 = 72 columns; a fourth double would reach 96.
             for (int k = 0; k < 4; ++k) b.real(1.0);
         },
         {repeat(d1, 3), d1}},
        {"four 64-bit integers",
         [](RecordBuilder& b) {
             // 3 * 22 = 66 columns; a fourth would reach 88.
             for (int k = 0; k < 4; ++k) b.int64(7);
         },
         {repeat(i64, 3), i64}},
        {"text exactly filling the line stays, one more character does not",
         [](RecordBuilder& b) {
             // 72 + 8 = 80 fits exactly, but "i" would be column 81, so it opens a new line with
             // its leading blank.
             for (int k = 0; k < 3; ++k) b.real(1.0);
             b.text("abcdefgh");
             b.text("i");
         },
         {repeat(d1, 3) + "abcdefgh", " i"}},
        {"text after a number is appended unchanged",
         [](RecordBuilder& b) {
             b.int32(1);
             b.text("a b");
             b.real(1.0);
         },
         {i1 + "a b" + d1}},
        {"texts follow each other without separator",
         [](RecordBuilder& b) {
             b.text("alpha");
             b.text("beta");
         },
         {" alphabeta"}},
        {"number first: no leading blank; text later on a new line gets one",
         [](RecordBuilder& b) {
             b.real(1.0);
             b.real(1.0);
             // 48 + 40 = 88 exceeds 80, so the text moves to a new line and gets the blank.
             b.text(std::string(40, 'y'));
         },
         {repeat(d1, 2), " " + std::string(40, 'y')}},
        {"long text split into pieces of 79, later items continue its last line",
         [&](RecordBuilder& b) {
             // 200 = 79 + 79 + 42, and the integer joins the last piece: 1 + 42 + 12 = 55 columns.
             b.text(long_text);
             b.int32(1);
         },
         {" " + std::string(79, 'x'), " " + std::string(79, 'x'), " " + std::string(42, 'x') + i1}},
        {"long text after a number starts a new line",
         [](RecordBuilder& b) {
             b.int32(1);
             // The integer keeps its own line, and the 100 characters split as 79 + 21.
             b.text(std::string(100, 'z'));
         },
         {i1, " " + std::string(79, 'z'), " " + std::string(21, 'z')}},
        {"text of 79 characters fills one line, of 80 needs two",
         [](RecordBuilder& b) {
             b.text(std::string(79, 'a'));
             // 79 characters plus the blank fill one line exactly, and 80 characters need 79 + 1.
             b.text(std::string(80, 'b'));
         },
         {" " + std::string(79, 'a'), " " + std::string(79, 'b'), " b"}},
        {"text of 158 characters fills exactly two lines",
         [](RecordBuilder& b) { b.text(std::string(158, 'c')); },
         {" " + std::string(79, 'c'), " " + std::string(79, 'c')}},
        {"record of one empty text", [](RecordBuilder& b) { b.text(""); }, {" "}},
        {"record without items", [](RecordBuilder&) {}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordBuilder b;
        c.build(b);
        const std::string out = b.finish();
        EXPECT_EQ(split_lines(out), c.lines);
        // Every produced line, whatever the case, must stay within 80 columns.
        for (const std::string& line : split_lines(out)) EXPECT_LE(line.size(), 80u);
    }
}

// finish resets the builder, so the next record starts fresh with its own leading blank and no
// leftover numbers.
TEST(RecordLayout, BuilderIsReusableAfterFinish) {
    RecordBuilder b;
    b.real(1.0);
    b.real(1.0);
    (void)b.finish();
    b.text("next");
    EXPECT_EQ(b.finish(), " next\r\n");
}

TEST(Console, EachStatementEmitsOneRecord) {
    std::ostringstream os;
    Console out(os);
    out.line() << "conds" << std::int32_t{3} << 2.5;
    // The record is already in the stream before any flush, so it is written when the statement
    // ends.
    EXPECT_EQ(os.str(), " conds" + freeform_int32(3) + freeform_double(2.5) + "\r\n");
    // An empty vector adds nothing, a vector adds each element as a separate item, and text after
    // numbers follows with no blank. A bare out.line() writes only CR LF.
    out.line() << std::int64_t{5} << std::vector<double>{} << std::vector<std::int32_t>{1, 2} << std::string("end");
    out.line();
    out.flush();
    EXPECT_EQ(os.str(), " conds" + freeform_int32(3) + freeform_double(2.5) + "\r\n" + freeform_int64(5) +
                            freeform_int32(1) + freeform_int32(2) + "end\r\n" + "\r\n");
}

TEST(Console, ArrayItemsWrapLikeSeparateItems) {
    std::ostringstream os;
    Console out(os);
    // " grid" plus three doubles is 5 + 72 = 77 columns, so the fourth element would reach 101 and
    // wraps.
    out.line() << "grid" << std::vector<double>{1.0, 2.5, 0.25, 0.0};
    const auto lines = split_lines(os.str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], " grid" + freeform_double(1.0) + freeform_double(2.5) + freeform_double(0.25));
    EXPECT_EQ(lines[1], freeform_double(0.0));
}

}  // namespace
}  // namespace oilgem::textio
