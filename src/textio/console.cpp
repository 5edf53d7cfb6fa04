// Free-form records: every console line of the run log and the report.
//
// Items follow each other without separators on lines of at most 80
// columns. A line whose first item is text starts with one blank; a line
// whose first item is a number does not. An item that does not fit in the
// rest of the line starts a new line; one that exactly fills it stays.
// Every line ends CR LF.
#include "textio/console.hpp"

#include <cmath>

#include "textio/fixed.hpp"
#include "textio/scientific_form.hpp"

namespace oilgem::textio {

namespace {

constexpr std::size_t kLineColumns = 80;
constexpr int kDoubleColumns = 24;
constexpr int kFixedColumns = 19;  // fixed notation, then 5 blanks
constexpr int kInt32Columns = 12;
constexpr int kInt64Columns = 22;

// Room for the longest form below: a sign, 15 digits, the point and up to
// 15 decimals, or a scientific mantissa and its exponent.
constexpr std::size_t kNumberRoom = 40;

// Scientific form with 16 significant digits and a three-digit exponent,
// d.dddddddddddddddE+ddd, right-justified in 24 columns. The mantissa is
// correctly rounded; a zero is written without sign.
void append_scientific16(std::string& out, double x) {
    char buf[kNumberRoom];
    int exp10 = 0;
    const char* e = detail::scientific_form(buf, sizeof buf, x == 0.0 ? 0.0 : x, 15, exp10);
    const int mag = exp10 < 0 ? -exp10 : exp10;
    char form[kNumberRoom];
    std::size_t n = static_cast<std::size_t>(e - buf);
    std::char_traits<char>::copy(form, buf, n);
    form[n++] = 'E';
    form[n++] = exp10 < 0 ? '-' : '+';
    form[n++] = static_cast<char>('0' + mag / 100);
    form[n++] = static_cast<char>('0' + mag / 10 % 10);
    form[n++] = static_cast<char>('0' + mag % 10);
    append_right_justified(out, std::string_view(form, n), kDoubleColumns);
}

}  // namespace

void append_freeform_double(std::string& out, double x) {
    if (std::isnan(x)) {
        out.append(21, ' ');
        out += "NaN";
        return;
    }
    if (std::isinf(x)) return append_right_justified(out, x < 0 ? "-Infinity" : "Infinity", kDoubleColumns);
    // An exact zero (either sign) takes the scientific form, without sign.
    if (x == 0.0) return append_scientific16(out, 0.0);

    // The choice between fixed and scientific notation is made on the value
    // rounded to 15 significant digits: its decimal exponent decides.
    char buf[kNumberRoom];
    int exp10 = 0;
    detail::scientific_form(buf, sizeof buf, x, 14, exp10);
    if (exp10 >= -1 && exp10 <= 14) {
        // 15 significant digits: 14 - exp10 decimals round at the same digit
        // as the 15-digit form above; the point stays when there are no
        // decimals (values in [1e14, 1e15)). With its sign and point the
        // number takes at most 18 of the fixed columns: it is the real field
        // of that width.
        append_fixed_real(out, x, kFixedColumns, 14 - exp10);
        out.append(kDoubleColumns - kFixedColumns, ' ');
        return;
    }
    append_scientific16(out, x);
}

std::string freeform_double(double x) {
    std::string out;
    append_freeform_double(out, x);
    return out;
}

std::string freeform_int32(std::int32_t v) { return fixed_int(v, kInt32Columns); }

std::string freeform_int64(std::int64_t v) { return fixed_int(v, kInt64Columns); }

void RecordBuilder::end_line() {
    out_ += "\r\n";
    line_start_ = out_.size();
}

void RecordBuilder::text(std::string_view s) {
    if (started() && out_.size() - line_start_ + s.size() <= kLineColumns) {
        out_.append(s);
        return;
    }
    if (started()) end_line();
    // A text that begins a line gets the leading blank; one too long for a
    // whole line is cut into pieces of 79 characters, each on its own line.
    while (1 + s.size() > kLineColumns) {
        out_ += ' ';
        out_.append(s.substr(0, kLineColumns - 1));
        end_line();
        s.remove_prefix(kLineColumns - 1);
    }
    out_ += ' ';
    out_.append(s);
}

void RecordBuilder::make_room(std::size_t width) {
    if (started() && out_.size() - line_start_ + width > kLineColumns) end_line();
}

void RecordBuilder::int32(std::int32_t v) {
    make_room(kInt32Columns);
    append_fixed_int(out_, v, kInt32Columns);
}

void RecordBuilder::int64(std::int64_t v) {
    make_room(kInt64Columns);
    append_fixed_int(out_, v, kInt64Columns);
}

void RecordBuilder::real(double x) {
    make_room(kDoubleColumns);
    append_freeform_double(out_, x);
}

std::string RecordBuilder::finish() {
    // A record without items is one empty line.
    out_ += "\r\n";
    line_start_ = 0;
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
