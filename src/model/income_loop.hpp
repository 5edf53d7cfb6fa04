// First phase of a model evaluation after the unpacking of the calibration
// vector: the transfer levels, the progressive-tax loop around the income
// process (with the searches of the shock standard deviations that match
// the state-income Ginis), the time-use and average-tax summaries, and the
// 200-level utility table of the numerical utility.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Runs the whole phase on the shared state and prints its console lines; it
// ends by creating the urban dynamic programme's arrays.
void income_loop_phase(State& s);

// The transfer levels of this evaluation: under the means-tested policy with
// target type 4 the level is the food value of the poverty line times
// govsurp0; every household type then receives UTRANSF.
void set_transfer_levels(State& s);

// The progressive-tax loop: income process, Gini searches when the Gini
// slots are solved inside the model, and the damped update of lamprog when
// the progressive schedule and its adjustment are on. The loop also stops,
// with a console line saying why, when the change of lamprog is not a finite
// number or after max_passes passes. Returns the number of passes made.
int progressive_tax_loop(State& s, int max_passes = 1000);

// Mean market-time shares, efficiency-weighted market and home time, and the
// average tax rates by state, as console lines.
void time_use_summaries(State& s);

// The utility table: topgrid_k from the per-state incomes, the top level
// topexp by a root search of the grid-top residual, and the 200 levels with
// their expenditures and slopes.
void build_utility_table(State& s);

}  // namespace oilgem
