// The program's whole run: set-up, decoding, calibration, result files.
#pragma once

#include <ostream>

#include "state/state.hpp"

namespace oilgem {

// The start-up of a run: the allocator setting, the path prefix from the
// command line, the old completion marker removed, the fixed arrays, the
// four input files read and the parameter vector decoded.
void start_up(State& s, int argc, const char* const* argv);

// Runs the program with its command line; returns the exit status (0 after a
// normal run, the error number after a failed file operation, whose one
// diagnostic line goes to `diagnostics`).
int run_program(int argc, const char* const* argv, State& s, std::ostream& diagnostics);

}  // namespace oilgem
