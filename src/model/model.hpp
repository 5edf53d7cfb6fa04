// One model evaluation: the residual function that the calibration solves.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Evaluates the economy for the calibration vector x (n values, slot
// cali_index(k) for element k) and writes one residual per calibrated slot
// into fvec. With ncal = 0 it unpacks nothing and leaves fvec untouched.
void model(State& s, int n, const double* x, double* fvec);

}  // namespace oilgem
