// The 112-value parameter vector: decoding into the parameter records and
// the write-back of the calibrated parameters for input_vec_out.txt.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Decodes cal.input_vec into the parameter records and prices, derives the
// effective tax rates, infrastructure gains and scaled productivities,
// applies the flag fix-ups and prints the decoding lines. A switch that
// cannot be truncated to a 32-bit integer, a utility switch other than 0
// or 1, or a curvature of exactly 1 in the numerical utility is rejected
// with textio::FileError (64) naming its position.
void decode_parameters(State& s);

// Rewrites all 112 elements of cal.input_vec from the records, undoing the
// read transforms, and prints its two lines.
void write_back_parameters(State& s);

}  // namespace oilgem
