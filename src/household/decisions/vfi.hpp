// The worker households' consumption-saving problems, solved by value-
// function iteration on the 24-point asset grid times the 11 productivity
// states, each point's saving choice found as the root of its Euler
// equation (with a corner at no saving).
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Urban worker households: leaves the urban decision rules in s.urb. The
// caller allocates s.urb (urbrules::allocate) before the call.
void urbanvfi(State& s);

// Rural worker households: leaves the rural decision rules in s.rur and
// writes rural_decrules.txt under the path prefix. The caller allocates
// s.rur (rurrules::allocate) before the call.
void ruralvfi(State& s);

}  // namespace oilgem
