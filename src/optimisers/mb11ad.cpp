// Generalised inverse (A A^T)^-1 A of a matrix of full row rank.
//
// The reduction multiplies A from the right by Householder reflections, one
// per row, so that A (after row and column interchanges) becomes lower
// triangular; at each step the remaining row of largest norm is reduced and
// its largest element is brought onto the diagonal. The back substitution
// then builds (A A^T)^-1 A from the triangle and the reflections, last row
// first, and the interchanges are undone at the end.
#include "optimisers/mb11ad.hpp"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>

#include "textio/fixed.hpp"

namespace oilgem {

namespace {

// The line that reports a zero reduced row: `remaining` is m - k at the
// reduction step k that found it.
void report_rank_failure(textio::Console& out, int remaining) {
    out.write(textio::FixedLines()
                  .text("0 *** MB11AD ERROR *** ")
                  .integer(remaining, 3)
                  .text(" REDUCED ROWS FOUND TO BE ZERO")
                  .end_line());
}

// The interchange records hold the entry index plus 0.5, so that
// truncation recovers the index whatever the rounding of the stored value.
int record_index(double rec) { return static_cast<int>(rec); }

}  // namespace

void mb11_colreflect(double* block, double* col, const double* row, int ia,
                     double wk, int nrows, int ncols) {
    for (int i = 0; i < nrows; ++i) {
        double t = wk * col[i];
        for (int j = 0; j < ncols; ++j) t = t + row[j * ia] * block[j * ia + i];
        col[i] = col[i] - t * wk;
        for (int j = 0; j < ncols; ++j) block[j * ia + i] = block[j * ia + i] - t * row[j * ia];
    }
}

void mb11_rowreflect(double* block, const double* row, int ia, double* wout,
                     double wi, int nrows, int ncols) {
    for (int r = 0; r < nrows; ++r) {
        double t = 0.0;
        for (int j = 0; j < ncols; ++j) t = t + row[j * ia] * block[j * ia + r];
        for (int j = 0; j < ncols; ++j) block[j * ia + r] = block[j * ia + r] - t * row[j * ia];
        wout[r] = -t * wi;
    }
}

void mb11_backsolve(const double* block, double* row, const double* col, int ia,
                    double wi, double rdiag, int nrows, int ncols) {
    for (int j = 0; j < ncols; ++j) {
        double t = wi * row[j * ia];
        for (int r = 0; r < nrows; ++r) t = t + col[r] * block[j * ia + r];
        row[j * ia] = -t * rdiag;
    }
}

void MB11AD(int m, int n, double* a, int ia, double* w, textio::Console& out, int lp) {
    if (m < 1 || n < 1 || ia < m) return;

    // 1-based views of A and of the work array.
    auto A = [a, ia](int i, int j) -> double& {
        return a[static_cast<std::ptrdiff_t>(j - 1) * ia + (i - 1)];
    };
    auto W = [w](int i) -> double& { return w[i - 1]; };

    // 1. Records of the interchanges: entry index + 0.5.
    for (int i = 1; i <= m; ++i) W(m + i) = i + 0.5;
    for (int j = 1; j <= n; ++j) W(2 * m + j) = j + 0.5;

    // 2. Householder reductions, one per row.
    for (int k = 1;; ++k) {
        // a. The remaining row of largest norm over columns k..n. Once the
        //    columns are used up (more rows than columns) every sum is empty.
        double best = 0.0;
        int r = k;
        for (int i = k; i <= m; ++i) {
            double sum = 0.0;
            for (int j = k; j <= n; ++j) sum = sum + A(i, j) * A(i, j);
            if (sum > best) {
                best = sum;
                r = i;
            }
        }
        // b. The remaining rows are all zero: A has rank below m.
        if (best == 0.0) {
            if (lp >= 1) {
                report_rank_failure(out, m - k);
                out.flush();
                std::exit(mb11_rank_failure_status);
            }
            return;
        }
        // c. Bring that row to position k.
        if (r > k) {
            for (int j = 1; j <= n; ++j) std::swap(A(k, j), A(r, j));
            std::swap(W(m + k), W(m + r));
        }
        // d. Bring the row's largest element onto the diagonal. Its sum of
        //    squares is the one found in a, summed in the same order.
        double amax = 0.0;
        int c = k;
        for (int j = k; j <= n; ++j) {
            if (std::fabs(A(k, j)) > amax) {
                amax = std::fabs(A(k, j));
                c = j;
            }
        }
        const double sum = best;
        if (c > k) {
            for (int i = 1; i <= m; ++i) std::swap(A(i, k), A(i, c));
            std::swap(W(2 * m + k), W(2 * m + c));
        }
        // e. The reflection that maps row k onto a multiple of e_k; its vector
        //    (W(k), A(k, k+1..n)) has squared length 2.
        const double sigma = std::sqrt(sum);
        const double akk = std::fabs(A(k, k));
        const double b = std::sqrt(sum + sigma * akk);
        if (A(k, k) >= 0.0) {
            W(k) = (sigma + akk) / b;
            A(k, k) = -sigma;
        } else {
            W(k) = -((sigma + akk) / b);
            A(k, k) = sigma;
        }
        if (k == n && k == m) break;
        for (int j = k + 1; j <= n; ++j) A(k, j) = A(k, j) / b;
        if (k == m) break;
        // f. Apply the reflection to the rows below.
        if (k < n) {
            mb11_colreflect(&A(k + 1, k + 1), &A(k + 1, k), &A(k, k + 1), ia, W(k), m - k, n - k);
        } else {
            // Last column: only the diagonal part of the reflection is left.
            mb11_colreflect(nullptr, &A(k + 1, k), nullptr, ia, W(k), m - k, 0);
        }
    }

    // 3. Back substitution, from the last row up.
    {
        const double s = -W(m) / A(m, m);
        for (int j = m + 1; j <= n; ++j) A(m, j) = s * A(m, j);
        A(m, m) = 1.0 / A(m, m) + s * W(m);
    }
    for (int i = m - 1; i >= 1; --i) {
        const int nr = m - i;
        const int nc = n - i;
        // b. Reflect the rows below by row i's reflection vector.
        mb11_rowreflect(&A(i + 1, i + 1), &A(i, i + 1), ia, &W(i + 1), W(i), nr, nc);
        // c. Solve for row i beyond the diagonal.
        mb11_backsolve(&A(i + 1, i + 1), &A(i, i + 1), &A(i + 1, i), ia, W(i), 1.0 / A(i, i), nr, nc);
        // d. The diagonal element and the column below it.
        double s = 1.0 - W(i) * W(i);
        for (int r = i + 1; r <= m; ++r) {
            s = s - A(r, i) * W(r);
            A(r, i) = W(r);
        }
        A(i, i) = s / A(i, i);
    }

    // 4. Undo the interchanges, rows then columns.
    for (int i = 1; i <= m; ++i) {
        for (int k = record_index(W(m + i)); k > i; k = record_index(W(m + i))) {
            std::swap(W(m + i), W(m + k));
            for (int j = 1; j <= n; ++j) std::swap(A(i, j), A(k, j));
        }
    }
    for (int j = 1; j <= n; ++j) {
        for (int k = record_index(W(2 * m + j)); k > j; k = record_index(W(2 * m + j))) {
            std::swap(W(2 * m + j), W(2 * m + k));
            for (int i = 1; i <= m; ++i) std::swap(A(i, j), A(i, k));
        }
    }
}

}  // namespace oilgem
