// Period utility of a worker household as a function of its consumption
// expenditure: the split into food, manufactures and services, the utility
// of that bundle and the marginal utility of expenditure.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Splits expenditure c into food ca, manufactures cm and services cs and
// returns the utility u and the marginal utility of expenditure du.
// nonhom = 1: Stone-Geary utility with the food subsistence quantity abar,
// in closed form. Otherwise: CRRA in food (curvature sigut), logarithmic in
// services and manufactures, with the split read from the utility table.
// Infeasible bundles get penalty values: u = -1e40, du = +1e40 (Stone-Geary,
// food not above subsistence); u = -1e12, du = 1e12 (table, a good <= 1e-8).
// Callers pass the shared ps, gammas, taua, pa, abar, gammam, taum and 1.0
// for pm. Keeps no state, prints nothing.
void utilexp(const State& s, double c, double& ca, double& cm, double& cs, double ps,
             double gammas, double taua, double pa, double abar, double gammam, double taum,
             double pm, double& u, double& du);

// The prices and weights of one utilexp call (ps, gammas, taua, pa, abar,
// gammam, taum, pm), with the parts that do not depend on expenditure
// formed once: many evaluations at the same prices, as in a dynamic
// programme, then share them.
struct expenditure_prices {
    double pa_c = 0, pm_c = 0;   // consumer prices of food and manufactures (with VAT)
    double ps = 0;               // price of services (no VAT)
    double gammas = 0, gammam = 0;  // weights of services and manufactures
    double abar = 0;             // subsistence food
    double subsistence_cost = 0; // pa_c abar
    double weights = 0;          // (gammas + 1) + gammam
    double share = 0;            // 1 / weights
    double other_share = 0;      // (gammas + gammam) share
};

expenditure_prices expenditure_prices_of(double ps, double gammas, double taua, double pa,
                                         double abar, double gammam, double taum, double pm);

// The marginal utility of expenditure du of utilexp alone, computed from the
// same bundle in the same order (so bit for bit the same), without the
// utility's logarithms and powers.
double marginal_utility(const State& s, double c, double ps, double gammas, double taua,
                        double pa, double abar, double gammam, double taum, double pm);

// Stone-Geary: food above the subsistence quantity abar, services and
// manufactures in fixed shares of the expenditure level e that is left after
// the subsistence food, so the marginal utility of expenditure is 1/e.
// Inline because the Euler residual of the dynamic programmes evaluates the
// marginal utility at every step of its root searches.
inline constexpr double kSubsistencePenalty = 1e40;

inline double stone_geary_level(const expenditure_prices& p, double c) {
    return (c - p.subsistence_cost) / p.weights;
}

inline double stone_geary_food(const expenditure_prices& p, double e) {
    return p.abar + e / p.pa_c;
}

// Food at or below subsistence (or not a number) has no utility and an
// unbounded marginal utility, so any search moves towards more consumption.
// (1/e would be negative or infinite there.)
inline double stone_geary_marginal(const expenditure_prices& p, double e, double ca) {
    if (!(ca > p.abar)) return kSubsistencePenalty;
    return (1.0 / (ca - p.abar)) / p.pa_c * p.share + p.other_share / e;
}

// The marginal utility of the table form (out of line: it interpolates).
double table_marginal_utility(const State& s, double c, const expenditure_prices& p);

// The same as marginal_utility above, at prices and weights prepared once.
inline double marginal_utility(const State& s, double c, const expenditure_prices& p) {
    if (s.par.nonhom == 1) {
        const double e = stone_geary_level(p, c);
        return stone_geary_marginal(p, e, stone_geary_food(p, e));
    }
    return table_marginal_utility(s, c, p);
}

}  // namespace oilgem
