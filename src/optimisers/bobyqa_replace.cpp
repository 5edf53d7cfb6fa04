// Model update of the bound-constrained minimiser when an interpolation
// point is replaced.
#include "optimisers/bobyqa_replace.hpp"

#include "optimisers/bobyqa_lagrange.hpp"
#include "optimisers/bobyqa_model.hpp"

namespace oilgem {

void bobyqa_replace_point(int n, int npt, int knew, double f, double diff, BobyqaVec xnew, BobyqaVec d,
                          BobyqaMat xpt, BobyqaVec fval, BobyqaVec gopt, BobyqaVec hq, BobyqaVec pq,
                          BobyqaMat bmat, BobyqaMat zmat, int& kopt, BobyqaVec xopt, double& xoptsq, BobyqaVec w) {
    const double fopt = fval(kopt);

    // The leaving point's implicit term becomes explicit.
    bobyqa_make_explicit(n, xpt, knew, pq(knew), hq);
    pq(knew) = 0.0;

    fval(knew) = f;
    for (int i = 1; i <= n; ++i) xpt(knew, i) = xnew(i);

    // The new knew-th Lagrange function (implicit weights in w(1..npt), its
    // gradient at xopt after them), added diff times to the model.
    BobyqaVec hcol(w.data(), npt);
    BobyqaVec r(w.data() + npt, n);
    bobyqa_lagrange_function(n, npt, xpt, xopt, bmat, zmat, knew, hcol, r);
    // The weights gain diff times column knew of Z Z^T one column of Z at a
    // time, which fixes their rounding.
    const int nptm = npt - n - 1;
    for (int jj = 1; jj <= nptm; ++jj) {
        const double temp = diff * zmat(knew, jj);
        for (int k = 1; k <= npt; ++k) pq(k) += temp * zmat(k, jj);
    }
    for (int i = 1; i <= n; ++i) gopt(i) += diff * r(i);

    if (f < fopt) {
        kopt = knew;
        xoptsq = 0.0;
        for (int i = 1; i <= n; ++i) {
            xopt(i) = xnew(i);
            xoptsq += xopt(i) * xopt(i);
        }
        // The gradient at the new best point: plus H d with the revised H,
        // the explicit part first, each term added straight to the gradient.
        bobyqa_add_explicit_times(n, hq, d, gopt);
        bobyqa_add_implicit_times(n, npt, xpt, pq, d, gopt);
    }
}

}  // namespace oilgem
