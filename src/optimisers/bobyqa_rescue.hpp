// Recovery of the interpolation set of the bound-constrained minimiser after
// loss of accuracy in the inverse interpolation matrix.
//
// The base point moves to the best point, and the factors B and Z are
// rebuilt from scratch for a provisional set of points along the coordinate
// directions (within the trust radius and the bounds), whose inverse is
// known in closed form. The old interpolation points are then put back one
// at a time, nearest to the best point first, each in place of the
// provisional point whose exchange has the largest denominator, as long as
// that denominator is not too small. The provisional points that remain are
// evaluated, and the model is corrected at each by the matching Lagrange
// function.
#pragma once

#include "optimisers/bobyqa.hpp"
#include "optimisers/bobyqa_views.hpp"

namespace oilgem {

// On entry the sections describe the current set, model (gopt the gradient
// at the best point xopt) and step bounds; kopt is the best point. On
// return the base point is the old best point (xopt = 0, sl and su shifted),
// which keeps its slot, gopt is the model gradient there, kopt the best
// point of the new set (unchanged unless a new value is lower) and nf the
// count of values, or -1 when maxfun stopped the evaluations. x receives each point
// evaluated (iprint = 3 writes it).
// Work: vlag (ndim), ptsaux (2 x n: the two steps along each coordinate),
// ptsid (npt: identifiers of the provisional points, 0 for a point of the
// old set), w (2 npt + n - 1).
void bobyqa_rescue(int n, int npt, Vec& x, const Vec& xl, const Vec& xu, int iprint, int maxfun,
                   BobyqaVec xbase, BobyqaMat xpt, BobyqaVec fval, BobyqaVec xopt, BobyqaVec gopt,
                   BobyqaVec hq, BobyqaVec pq, BobyqaMat bmat, BobyqaMat zmat, int ndim, BobyqaVec sl,
                   BobyqaVec su, int& nf, double delta, int& kopt, BobyqaVec vlag, BobyqaMat ptsaux,
                   BobyqaVec ptsid, BobyqaVec w, const BobyqaCalfun& calfun, textio::Console& out);

}  // namespace oilgem
