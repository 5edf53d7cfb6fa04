// Steps of the inequality, poverty and aid phase and the three functions of
// a food-consumption line that its root searches use. All of them read the
// pooled tables as sorted by the household phase.
//
// The pooled tables are read with each row's mass spread evenly from its
// value to the next row's value and the last row as a point mass; a line z
// between x(c) and x(c+1) cuts row c at (z - x(c)) / (x(c+1) - x(c)).
// A household is below a line when its food consumption is strictly below
// it; a row whose value is not a number is never below.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Share of households below the food line z: sets s.ineq.povrate, prints
// one line and returns povrate - povrate_targ.
double povratef(State& s, const double& z);

// Food per household needed to lift everyone's food consumption to the line
// h, and the mass of households that receive it: sets s.stat.humaidurb(1..2)
// and returns humaidurb(1) / output less the aid target. Prints nothing.
double humaidf(State& s, const double& h);

// Poverty depth (z - E[food | below z]) / z at the food line z; 0, with
// nothing printed, when no household is below z; otherwise it prints its
// working (seven records). When every row lies below z, the last row counts
// as a point mass at its own value.
double povdepthf(State& s, const double& z);

// Step A: lowca, meanca, consXab and foodXconsab.
void poorest_fifth_consumption(State& s);

// Step B: bottom and top decile capital shares SHRK10, SHRK90, with prints.
void capital_shares(State& s);

// Step C: the aid at the line humanline; the line itself is found by a root
// search when the aid slot is solved inside the model. It prints the first
// ten rows of the pooled food table, so that table must have at least ten
// rows (the model's has 4401).
void humanitarian_aid(State& s);

// Step D: GINIFOOD and GINITOTCE.
void consumption_ginis(State& s);

// Step E: the poverty rate at povfrac; the line itself is found by two root
// searches when the poverty slot is solved inside the model.
void poverty_line(State& s);

// Step F: povdepth at povfrac, with its print.
void poverty_depth(State& s);

}  // namespace oilgem
