// Test problem of the bound-constrained minimiser: M points in the square
// [-1, 1]^2, started evenly on the unit circle, are moved to minimise the
// sum of the reciprocals of their pairwise distances (an electrostatic
// energy), so that they spread to the corners and edges of the square.
#pragma once

#include "state/arrays.hpp"
#include "textio/console.hpp"

namespace oilgem {

// The energy of the points P_J = (x(2J-1), x(2J)), J = 1..n/2: the sum over
// pairs of 1/sqrt(max(|P_I - P_J|^2, 1e-6)).
void calfun_test(int n, const Vec& x, double& f);

// Runs the four cases (M, N, NPT) = (5, 10, 16), (5, 10, 21), (10, 20, 26),
// (10, 20, 41) with rhobeg 0.1, rhoend 1e-6, iprint 2 and maxfun 500000,
// writing a heading before each case.
void bobyqa_test(textio::Console& out);

}  // namespace oilgem
