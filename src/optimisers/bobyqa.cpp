// Bound-constrained minimisation without derivatives: the entry. Checks the
// arguments, moves the start into the box so that every coordinate is on a
// bound or at least rhobeg inside both, cuts the work array into its
// sections and runs the iteration.
#include "optimisers/bobyqa.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "optimisers/bobyqa_console.hpp"
#include "optimisers/bobyqa_iterate.hpp"
#include "optimisers/bobyqa_views.hpp"

namespace oilgem {

std::size_t bobyqa_workspace_size(int n, int npt) {
    const long long nn = n;
    const long long np = npt;
    const long long len = (np + 5) * (np + nn) + (3 * nn * (nn + 5)) / 2;
    return len > 0 ? static_cast<std::size_t>(len) : 0;
}

void BOBYQA(int n, int npt, Vec& x, const Vec& xl, const Vec& xu, double rhobeg, double rhoend,
            int iprint, int maxfun, const BobyqaCalfun& calfun, textio::Console& out,
            const BobyqaRescueObserver& after_rescue) {
    // A negative n would pass the npt test for some npt (n = -2, npt = 0)
    // and then cut the work array into sections of negative length.
    if (n < 0) throw std::invalid_argument("BOBYQA: n must not be negative");
    if (x.size() < n || xl.size() < n || xu.size() < n)
        throw std::invalid_argument("BOBYQA: x, xl and xu must hold at least n values");

    std::vector<double> work(bobyqa_workspace_size(n, npt));

    const int np = n + 1;
    if (npt < n + 2 || npt > ((n + 2) * np) / 2) {
        bobyqa_print_npt_invalid(out);
        return;
    }

    // The sections of the work array, in order.
    const int ndim = npt + n;
    double* p = work.data();
    auto take = [&p](int len) {
        double* q = p;
        p += len;
        return q;
    };
    BobyqaVec xbase(take(n), n);
    BobyqaMat xpt(take(npt * n), npt, n);
    BobyqaVec fval(take(npt), npt);
    BobyqaVec xopt(take(n), n);
    BobyqaVec gopt(take(n), n);
    BobyqaVec hq(take(n * np / 2), n * np / 2);
    BobyqaVec pq(take(npt), npt);
    BobyqaMat bmat(take(ndim * n), ndim, n);
    BobyqaMat zmat(take(npt * (npt - np)), npt, npt - np);
    BobyqaVec sl(take(n), n);
    BobyqaVec su(take(n), n);
    BobyqaVec xnew(take(n), n);
    BobyqaVec xalt(take(n), n);
    BobyqaVec d(take(n), n);
    BobyqaVec vlag(take(ndim), ndim);
    BobyqaVec w(take(3 * ndim), 3 * ndim);

    // Every start coordinate either on a bound or at least rhobeg inside
    // both, so that the first interpolation points lie in the box.
    for (int j = 1; j <= n; ++j) {
        const double temp = xu(j) - xl(j);
        if (temp < rhobeg + rhobeg) {
            bobyqa_print_box_too_narrow(out);
            return;
        }
        sl(j) = xl(j) - x(j);
        su(j) = xu(j) - x(j);
        if (sl(j) >= -rhobeg) {
            if (sl(j) >= 0.0) {
                x(j) = xl(j);
                sl(j) = 0.0;
                su(j) = temp;
            } else {
                x(j) = xl(j) + rhobeg;
                sl(j) = -rhobeg;
                su(j) = std::max(xu(j) - x(j), rhobeg);
            }
        } else if (su(j) <= rhobeg) {
            if (su(j) <= 0.0) {
                x(j) = xu(j);
                sl(j) = -temp;
                su(j) = 0.0;
            } else {
                x(j) = xu(j) - rhobeg;
                sl(j) = std::min(xl(j) - x(j), -rhobeg);
                su(j) = rhobeg;
            }
        }
    }

    bobyqa_iterate(n, npt, x, xl, xu, rhobeg, rhoend, iprint, maxfun, xbase, xpt, fval, xopt, gopt, hq, pq,
                   bmat, zmat, ndim, sl, su, xnew, xalt, d, vlag, w, calfun, out, after_rescue);
}

}  // namespace oilgem
