// The run's result files, written after the final model evaluation.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Writes match.txt, input_vec_out.txt (after the write-back of the
// parameters), fortran_done.txt, allstats.txt, summary.txt and
// gdp_account.txt in that order, then prints the infrastructure gains.
void write_result_files(State& s);

// Removes a completion marker left by an earlier run under the same prefix,
// so that a caller waiting for it never sees a stale one.
void remove_completion_marker(const State& s);

// Values as the result files hold them.
double match_value(double v);          // NaN -> -3.1415
double capped_value(double v);         // NaN -> -3.1415, above 1e11 -> 1e11

}  // namespace oilgem
