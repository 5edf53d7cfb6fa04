// The long-grid tables of one distribution pass: the decision rules carried
// to the 200-point asset grid and the stationary distribution, on
// (point of xk2pts, state), 200 x 11 each.
#pragma once

#include "state/arrays.hpp"

namespace oilgem {

struct longgrid {
    Mat kprime2;   // next-period assets
    Mat ca2, cs2, cm2;  // food, services, manufactures
    Mat sh;        // market-time share
    Mat value2;    // value
    Mat dist2;     // stationary distribution (total mass 1)
    Mat dist2old, lotidx, lotwgt;  // work tables of the iteration
    double ybar = 0;  // zero-tax threshold at entry
};

}  // namespace oilgem
