// One-sided bounds on a value, in the form the model uses throughout: a NaN
// takes the bound, so an undefined value never passes a floor or a cap.
#pragma once

namespace oilgem {

// max(v, lo), with a NaN giving lo.
inline double floor_at(double v, double lo) { return v > lo ? v : lo; }

// min(v, hi), with a NaN giving hi.
inline double cap_at(double v, double hi) { return v < hi ? v : hi; }

}  // namespace oilgem
