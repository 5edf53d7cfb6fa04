// Tax, saving and expenditure statistics of one worker type, taken from its
// long-grid tables and stationary distribution.
#pragma once

#include "household/decisions/workertype.hpp"
#include "household/distributions/longgrid.hpp"
#include "state/state.hpp"

namespace oilgem {

// The third phase of a distribution pass. The urban pass first builds the
// income grid xy2pts; both passes start the type's income and asset masses
// (ydisth, kmargh) from zero. Sets the type's tax, effective-labour,
// own-services, aid, cash-on-hand, saving-rate and expenditure statistics
// in s.stat and the asset masses kmargh. Prints nothing.
void tax_saving_statistics(State& s, const longgrid& g, const worker_type& w);

}  // namespace oilgem
