// Residual of the top level of the utility table: the largest per-state
// income minus the expenditure of a household at level x.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// topgrid_k - pa^((sigut-1)/sigut) * x^(1/sigut) - (gammas + gammam) * x,
// with the food price pa before tax and topgrid_k from the utility table's
// record. Its root is the top level topexp.
double topgrid_fn(const State& s, double x);

}  // namespace oilgem
