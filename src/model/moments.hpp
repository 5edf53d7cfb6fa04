// The 37 model moments of one evaluation.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Sets calimodel (1..37), with the trade table and the current account.
void model_moments(State& s);

}  // namespace oilgem
