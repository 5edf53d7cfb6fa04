// One model evaluation: the residual function that the calibration solves.
#pragma once

#include <functional>

#include "state/state.hpp"

namespace oilgem {

// The phases that evaluate the economy between the unpacking of the
// calibration vector and the residuals.
using EconomyPhases = std::function<void(State&)>;

// The economy's phases in their order: income process and utility table,
// households and pooled tables, oil and public sectors, the formal urban
// block, the accounts, inequality and aid, GDP three ways and the moments.
void evaluate_economy(State& s);

// The frame of one evaluation around the given phases and report: unpacking,
// console lines, residuals, the report and the release of the evaluation's
// arrays.
void model_frame(State& s, int n, const double* x, double* fvec, const EconomyPhases& phases,
                 const EconomyPhases& report);

// Evaluates the economy for the calibration vector x (n values, slot
// cali_index(k) for element k) and writes one residual per calibrated slot
// into fvec. With ncal = 0 it unpacks nothing and leaves fvec untouched.
void model(State& s, int n, const double* x, double* fvec);

}  // namespace oilgem
