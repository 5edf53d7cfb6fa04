// First interpolation set and quadratic model of the bound-constrained
// minimiser.
#include "optimisers/bobyqa_initmodel.hpp"

#include <algorithm>
#include <cmath>

#include "optimisers/bobyqa_console.hpp"
#include "optimisers/bobyqa_model.hpp"

namespace oilgem {

void bobyqa_initmodel(int n, int npt, Vec& x, const Vec& xl, const Vec& xu, double rhobeg, int iprint,
                      int maxfun, BobyqaVec xbase, BobyqaMat xpt, BobyqaVec fval, BobyqaVec gopt,
                      BobyqaVec hq, BobyqaVec pq, BobyqaMat bmat, BobyqaMat zmat, int ndim, BobyqaVec sl,
                      BobyqaVec su, int& nf, int& kopt, const BobyqaCalfun& calfun, textio::Console& out) {
    const double rhosq = rhobeg * rhobeg;
    const double recip = 1.0 / rhosq;
    const int nptm = npt - n - 1;

    for (int j = 1; j <= n; ++j) {
        xbase(j) = x(j);
        for (int k = 1; k <= npt; ++k) xpt(k, j) = 0.0;
        for (int i = 1; i <= ndim; ++i) bmat(i, j) = 0.0;
    }
    for (int ih = 1; ih <= n * (n + 1) / 2; ++ih) hq(ih) = 0.0;
    for (int k = 1; k <= npt; ++k) {
        pq(k) = 0.0;
        for (int j = 1; j <= nptm; ++j) zmat(k, j) = 0.0;
    }

    double fbeg = 0.0;
    double stepa = 0.0;
    double stepb = 0.0;
    int ipt = 0;
    int jpt = 0;
    nf = 0;
    kopt = 1;
    do {
        const int nfm = nf;
        const int nfx = nf - n;
        ++nf;

        // Displacement of point nf from the base point.
        if (nfm <= 2 * n) {
            if (nfm >= 1 && nfm <= n) {
                // A step along coordinate nfm, downwards when the base is on
                // its upper bound.
                stepa = rhobeg;
                if (su(nfm) == 0.0) stepa = -stepa;
                xpt(nf, nfm) = stepa;
            } else if (nfm > n) {
                // The second step along coordinate nfx: the other way, or
                // twice as far into the box from a bound.
                stepa = xpt(nf - n, nfx);
                stepb = -rhobeg;
                if (sl(nfx) == 0.0) stepb = std::min(2.0 * rhobeg, su(nfx));
                if (su(nfx) == 0.0) stepb = std::max(-2.0 * rhobeg, sl(nfx));
                xpt(nf, nfx) = stepb;
            }
        } else {
            // A step along two coordinates, taken from the first 2n+1 points.
            int itemp = (nfm - n - 1) / n;
            jpt = nfm - itemp * n - n;
            ipt = jpt + itemp;
            if (ipt > n) {
                itemp = jpt;
                jpt = ipt - n;
                ipt = itemp;
            }
            xpt(nf, ipt) = xpt(ipt + 1, ipt);
            xpt(nf, jpt) = xpt(jpt + 1, jpt);
        }

        bobyqa_place_point(n, x, xl, xu, xbase, [&](int j) { return xpt(nf, j); }, sl, su);
        double f = 0.0;
        calfun(n, x, f);
        if (iprint == 3) bobyqa_print_function_value(out, nf, f, bobyqa_leading(n, x), BobyqaCaller::InitOrRescue);
        fval(nf) = f;
        if (nf == 1) {
            fbeg = f;
            kopt = 1;
        } else if (f < fval(kopt)) {
            kopt = nf;
        }

        // Model and inverse-matrix factors from the value just taken.
        if (nf <= 2 * n + 1) {
            if (nf >= 2 && nf <= n + 1) {
                gopt(nfm) = (f - fbeg) / stepa;
                if (npt < nf + n) {
                    // No second point on this coordinate will come: the
                    // Lagrange functions are linear along it.
                    bmat(1, nfm) = -1.0 / stepa;
                    bmat(nf, nfm) = 1.0 / stepa;
                    bmat(npt + nfm, nfm) = -0.5 * rhosq;
                }
            } else if (nf >= n + 2) {
                const int ih = bobyqa_packed(nfx, nfx);
                const double temp = (f - fbeg) / stepb;
                const double diff = stepb - stepa;
                hq(ih) = 2.0 * (temp - gopt(nfx)) / diff;
                gopt(nfx) = (gopt(nfx) * stepb - temp * stepa) / diff;
                if (stepa * stepb < 0.0 && f < fval(nf - n)) {
                    // Keep the lower of the two values on the +rho side.
                    fval(nf) = fval(nf - n);
                    fval(nf - n) = f;
                    if (kopt == nf) kopt = nf - n;
                    xpt(nf - n, nfx) = stepb;
                    xpt(nf, nfx) = stepa;
                }
                bmat(1, nfx) = -(stepa + stepb) / (stepa * stepb);
                bmat(nf, nfx) = -1.0 / (2.0 * xpt(nf - n, nfx));
                bmat(nf - n, nfx) = -bmat(1, nfx) - bmat(nf, nfx);
                zmat(1, nfx) = std::sqrt(2.0) / (stepa * stepb);
                zmat(nf, nfx) = std::sqrt(0.5) / rhosq;
                zmat(nf - n, nfx) = -zmat(1, nfx) - zmat(nf, nfx);
            }
        } else {
            zmat(1, nfx) = recip;
            zmat(nf, nfx) = recip;
            zmat(ipt + 1, nfx) = -recip;
            zmat(jpt + 1, nfx) = -recip;
            const int ih = bobyqa_packed(jpt, ipt);
            const double temp = xpt(nf, ipt) * xpt(nf, jpt);
            hq(ih) = (fbeg - fval(ipt + 1) - fval(jpt + 1) + f) / temp;
        }
    } while (nf < npt && nf < maxfun);
}

}  // namespace oilgem
