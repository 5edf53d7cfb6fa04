// File naming with the path prefix, opening of input and output files and
// the file-error rule.
#pragma once

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "textio/fixed.hpp"

namespace oilgem::textio {

// Error numbers of failed file operations (also the process exit status).
constexpr int kErrEndOfFile = 24;
constexpr int kErrFileNotFound = 29;
constexpr int kErrOpenFailure = 30;
constexpr int kErrConversion = 64;

// A failed file operation: the run ends with one diagnostic line on
// standard error and exits with `code`.
class FileError : public std::runtime_error {
public:
    FileError(int code, std::string file, const std::string& detail = "");
    int code() const { return code_; }
    const std::string& file() const { return file_; }

private:
    int code_;
    std::string file_;
};

// The path prefix holds at most this many characters.
constexpr std::size_t kPrefixLength = 100;

// The longest input line accepted (1 MiB); the fields read lie in its
// first columns.
constexpr std::size_t kMaxLineLength = std::size_t{1} << 20;

// The prefix as it stands before every file name: cut to kPrefixLength
// characters, trailing blanks dropped.
std::string path_prefix(const std::string& prefix);

// The prefix placed literally before the file's own name.
std::string file_name(const std::string& prefix, std::string_view own_name);

// An input file read line by line with fixed-layout fields.
class InputFile {
public:
    // A missing file is error 29 and is not created; other open failures 30.
    explicit InputFile(const std::string& path);
    // Next line without its line end (a CR before the LF is dropped);
    // error 24 past the last line. Only the first `keep` characters are
    // kept; the rest of the line is read and dropped. A line still going
    // after kMaxLineLength characters is error 64 (an endless stream
    // without a line end would otherwise be read until memory runs out).
    std::string next_line(std::size_t keep = kMaxLineLength);
    // One read operation of `n` values: it starts on a new line and, when
    // the layout is used up, goes on at the next line with the layout's first
    // field (a one-field layout reads one value per line). The layout holds
    // integer fields only (read_ints) or real fields only (read_reals).
    // A field that cannot be converted is error 64.
    std::vector<std::int64_t> read_ints(const Layout& layout, int n);
    std::vector<double> read_reals(const Layout& layout, int n);
    const std::string& path() const { return path_; }

private:
    template <class T, class Convert>
    std::vector<T> read_fields(const Layout& layout, int n, Field::Kind kind, Convert convert);

    std::string path_;
    std::ifstream in_;
    int lines_read_ = 0;
};

// An output file created or replaced on opening; complete when closed.
// Written in binary mode so that the CR LF line ends are exact.
class OutputFile {
public:
    // An open that fails is error 29 when the file's folder does not exist,
    // 30 otherwise.
    explicit OutputFile(const std::string& path);
    // Closes quietly when close() was not called.
    ~OutputFile();
    // The items as fixed-layout lines (see append_fixed); a row written as
    // a braced list costs no allocation.
    void write(const Layout& layout, Items items);
    void write_lines(const std::string& lines);  // already CR LF terminated
    // Completes the file; a write that could not be completed is error 30.
    void close();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::ofstream out_;
    bool open_ = false;
    std::string lines_;  // the lines of the current write
};

}  // namespace oilgem::textio
