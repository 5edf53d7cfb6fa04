// A state whose console goes to a string, and the console's lines: the
// fixture of the tests that read what the household routines print.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/state.hpp"

namespace oilgem::testfix {

// The lines of a text whose lines end CR LF (a last line without one is
// kept as it stands).
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            out.push_back(text.substr(pos));
            break;
        }
        out.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

// A fresh state printing into oss; Base is the GoogleTest fixture kind
// (::testing::Test or a ::testing::TestWithParam).
template <class Base = ::testing::Test>
struct ConsoleFixture : Base {
    std::ostringstream oss;
    State s{oss};
    std::vector<std::string> lines() const { return lines_of(oss.str()); }
};

}  // namespace oilgem::testfix
