// The program's whole run: set-up, decoding, calibration, result files.
#pragma once

#include <ostream>

#include "state/state.hpp"

namespace oilgem {

// Runs the program with its command line; returns the exit status (0 after a
// normal run, the error number after a failed file operation, whose one
// diagnostic line goes to `diagnostics`).
int run_program(int argc, const char* const* argv, State& s, std::ostream& diagnostics);

}  // namespace oilgem
