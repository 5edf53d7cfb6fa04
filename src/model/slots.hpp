// The calibration slots: which parameter each of the 37 slots moves, its
// bounds, and how a calibration value becomes that parameter.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Lower and upper bounds of each slot's parameter (unit-interval mode).
void set_slot_bounds(calibvecs& c);

// True when slot j has a parameter under the current switches (the food-share
// slot needs nonhom 0 or 1, the personal-tax slot progtax 0 or 1; the
// formal-wage slot has none).
bool slot_has_parameter(const State& s, int j);

// The parameter that slot j moves (the effective, scaled field): the
// calibration vector starts from it and the copy-back writes it. Requires
// slot_has_parameter(s, j).
double& slot_parameter(State& s, int j);

// The value a calibration value v takes as slot j's parameter in a model
// evaluation: at least 1e-6 (a NaN gives 1e-6), then the slot's own floor
// or cap. For the tax slots 9-14 this is the compliance gap.
double slot_value(int j, double v);

// Sets the parameter of slot j in a model evaluation from the calibration
// value v (the tax slots set effective rates or the progressive-tax gap).
void unpack_slot(State& s, int j, double v);

// Mapping of the unit-interval mode: forward (dir != 0) from [0, 1] to
// [calilow, calihigh] of each slot, recording the clamping excess in xpen;
// inverse (dir == 0) back to the unit interval.
void cali_indx(State& s, Vec& xout, const Vec& xin, const IVec& indx, int np, int dir);

}  // namespace oilgem
