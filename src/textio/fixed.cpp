// Fixed-layout lines: fields of given width follow each other with no
// separator and no leading blank; every line ends CR LF.
//
// A real field shows the correctly rounded decimal form of the double's exact
// value (exact ties to the even digit). The values the files hold are
// rounded by exact integer arithmetic (round_to_decimals); the few beyond
// its range go through std::to_chars, which rounds the same way. Every field
// is written in place, in blank columns of the caller's line buffer, so that
// a whole file is written without a temporary per number.
#include "textio/fixed.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace oilgem::textio {

namespace {

__extension__ typedef unsigned __int128 uint128;

// ---- exact rounding to d decimals -----------------------------------------

// Decimal counts rounded by integer arithmetic: 10^19 is the largest power
// of ten below 2^64, so the d decimals of a value fit in 64 bits.
constexpr int kMaxExactDecimals = 19;

constexpr std::uint64_t kPow10[kMaxExactDecimals + 1] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
    10000000000000000000ULL,
};

// A value rounded to d decimals: its integer part and its d decimals read
// as an integer (below 10^d).
struct RoundedFixed {
    std::uint64_t whole;
    std::uint64_t decimals;
};

// |x| rounded to d decimals, exactly, when x is finite, d <= 19 and the
// integer part fits in 64 bits; false otherwise.
//
// A finite double is m·2^e exactly, with an integer m < 2^53. For e >= 0 it
// is the integer m·2^e and all its decimals are 0. For e < 0 its integer
// part is m >> s, s = -e, and its fraction f/2^s with f = m mod 2^s; the
// decimals are f·10^d/2^s rounded half to even, where f·10^d stays below
// 2^53·10^19 < 2^117. Shifted right by s - 1 it leaves the decimals and,
// in its last bit, the half; the bits shifted out tell an exact half from
// more than a half. A carry out of the decimals (0.999... up to 1.000...)
// goes into the integer part.
bool round_to_decimals(double x, int d, RoundedFixed& r) {
    if (d < 0 || d > kMaxExactDecimals) return false;
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction_bits = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7ff) return false;  // infinity or NaN
    // Subnormals have no hidden bit and the exponent of the smallest normal.
    const std::uint64_t m = biased == 0 ? fraction_bits : fraction_bits | (std::uint64_t{1} << 52);
    const int e = (biased == 0 ? 1 : biased) - 1075;

    if (e >= 0) {
        if (e > 64 - 53) return false;  // m·2^e might not fit in 64 bits
        r.whole = m << e;
        r.decimals = 0;
        return true;
    }
    const int s = -e;
    r.whole = s < 64 ? m >> s : 0;
    const std::uint64_t f = s < 64 ? m & ((std::uint64_t{1} << s) - 1) : m;
    r.decimals = 0;
    // With s > 117 the scaled fraction is below a quarter of a unit of the
    // last decimal: the decimals are 0 and stay 0.
    if (s > 117) return true;
    const uint128 scaled = static_cast<uint128>(f) * kPow10[d];
    const uint128 halves = scaled >> (s - 1);  // the decimals, then the half bit
    const bool above_half = (halves << (s - 1)) != scaled;
    r.decimals = static_cast<std::uint64_t>(halves >> 1);
    if ((halves & 1) != 0) {
        // The last digit of the rounded value: that of the decimals, or of
        // the integer part when there are none.
        const bool odd = ((d == 0 ? r.whole : r.decimals) & 1) != 0;
        if ((above_half || odd) && ++r.decimals == kPow10[d]) {
            r.decimals = 0;
            ++r.whole;
        }
    }
    return true;
}

// ---- digits ---------------------------------------------------------------

// The eight decimal digits of y < 10^8 as eight characters in memory order
// (first digit in the lowest byte), without a division: y is split into
// two 4-digit halves, each half into two 2-digit quarters and each quarter
// into two digits, all halves (quarters, digits) at once in the lanes of
// one 64-bit word. Each split divides by multiplying with a rounded-up
// reciprocal, exact over its range: floor(y·109951163/2^40) = y/10^4 for
// y < 10^8, floor(z·5243/2^19) = z/100 for z < 10^4, floor(u·103/2^10) =
// u/10 for u < 100; no lane's product reaches the next lane.
std::uint64_t eight_digits(std::uint32_t y) {
    const std::uint64_t high = (std::uint64_t{y} * 109951163) >> 40;
    const std::uint64_t halves = high | ((y - high * 10000) << 32);
    const std::uint64_t hundreds = ((halves * 5243) >> 19) & 0x0000007F0000007FULL;
    const std::uint64_t quarters = hundreds | ((halves - hundreds * 100) << 16);
    const std::uint64_t tens = ((quarters * 103) >> 10) & 0x000F000F000F000FULL;
    const std::uint64_t digits = tens | ((quarters - tens * 10) << 8);
    return digits | 0x3030303030303030ULL;
}

