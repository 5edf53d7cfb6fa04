// Run set-up: the path prefix, the fixed-size arrays and the four input
// files (calibration flags, equilibrium flags, parameter vector, targets).
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Number of values of each input file.
constexpr int kCaliFlags = 26;
constexpr int kEqbmFlags = 11;
constexpr int kInputVecLength = 112;
constexpr int kTargets = 26;

// Takes the first command-line argument (or none) as the path prefix and
// prints its two lines.
void take_path_prefix(State& s, int argc, const char* const* argv);

// Allocates the arrays of the income process and grids that live for the run.
void allocate_fixed_arrays(State& s);

// Reads the flag files, forms conds/conds_alt, reads the parameter vector and
// the targets, printing the set-up lines. Throws textio::FileError.
void read_input_files(State& s);

// Forms conds and conds_alt from the flags: the slots that the model
// evaluation solves by itself move to conds_alt.
void form_slot_flags(State& s);

}  // namespace oilgem
