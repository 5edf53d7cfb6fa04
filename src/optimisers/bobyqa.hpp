// Bound-constrained minimisation without derivatives (BOBYQA).
//
// Minimises F(x) of n variables subject to xl(i) <= x(i) <= xu(i), using
// values of F only. A quadratic model of F interpolates F at npt points; each
// iteration either takes a trust-region step of the model within the bounds
// or moves an interpolation point to keep the set well poised, and after
// every new value the model is revised so that the change of its
// second-derivative matrix has the least Frobenius norm. The trust-region
// scale rho falls from rhobeg to rhoend.
//
// Console lines (fixed layouts, scientific fields with the letter D) depend on
// iprint: 0 nothing but the two entry checks' messages; 1 the reason of the
// return and the final result; 2 also every reduction of rho; 3 also every
// function value. No status is returned; nothing is kept between calls.
//
// Every sum and product of the iteration is formed in a fixed order, and the
// orders are part of the method: on problems with symmetric starts the path
// is decided by rounding at near-ties between mirror-image points, and the
// published test problem's counts of function values are reproduced only
// with these orders. Change one and the test problem's pinned counts fail.
#pragma once

#include <cstddef>
#include <functional>

#include "optimisers/bobyqa_views.hpp"
#include "state/arrays.hpp"
#include "textio/console.hpp"

namespace oilgem {

// The objective: sets f to F at x(1..n). x is the minimiser's own point
// array (the caller's x), always inside the bounds.
using BobyqaCalfun = std::function<void(int n, const Vec& x, double& f)>;

// The interpolation set and the quadratic model as the iteration holds them:
// points xpt (displacements from the base point), values fval, the best point
// kopt with displacement xopt, and the model's gradient gopt at xopt with its
// explicit (hq, packed) and implicit (pq) second derivatives.
struct BobyqaModelState {
    int n = 0;
    int npt = 0;
    int kopt = 0;
    BobyqaMat xpt;
    BobyqaVec fval;
    BobyqaVec xopt;
    BobyqaVec gopt;
    BobyqaVec hq;
    BobyqaVec pq;
};

// Called after every rebuild of the interpolation set, once the model
// gradient is at the best point again, so that a test can check the model
// there. Minimisation itself never sets one.
using BobyqaRescueObserver = std::function<void(const BobyqaModelState&)>;

// Length of the one work array of a call: (npt+5)(npt+n) + floor(3n(n+5)/2),
// or 0 when that is not positive.
std::size_t bobyqa_workspace_size(int n, int npt);

// Minimises calfun over the box [xl, xu] from the start x.
//   n       number of variables; x, xl and xu hold at least n values (only
//           elements 1..n are used).
//   npt     number of interpolation points, in [n+2, (n+1)(n+2)/2].
//   x       the start; on return the best point found.
//   rhobeg  first trust-region scale; every xu(i) - xl(i) must be at least
//           2*rhobeg.
//   rhoend  final trust-region scale.
//   iprint  print level 0..3.
//   maxfun  the most calls of calfun.
// A bad npt or a too narrow box writes its message and returns (the box check
// may already have moved the start coordinates before the failing one).
// Throws std::invalid_argument when n is negative or x, xl or xu hold fewer
// than n values. after_rescue, when set, sees the model after every rebuild
// of the interpolation set.
void BOBYQA(int n, int npt, Vec& x, const Vec& xl, const Vec& xu, double rhobeg,
            double rhoend, int iprint, int maxfun, const BobyqaCalfun& calfun,
            textio::Console& out, const BobyqaRescueObserver& after_rescue = {});

}  // namespace oilgem
