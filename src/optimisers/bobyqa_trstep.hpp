// Trust-region step of the bound-constrained minimiser.
//
// Seeks a step d from the best point xopt that reduces the quadratic model
// within |d| <= delta and the step bounds sl <= xopt + d <= su. A truncated
// conjugate-gradient method runs on the variables not held on a bound; a
// variable that the search reaches the bound of is held there and the search
// restarts. When the step reaches the trust-region boundary, it is rotated
// on the boundary in the plane of the step and the reduced gradient, again
// holding variables that reach a bound, while that pays.
#pragma once

#include "optimisers/bobyqa_views.hpp"

namespace oilgem {

// Results: xnew = xopt + d inside the step bounds (exactly on the bound for
// held variables), d = xnew - xopt, dsq = |d|^2, and crvmin: 0 when the
// conjugate-gradient search reached the trust-region boundary along a
// direction (or had no room left inside it), otherwise the least positive
// curvature s^T H s / |s|^2 of the search directions s whose steps no bound
// cut, or -1 when there was none. On return gnew holds the model gradient
// at xopt + d (before the final clipping).
// Work vectors of n: gnew, xbdi (held-variable flags -1/0/+1), s (search
// direction), hs (H s), hred (H times the step's free part).
void bobyqa_trstep(int n, int npt, BobyqaMat xpt, BobyqaVec xopt, BobyqaVec gopt, BobyqaVec hq,
                   BobyqaVec pq, BobyqaVec sl, BobyqaVec su, double delta, BobyqaVec xnew, BobyqaVec d,
                   BobyqaVec gnew, BobyqaVec xbdi, BobyqaVec s, BobyqaVec hs, BobyqaVec hred, double& dsq,
                   double& crvmin);

}  // namespace oilgem
