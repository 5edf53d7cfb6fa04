// Model update of the bound-constrained minimiser when interpolation point
// knew is replaced by a new point with a new function value.
#pragma once

#include "optimisers/bobyqa_views.hpp"

namespace oilgem {

// Called after bobyqa_update has revised B and Z for the move of point knew
// to xnew (d = xnew - xopt), with diff = f - F(xopt) - (the old model's
// predicted change). The old point's implicit weight moves into the explicit
// second derivatives; the model then gains diff times the new knew-th
// Lagrange function, which makes it interpolate f at xnew and leaves it
// unchanged at the other points. The point and value replace point knew;
// when f is below the least value so far, xnew becomes the best point (kopt,
// xopt, xoptsq) and the gradient moves there. gopt is the model gradient at
// xopt throughout. w: work of npt + n.
void bobyqa_replace_point(int n, int npt, int knew, double f, double diff, BobyqaVec xnew, BobyqaVec d,
                          BobyqaMat xpt, BobyqaVec fval, BobyqaVec gopt, BobyqaVec hq, BobyqaVec pq,
                          BobyqaMat bmat, BobyqaMat zmat, int& kopt, BobyqaVec xopt, double& xoptsq, BobyqaVec w);

}  // namespace oilgem
