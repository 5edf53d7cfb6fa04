// Period utility: Stone-Geary closed form and the numerical utility table.
#include "household/decisions/utility.hpp"

#include <cmath>

#include "numerics/pchip.hpp"

namespace oilgem {

namespace {

// The bundle bought with expenditure c: the expenditure level e and the
// three goods.
struct bundle {
    double e, ca, cs, cm;
};

// Stone-Geary (the level, food and marginal utility are in the header).
bundle stone_geary_bundle(const expenditure_prices& p, double c) {
    bundle b;
    b.e = stone_geary_level(p, c);
    b.ca = stone_geary_food(p, b.e);
    b.cs = p.gammas * b.e / p.ps;
    b.cm = p.gammam * b.e / p.pm_c;
    return b;
}

double stone_geary_utility(const expenditure_prices& p, const bundle& b) {
    if (!(b.ca > p.abar)) return -kSubsistencePenalty;
    return std::log(b.ca - p.abar) + p.gammas * std::log(b.cs) + p.gammam * std::log(b.cm);
}

// The table form: the level e (the inverse marginal utility of expenditure)
// is the monotone Hermite interpolant of the utility table at c; food
// follows from the CRRA first-order condition, services and manufactures
// from their logarithmic weights.
constexpr double kGoodFloor = 1e-8;
constexpr double kTablePenalty = 1e12;

bundle table_bundle(const State& s, const expenditure_prices& p, double c) {
    const utiltab& t = s.utab;
    bundle b;
    double de = 0.0;
    int ierr = 0;
    bool skip = true;
    dpchfd(200, t.cx_pts.data(), t.utab_e.data(), t.utab_d.data(), 1, skip, 1, &c, &b.e, &de,
           ierr);
    b.ca = std::pow(b.e / p.pa_c, 1.0 / s.par.sigut);
    b.cs = p.gammas * b.e / p.ps;
    b.cm = p.gammam * b.e / p.pm_c;
    return b;
}

// Every good above the floor; a good that is not a number fails the test.
bool table_feasible(const bundle& b) {
    return b.ca > kGoodFloor && b.cs > kGoodFloor && b.cm > kGoodFloor;
}

double table_marginal(const bundle& b) { return table_feasible(b) ? 1.0 / b.e : kTablePenalty; }

double table_utility(const State& s, const expenditure_prices& p, const bundle& b) {
    if (!table_feasible(b)) return -kTablePenalty;
    const double sigut = s.par.sigut;
    return (std::pow(b.ca, 1.0 - sigut) - 1.0) / (1.0 - sigut) + p.gammas * std::log(b.cs) +
           p.gammam * std::log(b.cm);
}

}  // namespace

expenditure_prices expenditure_prices_of(double ps, double gammas, double taua, double pa,
                                         double abar, double gammam, double taum, double pm) {
    expenditure_prices p;
    p.pa_c = (taua + 1.0) * pa;
    p.pm_c = (taum + 1.0) * pm;
    p.ps = ps;
    p.gammas = gammas;
    p.gammam = gammam;
    p.abar = abar;
    p.subsistence_cost = p.pa_c * abar;
    p.weights = (gammas + 1.0) + gammam;
    p.share = 1.0 / p.weights;
    p.other_share = (gammas + gammam) * p.share;
    return p;
}

void utilexp(const State& s, double c, double& ca, double& cm, double& cs, double ps,
             double gammas, double taua, double pa, double abar, double gammam, double taum,
             double pm, double& u, double& du) {
    const expenditure_prices p = expenditure_prices_of(ps, gammas, taua, pa, abar, gammam, taum, pm);
    bundle b;
    if (s.par.nonhom == 1) {
        b = stone_geary_bundle(p, c);
        u = stone_geary_utility(p, b);
        du = stone_geary_marginal(p, b.e, b.ca);
    } else {
        b = table_bundle(s, p, c);
        u = table_utility(s, p, b);
        du = table_marginal(b);
    }
    ca = b.ca;
    cm = b.cm;
    cs = b.cs;
}

double marginal_utility(const State& s, double c, double ps, double gammas, double taua,
                        double pa, double abar, double gammam, double taum, double pm) {
    return marginal_utility(s, c, expenditure_prices_of(ps, gammas, taua, pa, abar, gammam, taum, pm));
}

double table_marginal_utility(const State& s, double c, const expenditure_prices& p) {
    return table_marginal(table_bundle(s, p, c));
}

}  // namespace oilgem
