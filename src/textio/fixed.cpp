// Fixed-layout lines: fields of given width follow each other with no
// separator and no leading blank; every line ends CR LF.
//
// Numbers are written with std::to_chars, which gives the correctly rounded
// decimal form of the double's exact value (exact ties to the even digit),
// into buffers on the stack; every field is appended to the caller's line
// buffer, so that a whole file is written without a temporary per number.
#include "textio/fixed.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace oilgem::textio {

namespace {

// Room for a sign, the 309 integer digits of the largest double and the
// point; the decimals come on top of it.
constexpr std::size_t kIntegerRoom = 312;
// Decimals that fit on the stack; the fields of the program use at most 18.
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

std::string fixed_real(double x, int w, int d) {
    std::string out;
    append_fixed_real(out, x, w, d);
    return out;
}

void append_fixed_int(std::string& out, std::int64_t v, int w) {
    if (w < 1) throw std::logic_error("fixed_int: bad field width");
    char buf[24];  // sign and the 19 digits of the largest 64-bit integer
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    append_right_justified(out, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), w);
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
