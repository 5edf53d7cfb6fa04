// The steps of the statistics report, in the order writestats runs them.
// Each reads the shared records as the evaluation has just left them.
#pragma once

#include "state/state.hpp"

namespace oilgem::report {

// Rows of the pooled tables the report reads: consumption expenditure and
// food (urban and rural rows, then the large farms' row) and capital (the
// asset-grid points, then the large farms' row).
constexpr int kPooledRows = 4401;
constexpr int kCapitalRows = 201;
// DistC.txt holds the lowest rows of the sorted expenditure table.
constexpr int kDistCRows = 2200;
// The report rewrites allstats(1..151) and caps nothing beyond.
constexpr int kStatsFilled = 151;

// Throws std::logic_error when the evaluation has not built the tables and
// per-state arrays the report reads (the report would read past them).
void check_report_inputs(const State& s);

// pctl_a, pctl_b, pctl_c: the percentiles of the pooled food, expenditure
// and capital tables at the levels pctl_p.
void pooled_percentiles(State& s);

// Value column of DistCa.txt and DistC.txt: the smaller of the value and
// 1e11, a NaN counting as 1e11.
double capped_dist_value(double v);

// DistCa.txt (the whole pooled food table) and DistC.txt (the lowest rows
// of the pooled expenditure table).
void write_distribution_files(const State& s);

// summary(1..13, 16..20).
void fill_summary(State& s);
// allstats(1..55): output, its composition, taxes, capital ratios, the food
// Ginis and the pooled percentiles.
void fill_allstats_economy(State& s);
// allstats(56..151) and summary(15): incomes and productivity by state,
// saving, poverty and aid, expenditure shares, the tax burden, capital
// percentiles, sector outputs, effective labour, tax rates and transfers.
void fill_allstats_households(State& s);
// A NaN among allstats(1..151) becomes -1.0, a value above 9999999827968.0
// becomes -1.1.
void clean_allstats(Vec& allstats);

}  // namespace oilgem::report
