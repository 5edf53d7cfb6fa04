// Fixed-layout lines: fields of given width follow each other with no
// separator and no leading blank; every line ends CR LF.
//
// A real field shows the correctly rounded decimal form of the double's exact
// value (exact ties to the even digit). The values the files hold are
// rounded by exact integer arithmetic (see round_to_decimals); the few
// beyond its range go through std::to_chars, which rounds the same way. Every
// field is written straight into the caller's line buffer, so that a whole
// file is written without a temporary per number.
#include "textio/fixed.hpp"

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
    uint128 whole;
    std::uint64_t decimals;
};

// |x| rounded to d decimals, exactly, when x is finite, d <= 19 and
// |x| < 2^127; false otherwise.
//
// A finite double is m·2^e exactly, with an integer m < 2^53. For e >= 0 it
// is the integer m·2^e and all its decimals are 0. For e < 0 its integer
// part is m >> -e and its fraction f/2^s with f = m mod 2^s, s = -e; the
// decimals are then f·10^d/2^s rounded half to even, where f·10^d stays
// below 2^53·10^19 < 2^117: its quotient by 2^s is a shift and the
// remainder, compared with 2^(s-1), decides the rounding exactly. A carry
// out of the decimals (0.999... up to 1.000...) goes into the integer part.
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
        if (e > 127 - 53) return false;  // m·2^e would not stay below 2^127
        r.whole = static_cast<uint128>(m) << e;
        r.decimals = 0;
        return true;
    }
    const int s = -e;
    std::uint64_t whole = s < 64 ? m >> s : 0;
    const std::uint64_t f = s < 64 ? m & ((std::uint64_t{1} << s) - 1) : m;
    const uint128 scaled = static_cast<uint128>(f) * kPow10[d];
    std::uint64_t q = 0;
    bool round_up = false;
    // With s >= 128 the scaled fraction (below 2^117) is less than half a
    // unit of the last decimal: the decimals are 0 and stay 0.
    if (s < 128) {
        q = static_cast<std::uint64_t>(scaled >> s);  // below 10^d
        const uint128 rest = scaled & ((static_cast<uint128>(1) << s) - 1);
        const uint128 half = static_cast<uint128>(1) << (s - 1);
        // The last digit of the rounded value: that of the decimals, or of
        // the integer part when there are none.
        const bool odd = ((d == 0 ? whole : q) & 1) != 0;
        round_up = rest > half || (rest == half && odd);
    }
    if (round_up && ++q == kPow10[d]) {
        q = 0;
        ++whole;
    }
    r.whole = whole;
    r.decimals = q;
    return true;
}

// ---- digits ---------------------------------------------------------------

// The two digits of 0..99, side by side.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The eight decimal digits of y < 10^8, leading zeros included, ending just
// before `end`, two at a time without a division.
//
// t = y·M with M = floor(2^57/10^6) + 1 is y/10^6 in fixed point with 57
// fraction bits, rounded up: its integer part is the first digit pair, and
// each time the fraction is multiplied by 100 the next pair comes up. Before
// pair k (k = 0..3) the fraction holds the exact remainder, at most
// 2^57 - 2^57/10^(6-2k), plus the carried rounding error
// 100^k·y·(M - 2^57/10^6) < 10^(8+2k); since 10^(8+2k)·10^(6-2k) = 10^14
// is below 2^57, the sum stays below 2^57 and no pair comes out one too
// high. t stays below 100·2^57 < 2^64.
void put_eight_digits(char* end, std::uint32_t y) {
    constexpr int kFractionBits = 57;
    constexpr std::uint64_t kMask = (std::uint64_t{1} << kFractionBits) - 1;
    constexpr std::uint64_t kScale = (std::uint64_t{1} << kFractionBits) / 1000000 + 1;
    std::uint64_t t = std::uint64_t{y} * kScale;
    char* p = end - 8;
    for (int k = 0; k < 4; ++k) {
        std::memcpy(p + 2 * k, kDigitPairs + 2 * (t >> kFractionBits), 2);
        t = (t & kMask) * 100;
    }
}

