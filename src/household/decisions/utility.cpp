// Period utility: Stone-Geary closed form and the numerical utility table.
#include "household/decisions/utility.hpp"

#include <cmath>

#include "numerics/pchip.hpp"

namespace oilgem {

namespace {

// Stone-Geary: food above the subsistence quantity abar, services and
// manufactures in fixed shares of the expenditure level e that is left after
// the subsistence food, so the marginal utility of expenditure is 1/e.
void utility_stone_geary(double c, double& ca, double& cm, double& cs, double ps, double gammas,
                         double pa_c, double pm_c, double abar, double gammam, double& u,
                         double& du) {
    const double e = (c - pa_c * abar) / ((gammas + 1.0) + gammam);
    const double k = 1.0 / ((gammas + 1.0) + gammam);
    ca = abar + e / pa_c;
    cs = gammas * e / ps;
    cm = gammam * e / pm_c;
    if (ca > abar) {
        u = std::log(ca - abar) + gammas * std::log(cs) + gammam * std::log(cm);
        du = (1.0 / (ca - abar)) / pa_c * k + (gammas + gammam) * k / e;
    } else {
        // Food at or below subsistence (or not a number): no utility and an
        // unbounded marginal utility, so any search moves towards more
        // consumption. (1/e would be negative or infinite here.)
        u = -1e40;
        du = 1e40;
    }
}

// The table form: the level e (the inverse marginal utility of expenditure)
// is the monotone Hermite interpolant of the utility table at c; food
// follows from the CRRA first-order condition, services and manufactures
// from their logarithmic weights.
void utility_table(const State& s, double c, double& ca, double& cm, double& cs, double ps,
                   double gammas, double pa_c, double pm_c, double gammam, double& u, double& du) {
    const utiltab& t = s.utab;
    const double sigut = s.par.sigut;
    double e = 0.0;
    double de = 0.0;
    int ierr = 0;
    bool skip = true;
    dpchfd(200, t.cx_pts.data(), t.utab_e.data(), t.utab_d.data(), 1, skip, 1, &c, &e, &de,
           ierr);
    ca = std::pow(e / pa_c, 1.0 / sigut);
    cs = gammas * e / ps;
    cm = gammam * e / pm_c;
    // A good that is not a number fails the test too.
    if (ca > 1e-8 && cs > 1e-8 && cm > 1e-8) {
        u = (std::pow(ca, 1.0 - sigut) - 1.0) / (1.0 - sigut) + gammas * std::log(cs) +
            gammam * std::log(cm);
        du = 1.0 / e;
    } else {
        u = -1e12;
        du = 1e12;
    }
}

}  // namespace

void utilexp(const State& s, double c, double& ca, double& cm, double& cs, double ps,
             double gammas, double taua, double pa, double abar, double gammam, double taum,
             double pm, double& u, double& du) {
    // Consumer prices: food and manufactures carry value-added tax, services not.
    const double pa_c = (taua + 1.0) * pa;
    const double pm_c = (taum + 1.0) * pm;
    if (s.par.nonhom == 1)
        utility_stone_geary(c, ca, cm, cs, ps, gammas, pa_c, pm_c, abar, gammam, u, du);
    else
        utility_table(s, c, ca, cm, cs, ps, gammas, pa_c, pm_c, gammam, u, du);
}

}  // namespace oilgem
