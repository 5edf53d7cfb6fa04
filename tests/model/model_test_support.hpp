// Helpers shared by the tests of the model's phases: the expected text of
// console records, the console cut into lines, and a generator of untidy
// economies for the order-of-operations tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "textio/console.hpp"

namespace oilgem::testing_model {

inline const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One free-form record as the console writes it, CR LF included.
template <class... Items>
std::string rec(const Items&... items) {
    std::ostringstream o;
    textio::Console c(o);
    {
        auto r = c.line();
        (r << ... << items);
    }
    return o.str();
}

// One double item as the console formats it.
inline std::string num(double x) { return textio::freeform_double(x); }

// Console output cut into its lines, without their CR LF; a last piece
// that lacks its CR LF is kept, marked as such.
inline std::vector<std::string> console_lines(const std::string& all) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < all.size()) {
        const std::size_t e = all.find("\r\n", pos);
        if (e == std::string::npos) { lines.push_back("<no CR LF>" + all.substr(pos)); break; }
        lines.push_back(all.substr(pos, e - pos));
        pos = e + 2;
    }
    return lines;
}

// Inputs drawn with full mantissas: rates from 0.01 to 0.91 and amounts
// from 0.01 to 1000, so that a total whose terms are added in another
// order or grouped otherwise rounds differently in some economies. The
// fields of one call are drawn in the order they are listed.
struct Draws {
    std::mt19937_64 gen;
    explicit Draws(std::uint64_t seed) : gen(seed) {}
    double unit() { return static_cast<double>(gen() >> 11) * 0x1.0p-53; }
    double rate() { return 0.01 + 0.9 * unit(); }
    double amount() { return std::pow(10.0, 5 * unit() - 2); }
    void rates(std::initializer_list<double*> fields) {
        for (double* f : fields) *f = rate();
    }
    void amounts(std::initializer_list<double*> fields) {
        for (double* f : fields) *f = amount();
    }
};

}  // namespace oilgem::testing_model
