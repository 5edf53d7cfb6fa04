#include "report/writestats.hpp"

namespace oilgem {

// The report's percentiles, files and narrative are not yet part of the
// program: the statistics and summary vectors keep their start values
// (allstats -1.0, summary 0.0), which the result files then hold.
void writestats(State&) {}

}  // namespace oilgem
