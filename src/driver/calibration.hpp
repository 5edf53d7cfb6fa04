// The calibration: targets, calibrated slots, the optional Nelder-Mead warm
// start, the hybrid equation solve, the copy-back and the final evaluation.
#pragma once

#include <vector>

#include "state/state.hpp"

namespace oilgem {

// Sets the targets of the 37 slots (1-26 from input_targ, the equilibrium
// slots 0), counts the calibrated slots and sets the bounds; prints its lines.
void set_up_calibration(State& s);

// Sum of squared residuals of one model evaluation at x (ncal values).
double nm_objective(State& s, const std::vector<double>& x);

// The residual routine in least-squares form; m is ignored.
void CALFUN(State& s, int m, int n, double* f, const double* x);

// Runs the whole calibration sequence, ending with the final evaluation
// with nothing calibrated.
void run_calibration(State& s);

}  // namespace oilgem
