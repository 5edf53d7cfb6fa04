// The number formats of the text layer against a reference built on the C
// library's printf, which the layer used before it moved to std::to_chars:
// both must give the same characters for every double, in every field size
// the result files and the console use (fixed notation, the free-form
// console forms and the minimisers' D-exponent fields).
//
// Counts: OILGEM_FORMAT_SAMPLES (environment variable, or compile definition)
// sets the number of random values per notation -- the file fields share
// three times that many, the free-form doubles and the D-exponent fields
// that many each; without it an optimised build uses 1,000,000 and a debug or
// sanitizer build fewer.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ostream>

#include "textio/console.hpp"
#include "textio/d_exponent_field.hpp"
#include "textio/fixed.hpp"

namespace oilgem::textio {
namespace {

// ---- reference formatters (printf based) ---------------------------------

namespace reference {

std::string right_justify(const std::string& s, int w) {
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

std::string printf_double(const char* fmt, int prec, double x) {
    std::vector<char> buf(static_cast<std::size_t>(prec) + 400);
    const int n = std::snprintf(buf.data(), buf.size(), fmt, prec, x);
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

// A real field (w, d).
std::string fixed_real(double x, int w, int d) {
    if (std::isnan(x)) return right_justify("NaN", w);
    if (std::isinf(x)) return right_justify(x < 0 ? "-Infinity" : "Infinity", w);
    std::string s = printf_double("%#.*f", d, x);
    if (x == 0.0 && s.front() == '-') s.erase(0, 1);
    if (static_cast<int>(s.size()) > w) {
        if (s.compare(0, 2, "0.") == 0)
            s.erase(0, 1);
        else if (s.compare(0, 3, "-0.") == 0)
            s.erase(1, 1);
    }
    return right_justify(s, w);
}

std::string scientific16(double x) {
    std::string s = printf_double("%.*E", 15, x);
    const std::size_t e = s.find('E');
    std::string digits = s.substr(e + 2);
    digits.insert(0, 3 - digits.size(), '0');
    return s.substr(0, e + 2) + digits;
}

// A free-form double (24 columns).
std::string freeform_double(double x) {
    if (std::isnan(x)) return std::string(21, ' ') + "NaN";
    if (std::isinf(x)) return right_justify(x < 0 ? "-Infinity" : "Infinity", 24);
    if (x == 0.0) return right_justify(scientific16(0.0), 24);
    const std::string r15 = printf_double("%.*e", 14, x);
    const int exp10 = std::atoi(r15.c_str() + r15.find('e') + 1);
    if (exp10 >= -1 && exp10 <= 14)
        return right_justify(printf_double("%#.*f", 14 - exp10, x), 19) + std::string(5, ' ');
    return right_justify(scientific16(x), 24);
}

// A D-exponent field of the minimisers' console lines.
std::string d_exponent_field(double x, int w, int d, DMantissa form) {
    if (std::isnan(x)) return right_justify("NaN", w);
    if (std::isinf(x)) return right_justify(x < 0.0 ? "-Infinity" : "Infinity", w);
    std::string field = (x < 0.0) ? "-" : "";
    int exponent = 0;
    if (form == DMantissa::LeadingDigit) {
        const std::string s = printf_double("%.*e", d, std::fabs(x));
        const std::size_t e = s.find('e');
        exponent = std::atoi(s.c_str() + e + 1);
        field += s.substr(0, e);
    } else {
        field += "0.";
        if (x == 0.0) {
            field.append(static_cast<std::size_t>(d), '0');
        } else {
            const std::string s = printf_double("%.*e", d - 1, std::fabs(x));
            const std::size_t e = s.find('e');
            field += s.substr(0, 1);
            if (d > 1) field += s.substr(2, e - 2);
            exponent = std::atoi(s.c_str() + e + 1) + 1;
        }
    }
    const int mag = std::abs(exponent);
    char ebuf[16];
    if (mag <= 99)
        std::snprintf(ebuf, sizeof ebuf, "D%c%02d", exponent < 0 ? '-' : '+', mag);
    else
        std::snprintf(ebuf, sizeof ebuf, "%c%03d", exponent < 0 ? '-' : '+', mag);
    field += ebuf;
    return right_justify(field, w);
}

}  // namespace reference

// ---- sample values -------------------------------------------------------

std::size_t sample_count() {
    if (const char* env = std::getenv("OILGEM_FORMAT_SAMPLES")) return std::strtoull(env, nullptr, 10);
#if defined(OILGEM_FORMAT_SAMPLES)
    return OILGEM_FORMAT_SAMPLES;
#elif defined(__SANITIZE_ADDRESS__)
    return 20'000;
#elif defined(NDEBUG)
    return 1'000'000;
#else
    return 100'000;
#endif
}

// Exact ties: values whose exact decimal expansion ends in a 5 just past the
// rounding position. Rounding to q decimals (q < 0: to a multiple of 10^-q)
// ties exactly for j/2^(q+1) with j odd, and for odd multiples of 5·10^(-q-1).
double tie(int q, std::uint64_t odd) {
    if (q >= 0) return std::ldexp(static_cast<double>(odd), -(q + 1));
    double x = static_cast<double>(odd) * 5.0;
    for (int k = 0; k < -q - 1; ++k) x *= 10.0;
    return x;
}

// True when x rounded to q decimals (q >= 0) is an exact tie.
bool is_tie(double x, int q) {
    const std::string s = reference::printf_double("%.*f", q + 8, x);
    return s.compare(s.size() - 8, 8, "50000000") == 0;
}

class Samples {
public:
    explicit Samples(std::uint64_t seed) : rng_(seed) {}

    // Any bit pattern: every magnitude, subnormals, infinities and NaNs.
    double any_bits() { return std::bit_cast<double>(rng_()); }

    // Magnitudes the fields can show: sign, mantissa in [1, 10), 10^k with k
    // in [-25, 25].
    double scaled() {
        const double m = 1.0 + 9.0 * unit();
        const int k = static_cast<int>(rng_() % 51) - 25;
        return sign() * m * std::pow(10.0, k);
    }

    // Near a rounding tie at q decimals but not on it: the double nearest to
    // (n + 1/2)·10^-q and a few of its neighbours.
    double near_tie(int q) {
        const double n = static_cast<double>(rng_() % 100000);
        double x = (n + 0.5) * std::pow(10.0, -q);
        const int steps = static_cast<int>(rng_() % 7) - 3;
        for (int s = 0; s < std::abs(steps); ++s) x = std::nextafter(x, steps < 0 ? 0.0 : 1e300);
        return sign() * x;
    }

    // An exact tie at q decimals with an odd numerator of random size.
    double tie_at(int q) {
        const int bits = 1 + static_cast<int>(rng_() % 52);
        const std::uint64_t odd = (rng_() & ((std::uint64_t{1} << bits) - 1)) | 1;
        return sign() * tie(q, odd);
    }

    // An exact tie at p significant decimals after the first digit, with the
    // first digit at 10^e (a scientific form d.ddd...).
    double sci_tie(int p, int e) {
        const int q = p - e;  // decimals after the point
        // j/2^(q+1) in [10^e, 10^(e+1)): j between these bounds, below 2^53.
        const double lo = std::ldexp(std::pow(10.0, e), q + 1);
        const double hi = std::min(std::ldexp(std::pow(10.0, e + 1), q + 1), 9007199254740992.0);
        if (q < 0 || hi - lo < 2.0) return tie_at(std::max(q, 0));
        std::uint64_t j = static_cast<std::uint64_t>(std::ceil(lo)) + rng_() % static_cast<std::uint64_t>(hi - lo - 1);
        j |= 1;
        return sign() * tie(q, j);
    }

    // Exact powers of ten, their neighbours and values just below a carry
    // (0.99999...).
    double edge() {
        const int k = static_cast<int>(rng_() % 60) - 30;
        double x = std::pow(10.0, k);
        switch (rng_() % 3) {
            case 0: break;
            case 1: x = std::nextafter(x, 0.0); break;
            default: x = x * (1.0 - std::pow(10.0, -static_cast<int>(1 + rng_() % 20))); break;
        }
        return sign() * x;
    }

    // The i-th value of a mixed sample: any bits, a field-sized value, a value
    // near a tie, an exact tie and an edge value in turn.
    template <class NearTie, class ExactTie>
    double mixed(std::size_t i, NearTie near_tie, ExactTie exact_tie) {
        switch (i % 5) {
            case 0: return any_bits();
            case 1: return scaled();
            case 2: return near_tie();
            case 3: return exact_tie();
            default: return edge();
        }
    }

    std::uint64_t next() { return rng_(); }

private:
    double unit() { return static_cast<double>(rng_() >> 11) * 0x1.0p-53; }
    double sign() { return (rng_() & 1) ? -1.0 : 1.0; }
    std::mt19937_64 rng_;
};

const std::vector<double>& special_values() {
    static const std::vector<double> v = {
        0.0, -0.0, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::signaling_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
        1e-300, -1e300, 1e22, 1e23, 9007199254740993.0, 0.5, -0.5, 0.05, 0.005, -0.004999999999999999,
        1.0, -1.0, 1e11, 1e15, 999999999999999.9, 0.09999999999999999, 3.1415, -3.1415};
    return v;
}

// The real fields of the result and table files, the console's fixed-layout
// lines and the household files: (width, decimals).
struct RealField {
    int w, d;
};
// Names the case in the test list instead of printing its bytes.
void PrintTo(const RealField& f, std::ostream* os) { *os << "w" << f.w << "_d" << f.d; }
const RealField kFileFields[] = {{12, 6}, {20, 6}, {24, 10}, {35, 10}, {35, 12}, {40, 18}};

// ---- tests ---------------------------------------------------------------

// Readable case names of the parameterised suites: w35d10.
std::string field_name(const char* prefix, int w, int d) {
    std::string name = prefix;
    name += std::to_string(w);
    name += 'd';
    name += std::to_string(d);
    return name;
}

void expect_fixed_same(double x, int w, int d) {
    const std::string want = reference::fixed_real(x, w, d);
    const std::string got = fixed_real(x, w, d);
    ASSERT_EQ(got, want) << "x = " << reference::printf_double("%.*e", 17, x) << ", field (" << w << ", " << d << ")";
}

void expect_freeform_same(double x) {
    ASSERT_EQ(freeform_double(x), reference::freeform_double(x))
        << "x = " << reference::printf_double("%.*e", 17, x);
}

// One suite per real field of the files, so that the fields run side by side.
class FileFieldEquivalence : public ::testing::TestWithParam<RealField> {};

TEST_P(FileFieldEquivalence, RandomValuesMatchTheReference) {
    const RealField f = GetParam();
    Samples g(20261214 + static_cast<std::uint64_t>(100 * f.w + f.d));
    for (double x : special_values()) expect_fixed_same(x, f.w, f.d);
    const std::size_t n = 3 * sample_count() / std::size(kFileFields);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = g.mixed(i, [&] { return g.near_tie(f.d); }, [&] { return g.tie_at(f.d); });
        expect_fixed_same(x, f.w, f.d);
    }
}

INSTANTIATE_TEST_SUITE_P(FormatEquivalence, FileFieldEquivalence, ::testing::ValuesIn(kFileFields),
                         [](const ::testing::TestParamInfo<RealField>& info) {
                             return field_name("w", info.param.w, info.param.d);
                         });

TEST(FormatEquivalence, ExactTiesGoToTheEvenDigit) {
    Samples g(7);
    // Hand-picked ties first: 0.125 to 2 decimals, 2.5 to none, -0.375 to 2.
    EXPECT_EQ(fixed_real(0.125, 4, 2), "0.12");
    EXPECT_EQ(fixed_real(2.5, 2, 0), "2.");
    EXPECT_EQ(fixed_real(-0.375, 5, 2), "-0.38");
    const int per_case = static_cast<int>(std::max<std::size_t>(sample_count() / 500, 100));
    for (const RealField& f : kFileFields) {
        for (int k = 0; k < per_case; ++k) {
            const double x = g.tie_at(f.d);
            ASSERT_TRUE(is_tie(x, f.d)) << x;
            expect_fixed_same(x, f.w, f.d);
            expect_fixed_same(x, f.w, f.d - 1);  // and one position further left
        }
    }
    // Free-form fixed notation: 15 significant digits, 14 - e decimals.
    for (int e = -1; e <= 14; ++e) {
        for (int k = 0; k < per_case / 4; ++k) {
            const double x = g.sci_tie(14, e);
            ASSERT_TRUE(is_tie(x, 14 - e)) << x;
            expect_freeform_same(x);
        }
    }
    // Free-form scientific notation: 16 significant digits, where such ties
    // exist in binary (below 0.1 down to 1e-8, and at 1e15).
    for (int e : {-8, -7, -6, -5, -4, -3, -2, 15}) {
        for (int k = 0; k < per_case / 4; ++k) {
            const double x = g.sci_tie(15, e);
            ASSERT_TRUE(is_tie(x, 15 - e)) << x;
            expect_freeform_same(x);
        }
    }
}

TEST(FormatEquivalence, EveryNarrowFieldMatchesTheReference) {
    // The leading-zero and asterisk rules depend on the width: every width up
    // to 42 and every decimal count up to 20 on a smaller sample.
    Samples g(42);
    std::vector<double> xs = special_values();
    const std::size_t n = std::max<std::size_t>(sample_count() / 1000, 10);
    for (std::size_t i = 0; i < n; ++i) {
        xs.push_back(g.scaled());
        xs.push_back(g.edge());
        xs.push_back(g.tie_at(static_cast<int>(g.next() % 8)));
    }
    for (double x : xs)
        for (int w = 1; w <= 42; ++w)
            for (int d = 0; d <= std::min(w + 1, 20); ++d) expect_fixed_same(x, w, d);
}

// The edges of the integer rounding of real fields: it takes finite values
// whose integer part fits in 64 bits and at most 19 decimals, and hands the
// rest to the general printer; both must agree with the reference on either
// side of every edge.
TEST(FormatEquivalence, EdgesOfTheIntegerRoundingMatchTheReference) {
    const int decimals[] = {0, 1, 6, 10, 12, 17, 18, 19, 20, 21};
    // Widths below, at and above the 64 columns a field is built in whole.
    const int widths[] = {1, 2, 3, 8, 20, 24, 35, 40, 63, 64, 65, 100};
    auto expect_all = [&](double x) {
        for (int d : decimals)
            for (int w : widths) expect_fixed_same(x, w, d);
    };

    // Every binary exponent, from the subnormals up to the largest doubles:
    // the smallest and largest significand and their neighbours, both signs,
    // in a wide and a narrow field.
    for (int e = -1074; e <= 1023; ++e) {
        const double low = std::ldexp(1.0, e);
        const double high = std::ldexp(2.0 - 0x1.0p-52, std::max(e, -1022));
        for (double x : {low, std::nextafter(low, 0.0), std::nextafter(low, 1e308), high, -low, -high})
            for (int d : {0, 6, 18, 19, 20}) {
                expect_fixed_same(x, 40, d);
                expect_fixed_same(x, 8, d);
            }
    }

    // Around 2^64, where the integer part stops fitting in 64 bits.
    const double two64 = 18446744073709551616.0;
    for (double x : {two64, std::nextafter(two64, 0.0), std::nextafter(two64, 1e300), 1e19, 9999999999999999999.0})
        expect_all(x);

    std::vector<double> near;
    for (int d = 0; d <= 21; ++d) {
        // Half a unit of the last decimal and its neighbours: the smallest
        // values that do not round to zero.
        double half = 0.5 * std::pow(10.0, -d);
        double down = half, up = half;
        for (int k = 0; k < 3; ++k) {
            down = std::nextafter(down, 0.0);
            up = std::nextafter(up, 1.0);
            near.insert(near.end(), {down, up, -down, -up});
        }
        near.push_back(half);
        // Values just below a power of ten: the rounding carries into a new
        // leading digit (0.999... to 1.000, 9.999... to 10.000).
        for (int k = -6; k <= 20; ++k) {
            const double p = std::pow(10.0, k);
            near.insert(near.end(), {std::nextafter(p, 0.0), p - 0.5 * std::pow(10.0, -d), p - 0.4 * std::pow(10.0, -d)});
        }
    }
    // Exact ties at the decimal counts of the files, small and large
    // numerators (the largest with 53 significant bits).
    for (int d : {0, 10, 12, 18}) {
        for (std::uint64_t odd : {std::uint64_t{1}, std::uint64_t{3}, std::uint64_t{5}, std::uint64_t{7},
                                  (std::uint64_t{1} << 52) + 1, (std::uint64_t{1} << 53) - 1}) {
            const double x = tie(d, odd);
            ASSERT_TRUE(is_tie(x, d)) << x;
            near.insert(near.end(), {x, -x});
        }
    }
    near.insert(near.end(), {0.0, -0.0, 0.5, 1.5, 2.5, 99.5, -0.5, -2.5, 9.9999999999999999995, 0.99999999999999999995});
    for (double x : near) expect_all(x);
}

TEST(FormatEquivalence, FreeformDoublesMatchTheReference) {
    Samples g(1729);
    for (double x : special_values()) expect_freeform_same(x);
    const std::size_t n = sample_count();
    for (std::size_t i = 0; i < n; ++i) {
        // Ties of the fixed form (14 decimals after the first digit) and of
        // the scientific form (15).
        const double x = g.mixed(
            i, [&] { return g.near_tie(static_cast<int>(g.next() % 17)); },
            [&] { return g.sci_tie(static_cast<int>(14 + g.next() % 2), static_cast<int>(g.next() % 24) - 8); });
        expect_freeform_same(x);
    }
}

// The D-exponent fields of the minimisers' console lines.
struct DField {
    int w, d;
    DMantissa form;
};
void PrintTo(const DField& f, std::ostream* os) {
    *os << (f.form == DMantissa::Fraction ? "fraction" : "leading") << "_w" << f.w << "_d" << f.d;
}
const DField kDFields[] = {{17, 8, DMantissa::Fraction},
                           {11, 4, DMantissa::LeadingDigit},
                           {15, 6, DMantissa::LeadingDigit},
                           {18, 10, DMantissa::LeadingDigit},
                           {23, 15, DMantissa::LeadingDigit}};

class DFieldEquivalence : public ::testing::TestWithParam<DField> {};

TEST_P(DFieldEquivalence, RandomValuesAndTiesMatchTheReference) {
    const DField f = GetParam();
    const int p = f.form == DMantissa::LeadingDigit ? f.d : f.d - 1;  // decimals after the first digit
    Samples g(31337 + static_cast<std::uint64_t>(f.w));
    auto expect_same = [&](double x) {
        ASSERT_EQ(d_exponent_field(x, f.w, f.d, f.form), reference::d_exponent_field(x, f.w, f.d, f.form))
            << "x = " << reference::printf_double("%.*e", 17, x);
    };
    for (double x : special_values()) expect_same(x);
    const std::size_t n = sample_count() / std::size(kDFields);
    for (std::size_t i = 0; i < n; ++i) {
        expect_same(g.mixed(
            i, [&] { return g.near_tie(static_cast<int>(g.next() % 17)); },
            [&] { return g.sci_tie(p, static_cast<int>(g.next() % 24) - 12); }));
    }
}

INSTANTIATE_TEST_SUITE_P(FormatEquivalence, DFieldEquivalence, ::testing::ValuesIn(kDFields),
                         [](const ::testing::TestParamInfo<DField>& info) {
                             return field_name(info.param.form == DMantissa::Fraction ? "fraction_w" : "leading_w",
                                               info.param.w, info.param.d);
                         });

TEST(FormatEquivalence, EveryNarrowDFieldMatchesTheReference) {
    Samples g(2718);
    std::vector<double> xs = special_values();
    const std::size_t n = std::max<std::size_t>(sample_count() / 3000, 10);
    for (std::size_t i = 0; i < n; ++i) {
        xs.push_back(g.scaled());
        xs.push_back(g.edge());
    }
    for (double x : xs)
        for (int w = 1; w <= 26; ++w)
            for (int d = 0; d <= 21; ++d) {
                ASSERT_EQ(d_exponent_field(x, w, d, DMantissa::LeadingDigit),
                          reference::d_exponent_field(x, w, d, DMantissa::LeadingDigit))
                    << x << " (" << w << ", " << d << ")";
                if (d >= 1) {
                    ASSERT_EQ(d_exponent_field(x, w, d, DMantissa::Fraction),
                              reference::d_exponent_field(x, w, d, DMantissa::Fraction))
                        << x << " (" << w << ", " << d << ")";
                }
            }
}

TEST(FormatEquivalence, LinesAreTheFieldsInOrder) {
    // Whole lines: the appending writer gives the fields of the single-field
    // formats, joined, with CR LF after each line.
    Samples g(99);
    for (int k = 0; k < 1000; ++k) {
        const double a = g.scaled(), b = g.any_bits(), c = g.tie_at(6);
        const std::string line = format_fixed({ints(1, 4), reals(2, 20, 6)}, {std::int64_t{k}, a, b, std::int64_t{-k}, c});
        ASSERT_EQ(line, reference::right_justify(std::to_string(k), 4) + reference::fixed_real(a, 20, 6) +
                            reference::fixed_real(b, 20, 6) + "\r\n" + reference::right_justify(std::to_string(-k), 4) +
                            reference::fixed_real(c, 20, 6) + "\r\n");
    }
}

TEST(FormatEquivalence, WholeCallsOfEveryFileFieldMatchTheReference) {
    // The layout writer formats each call's lines in place in one piece of
    // the caller's buffer: for every real field of the files, calls of 0 to
    // 14 items over a layout of an integer, three reals and a text (so
    // whole lines, a cut last line and the empty line all occur), appended
    // after what the buffer already holds, give the single-field formats
    // joined with CR LF after each line. The values include NaNs,
    // infinities and magnitudes beyond the exact rounding, the integers
    // numbers too wide for their field, the texts short and over-long ones.
    Samples g(2026);
    const std::vector<std::string> words = {"", "k", "kprime", "mktwork"};
    std::size_t special = 0;
    for (const RealField& f : kFileFields) {
        const Layout layout{ints(1, 4), reals(3, f.w, f.d), texts(1, 6)};
        for (int call = 0; call < 400; ++call) {
            const auto n = static_cast<std::size_t>(g.next() % 15);
            std::vector<Item> items;
            std::string want = "kept|";
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t slot = i % 5;
                if (i > 0 && slot == 0) want += "\r\n";
                if (slot == 0) {
                    const auto v = static_cast<std::int64_t>(g.next() % 200001) - 100000;
                    items.emplace_back(v);
                    want += reference::right_justify(std::to_string(v), 4);
                } else if (slot == 4) {
                    const std::string& w = words[g.next() % words.size()];
                    items.emplace_back(w);
                    want += w.size() >= 6 ? w.substr(0, 6) : reference::right_justify(w, 6);
                } else {
                    const double x = g.next() % 4 == 0 ? special_values()[special++ % special_values().size()]
                                                       : g.mixed(i, [&] { return g.near_tie(f.d); },
                                                                 [&] { return g.tie_at(f.d); });
                    items.emplace_back(x);
                    want += reference::fixed_real(x, f.w, f.d);
                }
            }
            want += "\r\n";
            std::string got = "kept|";
            append_fixed(got, layout, items);
            ASSERT_EQ(got, want) << n << " items, field (" << f.w << ", " << f.d << ")";
        }
    }
}

}  // namespace
}  // namespace oilgem::textio
