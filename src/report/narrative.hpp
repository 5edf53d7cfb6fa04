// The narrative statistical report on the console.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Number of statements of the narrative.
constexpr int kNarrativeStatements = 76;

// Prints the narrative report of the evaluation that has just ended: its
// statements in order, each one free-form console record. It reads the
// model moments and the statistics vector, which must be filled and not
// yet cleaned up.
void narrative_report(State& s);

// Prints statement `number` (1 to kNarrativeStatements) alone; any other
// number prints nothing. Same preconditions as narrative_report.
void narrative_statement(State& s, int number);

}  // namespace oilgem
