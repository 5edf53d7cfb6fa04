// The transfer schedule of the transfer policy tr_type.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Transfer of one household; the parity of `index` decides the cut at
// `rate`; hhtype 1 is a rural worker household (level tr), any other value
// takes the level tu; y is gross market labour income.
double transfer_amount(const State& s, int index, int hhtype, double rate, double y);

// Phase-in, flat and phase-out schedule (tr_type 3) before the cut.
double transfer_phase(const State& s, double y, int hhtype);

}  // namespace oilgem
