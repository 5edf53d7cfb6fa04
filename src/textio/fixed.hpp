// Fixed-layout lines: every result file and table file.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "textio/d_exponent_field.hpp"

namespace oilgem::textio {

// A field group: `repeat` consecutive fields of one kind and size.
struct Field {
    enum class Kind { Integer, Real, Text };
    Kind kind;
    int repeat;
    int width;
    int decimals = 0;  // real fields only
};
using Layout = std::vector<Field>;

// Shorthands for layouts: ints(1, 4), reals(2, 35, 10), texts(1, 10).
inline Field ints(int r, int w) { return {Field::Kind::Integer, r, w, 0}; }
inline Field reals(int r, int w, int d) { return {Field::Kind::Real, r, w, d}; }
inline Field texts(int r, int w) { return {Field::Kind::Text, r, w, 0}; }

using Item = std::variant<std::int64_t, double, std::string>;

// The items of one call: a braced list written at the call, whose items live
// on the stack until the call returns, or a vector built beforehand. Neither
// is copied.
class Items : public std::span<const Item> {
public:
    Items(std::initializer_list<Item> items) : std::span<const Item>(items.begin(), items.size()) {}
    Items(const std::vector<Item>& items) : std::span<const Item>(items) {}
};

// Single fields.
std::string fixed_real(double x, int w, int d);
std::string fixed_int(std::int64_t v, int w);
std::string fixed_text(std::string_view s, int w);

// The same fields appended to `out`: the writers below build whole lines
// this way, without a temporary per number.
void append_right_justified(std::string& out, std::string_view s, int w);
void append_fixed_real(std::string& out, double x, int w, int d);
void append_fixed_int(std::string& out, std::int64_t v, int w);
void append_fixed_text(std::string& out, std::string_view s, int w);

// Lays out the items over the layout (cycling when items remain after the
// last field) and returns the lines, each ending CR LF.
std::string format_fixed(const Layout& layout, Items items);

// The same lines appended to `out`; an item of the wrong kind for its field
// is a programming error and leaves `out` as it was.
void append_fixed(std::string& out, const Layout& layout, Items items);

// Fixed-layout lines written piece by piece, for lines whose layout mixes
// literal texts with fields: each piece follows the previous one with no
// separator, end_line() ends the line with CR LF, and a line ended without
// pieces is an empty line.
class FixedLines {
public:
    FixedLines& text(std::string_view s) { out_.append(s); return *this; }
    FixedLines& integer(std::int64_t v, int w) { append_fixed_int(out_, v, w); return *this; }
    FixedLines& real(double x, int w, int d) { append_fixed_real(out_, x, w, d); return *this; }
    FixedLines& d_exponent(double x, int w, int d, DMantissa form) {
        append_d_exponent_field(out_, x, w, d, form);
        return *this;
    }
    FixedLines& end_line() { out_ += "\r\n"; return *this; }
    FixedLines& empty_lines(int n) {
        for (int k = 0; k < n; ++k) end_line();
        return *this;
    }
    // The lines so far.
    const std::string& str() const { return out_; }

private:
    std::string out_;
};

}  // namespace oilgem::textio
