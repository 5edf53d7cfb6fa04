// Fixed-layout field reader for the input files (flags and real vectors).
//
// A field is read by position. Blanks anywhere in it are ignored, an
// all-blank field reads 0 and a comma ends the field early.
#include "textio/reader.hpp"

#include <cctype>
#include <cstdlib>
#include <limits>
#include <string>

namespace oilgem::textio {

namespace {

// The field's characters up to a comma, without blanks.
std::string squeeze(std::string_view field) {
    std::string s;
    for (char c : field) {
        if (c == ',') break;
        if (c != ' ') s += c;
    }
    return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Steps i past a leading sign of the squeezed field s; true for a minus. A
// sign with nothing after it is a conversion error.
bool take_sign(const std::string& s, std::size_t& i) {
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        ++i;
    }
    if (i == s.size()) throw FieldError{"sign without digits"};
    return negative;
}

bool equals_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::int64_t read_int_field(std::string_view field) {
    std::string s = squeeze(field);
    if (s.empty()) return 0;
    std::size_t i = 0;
    const bool negative = take_sign(s, i);
    // Accumulate negatively so that the most negative value is reachable.
    std::int64_t v = 0;
    constexpr std::int64_t lo = std::numeric_limits<std::int64_t>::min();
    for (; i < s.size(); ++i) {
        if (!is_digit(s[i])) throw FieldError{"not an integer"};
        int digit = s[i] - '0';
        if (v < (lo + digit) / 10) throw FieldError{"integer out of range"};
        v = v * 10 - digit;
    }
    if (!negative) {
        if (v == lo) throw FieldError{"integer out of range"};
        v = -v;
    }
    return v;
}

double read_real_field(std::string_view field, int decimals) {
    std::string s = squeeze(field);
    if (s.empty()) return 0.0;
    std::size_t i = 0;
    const bool negative = take_sign(s, i);
    const std::string_view rest = std::string_view(s).substr(i);

    // The words for a NaN and an infinity (a NaN oil productivity may reach
    // the parameter decoding, which replaces it).
    if (equals_nocase(rest, "nan")) return std::numeric_limits<double>::quiet_NaN();
    if (equals_nocase(rest, "inf") || equals_nocase(rest, "infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    // Mantissa: digits with an optional point.
    std::string intpart, fracpart;
    bool point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (is_digit(c)) {
            (point ? fracpart : intpart) += c;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (intpart.empty() && fracpart.empty()) throw FieldError{"no digits"};

    // Exponent: E or D (either case) and an optionally signed integer.
    long long exponent = 0;
    if (i < s.size()) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
        if (c != 'E' && c != 'D') throw FieldError{"not a number"};
        ++i;
        bool eneg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            eneg = s[i] == '-';
            ++i;
        }
        if (i == s.size()) throw FieldError{"exponent without digits"};
        for (; i < s.size(); ++i) {
            if (!is_digit(s[i])) throw FieldError{"bad exponent"};
            // Far beyond any double's range; keeps the sum below from overflowing.
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
        }
        if (eneg) exponent = -exponent;
    }

    // Without a decimal point the digits are an integer scaled by 10^-decimals
    // (with 9 decimals a lone 5 is 5e-9); any exponent applies on top. The
    // decimal text is converted in one step so that the result is the
    // correctly rounded double of the written value.
    if (!point) exponent -= decimals;
    std::string text = negative ? "-" : "";
    text += intpart.empty() ? "0" : intpart;
    text += '.';
    text += fracpart;
    text += 'e';
    text += std::to_string(exponent);
    // Out-of-range values become an infinity or (denormal) zero, as strtod
    // gives them. The program keeps the C locale, so the point is '.'.
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace oilgem::textio
