// Least squares without derivatives: minimises F(x) = sum_i f_i(x)^2 over m
// residuals of n variables by Powell's derivative-free Marquardt method.
//
// The Jacobian is first estimated by differences along the coordinates and
// afterwards revised by Broyden's rank-one formula after every new value.
// Each step is a Marquardt step, or a dogleg between it and the steepest-
// descent (Cauchy) step, inside a step bound that grows or shrinks with the
// agreement between predicted and actual residuals. The Marquardt steps come
// from the generalised inverse of [J^T, mpar I] (MB11AD), kept up to date by
// rank-one revisions between recomputations. A set of n search directions
// with ages makes sure that the steps keep spanning every direction, so that
// the Jacobian estimate stays good in all of them.
//
// Nothing is kept between calls. The console lines are written only when
// iprint is nonzero.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "textio/console.hpp"

namespace oilgem {

// The residual routine: writes the m residuals f[0..m) at the n values
// x[0..n). It has no status argument and cannot stop the minimiser.
using Va05Calfun = std::function<void(int m, int n, double* f, const double* x)>;

// Length of the work array for m residuals and n variables:
// 2mn + 2n^2 + 2m + 5n.
std::size_t va05_work_size(int m, int n);

// Minimises the sum of squares of calfun's m residuals from the start x.
//   f       on return the residuals at the returned x (enlarged to m values
//           when shorter).
//   x       the start (n values); on return the best point found.
//   dstep   the difference step of the first Jacobian, the length of the
//           steps along search directions and the least step bound.
//   dmax    the greatest step length.
//   acc     the required accuracy: the run ends when the least sum of squares
//           is at most acc, or when no step of length at most dmax is
//           predicted to reduce it by more than acc.
//   maxfun  the call limit, tested only after the first n + 1 calls.
//   iprint  print control: 0 silent; +-1 every call; +-k (k >= 2) the best
//           estimate after the first and then every k-th call; residuals are
//           printed only when positive. When it is 0 on entry, an early end
//           sets it to 1 (the sum of squares no longer decreases) or 2 (the
//           call limit was reached); otherwise it is left unchanged.
//   w       work array; enlarged to va05_work_size(m, n) when shorter.
//   out     the console of the printed lines.
// Nothing is evaluated or printed when m < 1, n < 1 or x holds fewer than n
// values. With acc = 0 a Jacobian estimate of rank below n can make MB11AD
// end the run.
void VA05AD(const Va05Calfun& calfun, int m, int n, std::vector<double>& f,
            std::vector<double>& x, double dstep, double dmax, double acc,
            int maxfun, int& iprint, std::vector<double>& w,
            textio::Console& out);

namespace va05_detail {

// Broyden's revision of the Jacobian estimate J by the step s (n values) and
// the change y of the residuals (m values), J := J + ((y - J s)/|s|^2) s^T, and
// the matching rank-one revision of G = (J^T J + mpar^2 I)^-1 [J^T, mpar I].
//   jac  J(i, j) at jac[(i-1)*n + (j-1)] (J^T column by column)
//   inv  G(j, k) at inv[(k-1)*n + (j-1)], n x (m + n)
//   t    scratch of n values; vz scratch of m + n values
// Returns false, with J revised but G only partly, when the revision of G
// would be badly conditioned: G must then be computed afresh.
bool revise_jacobian_and_inverse(int m, int n, double* jac, double* inv, const double* s, const double* y,
                                 double mpar, double mparsq, double* t, double* vz);

}  // namespace va05_detail

}  // namespace oilgem
