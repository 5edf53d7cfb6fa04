// Reading back what the program wrote: whole files, CR LF lines, and fresh
// folders for the files of one test.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace oilgem::testing {

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a text, CR LF removed. A last line without its CR LF is kept
// with the mark "<no CR LF>" in front, so a check of that line fails.
inline std::vector<std::string> split_crlf(const std::string& all) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < all.size()) {
        const std::size_t e = all.find("\r\n", pos);
        if (e == std::string::npos) {
            lines.push_back("<no CR LF>" + all.substr(pos));
            break;
        }
        lines.push_back(all.substr(pos, e - pos));
        pos = e + 2;
    }
    return lines;
}

// The lines of a file, CR LF removed.
inline std::vector<std::string> crlf_lines(const std::string& path) { return split_crlf(read_file(path)); }

// A fresh folder for the files of one test, as a path prefix ending in '/'.
// The process id keeps tests that run side by side (ctest -j) apart; the
// folders are removed when the test program ends.
inline std::string scratch_dir(const std::string& name) {
    struct Cleanup {
        std::vector<std::filesystem::path> dirs;
        ~Cleanup() {
            std::error_code ec;
            for (const auto& d : dirs) std::filesystem::remove_all(d, ec);
        }
    };
    static Cleanup cleanup;
    auto dir = std::filesystem::temp_directory_path() /
               ("oilgem_test_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    cleanup.dirs.push_back(dir);
    return dir.string() + "/";
}

}  // namespace oilgem::testing
