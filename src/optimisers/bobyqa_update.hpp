// Update of the inverse interpolation matrix of the bound-constrained
// minimiser when interpolation point knew moves to a new position.
//
// The inverse is held as B (its last n columns, ndim x n, whose last n rows
// form a symmetric block) and Z (npt x (npt-n-1), Z Z^T being its leading
// npt x npt block). vlag holds the Lagrange values of the new position (and
// the remaining n entries of the inverse times its vector), beta and denom
// the quantities of the update formula (denom = alpha beta + tau^2).
#pragma once

#include "optimisers/bobyqa_views.hpp"

namespace oilgem {

// Work vector w of ndim. vlag(knew) is reduced by 1.
void bobyqa_update(int n, int npt, BobyqaMat bmat, BobyqaMat zmat, int ndim, BobyqaVec vlag, double beta,
                   double denom, int knew, BobyqaVec w);

}  // namespace oilgem
