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

// The marginal utility of expenditure du of utilexp alone, computed from the
// same bundle in the same order (so bit for bit the same), without the
// utility's logarithms and powers.
double marginal_utility(const State& s, double c, double ps, double gammas, double taua,
                        double pa, double abar, double gammam, double taum, double pm);

}  // namespace oilgem
