// Alternative step of the bound-constrained minimiser.
#include "optimisers/bobyqa_altstep.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "optimisers/bobyqa_lagrange.hpp"

namespace oilgem {

void bobyqa_altstep(int n, int npt, BobyqaMat xpt, BobyqaVec xopt, BobyqaMat bmat, BobyqaMat zmat,
                    [[maybe_unused]] int ndim, BobyqaVec sl, BobyqaVec su, int kopt, int knew, double adelt,
                    BobyqaVec xnew, BobyqaVec xalt, double& alpha, double& cauchy, BobyqaVec glag,
                    BobyqaVec hcol, BobyqaVec w) {
    // The knew-th Lagrange function: its implicit second-derivative weights
    // (column knew of Z Z^T) and its gradient at the best point.
    bobyqa_lagrange_function(n, npt, xpt, xopt, bmat, zmat, knew, hcol, glag);
    alpha = hcol(knew);

    // Search along the lines from the best point through the other
    // interpolation points for the largest predicted denominator.
    double presav = 0.0;
    int ksav = 0;
    double stpsav = 0.0;
    int ibdsav = 0;  // the bound that limited the chosen s: -i lower, +i upper, 0 none
    for (int k = 1; k <= npt; ++k) {
        if (k == kopt) continue;
        double dderiv = 0.0;
        double distsq = 0.0;
        for (int i = 1; i <= n; ++i) {
            const double temp = xpt(k, i) - xopt(i);
            dderiv += glag(i) * temp;
            distsq += temp * temp;
        }
        double subd = adelt / std::sqrt(distsq);
        double slbd = -subd;
        int ilbd = 0;
        int iubd = 0;
        const double sumin = std::min(1.0, subd);

        // Cut [slbd, subd] so that the line stays within the step bounds;
        // subd is not cut below min(1, adelt/distance), point k being feasible.
        for (int i = 1; i <= n; ++i) {
            const double temp = xpt(k, i) - xopt(i);
            if (temp > 0.0) {
                if (slbd * temp < sl(i) - xopt(i)) {
                    slbd = (sl(i) - xopt(i)) / temp;
                    ilbd = -i;
                }
                if (subd * temp > su(i) - xopt(i)) {
                    subd = std::max(sumin, (su(i) - xopt(i)) / temp);
                    iubd = i;
                }
            } else if (temp < 0.0) {
                if (slbd * temp > su(i) - xopt(i)) {
                    slbd = (su(i) - xopt(i)) / temp;
                    ilbd = i;
                }
                if (subd * temp < sl(i) - xopt(i)) {
                    subd = std::max(sumin, (sl(i) - xopt(i)) / temp);
                    iubd = -i;
                }
            }
        }

        // The Lagrange function along the line is s (dderiv - s diff) on
        // the line through point knew (0 at s = 0, 1 at s = 1) and
        // dderiv s (1 - s) on the others (0 at both ends).
        double step = 0.0;
        double vlag = 0.0;
        int isbd = 0;
        if (k == knew) {
            const double diff = dderiv - 1.0;
            step = slbd;
            vlag = slbd * (dderiv - slbd * diff);
            isbd = ilbd;
            const double temp = subd * (dderiv - subd * diff);
            if (std::fabs(temp) > std::fabs(vlag)) {
                step = subd;
                vlag = temp;
                isbd = iubd;
            }
            const double tempd = 0.5 * dderiv;
            const double tempa = tempd - diff * slbd;
            const double tempb = tempd - diff * subd;
            if (tempa * tempb < 0.0) {
                const double stat = tempd * tempd / diff;
                if (std::fabs(stat) > std::fabs(vlag)) {
                    step = tempd / diff;
                    vlag = stat;
                    isbd = 0;
                }
            }
        } else {
            step = slbd;
            vlag = slbd * (1.0 - slbd);
            isbd = ilbd;
            const double temp = subd * (1.0 - subd);
            if (std::fabs(temp) > std::fabs(vlag)) {
                step = subd;
                vlag = temp;
                isbd = iubd;
            }
            if (subd > 0.5 && std::fabs(vlag) < 0.25) {
                step = 0.5;
                vlag = 0.25;
                isbd = 0;
            }
            vlag *= dderiv;
        }

        // Predicted denominator alpha beta + tau^2 of the move to this point.
        const double temp = step * (1.0 - step) * distsq;
        const double predsq = vlag * vlag * (vlag * vlag + 0.5 * alpha * temp * temp);
        if (predsq > presav) {
            presav = predsq;
            ksav = k;
            stpsav = step;
            ibdsav = isbd;
        }
    }

    for (int i = 1; i <= n; ++i) {
        if (ksav == 0) {
            xnew(i) = xopt(i);
        } else {
            const double temp = xopt(i) + stpsav * (xpt(ksav, i) - xopt(i));
            xnew(i) = std::max(sl(i), std::min(su(i), temp));
        }
    }
    if (ibdsav < 0) xnew(-ibdsav) = sl(-ibdsav);
    if (ibdsav > 0) xnew(ibdsav) = su(ibdsav);

    // Constrained Cauchy steps of the Lagrange function and of its negative.
    enum : char { kNeverFree = 0, kFree = 1, kFixed = 2 };
    std::vector<char> state(static_cast<std::size_t>(n) + 1, kNeverFree);
    double csave = 0.0;
    for (int pass = 1; pass <= 2; ++pass) {
        double wfixsq = 0.0;
        double ggfree = 0.0;
        for (int i = 1; i <= n; ++i) {
            w(i) = 0.0;
            state[static_cast<std::size_t>(i)] = kNeverFree;
            const double tempa = std::min(xopt(i) - sl(i), glag(i));
            const double tempb = std::max(xopt(i) - su(i), glag(i));
            if (tempa > 0.0 || tempb < 0.0) {
                state[static_cast<std::size_t>(i)] = kFree;
                ggfree += glag(i) * glag(i);
            }
        }
        if (ggfree == 0.0) {
            cauchy = 0.0;
            return;
        }

        // Steepest descent of length adelt over the free variables; those
        // that would leave the box are held on their bound and the length of
        // the rest recomputed.
        double step = 0.0;
        for (;;) {
            const double room = adelt * adelt - wfixsq;
            if (room <= 0.0) break;
            const double wsqsav = wfixsq;
            step = std::sqrt(room / ggfree);
            ggfree = 0.0;
            for (int i = 1; i <= n; ++i) {
                if (state[static_cast<std::size_t>(i)] != kFree) continue;
                const double temp = xopt(i) - step * glag(i);
                if (temp <= sl(i)) {
                    state[static_cast<std::size_t>(i)] = kFixed;
                    w(i) = sl(i) - xopt(i);
                    wfixsq += w(i) * w(i);
                } else if (temp >= su(i)) {
                    state[static_cast<std::size_t>(i)] = kFixed;
                    w(i) = su(i) - xopt(i);
                    wfixsq += w(i) * w(i);
                } else {
                    ggfree += glag(i) * glag(i);
                }
            }
            if (!(wfixsq > wsqsav && ggfree > 0.0)) break;
        }

        double gw = 0.0;
        for (int i = 1; i <= n; ++i) {
            switch (state[static_cast<std::size_t>(i)]) {
                case kFree:
                    w(i) = -step * glag(i);
                    xalt(i) = std::max(sl(i), std::min(su(i), xopt(i) + w(i)));
                    break;
                case kNeverFree:
                    xalt(i) = xopt(i);
                    break;
                default:
                    xalt(i) = glag(i) > 0.0 ? sl(i) : su(i);
                    break;
            }
            gw += glag(i) * w(i);
        }

        // Curvature of the Lagrange function (of its negative in the second
        // pass) along the step; a shorter step when that gives a larger value.
        double curv = 0.0;
        for (int k = 1; k <= npt; ++k) {
            double temp = 0.0;
            for (int j = 1; j <= n; ++j) temp += xpt(k, j) * w(j);
            curv += hcol(k) * temp * temp;
        }
        if (pass == 2) curv = -curv;
        if (curv > -gw && curv < -(1.0 + std::sqrt(2.0)) * gw) {
            const double scale = -gw / curv;
            for (int i = 1; i <= n; ++i) xalt(i) = std::max(sl(i), std::min(su(i), xopt(i) + scale * w(i)));
            const double half = 0.5 * gw * scale;
            cauchy = half * half;
        } else {
            const double temp = gw + 0.5 * curv;
            cauchy = temp * temp;
        }

        if (pass == 1) {
            for (int i = 1; i <= n; ++i) {
                glag(i) = -glag(i);
                w(n + i) = xalt(i);
            }
            csave = cauchy;
        }
    }
    if (csave > cauchy) {
        for (int i = 1; i <= n; ++i) xalt(i) = w(n + i);
        cauchy = csave;
    }
}

}  // namespace oilgem
