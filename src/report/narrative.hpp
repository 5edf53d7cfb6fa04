// The narrative statistical report on the console.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Number of statements of the narrative.
constexpr int kNarrativeStatements = 76;

// Prints the narrative report of the evaluation that has just ended: its
// statements in order, each one free-form console record.
void narrative_report(State& s);

// Prints statement `number` (1 to kNarrativeStatements) alone; any other
// number prints nothing. The statements read the shared records only (none
// of the report vectors), so they can be printed at any point of the report.
void narrative_statement(State& s, int number);

}  // namespace oilgem
