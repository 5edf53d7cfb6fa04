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

// Cash on hand as a function of assets k, with everything else fixed: the
// parts that do not depend on k formed once, so that a whole grid of asset
// levels costs no more powers than one. at(k) is bit for bit what budgetu or
// budgetr give for the same arguments and k.
struct cash_schedule {
    bool farm_first = false;  // rural: own farm output comes before the asset income
    double net = 0;           // net labour income (rural: plus own farm output)
    double asset_return = 0;  // gross return on a unit of assets
    double own = 0;           // urban: value of own services
    double transfer = 0;      // transfer received

    double at(double k) const {
        if (farm_first) return (net + asset_return * k) + transfer;
        return ((net + asset_return * k) + own) + transfer;
    }
};

cash_schedule budgetu_schedule(const State& s, double tau, double w, double z, double ps, double sh,
                               double zs, double alph, double pm, double r, int iz);
cash_schedule budgetr_schedule(const State& s, double tau, double wf, double l, double pa, double zr,
                               double za, double kfarm, double alpha, double one, double re, int i);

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
