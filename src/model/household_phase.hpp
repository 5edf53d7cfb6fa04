// The household phase of one model evaluation: the worker households'
// programmes and distributions, their Ginis, the large farm, the economy's
// transfers and the pooled consumption, food and capital tables with their
// files.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Runs the phase on the current prices, parameters, income process and
// utility table: urban programme and distribution, urban Ginis; rural
// programme and distribution, rural Ginis; the large farm; the effective
// transfers; the pooled tables, sorted and written to pdf_foodcons.txt and
// pdf_oddcapital.txt; food output, commodity exports and the first value of
// private output. Results go to s.agg (large farm), s.tabs, s.pool.
void household_phase(State& s);

// Steps of the phase, for tests.

// Pools the sorted per-type expenditure and food tables and the large farm
// into s.pool.aggfc and s.pool.aggfca (4401 x 2, not yet sorted), the
// masses weighted by the population shares.
void pool_consumption_tables(State& s);

// Pools the two capital tables (merged per asset point) and the large
// farm's capital into s.pool.aggfk3 (201 x 2, not yet sorted).
void pool_capital_table(State& s);

// The pooled food-consumption and capital distributions as they stand.
void write_pdf_foodcons(const State& s);
void write_pdf_oddcapital(const State& s);

}  // namespace oilgem
