// Main iteration of the bound-constrained minimiser.
#include "optimisers/bobyqa_iterate.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "optimisers/bobyqa_altstep.hpp"
#include "optimisers/bobyqa_console.hpp"
#include "optimisers/bobyqa_initmodel.hpp"
#include "optimisers/bobyqa_lagrange.hpp"
#include "optimisers/bobyqa_model.hpp"
#include "optimisers/bobyqa_replace.hpp"
#include "optimisers/bobyqa_rescue.hpp"
#include "optimisers/bobyqa_shift.hpp"
#include "optimisers/bobyqa_trstep.hpp"
#include "optimisers/bobyqa_update.hpp"

namespace oilgem {

namespace {

// The stages of the iteration; each names where control goes next.
enum class Stage {
    RefreshGradient,  // move the model gradient to the best point
    TrustRegion,      // trust-region step
    ShiftBase,        // move the base point when the best point is far from it
    Geometry,         // alternative step for point knew
    Denominator,      // Lagrange values, beta and the point to replace
    Rescue,           // rebuild the interpolation set
    NewValue,         // evaluate F, update model and inverse matrix
    FarPoint,         // look for a far interpolation point to move
    ReduceRho,        // next trust-region scale, or the last value
    Finish,
};

double dot(int n, BobyqaVec a, BobyqaVec b) {
    double s = 0.0;
    for (int i = 1; i <= n; ++i) s += a(i) * b(i);
    return s;
}

// Squared distance of row k of xpt from v.
double row_distsq(int n, BobyqaMat xpt, int k, BobyqaVec v) {
    double s = 0.0;
    for (int j = 1; j <= n; ++j) {
        const double t = xpt(k, j) - v(j);
        s += t * t;
    }
    return s;
}

// Squared norm of g projected on the bounds that the point xo touches: a
// component pushing out of the box counts as zero.
double projected_sq(int n, BobyqaVec g, BobyqaVec xo, BobyqaVec sl, BobyqaVec su) {
    double s = 0.0;
    for (int i = 1; i <= n; ++i) {
        double gi = g(i);
        if (xo(i) == sl(i)) gi = std::min(0.0, gi);
        if (xo(i) == su(i)) gi = std::max(0.0, gi);
        s += gi * gi;
    }
    return s;
}

}  // namespace

void bobyqa_iterate(int n, int npt, Vec& x, const Vec& xl, const Vec& xu, double rhobeg, double rhoend,
                    int iprint, int maxfun, BobyqaVec xbase, BobyqaMat xpt, BobyqaVec fval, BobyqaVec xopt,
                    BobyqaVec gopt, BobyqaVec hq, BobyqaVec pq, BobyqaMat bmat, BobyqaMat zmat, int ndim,
                    BobyqaVec sl, BobyqaVec su, BobyqaVec xnew, BobyqaVec xalt, BobyqaVec d, BobyqaVec vlag,
                    BobyqaVec w, const BobyqaCalfun& calfun, textio::Console& out,
                    const BobyqaRescueObserver& after_rescue) {
    const int nptm = npt - n - 1;
    // Pieces of the scratch handed to the inner routines.
    auto scratch = [&](int pos, int len) { return BobyqaVec(w.data() + (pos - 1), len); };
    BobyqaVec gnew = scratch(1, n);  // model gradient at the trust-region trial point

    auto best_point = [&]() {
        std::vector<double> v(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) v[static_cast<std::size_t>(i - 1)] = xbase(i) + xopt(i);
        return v;
    };

    int nf = 0;
    int kopt = 0;
    bobyqa_initmodel(n, npt, x, xl, xu, rhobeg, iprint, maxfun, xbase, xpt, fval, gopt, hq, pq, bmat, zmat,
                     ndim, sl, su, nf, kopt, calfun, out);
    for (int i = 1; i <= n; ++i) xopt(i) = xpt(kopt, i);
    double xoptsq = dot(n, xopt, xopt);
    double fsave = fval(1);
    double f = fval(kopt);

    double rho = rhobeg;
    double delta = rho;
    int nresc = nf;       // values at the last rescue
    int ntrits = 0;       // trust-region iterations in a row (-1 short step, 0 geometry step)
    double diffa = 0.0;   // the last three errors of the model's prediction
    double diffb = 0.0;
    double diffc = 0.0;
    int itest = 0;        // consecutive iterations favouring the least-norm model
    int nfsav = nf;
    int kbase = 1;        // gopt is the gradient at this point's position until kopt differs from it

    int knew = 0;
    double adelt = 0.0;
    double alpha = 0.0;
    double cauchy = 0.0;
    double beta = 0.0;
    double denom = 0.0;
    double dnorm = 0.0;
    double dsq = 0.0;
    double crvmin = 0.0;
    double ratio = 0.0;
    double distsq = 0.0;

    // After a rebuild of the interpolation set, the observer sees the model
    // once its gradient is at the best point again.
    bool rescued = false;
    auto report_rescue = [&]() {
        if (!rescued) return;
        rescued = false;
        if (after_rescue) after_rescue(BobyqaModelState{n, npt, kopt, xpt, fval, xopt, gopt, hq, pq});
    };

    // Lagrange values and beta of the move from the best point by d (the
    // step section).
    auto lagrange_and_beta = [&]() {
        bobyqa_lagrange_values(n, npt, xpt, xopt, xoptsq, bmat, zmat, d, kopt, vlag, beta, scratch(1, 2 * npt));
    };

    // The point to replace by a trust-region trial point: the largest
    // denominator weighted by the distance from `centre` (the best point,
    // or the trial point once it is the better); kopt takes part only when
    // include_kopt. Returns false when the choice fails the cancellation test
    // (knew and denom are then left as they are).
    auto choose_knew = [&](BobyqaVec centre, bool include_kopt) {
        const double delsq = delta * delta;
        double scaden = 0.0;
        double biglsq = 0.0;
        int kbest = 0;
        double denbest = 0.0;
        for (int k = 1; k <= npt; ++k) {
            if (k == kopt && !include_kopt) continue;
            double hdiag = 0.0;
            for (int jj = 1; jj <= nptm; ++jj) hdiag += zmat(k, jj) * zmat(k, jj);
            const double den = beta * hdiag + vlag(k) * vlag(k);
            const double dk = row_distsq(n, xpt, k, centre) / delsq;
            const double temp = std::max(1.0, dk * dk);
            if (temp * den > scaden) {
                scaden = temp * den;
                kbest = k;
                denbest = den;
            }
            biglsq = std::max(biglsq, temp * vlag(k) * vlag(k));
        }
        if (scaden <= 0.5 * biglsq) return false;
        knew = kbest;
        denom = denbest;
        return true;
    };

    // A denominator lost to cancellation: rebuild the interpolation set,
    // unless no value has come since the last rebuild.
    auto rescue_or_cancel = [&]() {
        if (nf > nresc) return Stage::Rescue;
        if (iprint >= 1) bobyqa_print_cancellation(out);
        return Stage::Finish;
    };

    Stage stage = Stage::RefreshGradient;
    if (nf < npt) {
        if (iprint >= 1) bobyqa_print_maxfun_reached(out);
        stage = Stage::Finish;
    }

    bool running = true;
    while (running) {
        switch (stage) {
            case Stage::RefreshGradient: {
                if (kopt != kbase) {
                    bobyqa_add_explicit_times(n, hq, xopt, gopt);
                    if (nf > npt) bobyqa_add_implicit_times(n, npt, xpt, pq, xopt, gopt);
                }
                stage = Stage::TrustRegion;
                break;
            }

            case Stage::TrustRegion: {
                report_rescue();
                bobyqa_trstep(n, npt, xpt, xopt, gopt, hq, pq, sl, su, delta, xnew, d, gnew,
                              scratch(n + 2, n), scratch(2 * n + 2, n), scratch(3 * n + 2, n),
                              scratch(4 * n + 2, n), dsq, crvmin);
                dnorm = std::min(delta, std::sqrt(dsq));
                if (dnorm < 0.5 * rho) {
                    // A short step: improve the geometry, or reduce rho when
                    // the model is accurate enough that rho is the limit.
                    ntrits = -1;
                    distsq = (10.0 * rho) * (10.0 * rho);
                    if (nf <= nfsav + 2) {
                        stage = Stage::FarPoint;
                        break;
                    }
                    const double errbig = std::max(diffa, std::max(diffb, diffc));
                    const double frhosq = 0.125 * rho * rho;
                    if (crvmin > 0.0 && errbig > frhosq * crvmin) {
                        stage = Stage::FarPoint;
                        break;
                    }
                    const double bdtol = errbig / rho;
                    bool far = false;
                    for (int j = 1; j <= n && !far; ++j) {
                        double bdtest = bdtol;
                        if (xnew(j) == sl(j)) bdtest = gnew(j);
                        if (xnew(j) == su(j)) bdtest = -gnew(j);
                        if (bdtest < bdtol) {
                            double curv = hq(bobyqa_packed(j, j));
                            for (int k = 1; k <= npt; ++k) curv += pq(k) * (xpt(k, j) * xpt(k, j));
                            bdtest = bdtest + (0.5 * curv) * rho;
                            if (bdtest < bdtol) far = true;
                        }
                    }
                    stage = far ? Stage::FarPoint : Stage::ReduceRho;
                    break;
                }
                ++ntrits;
                stage = Stage::ShiftBase;
                break;
            }

            case Stage::ShiftBase: {
                if (dsq <= 1.0e-3 * xoptsq)
                    bobyqa_shift_base(n, npt, xbase, xpt, xopt, xoptsq, pq, hq, bmat, zmat, xnew, sl, su,
                                      scratch(1, 2 * npt + n));
                stage = ntrits == 0 ? Stage::Geometry : Stage::Denominator;
                break;
            }

            case Stage::Geometry: {
                report_rescue();
                // The npt weights at n+2 end at ndim+1, so the 2n work
                // vector starts one place later.
                bobyqa_altstep(n, npt, xpt, xopt, bmat, zmat, ndim, sl, su, kopt, knew, adelt, xnew, xalt, alpha,
                               cauchy, scratch(1, n), scratch(n + 2, npt), scratch(ndim + 2, 2 * n));
                for (int i = 1; i <= n; ++i) d(i) = xnew(i) - xopt(i);
                stage = Stage::Denominator;
                break;
            }

            case Stage::Denominator: {
                lagrange_and_beta();
                if (ntrits == 0) {
                    const double tau = vlag(knew);
                    denom = tau * tau + alpha * beta;
                    if (denom < cauchy && cauchy > 0.0) {
                        for (int i = 1; i <= n; ++i) {
                            xnew(i) = xalt(i);
                            d(i) = xnew(i) - xopt(i);
                        }
                        cauchy = 0.0;
                        break;  // the same stage again, for the Cauchy point
                    }
                    if (denom <= 0.5 * tau * tau) {
                        stage = rescue_or_cancel();
                        break;
                    }
                } else if (!choose_knew(xopt, false)) {
                    stage = rescue_or_cancel();
                    break;
                }
                stage = Stage::NewValue;
                break;
            }

            case Stage::Rescue: {
                nfsav = nf;
                kbase = kopt;
                bobyqa_rescue(n, npt, x, xl, xu, iprint, maxfun, xbase, xpt, fval, xopt, gopt, hq, pq, bmat, zmat,
                              ndim, sl, su, nf, delta, kopt, vlag, BobyqaMat(w.data(), 2, n),
                              scratch(2 * n + 2, npt), scratch(ndim + n + 2, 2 * npt + n - 1), calfun, out);
                xoptsq = 0.0;
                if (kopt != kbase) {
                    for (int i = 1; i <= n; ++i) xopt(i) = xpt(kopt, i);
                    xoptsq = dot(n, xopt, xopt);
                }
                if (nf < 0) {
                    nf = maxfun;
                    if (iprint >= 1) bobyqa_print_maxfun_reached(out);
                    stage = Stage::Finish;
                    break;
                }
                nresc = nf;
                rescued = true;
                if (nfsav < nf) {
                    nfsav = nf;
                    stage = Stage::RefreshGradient;
                } else {
                    stage = ntrits > 0 ? Stage::TrustRegion : Stage::Geometry;
                }
                break;
            }

            case Stage::NewValue: {
                bobyqa_place_point(n, x, xl, xu, xbase, [&](int i) { return xnew(i); }, sl, su);
                if (nf >= maxfun) {
                    if (iprint >= 1) bobyqa_print_maxfun_reached(out);
                    stage = Stage::Finish;
                    break;
                }
                ++nf;
                calfun(n, x, f);
                if (iprint == 3) bobyqa_print_function_value(out, nf, f, bobyqa_leading(n, x), BobyqaCaller::Iterate);
                if (ntrits == -1) {
                    fsave = f;
                    stage = Stage::Finish;
                    break;
                }

                // Predicted change of the model and its error.
                const double fopt = fval(kopt);
                BobyqaVec hd = scratch(2 * ndim + 1, n);
                bobyqa_hess_times(n, npt, xpt, hq, pq, d, hd);
                // g.d + d.Hd/2 as one sum over the components.
                double vquad = 0.0;
                for (int j = 1; j <= n; ++j) vquad += gopt(j) * d(j) + 0.5 * d(j) * hd(j);
                const double diff = f - fopt - vquad;
                diffc = diffb;
                diffb = diffa;
                diffa = std::fabs(diff);
                if (dnorm > rho) nfsav = nf;

                if (ntrits > 0) {
                    if (vquad >= 0.0) {
                        if (iprint >= 1) bobyqa_print_no_model_reduction(out);
                        stage = Stage::Finish;
                        break;
                    }
                    // New trust radius from the agreement of F and the model.
                    ratio = (f - fopt) / vquad;
                    if (ratio <= 0.1)
                        delta = std::min(0.5 * delta, dnorm);
                    else if (ratio <= 0.7)
                        delta = std::max(0.5 * delta, dnorm);
                    else
                        delta = std::max(0.5 * delta, 2.0 * dnorm);
                    if (delta <= 1.5 * rho) delta = rho;

                    // A better point may pick another point to replace.
                    if (f < fopt) choose_knew(xnew, true);
                }

                // Inverse matrix and model for point knew moved to xnew.
                bobyqa_update(n, npt, bmat, zmat, ndim, vlag, beta, denom, knew, scratch(1, ndim));
                bobyqa_replace_point(n, npt, knew, f, diff, xnew, d, xpt, fval, gopt, hq, pq, bmat, zmat, kopt, xopt,
                                     xoptsq, scratch(ndim + 1, npt + n));

                if (ntrits > 0) {
                    // Would the least-Frobenius-norm interpolant of the
                    // current values be the better model? Compare the
                    // projected gradients at the best point.
                    for (int k = 1; k <= npt; ++k) {
                        vlag(k) = fval(k) - fval(kopt);
                        w(k) = 0.0;
                    }
                    for (int jj = 1; jj <= nptm; ++jj) {
                        double s = 0.0;
                        for (int k = 1; k <= npt; ++k) s += zmat(k, jj) * vlag(k);
                        for (int k = 1; k <= npt; ++k) w(k) += s * zmat(k, jj);
                    }
                    // Its gradient: one sum over the points of both terms,
                    // with c_k (y_k . xopt) in w(npt+1..2npt).
                    for (int k = 1; k <= npt; ++k) {
                        double yx = 0.0;
                        for (int j = 1; j <= n; ++j) yx += xpt(k, j) * xopt(j);
                        w(npt + k) = w(k) * yx;
                    }
                    BobyqaVec gint = scratch(2 * npt + 1, n);
                    for (int i = 1; i <= n; ++i) {
                        double s = 0.0;
                        for (int k = 1; k <= npt; ++k) s = s + bmat(k, i) * vlag(k) + xpt(k, i) * w(npt + k);
                        gint(i) = s;
                    }
                    const double gqsq = projected_sq(n, gopt, xopt, sl, su);
                    const double gisq = projected_sq(n, gint, xopt, sl, su);
                    ++itest;
                    if (gqsq < 10.0 * gisq) itest = 0;
                    if (itest >= 3) {
                        for (int i = 1; i <= n; ++i) gopt(i) = gint(i);
                        for (int k = 1; k <= npt; ++k) pq(k) = w(k);
                        for (int ih = 1; ih <= n * (n + 1) / 2; ++ih) hq(ih) = 0.0;
                        itest = 0;
                    }
                }

                if (ntrits == 0 || f <= fopt + 0.1 * vquad) {
                    stage = Stage::TrustRegion;
                    break;
                }
                distsq = std::max((2.0 * delta) * (2.0 * delta), (10.0 * rho) * (10.0 * rho));
                stage = Stage::FarPoint;
                break;
            }

            case Stage::FarPoint: {
                knew = 0;
                for (int k = 1; k <= npt; ++k) {
                    const double sum = row_distsq(n, xpt, k, xopt);
                    if (sum > distsq) {
                        knew = k;
                        distsq = sum;
                    }
                }
                if (knew > 0) {
                    const double dist = std::sqrt(distsq);
                    if (ntrits == -1) {
                        delta = std::min(0.1 * delta, 0.5 * dist);
                        if (delta <= 1.5 * rho) delta = rho;
                    }
                    ntrits = 0;
                    adelt = std::max(std::min(0.1 * dist, delta), rho);
                    dsq = adelt * adelt;
                    stage = Stage::ShiftBase;
                } else if (ntrits == -1) {
                    stage = Stage::ReduceRho;
                } else if (ratio > 0.0 || std::max(delta, dnorm) > rho) {
                    stage = Stage::TrustRegion;
                } else {
                    stage = Stage::ReduceRho;
                }
                break;
            }

            case Stage::ReduceRho: {
                if (rho > rhoend) {
                    delta = 0.5 * rho;
                    ratio = rho / rhoend;
                    if (ratio <= 16.0)
                        rho = rhoend;
                    else if (ratio <= 250.0)
                        rho = std::sqrt(ratio) * rhoend;
                    else
                        rho = 0.1 * rho;
                    delta = std::max(delta, rho);
                    if (iprint >= 2) bobyqa_print_new_rho(out, rho, nf, fval(kopt), best_point(), iprint);
                    ntrits = 0;
                    nfsav = nf;
                    stage = Stage::TrustRegion;
                } else {
                    // rho has reached rhoend: one last value at the short
                    // step's trial point, if the last step was short.
                    stage = ntrits == -1 ? Stage::NewValue : Stage::Finish;
                }
                break;
            }

            case Stage::Finish: {
                if (fval(kopt) <= fsave) {
                    bobyqa_place_point(n, x, xl, xu, xbase, [&](int i) { return xopt(i); }, sl, su);
                    f = fval(kopt);
                }
                if (iprint >= 1) bobyqa_print_return(out, nf, f, bobyqa_leading(n, x));
                running = false;
                break;
            }
        }
    }
}

}  // namespace oilgem