// The two digits of every number below 100, one pair after the other.
struct DigitPairs {
    char chars[200];
};
constexpr DigitPairs make_digit_pairs() {
    DigitPairs t{};
    for (int i = 0; i < 100; ++i) {
        t.chars[2 * i] = static_cast<char>('0' + i / 10);
        t.chars[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}
constexpr DigitPairs kDigitPairs = make_digit_pairs();

// The n decimal digits of v < 10^n (n <= 20), leading zeros included,
// written from the last one back, so that the last stands just before
// `end`; nothing outside the n characters is touched. Returns where the
// first digit stands.
[[gnu::always_inline]] inline char* put_digits_back(char* end, std::uint64_t v, int n) {
    constexpr std::uint64_t k8 = kPow10[8];
    while (n >= 8) {
        const std::uint64_t chars = eight_digits(static_cast<std::uint32_t>(v % k8));
        end -= 8;
        std::memcpy(end, &chars, sizeof chars);
        v /= k8;
        n -= 8;
    }
    // Below 10^8 from here on: 32-bit divisions suffice.
    auto rest = static_cast<std::uint32_t>(v);
    while (n >= 2) {
        end -= 2;
        std::memcpy(end, &kDigitPairs.chars[2 * (rest % 100)], 2);
        rest /= 100;
        n -= 2;
    }
    if (n == 1) *--end = static_cast<char>('0' + rest);
    return end;
}

// Decimal digits of v, at least 1.
int digit_count(std::uint64_t v) {
    int n = 1;
    while (n <= kMaxExactDecimals && v >= kPow10[n]) ++n;
    return n;
}


// ---- general path ---------------------------------------------------------

// Room for a sign, the 309 integer digits of the largest double and the
// point; the decimals come on top of it.
constexpr std::size_t kIntegerRoom = 312;

// A real field of any value and decimal count through std::to_chars. Only
// the rare values the exact integer rounding does not take come here, so
// the number is built in a string of its own.
void append_general_real(std::string& out, double x, int w, int d) {
    if (std::isnan(x)) return append_right_justified(out, "NaN", w);
    if (std::isinf(x)) return append_right_justified(out, x < 0 ? "-Infinity" : "Infinity", w);

    // x rounded to d decimals; a real field always shows the point, also
    // when d is 0.
    std::string buf(kIntegerRoom + static_cast<std::size_t>(d), '\0');
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, d);
    if (r.ec != std::errc()) throw std::logic_error("fixed_real: number buffer too small");
    char* p = buf.data();
    std::size_t n = static_cast<std::size_t>(r.ptr - p);
    if (d == 0) p[n++] = '.';

    // A zero of either sign has no minus; a negative value that merely
    // rounds to zero keeps it.
    if (x == 0.0 && p[0] == '-') {
        ++p;
        --n;
    }
    // The 0 before the point of a value below 1 goes first when room is short.
    if (n > static_cast<std::size_t>(w)) {
        if (std::string_view(p, n).starts_with("0.")) {
            ++p;
            --n;
        } else if (std::string_view(p, n).starts_with("-0.")) {
            p[1] = '-';
            ++p;
            --n;
        }
    }
    append_right_justified(out, std::string_view(p, n), w);
}

// ---- fields in place ------------------------------------------------------
//
// Each field is written into its own w columns of the line, which already
// hold blanks: the text stands right-justified, written from its last
// character back to its first, and the blanks before it stay. A line is
// thus formatted where it will be handed to the file, with no field built
// elsewhere and copied.

// x rounded to d decimals, when the exact integer rounding takes the value;
// false, and the columns untouched, when it does not.
bool place_exact_real(char* field, double x, std::size_t width, int d) {
    RoundedFixed r;
    if (!round_to_decimals(x, d, r)) return false;
    // The text: sign, integer part, point, d decimals. A zero of either sign
    // has no minus; a negative value that merely rounds to zero keeps it.
    // The 0 before the point of a value below 1 goes first when room is
    // short.
    const std::size_t sign = std::signbit(x) && x != 0.0 ? 1 : 0;
    const auto decimals = static_cast<std::size_t>(d);
    int whole_digits = digit_count(r.whole);
    if (r.whole == 0 && sign + 2 + decimals > width) whole_digits = 0;
    const std::size_t length = sign + static_cast<std::size_t>(whole_digits) + 1 + decimals;
    if (length > width) {
        std::memset(field, '*', width);
        return true;
    }
    char* p = put_digits_back(field + width, r.decimals, d);
    *--p = '.';
    // Most values the files hold have a one-digit integer part.
    if (whole_digits == 1) {
        *--p = static_cast<char>('0' + r.whole);
    } else {
        p = put_digits_back(p, r.whole, whole_digits);
    }
    if (sign != 0) *--p = '-';
    return true;
}

void place_real(char* field, double x, std::size_t width, int d) {
    if (place_exact_real(field, x, width, d)) return;
    // NaN, infinities and values beyond the integer rounding: rare enough
    // to go through a string of their own (always exactly `width` long).
    std::string text;
    append_general_real(text, x, static_cast<int>(width), d);
    std::memcpy(field, text.data(), width);
}

void place_int(char* field, std::int64_t v, std::size_t width) {
    // The magnitude in unsigned arithmetic, so that the most negative value
    // has one too.
    const auto magnitude = v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const int digits = digit_count(magnitude);
    const std::size_t length = (v < 0 ? 1 : 0) + static_cast<std::size_t>(digits);
    if (length > width) {
        std::memset(field, '*', width);
        return;
    }
    char* p = put_digits_back(field + width, magnitude, digits);
    if (v < 0) *--p = '-';
}

// A text too long for its field is cut, not replaced by asterisks.
void place_text(char* field, std::string_view s, std::size_t width) {
    if (s.size() >= width) {
        std::memcpy(field, s.data(), width);
    } else if (!s.empty()) {
        std::memcpy(field + (width - s.size()), s.data(), s.size());
    }
}

// w blank columns appended to `out` for one field; returns where they start.
char* blank_field(std::string& out, std::size_t width) {
    const std::size_t start = out.size();
    out.append(width, ' ');
    return out.data() + start;
}

void check_real_field(int w, int d) {
    if (w < 1 || d < 0) throw std::logic_error("fixed_real: bad field size");
}
void check_int_field(int w) {
    if (w < 1) throw std::logic_error("fixed_int: bad field width");
}
void check_text_field(int w) {
    if (w < 1) throw std::logic_error("fixed_text: bad field width");
}

void check_field(const Field& f) {
    switch (f.kind) {
        case Field::Kind::Real: return check_real_field(f.width, f.decimals);
        case Field::Kind::Integer: return check_int_field(f.width);
        case Field::Kind::Text: return check_text_field(f.width);
    }
}

// The columns of the layout's first k fields, each of which is checked.
std::size_t columns_of_first(const Layout& layout, std::size_t k) {
    std::size_t columns = 0;
    for (const Field& f : layout) {
        if (k == 0) break;
        check_field(f);
        const std::size_t take = std::min(k, static_cast<std::size_t>(f.repeat));
        columns += take * static_cast<std::size_t>(f.width);
        k -= take;
    }
    return columns;
}

// The characters append_fixed writes for n items: as many full lines as
// the items fill, a last line of the fields the remaining items reach, a
// CR LF after each line, and one empty line for no items at all. Only the
// fields the items reach are checked, as only they are written.
std::size_t lines_length(const Layout& layout, std::size_t n) {
    if (n == 0) return 2;
    std::size_t per_line = 0;      // fields of a whole line
    std::size_t line_columns = 0;  // and their columns
    for (const Field& f : layout) {
        per_line += static_cast<std::size_t>(f.repeat);
        line_columns += static_cast<std::size_t>(f.repeat) * static_cast<std::size_t>(f.width);
    }
    const std::size_t whole_lines = n / per_line;
    const std::size_t rest = n % per_line;
    if (whole_lines > 0)
        for (const Field& f : layout) check_field(f);
    std::size_t length = whole_lines * (line_columns + 2);
    if (rest > 0) length += columns_of_first(layout, rest) + 2;
    return length;
}

}  // namespace

