// Alternative step of the bound-constrained minimiser: a new position for
// interpolation point knew that keeps the interpolation set well poised.
//
// The step, of length at most adelt from the best point and inside the step
// bounds, should make the knew-th Lagrange function large in modulus, since
// that keeps the denominator of the update away from zero. Two candidates
// are formed: the best point along the lines from the best point through the
// other interpolation points, and a constrained Cauchy step of the Lagrange
// function.
#pragma once

#include "optimisers/bobyqa_views.hpp"

namespace oilgem {

// Results: xnew the line-search candidate, xalt the Cauchy candidate, alpha
// the knew-th diagonal element of Z Z^T, cauchy the square of the Lagrange
// function's value (estimate) at xalt -- 0 when a Cauchy pass finds no free
// variable. Work vectors: glag (n), hcol (npt), w (2n).
void bobyqa_altstep(int n, int npt, BobyqaMat xpt, BobyqaVec xopt, BobyqaMat bmat, BobyqaMat zmat, int ndim,
                    BobyqaVec sl, BobyqaVec su, int kopt, int knew, double adelt, BobyqaVec xnew,
                    BobyqaVec xalt, double& alpha, double& cauchy, BobyqaVec glag, BobyqaVec hcol,
                    BobyqaVec w);

}  // namespace oilgem
