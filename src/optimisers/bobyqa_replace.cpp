// Model update of the bound-constrained minimiser when an interpolation
// point is replaced.
#include "optimisers/bobyqa_replace.hpp"

#include "optimisers/bobyqa_model.hpp"

namespace oilgem {

void bobyqa_replace_point(int n, int npt, int knew, double f, double diff, BobyqaVec xnew, BobyqaVec d,
                          BobyqaMat xpt, BobyqaVec fval, BobyqaVec gopt, BobyqaVec hq, BobyqaVec pq,
                          BobyqaMat bmat, BobyqaMat zmat, int& kopt, BobyqaVec xopt, double& xoptsq, BobyqaVec w) {
    const int nptm = npt - n - 1;
    const double fopt = fval(kopt);

    // The leaving point's implicit term becomes explicit.
    const double pqold = pq(knew);
    pq(knew) = 0.0;
    int ih = 0;
    for (int i = 1; i <= n; ++i) {
        const double temp = pqold * xpt(knew, i);
        for (int j = 1; j <= i; ++j) {
            ++ih;
            hq(ih) += temp * xpt(knew, j);
        }
    }

    // Implicit weights of the new knew-th Lagrange function (column knew of
    // Z Z^T, in w(1..npt)), added diff times.
    BobyqaVec hcol(w.data(), npt);
    for (int k = 1; k <= npt; ++k) {
        double s = 0.0;
        for (int jj = 1; jj <= nptm; ++jj) s += zmat(knew, jj) * zmat(k, jj);
        hcol(k) = s;
        pq(k) += diff * hcol(k);
    }
    fval(knew) = f;
    for (int i = 1; i <= n; ++i) xpt(knew, i) = xnew(i);

    // Its gradient at xopt, added diff times to the model gradient.
    BobyqaVec r(w.data() + npt, n);
    for (int i = 1; i <= n; ++i) r(i) = bmat(knew, i);
    for (int k = 1; k <= npt; ++k) {
        double yx = 0.0;
        for (int j = 1; j <= n; ++j) yx += xpt(k, j) * xopt(j);
        const double temp = hcol(k) * yx;
        for (int i = 1; i <= n; ++i) r(i) += temp * xpt(k, i);
    }
    for (int i = 1; i <= n; ++i) gopt(i) += diff * r(i);

    if (f < fopt) {
        kopt = knew;
        xoptsq = 0.0;
        for (int i = 1; i <= n; ++i) {
            xopt(i) = xnew(i);
            xoptsq += xopt(i) * xopt(i);
        }
        // The gradient at the new best point: plus H d with the revised H.
        bobyqa_hess_times(n, npt, xpt, hq, pq, d, r);
        for (int i = 1; i <= n; ++i) gopt(i) += r(i);
    }
}

}  // namespace oilgem