void append_right_justified(std::string& out, std::string_view s, int w) {
    const auto width = static_cast<std::size_t>(w);
    if (s.size() > width) {
        out.append(width, '*');
        return;
    }
    out.append(width - s.size(), ' ');
    out.append(s);
}

void append_fixed_real(std::string& out, double x, int w, int d) {
    check_real_field(w, d);
    const auto width = static_cast<std::size_t>(w);
    place_real(blank_field(out, width), x, width, d);
}

std::string fixed_real(double x, int w, int d) {
    std::string out;
    append_fixed_real(out, x, w, d);
    return out;
}

void append_fixed_int(std::string& out, std::int64_t v, int w) {
    check_int_field(w);
    const auto width = static_cast<std::size_t>(w);
    place_int(blank_field(out, width), v, width);
}

std::string fixed_int(std::int64_t v, int w) {
    std::string out;
    append_fixed_int(out, v, w);
    return out;
}

void append_fixed_text(std::string& out, std::string_view s, int w) {
    check_text_field(w);
    const auto width = static_cast<std::size_t>(w);
    place_text(blank_field(out, width), s, width);
}

std::string fixed_text(std::string_view s, int w) {
    std::string out;
    append_fixed_text(out, s, w);
    return out;
}

// The lines are sized first, grown once with blanks, and every field and
// line end is then written in its place.
void append_fixed(std::string& out, const Layout& layout, Items items) {
    if (layout.empty() && !items.empty()) throw std::logic_error("format_fixed: empty layout");
    for (const Field& f : layout)
        if (f.repeat < 1) throw std::logic_error("format_fixed: field group without fields");

    const std::size_t start = out.size();
    const std::size_t end = start + lines_length(layout, items.size());
    // A buffer that must grow goes to the next power of two, as appending
    // would take it, not to the exact size: blocks of a few hundred
    // kilobytes of exact, changing sizes made the allocator return memory to
    // the system and fault it back in at every model evaluation.
    if (end > out.capacity()) out.reserve(std::bit_ceil(end));
    out.resize(end, ' ');
    char* p = out.data() + start;
    try {
        // Group by group: the items of a group's fields are written in one
        // run; a layout used up with items left ends the line, and the next
        // one starts again with the first field.
        const std::size_t n = items.size();
        std::size_t i = 0;
        while (i < n) {
            if (i > 0) {
                *p++ = '\r';
                *p++ = '\n';
            }
            for (const Field& f : layout) {
                const auto width = static_cast<std::size_t>(f.width);
                const std::size_t group_end = std::min(n, i + static_cast<std::size_t>(f.repeat));
                switch (f.kind) {
                    case Field::Kind::Real:
                        for (; i < group_end; ++i, p += width) {
                            const double* x = std::get_if<double>(&items[i]);
                            if (x == nullptr) throw std::logic_error("format_fixed: real field given a non-real item");
                            place_real(p, *x, width, f.decimals);
                        }
                        break;
                    case Field::Kind::Integer:
                        for (; i < group_end; ++i, p += width) {
                            const std::int64_t* v = std::get_if<std::int64_t>(&items[i]);
                            if (v == nullptr)
                                throw std::logic_error("format_fixed: integer field given a non-integer item");
                            place_int(p, *v, width);
                        }
                        break;
                    case Field::Kind::Text:
                        for (; i < group_end; ++i, p += width) {
                            const std::string* t = std::get_if<std::string>(&items[i]);
                            if (t == nullptr) throw std::logic_error("format_fixed: text field given a non-text item");
                            place_text(p, *t, width);
                        }
                        break;
                }
                if (i == n) break;
            }
        }
    } catch (...) {
        out.resize(start);
        throw;
    }
    // The last line ends after the last item; an empty item list still
    // writes one (empty) line.
    p[0] = '\r';
    p[1] = '\n';
}

std::string format_fixed(const Layout& layout, Items items) {
    std::string out;
    append_fixed(out, layout, items);
    return out;
}

}  // namespace oilgem::textio
