// The statistics report of one model evaluation.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Fills the statistics and summary vectors, writes the report's files and
// prints the narrative report. Called once at the end of every evaluation.
void writestats(State& s);

}  // namespace oilgem
