// Lagrange values of a trial point for the bound-constrained minimiser.
#pragma once

#include "optimisers/bobyqa_views.hpp"

namespace oilgem {

// For the trial point xopt + d (displacements from the base point): vlag(k),
// k <= npt, the values there of the npt Lagrange functions, vlag(npt + j)
// the remaining n entries of the inverse matrix times the point's vector,
// and beta, the quantity that with alpha and tau makes the denominator
// alpha beta + tau^2 of moving a point there. kopt is the best point
// (displacement xopt, squared length xoptsq). w: work of at least
// npt + (npt - n - 1).
void bobyqa_lagrange_values(int n, int npt, BobyqaMat xpt, BobyqaVec xopt, double xoptsq, BobyqaMat bmat,
                            BobyqaMat zmat, BobyqaVec d, int kopt, BobyqaVec vlag, double& beta, BobyqaVec w);

// The knew-th Lagrange function: hcol(1..npt), column knew of Z Z^T (its
// implicit second-derivative weights), and glag(1..n), its gradient at the
// best point xopt.
void bobyqa_lagrange_function(int n, int npt, BobyqaMat xpt, BobyqaVec xopt, BobyqaMat bmat, BobyqaMat zmat,
                              int knew, BobyqaVec hcol, BobyqaVec glag);

}  // namespace oilgem
