// Income grid, income and asset masses, wealth percentiles and the long
// decision-rule file of one worker type.
#pragma once

#include "household/decisions/workertype.hpp"
#include "household/distributions/longgrid.hpp"
#include "state/state.hpp"

namespace oilgem {

// The last phase of a distribution pass: places every point's total income
// on the income grid (ydisth), folds the type's masses into ydist and kdist,
// measures (rural) own-farm food output, the wealth percentiles and shares,
// and writes urban_decrules_long.txt or rural_decrules_long.txt.
void income_and_wealth_statistics(State& s, const longgrid& g, const worker_type& w);

// The 200-point income grid xy2pts, evenly spaced in log(1 + y) from 0 to
// the largest urban productivity times the larger wage. Built once per
// model evaluation by the urban pass (tax_saving_statistics calls it).
void build_income_grid(State& s);

// Level search over next-period assets: starting from `start`, steps the
// threshold t to the next larger value of kprime2 until the mass at or
// below t reaches `level`, or no larger value is left (t is then the
// largest finite double).
struct level_search_result {
    double threshold;  // t
    double mass;       // mass of the points with kprime2 <= t
};
level_search_result wealth_level_search(const longgrid& g, double level, double start);

// The two ways the search is carried out, for tests. The scan steps through
// the candidate thresholds one by one; the bisection finds the same
// threshold and mass when no mass is negative or undefined (the counted
// mass then never falls as the threshold rises). wealth_level_search uses
// the bisection on such tables and the scan on all others.
level_search_result wealth_level_search_scan(const longgrid& g, double level, double start);
level_search_result wealth_level_search_bisect(const longgrid& g, double level, double start);

// The wealth percentiles and shares of the type with their console lines:
// the level search over next-period assets, then the capital table's
// percentiles and tail means.
void wealth_percentiles(State& s, const longgrid& g, const worker_type& w);

// The long decision-rule file of the type: a header and 2200 rows.
void write_long_decision_rules(const State& s, const longgrid& g, const worker_type& w);

}  // namespace oilgem
