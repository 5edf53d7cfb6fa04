// Trust-region step of the bound-constrained minimiser.
#include "optimisers/bobyqa_trstep.hpp"

#include <algorithm>
#include <cmath>

#include "optimisers/bobyqa_model.hpp"

namespace oilgem {

namespace {

// Model reduction of the rotation d(theta) = cos(theta) d + sin(theta) s of
// the step's free part, written with t = tan(theta/2) (so 1 - cos = t sin):
// sin * [ t d.g - s.g - sin (s.Hs + t (t d.Hd - 2 d.Hs))/2 ],
// g the model gradient at the current step.
double rotation_reduction(double t, double sth, double dredg, double sredg, double dhd, double dhs,
                          double shs) {
    const double curv = shs + t * (t * dhd - dhs - dhs);
    return sth * (t * dredg - sredg - 0.5 * sth * curv);
}

}  // namespace

void bobyqa_trstep(int n, int npt, BobyqaMat xpt, BobyqaVec xopt, BobyqaVec gopt, BobyqaVec hq,
                   BobyqaVec pq, BobyqaVec sl, BobyqaVec su, double delta, BobyqaVec xnew, BobyqaVec d,
                   BobyqaVec gnew, BobyqaVec xbdi, BobyqaVec s, BobyqaVec hs, BobyqaVec hred, double& dsq,
                   double& crvmin) {
    // Variables on a bound whose gradient pushes them out of the box are
    // held there from the start.
    int nact = 0;
    for (int i = 1; i <= n; ++i) {
        xbdi(i) = 0.0;
        if (xopt(i) <= sl(i)) {
            if (gopt(i) >= 0.0) xbdi(i) = -1.0;
        } else if (xopt(i) >= su(i)) {
            if (gopt(i) <= 0.0) xbdi(i) = 1.0;
        }
        if (xbdi(i) != 0.0) ++nact;
        d(i) = 0.0;
        gnew(i) = gopt(i);
    }
    double delsq = delta * delta;
    double qred = 0.0;
    crvmin = -1.0;

    // Truncated conjugate gradients on the free variables.
    bool on_boundary = false;  // go on with rotations on the trust-region boundary
    {
        int iterc = 0;
        int itermax = 0;
        double beta = 0.0;
        double gredsq = 0.0;
        for (;;) {
            double stepsq = 0.0;
            for (int i = 1; i <= n; ++i) {
                if (xbdi(i) != 0.0)
                    s(i) = 0.0;
                else if (beta == 0.0)
                    s(i) = -gnew(i);
                else
                    s(i) = beta * s(i) - gnew(i);
                stepsq += s(i) * s(i);
            }
            if (stepsq == 0.0) break;
            if (beta == 0.0) {
                gredsq = stepsq;
                itermax = iterc + n - nact;
            }
            if (gredsq * delsq <= 1.0e-4 * qred * qred) break;

            bobyqa_hess_times(n, npt, xpt, hq, pq, s, hs);
            double resid = delsq;
            double ds = 0.0;
            double shs = 0.0;
            for (int i = 1; i <= n; ++i) {
                if (xbdi(i) == 0.0) {
                    resid -= d(i) * d(i);
                    ds += s(i) * d(i);
                    shs += s(i) * hs(i);
                }
            }
            if (resid <= 0.0) {
                crvmin = 0.0;
                on_boundary = true;
                break;
            }
            // Distance along s to the trust-region boundary (the positive
            // root of |d + a s|^2 = delsq over the free part, in the form
            // that avoids cancellation).
            const double root = std::sqrt(stepsq * resid + ds * ds);
            const double blen = ds < 0.0 ? (root - ds) / stepsq : resid / (root + ds);
            double stplen = blen;
            if (shs > 0.0) stplen = std::min(blen, gredsq / shs);

            // The first bound met along s.
            int iact = 0;
            for (int i = 1; i <= n; ++i) {
                if (s(i) != 0.0) {
                    const double temp = s(i) > 0.0 ? (su(i) - d(i) - xopt(i)) / s(i) : (sl(i) - d(i) - xopt(i)) / s(i);
                    if (temp < stplen) {
                        stplen = temp;
                        iact = i;
                    }
                }
            }

            double sdec = 0.0;
            double ggsav = gredsq;
            if (stplen > 0.0) {
                ++iterc;
                const double curv = shs / stepsq;
                if (iact == 0 && curv > 0.0) crvmin = crvmin == -1.0 ? curv : std::min(crvmin, curv);
                ggsav = gredsq;
                gredsq = 0.0;
                for (int i = 1; i <= n; ++i) {
                    gnew(i) += stplen * hs(i);
                    if (xbdi(i) == 0.0) gredsq += gnew(i) * gnew(i);
                    d(i) += stplen * s(i);
                }
                sdec = std::max(stplen * (ggsav - 0.5 * stplen * shs), 0.0);
                qred += sdec;
            }

            if (iact > 0) {
                // Hold the variable on the bound it reached and restart;
                // when the held part of the step fills the trust region,
                // rotate the step instead (crvmin keeps the curvature met).
                ++nact;
                xbdi(iact) = s(iact) < 0.0 ? -1.0 : 1.0;
                delsq -= d(iact) * d(iact);
                if (delsq <= 0.0) {
                    on_boundary = true;
                    break;
                }
                beta = 0.0;
                continue;
            }
            if (stplen < blen) {
                // An interior minimum along s.
                if (iterc == itermax) break;
                if (sdec <= 0.01 * qred) break;
                beta = gredsq / ggsav;
                continue;
            }
            crvmin = 0.0;
            on_boundary = true;
            break;
        }
    }

    // Rotations of the step on the trust-region boundary.
    while (on_boundary && nact < n - 1) {
        double dredsq = 0.0;
        double dredg = 0.0;
        double gredsq = 0.0;
        for (int i = 1; i <= n; ++i) {
            if (xbdi(i) == 0.0) {
                dredsq += d(i) * d(i);
                dredg += d(i) * gnew(i);
                gredsq += gnew(i) * gnew(i);
                s(i) = d(i);
            } else {
                s(i) = 0.0;
            }
        }
        bobyqa_hess_times(n, npt, xpt, hq, pq, s, hred);

        bool restart = false;
        for (;;) {
            double temp = gredsq * dredsq - dredg * dredg;
            if (temp <= 1.0e-4 * qred * qred) {
                on_boundary = false;
                break;
            }
            // Direction in the plane of the step and the gradient,
            // orthogonal to the step and as long as it, pointing downhill.
            temp = std::sqrt(temp);
            const double rtemp = 1.0 / temp;
            for (int i = 1; i <= n; ++i) s(i) = xbdi(i) == 0.0 ? (dredg * d(i) - dredsq * gnew(i)) * rtemp : 0.0;
            const double sredg = -temp;

            // Bound on t = tan(theta/2) that keeps every free variable in the
            // box; a free variable already on a bound is held there instead.
            double angbd = 1.0;
            int iact = 0;
            double xsav = 0.0;
            for (int i = 1; i <= n && !restart; ++i) {
                if (xbdi(i) != 0.0) continue;
                const double tempa = xopt(i) + d(i) - sl(i);
                const double tempb = su(i) - (xopt(i) + d(i));
                if (tempa <= 0.0) {
                    ++nact;
                    xbdi(i) = -1.0;
                    restart = true;
                } else if (tempb <= 0.0) {
                    ++nact;
                    xbdi(i) = 1.0;
                    restart = true;
                } else {
                    const double ssq = d(i) * d(i) + s(i) * s(i);
                    const double lo = xopt(i) - sl(i);
                    double t = ssq - lo * lo;
                    if (t > 0.0) {
                        t = std::sqrt(t) - s(i);
                        if (angbd * t > tempa) {
                            angbd = tempa / t;
                            iact = i;
                            xsav = -1.0;
                        }
                    }
                    const double up = su(i) - xopt(i);
                    t = ssq - up * up;
                    if (t > 0.0) {
                        t = std::sqrt(t) + s(i);
                        if (angbd * t > tempb) {
                            angbd = tempb / t;
                            iact = i;
                            xsav = 1.0;
                        }
                    }
                }
            }
            if (restart) break;

            bobyqa_hess_times(n, npt, xpt, hq, pq, s, hs);
            double shs = 0.0;
            double dhs = 0.0;
            double dhd = 0.0;
            for (int i = 1; i <= n; ++i) {
                if (xbdi(i) == 0.0) {
                    shs += s(i) * hs(i);
                    dhs += d(i) * hs(i);
                    dhd += d(i) * hred(i);
                }
            }

            // Sample the reduction at equally spaced t in (0, angbd].
            const int iu = static_cast<int>(17.0 * angbd + 3.1);
            double redmax = 0.0;
            double redsav = 0.0;  // reduction at the previous sample (0 at t = 0)
            double rdprev = 0.0;
            double rdnext = 0.0;
            int isav = 0;
            for (int i = 1; i <= iu; ++i) {
                const double angt = angbd * i / iu;
                const double sth = 2.0 * angt / (1.0 + angt * angt);
                const double rednew = rotation_reduction(angt, sth, dredg, sredg, dhd, dhs, shs);
                if (rednew > redmax) {
                    redmax = rednew;
                    isav = i;
                    rdprev = redsav;
                } else if (i == isav + 1) {
                    rdnext = rednew;
                }
                redsav = rednew;
            }
            if (isav == 0) {
                on_boundary = false;
                break;
            }
            // Refine by the parabola through the best sample and its
            // neighbours, unless the best is the last sample.
            double angt = angbd;
            if (isav < iu) {
                const double r = (rdnext - rdprev) / (redmax + redmax - rdprev - rdnext);
                angt = angbd * (isav + 0.5 * r) / iu;
            }
            const double cth = (1.0 - angt * angt) / (1.0 + angt * angt);
            const double sth = 2.0 * angt / (1.0 + angt * angt);
            const double sdec = rotation_reduction(angt, sth, dredg, sredg, dhd, dhs, shs);
            if (sdec <= 0.0) {
                on_boundary = false;
                break;
            }

            dredg = 0.0;
            gredsq = 0.0;
            for (int i = 1; i <= n; ++i) {
                gnew(i) += (cth - 1.0) * hred(i) + sth * hs(i);
                if (xbdi(i) == 0.0) {
                    d(i) = cth * d(i) + sth * s(i);
                    dredg += d(i) * gnew(i);
                    gredsq += gnew(i) * gnew(i);
                }
                hred(i) = cth * hred(i) + sth * hs(i);
            }
            qred += sdec;
            if (iact > 0 && isav == iu) {
                // The rotation stopped on a bound: hold that variable there.
                ++nact;
                xbdi(iact) = xsav;
                restart = true;
                break;
            }
            if (sdec <= 0.01 * qred) {
                on_boundary = false;
                break;
            }
        }
        if (!restart) break;
    }

    // The trial point, exactly on the bounds of the held variables.
    dsq = 0.0;
    for (int i = 1; i <= n; ++i) {
        xnew(i) = std::max(std::min(xopt(i) + d(i), su(i)), sl(i));
        if (xbdi(i) == -1.0) xnew(i) = sl(i);
        if (xbdi(i) == 1.0) xnew(i) = su(i);
        d(i) = xnew(i) - xopt(i);
        dsq += d(i) * d(i);
    }
}

}  // namespace oilgem
