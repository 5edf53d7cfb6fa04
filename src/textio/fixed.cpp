// Fixed-layout lines: fields of given width follow each other with no
// separator and no leading blank; every line ends CR LF.
//
// A real field shows the correctly rounded decimal form of the double's exact
// value (exact ties to the even digit). The values the files hold are
// rounded by exact integer arithmetic (round_to_decimals); the few beyond
// its range go through std::to_chars, which rounds the same way. Every field
// is built on the stack and appended to the caller's line buffer in one
// piece, so that a whole file is written without a temporary per number.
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

// The n decimal digits of y < 10^n (n <= 8), leading zeros included,
// written at p; the eight bytes from p are overwritten. Returns p + n.
char* put_short(char* p, std::uint32_t y, int n) {
    if (n == 0) return p;
    // Little-endian memory order: the 8 - n leading zeros are the low bytes.
    static_assert(std::endian::native == std::endian::little);
    const std::uint64_t chars = eight_digits(y) >> (8 * (8 - n));
    std::memcpy(p, &chars, sizeof chars);
    return p + n;
}

// The n decimal digits of v < 10^n (n <= 20), leading zeros included,
// written at p, from the first digit on; up to 7 bytes after them are
// overwritten. Returns p + n.
char* put_digits(char* p, std::uint64_t v, int n) {
    if (n == 1) {  // the integer part of most values the files hold
        *p = static_cast<char>('0' + v);
        return p + 1;
    }
    constexpr std::uint64_t k8 = kPow10[8];
    constexpr std::uint64_t k16 = kPow10[16];
    if (n > 16) {
        p = put_short(p, static_cast<std::uint32_t>(v / k16), n - 16);
        v %= k16;
        n = 16;
    }
    if (n > 8) {
        p = put_short(p, static_cast<std::uint32_t>(v / k8), n - 8);
        v %= k8;
        n = 8;
    }
    return put_short(p, static_cast<std::uint32_t>(v), n);
}

// Decimal digits of v, at least 1.
int digit_count(std::uint64_t v) {
    int n = 1;
    while (n <= kMaxExactDecimals && v >= kPow10[n]) ++n;
    return n;
}

// One field built on the stack: its text, of known length, written from
// left to right at text(), with the blanks in front of it already in place;
// writing the field is then a single append of its columns.
class FieldText {
public:
    // A text of `length` characters in a field of `width` columns
    // (length <= width).
    FieldText(std::size_t width, std::size_t length) : width_(width), length_(length) {
        if (width <= kRoom) {
            std::memset(buf_, ' ', kRoom);
            text_ = buf_ + (width - length);
        } else {
            text_ = buf_;
        }
    }
    FieldText(const FieldText&) = delete;
    FieldText& operator=(const FieldText&) = delete;
    char* text() { return text_; }
    void append_to(std::string& out) const {
        if (width_ <= kRoom) {
            out.append(buf_, width_);
        } else {
            out.append(width_ - length_, ' ');
            out.append(buf_, length_);
        }
    }

private:
    // Widths up to kRoom are built whole. The longest text is 41 characters
    // (a sign, 20 integer digits, the point, 19 decimals); the digit writers
    // may overwrite 7 bytes past it.
    static constexpr std::size_t kRoom = 64;
    char buf_[kRoom + 8];
    std::size_t width_;
    std::size_t length_;
    char* text_;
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

    // The text: sign, integer part, point, d decimals. A zero of either sign
    // has no minus; a negative value that merely rounds to zero keeps it.
    // The 0 before the point of a value below 1 goes first when room is
    // short.
    const auto width = static_cast<std::size_t>(w);
    const std::size_t sign = std::signbit(x) && x != 0.0 ? 1 : 0;
    const auto decimals = static_cast<std::size_t>(d);
    int whole_digits = digit_count(r.whole);
    if (r.whole == 0 && sign + 2 + decimals > width) whole_digits = 0;
    const std::size_t length = sign + static_cast<std::size_t>(whole_digits) + 1 + decimals;
    if (length > width) {
        out.append(width, '*');
        return;
    }
    FieldText field(width, length);
    char* p = field.text();
    if (sign != 0) *p++ = '-';
    p = put_digits(p, r.whole, whole_digits);
    *p++ = '.';
    put_digits(p, r.decimals, d);
    field.append_to(out);
}

std::string fixed_real(double x, int w, int d) {
    std::string out;
    append_fixed_real(out, x, w, d);
    return out;
}

void append_fixed_int(std::string& out, std::int64_t v, int w) {
    if (w < 1) throw std::logic_error("fixed_int: bad field width");
    // The magnitude in unsigned arithmetic, so that the most negative value
    // has one too.
    const auto magnitude = v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const auto width = static_cast<std::size_t>(w);
    const int digits = digit_count(magnitude);
    const std::size_t length = (v < 0 ? 1 : 0) + static_cast<std::size_t>(digits);
    if (length > width) {
        out.append(width, '*');
        return;
    }
    FieldText field(width, length);
    char* p = field.text();
    if (v < 0) *p++ = '-';
    put_digits(p, magnitude, digits);
    field.append_to(out);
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

void append_fixed(std::string& out, const Layout& layout, Items items) {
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

std::string format_fixed(const Layout& layout, Items items) {
    std::string out;
    append_fixed(out, layout, items);
    return out;
}

}  // namespace oilgem::textio
