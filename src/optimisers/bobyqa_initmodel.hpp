// First interpolation set and quadratic model of the bound-constrained
// minimiser.
//
// The first 2n+1 points are the start and steps of +-rhobeg (or 2 rhobeg
// into the box when the start lies on a bound) along each coordinate; from
// them come the model's gradient and diagonal second derivatives. Further
// points move along two coordinates at once and give off-diagonal second
// derivatives. The factors B and Z of the inverse interpolation matrix are
// written in closed form. Stops early when maxfun values have been taken.
#pragma once

#include "optimisers/bobyqa.hpp"
#include "optimisers/bobyqa_views.hpp"

namespace oilgem {

// On entry x is the (adjusted) start and sl, su the step bounds xl - x and
// xu - x. Fills the base point, the points xpt, their values fval, the model
// gradient gopt at the base point, the explicit second derivatives hq, zero
// implicit weights pq, and bmat, zmat. nf receives the number of values
// taken (npt, or fewer when maxfun stops it), kopt the index of the least.
// iprint = 3 writes every value.
void bobyqa_initmodel(int n, int npt, Vec& x, const Vec& xl, const Vec& xu, double rhobeg, int iprint,
                      int maxfun, BobyqaVec xbase, BobyqaMat xpt, BobyqaVec fval, BobyqaVec gopt,
                      BobyqaVec hq, BobyqaVec pq, BobyqaMat bmat, BobyqaMat zmat, int ndim, BobyqaVec sl,
                      BobyqaVec su, int& nf, int& kopt, const BobyqaCalfun& calfun, textio::Console& out);

}  // namespace oilgem
