// The calibration: targets, calibrated slots, the optional Nelder-Mead warm
// start, the hybrid equation solve, the copy-back and the final evaluation.
#pragma once

#include <functional>
#include <vector>

#include "state/state.hpp"

namespace oilgem {

// One model evaluation (n, x, fvec), as the calibration calls it.
using ModelFn = std::function<void(State&, int, const double*, double*)>;

// Sets the targets of the 37 slots (1-26 from input_targ, the equilibrium
// slots 0), counts the calibrated slots and sets the bounds; prints its lines.
void set_up_calibration(State& s);

// Sum of squared residuals of one model evaluation at x (ncal values).
double nm_objective(State& s, const std::vector<double>& x, const ModelFn& model_fn);

// The residual routine in least-squares form; m is ignored.
void CALFUN(State& s, int m, int n, double* f, const double* x, const ModelFn& model_fn);

// Runs the whole calibration sequence around the model evaluation, ending
// with the final evaluation with nothing calibrated.
void run_calibration(State& s);
void run_calibration(State& s, const ModelFn& model_fn);

}  // namespace oilgem
