// Generalised inverse of a matrix of full row rank by Householder
// reductions with row and column interchanges.
//
// MB11AD replaces an m x n matrix A of rank m (m <= n) by (A A^T)^-1 A, the
// transpose of its Moore-Penrose inverse. The least-squares minimiser uses it
// to turn the augmented matrix [J^T, mpar I] into the operator of its
// Marquardt steps.
//
// Storage is column by column with leading dimension ia: A(i, j), both
// indices from 1, is a[(j - 1) * ia + (i - 1)].
#pragma once

#include "textio/console.hpp"

namespace oilgem {

// Where a rank failure is reported: at 1 or more the failure is written on
// the console and the run ends; below 1 the routine returns silently with A
// partly reduced. The program always runs with this value.
inline constexpr int mb11_lp = 6;

// Exit status of the run when a rank failure ends it. The run stops without
// writing its result files, so the failure is not reported as success.
inline constexpr int mb11_rank_failure_status = 1;

// Replaces A (m x n, leading dimension ia) by (A A^T)^-1 A.
//   w   work array of at least 2m + n values: the Householder factors, then
//       the records of the row and of the column interchanges.
//   out console that receives the rank-failure line.
//   lp  rank-failure reporting, see mb11_lp.
// A zero reduced row (tested exactly) is a rank failure. A matrix with more
// rows than columns cannot have full row rank and fails the same way once
// its columns are used up. Nothing is done when m < 1, n < 1 or ia < m.
void MB11AD(int m, int n, double* a, int ia, double* w, textio::Console& out,
            int lp = mb11_lp);

// The three kernels of the reduction and of the back substitution. Each works
// on sub-blocks of A given by their first element and the leading dimension.

// Applies reduction k to the rows below it. block = A(k+1, k+1),
// col = A(k+1, k), row = A(k, k+1), wk = W(k); nrows = m - k, ncols = n - k.
void mb11_colreflect(double* block, double* col, const double* row, int ia,
                     double wk, int nrows, int ncols);

// Back substitution, first part for row i. block = A(i+1, i+1),
// row = A(i, i+1), wout = W(i+1..m), wi = W(i); nrows = m - i, ncols = n - i.
void mb11_rowreflect(double* block, const double* row, int ia, double* wout,
                     double wi, int nrows, int ncols);

// Back substitution, second part for row i. block = A(i+1, i+1),
// row = A(i, i+1), col = A(i+1, i), wi = W(i), rdiag = 1/A(i, i);
// nrows = m - i, ncols = n - i.
void mb11_backsolve(const double* block, double* row, const double* col, int ia,
                    double wi, double rdiag, int nrows, int ncols);

}  // namespace oilgem
