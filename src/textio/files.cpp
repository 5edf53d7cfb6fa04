// Input and output files of the run: naming with the path prefix, opening,
// line reading with fixed-layout fields, writing and completing.
#include "textio/files.hpp"

#include <filesystem>

#include "textio/reader.hpp"

namespace oilgem::textio {

namespace {

std::string describe(int code) {
    switch (code) {
        case kErrEndOfFile: return "end of file during read";
        case kErrFileNotFound: return "file not found";
        case kErrOpenFailure: return "open failure";
        case kErrConversion: return "input conversion error";
        default: return "file error";
    }
}

std::string message(int code, const std::string& file, const std::string& detail) {
    std::string m = "error " + std::to_string(code) + " (" + describe(code) + ") on file '" + file + "'";
    if (!detail.empty()) m += ": " + detail;
    return m;
}

// The error of an open that failed: a file whose folder does not exist
// cannot be found; anything else (permissions, a folder in its place) is an
// open failure.
FileError open_error(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) return FileError(kErrFileNotFound, path);
    return FileError(kErrOpenFailure, path);
}

}  // namespace

FileError::FileError(int code, std::string file, const std::string& detail)
    : std::runtime_error(message(code, file, detail)), code_(code), file_(std::move(file)) {}

std::string path_prefix(const std::string& prefix) {
    std::string name = prefix.substr(0, kPrefixLength);
    std::size_t end = name.find_last_not_of(' ');
    name.erase(end == std::string::npos ? 0 : end + 1);
    return name;
}

std::string file_name(const std::string& prefix, std::string_view own_name) {
    return path_prefix(prefix).append(own_name);
}

InputFile::InputFile(const std::string& path) : path_(path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(path_, ec)) throw FileError(kErrOpenFailure, path_);
    // A missing input file is reported as not found and is not created:
    // reading the inputs leaves their folder as it was.
    if (!fs::exists(path_, ec)) throw FileError(kErrFileNotFound, path_);
    in_.open(path_, std::ios::binary);
    if (!in_) throw open_error(path_);
}

std::string InputFile::next_line(std::size_t keep) {
    using traits = std::char_traits<char>;
    std::streambuf& buf = *in_.rdbuf();
    std::string line;
    std::size_t length = 0;  // characters of the line, kept or not
    bool ended = false;      // a line end was read
    for (;;) {
        const traits::int_type c = buf.sbumpc();
        if (traits::eq_int_type(c, traits::eof())) break;
        if (traits::to_char_type(c) == '\n') {
            ended = true;
            break;
        }
        if (++length > kMaxLineLength) {
            throw FileError(kErrConversion, path_,
                            "line " + std::to_string(lines_read_ + 1) + " is longer than " +
                                std::to_string(kMaxLineLength) + " characters");
        }
        if (line.size() < keep) line += traits::to_char_type(c);
    }
    // A last line without a line end still counts; nothing at all is the end.
    if (!ended && length == 0) throw FileError(kErrEndOfFile, path_, "after line " + std::to_string(lines_read_));
    ++lines_read_;
    // The CR of a CR LF line end, only when the whole line was kept.
    if (length == line.size() && !line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

template <class T, class Convert>
std::vector<T> InputFile::read_fields(const Layout& layout, int n, Field::Kind kind, Convert convert) {
    if (layout.empty()) throw std::logic_error("InputFile: empty layout");
    for (const Field& f : layout)
        if (f.kind != kind || f.repeat < 1 || f.width < 1)
            throw std::logic_error("InputFile: layout does not match the values read");

    // The columns the layout reads; the rest of each line is dropped unread.
    std::size_t columns = 0;
    for (const Field& f : layout) columns += static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.repeat);

    std::vector<T> values;
    values.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    while (static_cast<int>(values.size()) < n) {
        const std::string line = next_line(columns);
        std::size_t col = 0;
        for (const Field& f : layout) {
            for (int r = 0; r < f.repeat && static_cast<int>(values.size()) < n; ++r) {
                const auto w = static_cast<std::size_t>(f.width);
                // Columns beyond the line's end read as blanks.
                std::string_view field = col < line.size() ? std::string_view(line).substr(col, w) : std::string_view();
                col += w;
                try {
                    values.push_back(convert(field, f));
                } catch (const FieldError& e) {
                    throw FileError(kErrConversion, path_,
                                    "line " + std::to_string(lines_read_) + ", field '" + std::string(field) +
                                        "': " + std::string(e.reason));
                }
            }
        }
    }
    return values;
}

std::vector<std::int64_t> InputFile::read_ints(const Layout& layout, int n) {
    return read_fields<std::int64_t>(layout, n, Field::Kind::Integer,
                                     [](std::string_view field, const Field&) { return read_int_field(field); });
}

std::vector<double> InputFile::read_reals(const Layout& layout, int n) {
    return read_fields<double>(layout, n, Field::Kind::Real, [](std::string_view field, const Field& f) {
        return read_real_field(field, f.decimals);
    });
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
    out_.open(path_, std::ios::binary | std::ios::trunc);
    if (!out_) throw open_error(path_);
    open_ = true;
}

OutputFile::~OutputFile() {
    if (open_) out_.close();
}

// Each call formats its lines into the file's own buffer, reused from call to
// call, and hands them to the stream at once, as one piece.
void OutputFile::write(const Layout& layout, Items items) {
    lines_.clear();
    append_fixed(lines_, layout, items);
    write_lines(lines_);
}

void OutputFile::write_lines(const std::string& lines) {
    if (!open_) throw std::logic_error("OutputFile: write after close");
    // Straight to the file buffer, as the stream's own write would hand them
    // on; a stream that has failed takes nothing more, and a short write
    // marks it failed, so that close() reports the file incomplete.
    if (!out_) return;
    const auto n = static_cast<std::streamsize>(lines.size());
    if (out_.rdbuf()->sputn(lines.data(), n) != n) out_.setstate(std::ios::badbit);
}

void OutputFile::close() {
    if (!open_) return;
    open_ = false;
    out_.close();
    if (!out_) throw FileError(kErrOpenFailure, path_, "the file could not be completed");
}

}  // namespace oilgem::textio
