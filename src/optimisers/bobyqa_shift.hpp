// Move of the base point of the bound-constrained minimiser to the best
// point.
//
// Every displacement is measured from the base point; when the best point
// has moved far from it compared with the steps being taken, rounding in
// the inverse interpolation matrix would grow, so the base point moves
// there. B (its last n rows) and the explicit second derivatives change so
// that the inverse matrix and the model stay the same functions of the
// points; the displacements, the step bounds and the trial point move too.
#pragma once

#include "optimisers/bobyqa_views.hpp"

namespace oilgem {

// xopt: the best point's displacement (zero on return, xoptsq too).
// w: work of 2 npt + n.
void bobyqa_shift_base(int n, int npt, BobyqaVec xbase, BobyqaMat xpt, BobyqaVec xopt, double& xoptsq,
                       BobyqaVec pq, BobyqaVec hq, BobyqaMat bmat, BobyqaMat zmat, BobyqaVec xnew, BobyqaVec sl,
                       BobyqaVec su, BobyqaVec w);

}  // namespace oilgem