// The n lowest decimal digits of v (leading zeros included), ending just
// before `end`; returns their first position. Nothing before it is touched.
char* put_digits(char* end, std::uint64_t v, int n) {
    for (; n >= 8; n -= 8) {
        put_eight_digits(end, static_cast<std::uint32_t>(v % 100000000));
        v /= 100000000;
        end -= 8;
    }
    for (; n >= 2; n -= 2) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (n == 1) *--end = static_cast<char>('0' + v % 10);
    return end;
}

// Decimal digits of v, at least 1.
int digit_count(std::uint64_t v) {
    int n = 1;
    while (n <= kMaxExactDecimals && v >= kPow10[n]) ++n;
    return n;
}

// The digits of v (at least one, no leading zeros), ending just before
// `end`; returns their first position.
char* put_integer(char* end, uint128 v) {
    // Pieces of 16 digits from the right while v does not fit in 64 bits.
    constexpr std::uint64_t kPiece = 10000000000000000ULL;
    while (v > ~std::uint64_t{0}) {
        end = put_digits(end, static_cast<std::uint64_t>(v % kPiece), 16);
        v /= kPiece;
    }
    const auto top = static_cast<std::uint64_t>(v);
    return put_digits(end, top, digit_count(top));
}

// One field's text built on the stack from its right end, in front of
// blanks: writing the field is then a single append of its columns.
class FieldText {
public:
    FieldText() { std::memset(buf_, ' ', sizeof buf_); }
    FieldText(const FieldText&) = delete;
    FieldText& operator=(const FieldText&) = delete;
    char* end() { return buf_ + sizeof buf_; }
    // The text from p to end() right-justified in w columns, or w asterisks
    // when it does not fit.
    void append_to(std::string& out, const char* p, std::size_t w) {
        const auto n = static_cast<std::size_t>(end() - p);
        if (n > w) {
            out.append(w, '*');
        } else if (w <= sizeof buf_) {
            out.append(end() - w, w);
        } else {
            out.append(w - n, ' ');
            out.append(p, n);
        }
    }

private:
    // The longest text: a sign, 39 integer digits, the point, 19 decimals.
    char buf_[128];
};

// ---- general path ---------------------------------------------------------

// Room for a sign, the 309 integer digits of the largest double and the
// point; the decimals come on top of it.
constexpr std::size_t kIntegerRoom = 312;
// Decimals that fit on the stack.
constexpr std::size_t kStackDecimals = 88;

// A character buffer for one number: on the stack unless a very large
// number of decimals asks for more.
class NumberBuffer {
public:
    explicit NumberBuffer(std::size_t size) {
        if (size > sizeof stack_) {
            heap_.resize(size);
            data_ = heap_.data();
            size_ = size;
        }
    }
    NumberBuffer(const NumberBuffer&) = delete;
    NumberBuffer& operator=(const NumberBuffer&) = delete;
    char* begin() { return data_; }
    char* end() { return data_ + size_; }

private:
    char stack_[kIntegerRoom + kStackDecimals];
    std::string heap_;
    char* data_ = stack_;
    std::size_t size_ = sizeof stack_;
};

bool starts_with(const char* p, std::size_t n, std::string_view prefix) {
    return n >= prefix.size() && std::string_view(p, prefix.size()) == prefix;
}

// A real field of any value and decimal count through std::to_chars.
void append_general_real(std::string& out, double x, int w, int d) {
    if (std::isnan(x)) return append_right_justified(out, "NaN", w);
    if (std::isinf(x)) return append_right_justified(out, x < 0 ? "-Infinity" : "Infinity", w);

    // x rounded to d decimals; a real field always shows the point, also
    // when d is 0.
    NumberBuffer buf(kIntegerRoom + static_cast<std::size_t>(d));
    const auto r = std::to_chars(buf.begin(), buf.end(), x, std::chars_format::fixed, d);
    if (r.ec != std::errc()) throw std::logic_error("fixed_real: number buffer too small");
    char* p = buf.begin();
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
        if (starts_with(p, n, "0.")) {
            ++p;
            --n;
        } else if (starts_with(p, n, "-0.")) {
            p[1] = '-';
            ++p;
            --n;
        }
    }
    append_right_justified(out, std::string_view(p, n), w);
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

