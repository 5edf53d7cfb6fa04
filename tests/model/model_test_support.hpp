// Helpers shared by the tests of the model's phases: the expected text of
// console records, the console cut into lines, a generator of untidy
// economies for the property tests, and a change of the unit of account.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "state/state.hpp"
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

// A change of the unit of account: every price and wage and every amount
// of money (manufactures, the numeraire, included) that the GDP methods and
// the moments read doubles; quantities of food, services and labour,
// productivities, shares and rates stay. Doubling is exact in floating
// point, so a unit-free result must come out bit for bit the same.
inline void halve_the_unit_of_account(State& s) {
    auto& p = s.par;
    auto& a = s.agg;
    auto& n = s.nat;
    auto& g = s.gov;
    for (double* v : {&s.pr.pa, &s.pr.ps, &s.pr.w, &s.pr.wf, &s.fb.Wstar1, &p.wimplied, &p.trf.tu, &p.oil.YSTARO,
                      &p.oil.KSTARO, &s.pool.tax1, &s.pool.tax2, &s.pool.efftransfers, &s.pool.commodity_exports,
                      &s.stat.humaidurb(1), &s.stat.humaidurb(2), &a.aggcmu, &a.aggcmr, &a.aggcmf, &a.aggkpu,
                      &a.aggkpr, &n.output, &n.capform, &n.personal_cons, &n.aggcm, &n.manufacture, &n.aggkm,
                      &g.govinv, &g.ypub_manu, &g.govdebt, &g.govcons, &g.personaltax, &a.aggkpf, &n.pconsf, &g.kpub,
                      &g.kpubm, &g.govprofit, &g.govprofit_manu, &g.vattax0, &g.businesstax, &g.tradetar}) {
        *v *= 2;
    }
}

}  // namespace oilgem::testing_model
