// Lagrange values of a trial point for the bound-constrained minimiser.
#include "optimisers/bobyqa_lagrange.hpp"

#include "optimisers/bobyqa_model.hpp"

namespace oilgem {

void bobyqa_lagrange_values(int n, int npt, BobyqaMat xpt, BobyqaVec xopt, double xoptsq, BobyqaMat bmat,
                            BobyqaMat zmat, BobyqaVec d, int kopt, BobyqaVec vlag, double& beta, BobyqaVec w) {
    const int nptm = npt - n - 1;
    // c_k = ((y_k . x)^2 - (y_k . xopt)^2) / 2 for x = xopt + d, in w(1..npt).
    for (int k = 1; k <= npt; ++k) {
        double a = 0.0;
        double b = 0.0;
        for (int j = 1; j <= n; ++j) {
            a += xpt(k, j) * d(j);
            b += xpt(k, j) * xopt(j);
        }
        w(k) = a * (0.5 * a + b);
    }
    // Z^T c in w(npt+1..npt+nptm). `rest` collects the negative terms of
    // beta: first -|Z^T c|^2, then below the B-part terms one at a time.
    double rest = 0.0;
    for (int jj = 1; jj <= nptm; ++jj) {
        double s = 0.0;
        for (int l = 1; l <= npt; ++l) s += zmat(l, jj) * w(l);
        w(npt + jj) = s;
        rest -= s * s;
    }
    // Each value starts from (B d)_k and gains the columns of Z one at a time.
    for (int k = 1; k <= npt; ++k) {
        double v = 0.0;
        for (int j = 1; j <= n; ++j) v += bmat(k, j) * d(j);
        for (int jj = 1; jj <= nptm; ++jj) v += w(npt + jj) * zmat(k, jj);
        vlag(k) = v;
    }
    for (int j = 1; j <= n; ++j) {
        double cb = 0.0;
        for (int k = 1; k <= npt; ++k) cb += w(k) * bmat(k, j);
        double bd = 0.0;
        for (int i = 1; i <= n; ++i) bd += bmat(npt + j, i) * d(i);
        vlag(npt + j) = cb + bd;
        rest -= cb * d(j);
        rest -= vlag(npt + j) * d(j);
    }
    double dx = 0.0;
    double dd = 0.0;
    for (int j = 1; j <= n; ++j) {
        dx += d(j) * xopt(j);
        dd += d(j) * d(j);
    }
    beta = dx * dx + dd * (xoptsq + dx + dx + 0.5 * dd) + rest;
    vlag(kopt) += 1.0;
}

void bobyqa_lagrange_function(int n, int npt, BobyqaMat xpt, BobyqaVec xopt, BobyqaMat bmat, BobyqaMat zmat,
                              int knew, BobyqaVec hcol, BobyqaVec glag) {
    const int nptm = npt - n - 1;
    for (int k = 1; k <= npt; ++k) hcol(k) = 0.0;
    for (int j = 1; j <= nptm; ++j) {
        const double temp = zmat(knew, j);
        for (int k = 1; k <= npt; ++k) hcol(k) += temp * zmat(k, j);
    }
    for (int i = 1; i <= n; ++i) glag(i) = bmat(knew, i);
    bobyqa_add_implicit_times(n, npt, xpt, hcol, xopt, glag);
}

}  // namespace oilgem
