// Free-form records: every console line of the run log and the report.
//
// Items follow each other without separators on lines of at most 80
// columns. A line whose first item is text starts with one blank; a line
// whose first item is a number does not. An item that does not fit in the
// rest of the line starts a new line; one that exactly fills it stays.
// Every line ends CR LF.
#include "textio/console.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "textio/fixed.hpp"

namespace oilgem::textio {

namespace {

constexpr std::size_t kLineColumns = 80;
constexpr int kDoubleColumns = 24;
constexpr int kFixedColumns = 19;  // fixed notation, then 5 blanks
constexpr int kInt32Columns = 12;
constexpr int kInt64Columns = 22;

std::string printf_double(const char* fmt, int prec, double x) {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, fmt, prec, x);
    if (n < 0 || n >= static_cast<int>(sizeof buf)) return std::string(sizeof buf, '*');
    return std::string(buf, static_cast<std::size_t>(n));
}

// Scientific form with 16 significant digits and a three-digit exponent:
// d.dddddddddddddddE+ddd. The mantissa is glibc's correctly rounded one.
std::string scientific16(double x) {
    std::string s = printf_double("%.*E", 15, x);
    std::size_t e = s.find('E');
    if (e == std::string::npos || e + 2 > s.size()) return std::string(kDoubleColumns, '*');
    std::string digits = s.substr(e + 2);
    if (digits.size() > 3) return std::string(kDoubleColumns, '*');
    digits.insert(0, 3 - digits.size(), '0');
    return s.substr(0, e + 2) + digits;
}

}  // namespace

std::string freeform_double(double x) {
    if (std::isnan(x)) return std::string(21, ' ') + "NaN";
    if (std::isinf(x)) return right_justify(x < 0 ? "-Infinity" : "Infinity", kDoubleColumns);
    // An exact zero (either sign) takes the scientific form, without sign.
    if (x == 0.0) return right_justify(scientific16(0.0), kDoubleColumns);

    // The choice between fixed and scientific notation is made on the value
    // rounded to 15 significant digits: its decimal exponent decides.
    std::string r15 = printf_double("%.*e", 14, x);
    int exp10 = std::atoi(r15.c_str() + r15.find('e') + 1);
    if (exp10 >= -1 && exp10 <= 14) {
        // 15 significant digits: 14 - exp10 decimals round at the same digit
        // as the 15-digit form above; '#' keeps the point when there are no
        // decimals (values in [1e14, 1e15)).
        std::string f = printf_double("%#.*f", 14 - exp10, x);
        return right_justify(f, kFixedColumns) + std::string(kDoubleColumns - kFixedColumns, ' ');
    }
    return right_justify(scientific16(x), kDoubleColumns);
}

std::string freeform_int32(std::int32_t v) { return fixed_int(v, kInt32Columns); }

std::string freeform_int64(std::int64_t v) { return fixed_int(v, kInt64Columns); }

void RecordBuilder::text(std::string_view s) {
    if (started_ && line_.size() + s.size() <= kLineColumns) {
        line_.append(s);
        return;
    }
    if (started_) {
        out_ += line_;
        out_ += "\r\n";
        line_.clear();
    }
    // A text that begins a line gets the leading blank; one too long for a
    // whole line is cut into pieces of 79 characters, each on its own line.
    while (1 + s.size() > kLineColumns) {
        out_ += ' ';
        out_.append(s.substr(0, kLineColumns - 1));
        out_ += "\r\n";
        s.remove_prefix(kLineColumns - 1);
    }
    line_.assign(1, ' ');
    line_.append(s);
    started_ = true;
}

void RecordBuilder::int32(std::int32_t v) { place_number(freeform_int32(v)); }

void RecordBuilder::int64(std::int64_t v) { place_number(freeform_int64(v)); }

void RecordBuilder::real(double x) { place_number(freeform_double(x)); }

void RecordBuilder::place_number(const std::string& item) {
    if (started_ && line_.size() + item.size() > kLineColumns) {
        out_ += line_;
        out_ += "\r\n";
        line_.clear();
    }
    line_ += item;
    started_ = true;
}

std::string RecordBuilder::finish() {
    // A record without items is one empty line.
    out_ += line_;
    out_ += "\r\n";
    line_.clear();
    started_ = false;
    std::string lines;
    lines.swap(out_);
    return lines;
}

Record::~Record() {
    if (c_ != nullptr) c_->write_raw(b_.finish());
}

// Standard output stays buffered: the run writes tens of thousands of lines.
void Console::write_raw(const std::string& lines) { os_->write(lines.data(), static_cast<std::streamsize>(lines.size())); }

void Console::flush() { os_->flush(); }

}  // namespace oilgem::textio
