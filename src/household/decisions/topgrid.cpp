/*
 * Evaluates a residual in x from the State's parameters, food price and utility-table record.
 */
#include "household/decisions/topgrid.hpp"

#include <cmath>

namespace oilgem {

double topgrid_fn(const State& s, double x) {
    const modparams& p = s.par;
    const double sigut = p.sigut;
    // Falls as x rises when sigut, pa and gammas + gammam are all positive.
    return (s.utab.topgrid_k - std::pow(s.pr.pa, (sigut - 1.0) / sigut) * std::pow(x, 1.0 / sigut))
           - (p.gammas + p.gammam) * x;
}

}  // namespace oilgem
