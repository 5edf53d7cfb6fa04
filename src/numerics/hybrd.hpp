// Powell's hybrid method for a square system of nonlinear equations F(x) = 0,
// without derivatives: a dogleg step inside a trust region, a forward-
// difference Jacobian that is recomputed only when steps keep failing, and
// Broyden rank-one updates of its QR factors in between. The calibration
// uses it with one whole model evaluation per evaluation of F, so the
// routine is frugal with evaluations.
//
// Arrays on the interface are 0-based std::vectors; the work inside runs on
// 1-based Vec/Mat so that the formulas read as written. Nothing is printed
// and no state is kept between calls.
#pragma once

#include <functional>
#include <vector>

#include "state/arrays.hpp"

namespace oilgem {

// The residual routine: writes F(x) into fvec (n values) for the n values at
// x. It has no status argument and cannot stop the solver.
using HybrdFcn = std::function<void(int n, const double* x, double* fvec)>;

// Solves F(x) = 0 from the start x with relative tolerance tol on x.
// On return x holds the last accepted point and fvec (resized to n) F there.
// info: 0 improper input (n <= 0, tol < 0, or x shorter than n; nothing is
// evaluated), 1 converged (relative change of x at most tol, or F(x) = 0),
// 2 the evaluation limit 200*(n+1) was reached, 3 tol too small for any
// further improvement, 4 no good progress.
void hybrd1(const HybrdFcn& fcn, int n, std::vector<double>& x,
            std::vector<double>& fvec, double tol, int& info);

// The full solver behind hybrd1, with every setting open.
// diag: scaling of the variables, read when mode = 2; with any other mode it
// is set from the Jacobian's column norms and written;
// fjac: ldfjac x n, column by column, returns the orthogonal factor Q;
// r: the upper triangular factor packed by rows (lr >= n(n+1)/2 values);
// qtf: Q^T fvec. fvec, fjac, r and qtf are resized when too short.
// info as for hybrd1, with 4 only for fresh Jacobians without progress and
// 5 for ten trial steps in a row without progress. nfev counts evaluations.
void hybrd(const HybrdFcn& fcn, int n, std::vector<double>& x,
           std::vector<double>& fvec, double xtol, int maxfev, int ml, int mu,
           double epsfcn, std::vector<double>& diag, int mode, double factor,
           int& info, int& nfev, std::vector<double>& fjac, int ldfjac,
           std::vector<double>& r, int lr, std::vector<double>& qtf);

// The building blocks of the solver, exposed for testing.
namespace hybrd_detail {

// Position of R(i, j), j >= i, in the n x n upper triangle packed by rows.
inline int rpos(int n, int i, int j) {
    return (i - 1) * n - ((i - 1) * (i - 2)) / 2 + (j - i) + 1;
}

// Euclidean norm of x[0..n), free of overflow and underflow.
double enorm(int n, const double* x);

// Forward-difference Jacobian at x (fvec = F(x)) into fjac (columns 1..n).
// Full when ml + mu + 1 >= n, otherwise banded with ml sub- and mu
// super-diagonals. x is perturbed during the call and restored.
void fdjac1(const HybrdFcn& fcn, int n, Vec& x, const Vec& fvec, Mat& fjac,
            int ml, int mu, double epsfcn);

// Householder QR factorisation of the m x n matrix a without pivoting:
// a receives the Householder vectors and the strict upper part of R,
// rdiag the diagonal of R, acnorm the column norms of the input.
void qrfac(int m, int n, Mat& a, Vec& rdiag, Vec& acnorm);

// Replaces the Householder vectors of qrfac (n x n) by the orthogonal Q.
void qform(int n, Mat& q);

// Dogleg step x for the packed R, scaling diag, Q^T F = qtb and bound delta.
void dogleg(int n, const Vec& r, const Vec& diag, const Vec& qtb,
            double delta, Vec& x);

// Rank-one update R + v u^T of the packed R by Givens rotations. On return
// s holds the new R, v and w encode the rotations for r1mpyq (v(n) keeps the
// multiple of e_n that v was rotated into). Returns true when the new R has
// a zero diagonal element.
bool r1updt(int n, Vec& s, const Vec& u, Vec& v, Vec& w);

// a := a * G for the rotations G encoded by r1updt in v and w; a is m x n,
// column by column with leading dimension lda (a vector qtf is m = 1, lda = 1).
void r1mpyq(int m, int n, double* a, int lda, const Vec& v, const Vec& w);

}  // namespace hybrd_detail

}  // namespace oilgem