std::string right_justify(std::string_view s, int w) {
    std::string out;
    append_right_justified(out, s, w);
    return out;
}

void append_fixed_real(std::string& out, double x, int w, int d) {
    if (w < 1 || d < 0) throw std::logic_error("fixed_real: bad field size");
    RoundedFixed r;
    if (!round_to_decimals(x, d, r)) return append_general_real(out, x, w, d);

    // The text, built from its end: d decimals, the point, the integer
    // part and the sign. A zero of either sign has no minus; a negative value
    // that merely rounds to zero keeps it. The 0 before the point of a value
    // below 1 goes first when room is short.
    FieldText field;
    char* p = put_digits(field.end(), r.decimals, d);
    *--p = '.';
    const bool minus = std::signbit(x) && x != 0.0;
    const auto width = static_cast<std::size_t>(w);
    const auto rest = static_cast<std::size_t>(field.end() - p);  // point and decimals
    if (r.whole != 0 || (minus ? 2 : 1) + rest <= width) p = put_integer(p, r.whole);
    if (minus) *--p = '-';
    field.append_to(out, p, width);
}

std::string fixed_real(double x, int w, int d) {
    std::string out;
    append_fixed_real(out, x, w, d);
    return out;
}

void append_fixed_int(std::string& out, std::int64_t v, int w) {
    if (w < 1) throw std::logic_error("fixed_int: bad field width");
    FieldText field;
    // The magnitude in unsigned arithmetic, so that the most negative value
    // has one too.
    const auto magnitude = v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    char* p = put_integer(field.end(), magnitude);
    if (v < 0) *--p = '-';
    field.append_to(out, p, static_cast<std::size_t>(w));
}

std::string fixed_int(std::int64_t v, int w) {
    std::string out;
    append_fixed_int(out, v, w);
    return out;
}

void append_fixed_text(std::string& out, std::string_view s, int w) {
    if (w < 1) throw std::logic_error("fixed_text: bad field width");
    // A text too long for its field is cut, not replaced by asterisks.
    if (s.size() >= static_cast<std::size_t>(w)) {
        out.append(s.substr(0, static_cast<std::size_t>(w)));
        return;
    }
    append_right_justified(out, s, w);
}

std::string fixed_text(std::string_view s, int w) {
    std::string out;
    append_fixed_text(out, s, w);
    return out;
}

void append_fixed(std::string& out, const Layout& layout, const std::vector<Item>& items) {
    if (layout.empty() && !items.empty()) throw std::logic_error("format_fixed: empty layout");
    for (const Field& f : layout)
        if (f.repeat < 1) throw std::logic_error("format_fixed: field group without fields");

    const std::size_t start = out.size();
    try {
        std::size_t group = 0;
        int used = 0;  // fields of the current group already written
        for (const Item& item : items) {
            if (group == layout.size()) {
                // Layout used up with items left: the line ends, the next one
                // starts again with the first field.
                out += "\r\n";
                group = 0;
            }
            const Field& f = layout[group];
            switch (f.kind) {
                case Field::Kind::Real:
                    if (!std::holds_alternative<double>(item))
                        throw std::logic_error("format_fixed: real field given a non-real item");
                    append_fixed_real(out, std::get<double>(item), f.width, f.decimals);
                    break;
                case Field::Kind::Integer:
                    if (!std::holds_alternative<std::int64_t>(item))
                        throw std::logic_error("format_fixed: integer field given a non-integer item");
                    append_fixed_int(out, std::get<std::int64_t>(item), f.width);
                    break;
                case Field::Kind::Text:
                    if (!std::holds_alternative<std::string>(item))
                        throw std::logic_error("format_fixed: text field given a non-text item");
                    append_fixed_text(out, std::get<std::string>(item), f.width);
                    break;
            }
            if (++used == f.repeat) {
                ++group;
                used = 0;
            }
        }
    } catch (...) {
        out.resize(start);
        throw;
    }
    // The last line ends after the last item; an empty item list still
    // writes one (empty) line.
    out += "\r\n";
}

std::string format_fixed(const Layout& layout, const std::vector<Item>& items) {
    std::string out;
    append_fixed(out, layout, items);
    return out;
}

}  // namespace oilgem::textio
