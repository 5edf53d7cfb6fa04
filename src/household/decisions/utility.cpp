// Period utility: Stone-Geary closed form and the numerical utility table.
#include "household/decisions/utility.hpp"

#include <cmath>

#include "numerics/pchip.hpp"

namespace oilgem {

namespace {

// Consumer prices: food and manufactures carry value-added tax, services not.
struct consumer_prices {
    double pa_c, pm_c;
};

consumer_prices consumer_prices_of(double taua, double pa, double taum, double pm) {
    return {(taua + 1.0) * pa, (taum + 1.0) * pm};
}

// The bundle bought with expenditure c: the expenditure level e and the
// three goods.
struct bundle {
    double e, ca, cs, cm;
};

// Stone-Geary: food above the subsistence quantity abar, services and
// manufactures in fixed shares of the expenditure level e that is left after
// the subsistence food, so the marginal utility of expenditure is 1/e.
constexpr double kSubsistencePenalty = 1e40;

double stone_geary_share(double gammas, double gammam) { return 1.0 / ((gammas + 1.0) + gammam); }

bundle stone_geary_bundle(double c, double ps, double gammas, consumer_prices p, double abar,
                          double gammam) {
    bundle b;
    b.e = (c - p.pa_c * abar) / ((gammas + 1.0) + gammam);
    b.ca = abar + b.e / p.pa_c;
    b.cs = gammas * b.e / ps;
    b.cm = gammam * b.e / p.pm_c;
    return b;
}

// Food at or below subsistence (or not a number) has no utility and an
// unbounded marginal utility, so any search moves towards more consumption.
// (1/e would be negative or infinite there.)
double stone_geary_marginal(const bundle& b, double gammas, consumer_prices p, double abar,
                            double gammam) {
    if (!(b.ca > abar)) return kSubsistencePenalty;
    const double k = stone_geary_share(gammas, gammam);
    return (1.0 / (b.ca - abar)) / p.pa_c * k + (gammas + gammam) * k / b.e;
}

double stone_geary_utility(const bundle& b, double gammas, double abar, double gammam) {
    if (!(b.ca > abar)) return -kSubsistencePenalty;
    return std::log(b.ca - abar) + gammas * std::log(b.cs) + gammam * std::log(b.cm);
}

// The table form: the level e (the inverse marginal utility of expenditure)
// is the monotone Hermite interpolant of the utility table at c; food
// follows from the CRRA first-order condition, services and manufactures
// from their logarithmic weights.
constexpr double kGoodFloor = 1e-8;
constexpr double kTablePenalty = 1e12;

bundle table_bundle(const State& s, double c, double ps, double gammas, consumer_prices p,
                    double gammam) {
    const utiltab& t = s.utab;
    bundle b;
    double de = 0.0;
    int ierr = 0;
    bool skip = true;
    dpchfd(200, t.cx_pts.data(), t.utab_e.data(), t.utab_d.data(), 1, skip, 1, &c, &b.e, &de,
           ierr);
    b.ca = std::pow(b.e / p.pa_c, 1.0 / s.par.sigut);
    b.cs = gammas * b.e / ps;
    b.cm = gammam * b.e / p.pm_c;
    return b;
}

// Every good above the floor; a good that is not a number fails the test.
bool table_feasible(const bundle& b) {
    return b.ca > kGoodFloor && b.cs > kGoodFloor && b.cm > kGoodFloor;
}

double table_marginal(const bundle& b) { return table_feasible(b) ? 1.0 / b.e : kTablePenalty; }

double table_utility(const State& s, const bundle& b, double gammas, double gammam) {
    if (!table_feasible(b)) return -kTablePenalty;
    const double sigut = s.par.sigut;
    return (std::pow(b.ca, 1.0 - sigut) - 1.0) / (1.0 - sigut) + gammas * std::log(b.cs) +
           gammam * std::log(b.cm);
}

}  // namespace

void utilexp(const State& s, double c, double& ca, double& cm, double& cs, double ps,
             double gammas, double taua, double pa, double abar, double gammam, double taum,
             double pm, double& u, double& du) {
    const consumer_prices p = consumer_prices_of(taua, pa, taum, pm);
    bundle b;
    if (s.par.nonhom == 1) {
        b = stone_geary_bundle(c, ps, gammas, p, abar, gammam);
        u = stone_geary_utility(b, gammas, abar, gammam);
        du = stone_geary_marginal(b, gammas, p, abar, gammam);
    } else {
        b = table_bundle(s, c, ps, gammas, p, gammam);
        u = table_utility(s, b, gammas, gammam);
        du = table_marginal(b);
    }
    ca = b.ca;
    cm = b.cm;
    cs = b.cs;
}

double marginal_utility(const State& s, double c, double ps, double gammas, double taua,
                        double pa, double abar, double gammam, double taum, double pm) {
    const consumer_prices p = consumer_prices_of(taua, pa, taum, pm);
    if (s.par.nonhom == 1)
        return stone_geary_marginal(stone_geary_bundle(c, ps, gammas, p, abar, gammam), gammas, p,
                                    abar, gammam);
    return table_marginal(table_bundle(s, c, ps, gammas, p, gammam));
}

}  // namespace oilgem
