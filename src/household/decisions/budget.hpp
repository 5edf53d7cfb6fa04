// Cash on hand and total income of worker households, and the labour-income
// tax schedule. Leaf routines: they read parameters and prices from the
// state, keep nothing and print nothing.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// The exponent of time in own production (own services of urban, own
// farming of rural households) is 1 - alphas; every caller of the routines
// below passes alphas as their alph or alpha argument.
inline constexpr double alphas = 0.33;

// Zero-tax threshold of the progressive schedule at the current lamprog, tauprog.
double zero_tax_threshold(const State& s);

// Upper branch of the progressive schedule: the zero-tax income ybar plus
// the level times the concave part of y above the threshold.
double progressive_upper(const State& s, double y, double ybar);

// Net labour income of gross labour income y (flat rate tau when progtax = 0).
double net_labour_income(const State& s, double y, double tau);

// Urban cash on hand (inc out).
void budgetu(const State& s, double& inc, double tau, double w, double z, double ps, double sh,
             double zs, double alph, double pm, double r, double k, double tulevel, int iz);

// Rural cash on hand (x out).
void budgetr(const State& s, double& x, double tau, double wf, double l, double pa, double zr,
             double za, double kfarm, double alpha, double one, double re, double k,
             double trlevel, int i);

// Total incomes without the asset term.
void incomeu(const State& s, double& inc, double tau, double w, double z, double ps, double sh,
             double zs, double alph, double pm, double r, int iz);
void incomer(const State& s, double& inc, double tau, double wf, double l, double pa, double zr,
             double za, double kfarm, double alpha, double one, double re, int i);

}  // namespace oilgem
