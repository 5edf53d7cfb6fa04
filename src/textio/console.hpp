// Free-form records: the console log and the narrative report.
//
// A record is a sequence of items (text, 32-bit integer, 64-bit integer,
// double) laid out on lines of at most 80 columns; see the rules in
// console.cpp. Every line ends CR LF.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "textio/fixed.hpp"

namespace oilgem::textio {

// Formats of single free-form items (without line placement).
std::string freeform_double(double x);        // 24 columns
std::string freeform_int32(std::int32_t v);   // 12 columns
std::string freeform_int64(std::int64_t v);   // 22 columns
void append_freeform_double(std::string& out, double x);

// Lays out one record and returns its lines, each ending CR LF.
class RecordBuilder {
public:
    void text(std::string_view s);
    void int32(std::int32_t v);
    void int64(std::int64_t v);
    void real(double x);
    // The finished record (empty record -> one empty line).
    std::string finish();

private:
    // Ends the current line when an item of `width` columns does not fit.
    void make_room(std::size_t width);
    void end_line();
    // An item has been placed on the current line.
    bool started() const { return out_.size() > line_start_; }
    std::string out_;              // the finished lines and the current one
    std::size_t line_start_ = 0;   // where the current line begins in out_
};

class Console;

// One free-form record; the lines are emitted when the record is destroyed,
// i.e. at the end of the full expression `console.line() << ... ;`.
class Record {
public:
    explicit Record(Console& c) : c_(&c) {}
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    Record(Record&& o) noexcept : c_(o.c_), b_(std::move(o.b_)) { o.c_ = nullptr; }
    ~Record();

    Record& operator<<(std::string_view s) { b_.text(s); return *this; }
    Record& operator<<(const char* s) { b_.text(s); return *this; }
    Record& operator<<(const std::string& s) { b_.text(s); return *this; }
    Record& operator<<(std::int32_t v) { b_.int32(v); return *this; }
    Record& operator<<(std::int64_t v) { b_.int64(v); return *this; }
    Record& operator<<(double x) { b_.real(x); return *this; }
    // Array items stand for their elements in storage order.
    Record& operator<<(const std::vector<double>& v) { for (double x : v) b_.real(x); return *this; }
    Record& operator<<(const std::vector<std::int32_t>& v) { for (auto x : v) b_.int32(x); return *this; }

private:
    Console* c_;
    RecordBuilder b_;
};

// Buffered sink of free-form records (standard output in the program,
// a string stream in tests). Flushed before a diagnostic and at exit.
class Console {
public:
    explicit Console(std::ostream& os) : os_(&os) {}
    Record line() { return Record(*this); }
    // Fixed-layout lines (no leading blank), as they stand.
    void write(const FixedLines& lines) { write_raw(lines.str()); }
    void write_raw(const std::string& lines);
    void flush();

private:
    std::ostream* os_;
};

}  // namespace oilgem::textio
