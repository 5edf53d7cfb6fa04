// The income process of worker households: productivity chains and their
// invariant distributions, the asset grids, each state's market-time share,
// the per-state incomes and average tax rates, and summary income
// statistics. Everything here is independent of the households' assets.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Rebuilds the whole income process for the current parameters and prices.
// sigma is the shock standard deviation of the worker type named by
// s.inc.sigcal_flag (0 urban -> sigmau, any other value rural -> sigmar).
// Returns that type's state-income Gini minus its target: giniu - calidata(5)
// for the urban type, ginir - calidata(4) for the rural one. Prints its own
// console lines; reports no failure.
double incprocess(State& s, double sigma);

// Market-time condition under the progressive schedule: value f and slope df
// at share l of the derivative of net market income plus own production.
// par = focpar (6 values).
void timefoc(double l, double& f, double& df, const Vec& par);

// Market-time share under the flat tax rate tauw for productivity z, wage,
// own-production productivity zown and price p of the own good: the share
// that maximises net market income plus own production, raised to 1e-4 when
// negative and capped at 0.999.
double flat_tax_share(double z, double wage, double zown, double p, double tauw);

// Invariant distribution of the 11-state chain P (row = current state): the
// first row of P^502, not normalised.
Vec invariant_distribution(const Mat& p);

// Per-state incomes of state i: gross market income and non-market income
// (own production plus transfer) of both worker types.
void stateincomes(State& s, int i);

}  // namespace oilgem
