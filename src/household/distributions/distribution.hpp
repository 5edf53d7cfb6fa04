// Stationary distributions of the worker households on the 200-point asset
// grid, with their aggregates, consumption tables and files.
#pragma once

#include "household/decisions/workertype.hpp"
#include "household/distributions/longgrid.hpp"
#include "state/state.hpp"

namespace oilgem {

// One distribution pass of urban worker households: carries the urban
// decision rules to the 200-point grid, finds the stationary distribution,
// and fills the urban aggregates, consumption and capital tables, the
// income grid and the urban statistics; writes urban_decrules.txt,
// pdf_foodcons_u.txt and urban_decrules_long.txt. The pass sizes the
// type's tables itself and starts the income and asset masses from zero.
void urbandist(State& s);

// The rural twin: writes rural_decrules_long.txt and pdf_foodcons_r.txt
// and ends with the line "DONE". Reads the income grid built by urbandist
// and adds to the economy-wide masses ydist, kdist (200 points) it left.
void ruraldist(State& s);

// The first phase of a pass, exposed for tests: the long-grid tables with
// the rules carried to the 200-point grid, the zero-tax threshold and
// (urban only) the grid lines on the console.
longgrid carry_rules_to_long_grid(State& s, const worker_type& w);

// The stationary distribution of the type on the long grid, starting from
// the invariant distribution spread evenly over the asset points.
void stationary_distribution(State& s, longgrid& g, const worker_type& w);

}  // namespace oilgem
