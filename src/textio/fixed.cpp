// Fixed-layout lines: fields of given width follow each other with no
// separator and no leading blank; every line ends CR LF.
#include "textio/fixed.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace oilgem::textio {

namespace {

// x rounded to d decimals by glibc (correctly rounded, exact ties to even);
// '#' keeps the point when d is 0, so a real field always shows one.
std::string rounded(double x, int d) {
    // Room for a sign, the 309 integer digits of the largest double, the
    // point, d decimals and the terminator.
    std::vector<char> buf(static_cast<std::size_t>(d) + 320);
    int n = std::snprintf(buf.data(), buf.size(), "%#.*f", d, x);
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

}  // namespace

std::string right_justify(std::string_view s, int w) {
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + std::string(s);
}

std::string fixed_real(double x, int w, int d) {
    if (w < 1 || d < 0) throw std::logic_error("fixed_real: bad field size");
    if (std::isnan(x)) return right_justify("NaN", w);
    if (std::isinf(x)) return right_justify(x < 0 ? "-Infinity" : "Infinity", w);

    std::string s = rounded(x, d);
    // A zero of either sign has no minus; a negative value that merely
    // rounds to zero keeps it (glibc already writes it).
    if (x == 0.0 && s.front() == '-') s.erase(0, 1);
    // The 0 before the point of a value below 1 goes first when room is short.
    if (static_cast<int>(s.size()) > w) {
        if (s.compare(0, 2, "0.") == 0)
            s.erase(0, 1);
        else if (s.compare(0, 3, "-0.") == 0)
            s.erase(1, 1);
    }
    return right_justify(s, w);
}

std::string fixed_int(std::int64_t v, int w) {
    if (w < 1) throw std::logic_error("fixed_int: bad field width");
    return right_justify(std::to_string(v), w);
}

std::string fixed_text(std::string_view s, int w) {
    if (w < 1) throw std::logic_error("fixed_text: bad field width");
    if (static_cast<int>(s.size()) >= w) return std::string(s.substr(0, static_cast<std::size_t>(w)));
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + std::string(s);
}

std::string format_fixed(const Layout& layout, const std::vector<Item>& items) {
    if (layout.empty() && !items.empty()) throw std::logic_error("format_fixed: empty layout");
    for (const Field& f : layout)
        if (f.repeat < 1) throw std::logic_error("format_fixed: field group without fields");

    std::string out;
    std::string line;
    std::size_t group = 0;
    int used = 0;  // fields of the current group already written
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (group == layout.size()) {
            // Layout used up with items left: the line ends, the next one
            // starts again with the first field.
            out += line;
            out += "\r\n";
            line.clear();
            group = 0;
        }
        const Field& f = layout[group];
        const Item& item = items[k];
        switch (f.kind) {
            case Field::Kind::Real:
                if (!std::holds_alternative<double>(item))
                    throw std::logic_error("format_fixed: real field given a non-real item");
                line += fixed_real(std::get<double>(item), f.width, f.decimals);
                break;
            case Field::Kind::Integer:
                if (!std::holds_alternative<std::int64_t>(item))
                    throw std::logic_error("format_fixed: integer field given a non-integer item");
                line += fixed_int(std::get<std::int64_t>(item), f.width);
                break;
            case Field::Kind::Text:
                if (!std::holds_alternative<std::string>(item))
                    throw std::logic_error("format_fixed: text field given a non-text item");
                line += fixed_text(std::get<std::string>(item), f.width);
                break;
        }
        if (++used == f.repeat) {
            ++group;
            used = 0;
        }
    }
    // The last line ends after the last item; an empty item list still
    // writes one (empty) line.
    out += line;
    out += "\r\n";
    return out;
}

}  // namespace oilgem::textio
