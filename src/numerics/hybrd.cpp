// Powell's hybrid method for F(x) = 0; see hybrd.hpp.
#include "numerics/hybrd.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace oilgem {

namespace {

// Machine precision 2^-52.
constexpr double epsmch = std::numeric_limits<double>::epsilon();
// Square roots of the smallest normal and of the largest double: squares of
// magnitudes between them neither underflow nor overflow.
constexpr double rdwarf = 1.4916681462400413e-154;
constexpr double rgiant = 1.3407807929942596e154;
// Largest double, used to decide how a rotation is stored.
constexpr double giant = std::numeric_limits<double>::max();

// Givens rotation that keeps a and eliminates b (b != 0), with the number
// tau from which r1mpyq recovers it.
void givens(double a, double b, double& cos, double& sin, double& tau) {
    if (std::fabs(a) >= std::fabs(b)) {
        const double tan = b / a;
        cos = 0.5 / std::sqrt(0.25 + 0.25 * (tan * tan));
        sin = cos * tan;
        tau = sin;
    } else {
        const double cotan = a / b;
        sin = 0.5 / std::sqrt(0.25 + 0.25 * (cotan * cotan));
        cos = sin * cotan;
        tau = 1.0;
        if (std::fabs(cos) * giant > 1.0) tau = 1.0 / cos;
    }
}

// The rotation stored as tau by givens().
void rotation_from_tau(double tau, double& cos, double& sin) {
    if (std::fabs(tau) > 1.0) {
        cos = 1.0 / tau;
        sin = std::sqrt(1.0 - cos * cos);
    } else {
        sin = tau;
        cos = std::sqrt(1.0 - sin * sin);
    }
}

// The iteration itself; arguments already checked.
void hybrd_iterate(const HybrdFcn& fcn, int n, Vec& x, Vec& fvec, double xtol,
                   int maxfev, int ml, int mu, double epsfcn, Vec& diag,
                   int mode, double factor, int& info, int& nfev, Mat& fjac,
                   Vec& r, Vec& qtf) {
    using namespace hybrd_detail;

    Vec rdiag(n), acnorm(n);  // diagonal of R, column norms of the Jacobian
    Vec p(n);                 // the trial step
    Vec xtrial(n);            // x + p
    Vec ftrial(n);            // F(x + p)
    Vec scaled(n);            // diag times a vector, for its norm
    Vec lin(n);               // qtf + R p, the linear model of Q^T F(x + p)
    Vec bu(n), bv(n);         // the Broyden rank-one change R + bv bu^T
    Vec wv(n);                // rotations of the second sweep (r1updt)

    fcn(n, x.data(), fvec.data());
    nfev = 1;
    double fnorm = enorm(n, fvec.data());

    const int msum = std::min(ml + mu + 1, n);
    int iter = 1;
    int ncsuc = 0;
    int ncfail = 0;
    int nslow1 = 0;
    int nslow2 = 0;
    double delta = 0.0;
    double xnorm = 0.0;

    for (;;) {
        // A fresh Jacobian and its QR factors.
        bool jeval = true;
        fdjac1(fcn, n, x, fvec, fjac, ml, mu, epsfcn);
        nfev = nfev + msum;
        qrfac(n, n, fjac, rdiag, acnorm);

        if (iter == 1) {
            if (mode == 1) {
                for (int j = 1; j <= n; ++j) diag(j) = acnorm(j) == 0.0 ? 1.0 : acnorm(j);
            }
            for (int j = 1; j <= n; ++j) scaled(j) = diag(j) * x(j);
            xnorm = enorm(n, scaled.data());
            delta = factor * xnorm;
            if (delta == 0.0) delta = factor;
        }

        // qtf = Q^T fvec by the stored Householder reflections.
        for (int i = 1; i <= n; ++i) qtf(i) = fvec(i);
        for (int j = 1; j <= n; ++j) {
            if (fjac(j, j) == 0.0) continue;
            double sum = 0.0;
            for (int i = j; i <= n; ++i) sum = sum + fjac(i, j) * qtf(i);
            const double temp = sum / fjac(j, j);
            for (int i = j; i <= n; ++i) qtf(i) = qtf(i) - temp * fjac(i, j);
        }

        // R into the packed rows of r.
        for (int i = 1; i <= n; ++i) {
            r(rpos(n, i, i)) = rdiag(i);
            for (int j = i + 1; j <= n; ++j) r(rpos(n, i, j)) = fjac(i, j);
        }

        qform(n, fjac);
        if (mode == 1) {
            for (int j = 1; j <= n; ++j) diag(j) = std::max(diag(j), acnorm(j));
        }

        for (;;) {
            // Trial step: the negative of the dogleg direction.
            dogleg(n, r, diag, qtf, delta, p);
            for (int j = 1; j <= n; ++j) {
                p(j) = -p(j);
                xtrial(j) = x(j) + p(j);
                scaled(j) = diag(j) * p(j);
            }
            const double pnorm = enorm(n, scaled.data());
            if (iter == 1) delta = std::min(delta, pnorm);

            fcn(n, xtrial.data(), ftrial.data());
            nfev = nfev + 1;
            const double fnorm1 = enorm(n, ftrial.data());

            // Actual and predicted relative reductions of the squared norm.
            double actred = -1.0;
            if (fnorm1 < fnorm) {
                const double q = fnorm1 / fnorm;
                actred = 1.0 - q * q;
            }
            for (int i = 1; i <= n; ++i) {
                double sum = 0.0;
                for (int j = i; j <= n; ++j) sum = sum + r(rpos(n, i, j)) * p(j);
                lin(i) = qtf(i) + sum;
            }
            const double linnorm = enorm(n, lin.data());
            double prered = 0.0;
            if (linnorm < fnorm) {
                const double q = linnorm / fnorm;
                prered = 1.0 - q * q;
            }
            double ratio = 0.0;
            if (prered > 0.0) ratio = actred / prered;

            // Trust-region bound.
            if (ratio < 0.1) {
                ncsuc = 0;
                ncfail = ncfail + 1;
                delta = 0.5 * delta;
            } else {
                ncfail = 0;
                ncsuc = ncsuc + 1;
                if (ratio >= 0.5 || ncsuc > 1) delta = std::max(delta, 2.0 * pnorm);
                if (std::fabs(ratio - 1.0) <= 0.1) delta = 2.0 * pnorm;
            }

            // A successful step is accepted.
            if (ratio >= 0.0001) {
                for (int j = 1; j <= n; ++j) {
                    x(j) = xtrial(j);
                    scaled(j) = diag(j) * x(j);
                    fvec(j) = ftrial(j);
                }
                xnorm = enorm(n, scaled.data());
                fnorm = fnorm1;
                iter = iter + 1;
            }

            // Progress counters.
            nslow1 = nslow1 + 1;
            if (actred >= 0.001) nslow1 = 0;
            if (jeval) nslow2 = nslow2 + 1;
            if (actred >= 0.1) nslow2 = 0;

            // Termination.
            if (delta <= xtol * xnorm || fnorm == 0.0) {
                info = 1;
                return;
            }
            if (nfev >= maxfev) info = 2;
            if (0.1 * std::max(0.1 * delta, pnorm) <= epsmch * xnorm) info = 3;
            if (nslow2 == 5) info = 4;
            if (nslow1 == 10) info = 5;
            if (info != 0) return;

            // Two failures in a row: recompute the Jacobian.
            if (ncfail == 2) break;

            // Broyden update of Q and R with the secant of this step.
            for (int j = 1; j <= n; ++j) {
                double sum = 0.0;
                for (int i = 1; i <= n; ++i) sum = sum + fjac(i, j) * ftrial(i);
                bv(j) = (sum - lin(j)) / pnorm;
                bu(j) = diag(j) * ((diag(j) * p(j)) / pnorm);
                if (ratio >= 0.0001) qtf(j) = sum;
            }
            r1updt(n, r, bu, bv, wv);
            r1mpyq(n, n, fjac.data(), fjac.rows(), bv, wv);
            r1mpyq(1, n, qtf.data(), 1, bv, wv);
            jeval = false;
        }
    }
}

void copy_in(Vec& to, const std::vector<double>& from, int n) {
    for (int i = 1; i <= n; ++i) to(i) = from[static_cast<std::size_t>(i - 1)];
}

void copy_out(std::vector<double>& to, const Vec& from, int n) {
    for (int i = 1; i <= n; ++i) to[static_cast<std::size_t>(i - 1)] = from(i);
}

}  // namespace

namespace hybrd_detail {

double enorm(int n, const double* x) {
    // Three sums: small magnitudes scaled by their running maximum x3max,
    // intermediate ones as they are, large ones scaled by x1max.
    double s1 = 0.0;
    double s2 = 0.0;
    double s3 = 0.0;
    double x1max = 0.0;
    double x3max = 0.0;
    const double agiant = rgiant / n;
    for (int i = 0; i < n; ++i) {
        const double xabs = std::fabs(x[i]);
        if (xabs > rdwarf && xabs < agiant) {
            s2 = s2 + xabs * xabs;
        } else if (xabs <= rdwarf) {
            if (xabs > x3max) {
                const double q = x3max / xabs;
                s3 = 1.0 + s3 * (q * q);
                x3max = xabs;
            } else if (xabs != 0.0) {
                const double q = xabs / x3max;
                s3 = s3 + q * q;
            }
        } else {
            if (xabs > x1max) {
                const double q = x1max / xabs;
                s1 = 1.0 + s1 * (q * q);
                x1max = xabs;
            } else {
                const double q = xabs / x1max;
                s1 = s1 + q * q;
            }
        }
    }
    if (s1 != 0.0) {
        // Large elements dominate; the intermediate sum enters scaled.
        return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
    }
    if (s2 != 0.0) {
        // Intermediate elements dominate; the small ones enter unscaled,
        // where they can lose only digits that do not count against s2.
        return std::sqrt(s2 + x3max * (x3max * s3));
    }
    return x3max * std::sqrt(s3);
}

void fdjac1(const HybrdFcn& fcn, int n, Vec& x, const Vec& fvec, Mat& fjac,
            int ml, int mu, double epsfcn) {
    const double eps = std::sqrt(std::max(epsfcn, epsmch));
    // Difference step for a coordinate at xj: relative, absolute at zero.
    auto step = [eps](double xj) {
        const double h = eps * std::fabs(xj);
        return h == 0.0 ? eps : h;
    };
    Vec fpert(n);  // F at the perturbed point
    const int msum = ml + mu + 1;
    if (msum >= n) {
        // Dense: one evaluation per column.
        for (int j = 1; j <= n; ++j) {
            const double temp = x(j);
            const double h = step(temp);
            x(j) = temp + h;
            fcn(n, x.data(), fpert.data());
            x(j) = temp;
            for (int i = 1; i <= n; ++i) fjac(i, j) = (fpert(i) - fvec(i)) / h;
        }
        return;
    }
    // Banded: columns msum apart do not share rows and are perturbed together.
    Vec xsave(n);
    for (int k = 1; k <= msum; ++k) {
        for (int j = k; j <= n; j += msum) {
            xsave(j) = x(j);
            x(j) = xsave(j) + step(xsave(j));
        }
        fcn(n, x.data(), fpert.data());
        for (int j = k; j <= n; j += msum) {
            x(j) = xsave(j);
            const double h = step(xsave(j));
            for (int i = 1; i <= n; ++i) {
                fjac(i, j) = 0.0;
                if (i >= j - mu && i <= j + ml) fjac(i, j) = (fpert(i) - fvec(i)) / h;
            }
        }
    }
}

void qrfac(int m, int n, Mat& a, Vec& rdiag, Vec& acnorm) {
    for (int j = 1; j <= n; ++j) {
        acnorm(j) = enorm(m, &a(1, j));
        rdiag(j) = acnorm(j);
    }
    const int minmn = std::min(m, n);
    for (int j = 1; j <= minmn; ++j) {
        // Householder vector that turns column j below the diagonal into
        // -ajnorm e_j.
        double ajnorm = enorm(m - j + 1, &a(j, j));
        if (ajnorm != 0.0) {
            if (a(j, j) < 0.0) ajnorm = -ajnorm;
            for (int i = j; i <= m; ++i) a(i, j) = a(i, j) / ajnorm;
            a(j, j) = a(j, j) + 1.0;
            // Apply the reflection to the later columns.
            for (int k = j + 1; k <= n; ++k) {
                double sum = 0.0;
                for (int i = j; i <= m; ++i) sum = sum + a(i, j) * a(i, k);
                const double temp = sum / a(j, j);
                for (int i = j; i <= m; ++i) a(i, k) = a(i, k) - temp * a(i, j);
            }
        }
        rdiag(j) = -ajnorm;
    }
}

void qform(int n, Mat& q) {
    // Clear the strict upper triangle (R), then multiply the reflections
    // together, the last one first.
    for (int j = 2; j <= n; ++j) {
        for (int i = 1; i <= j - 1; ++i) q(i, j) = 0.0;
    }
    Vec w(n);
    for (int k = n; k >= 1; --k) {
        for (int i = k; i <= n; ++i) {
            w(i) = q(i, k);
            q(i, k) = 0.0;
        }
        q(k, k) = 1.0;
        if (w(k) == 0.0) continue;
        for (int j = k; j <= n; ++j) {
            double sum = 0.0;
            for (int i = k; i <= n; ++i) sum = sum + q(i, j) * w(i);
            const double temp = sum / w(k);
            for (int i = k; i <= n; ++i) q(i, j) = q(i, j) - temp * w(i);
        }
    }
}

void dogleg(int n, const Vec& r, const Vec& diag, const Vec& qtb, double delta,
            Vec& x) {
    // Gauss-Newton point: R x = qtb by back substitution; a zero pivot is
    // replaced by a tiny multiple of its column's largest element.
    for (int j = n; j >= 1; --j) {
        double sum = 0.0;
        for (int i = j + 1; i <= n; ++i) sum = sum + r(rpos(n, j, i)) * x(i);
        double temp = r(rpos(n, j, j));
        if (temp == 0.0) {
            for (int i = 1; i <= j; ++i) temp = std::max(temp, std::fabs(r(rpos(n, i, j))));
            temp = epsmch * temp;
            if (temp == 0.0) temp = epsmch;
        }
        x(j) = (qtb(j) - sum) / temp;
    }

    Vec wa1(n), wa2(n);
    for (int j = 1; j <= n; ++j) wa2(j) = diag(j) * x(j);
    const double qnorm = enorm(n, wa2.data());
    if (qnorm <= delta) return;  // the Gauss-Newton point is inside

    // Scaled gradient direction g = R^T qtb / diag.
    for (int j = 1; j <= n; ++j) {
        double sum = 0.0;
        for (int i = 1; i <= j; ++i) sum = sum + r(rpos(n, i, j)) * qtb(i);
        wa1(j) = sum / diag(j);
    }
    const double gnorm = enorm(n, wa1.data());
    if (gnorm == 0.0) {
        // No gradient: the Gauss-Newton direction cut to the boundary.
        const double alpha = delta / qnorm;
        for (int j = 1; j <= n; ++j) x(j) = alpha * x(j);
        return;
    }

    // Distance sgnorm to the minimiser of the model along the gradient.
    for (int j = 1; j <= n; ++j) wa1(j) = (wa1(j) / gnorm) / diag(j);
    for (int i = 1; i <= n; ++i) {
        double sum = 0.0;
        for (int j = i; j <= n; ++j) sum = sum + r(rpos(n, i, j)) * wa1(j);
        wa2(i) = sum;
    }
    const double temp = enorm(n, wa2.data());
    const double sgnorm = (gnorm / temp) / temp;
    if (sgnorm >= delta) {
        // The gradient minimiser is outside: the gradient step to the boundary.
        for (int j = 1; j <= n; ++j) x(j) = delta * wa1(j);
        return;
    }

    // Where the path from the gradient minimiser to the Gauss-Newton point
    // leaves the trust region.
    const double bnorm = enorm(n, qtb.data());
    const double dq = delta / qnorm;
    const double sd = sgnorm / delta;
    const double t1 = (bnorm / gnorm) * (bnorm / qnorm) * sd;
    const double t = t1 - dq * (sd * sd)
                     + std::sqrt((t1 - dq) * (t1 - dq) + (1.0 - dq * dq) * (1.0 - sd * sd));
    const double alpha = (dq * (1.0 - sd * sd)) / t;
    const double gscale = (1.0 - alpha) * std::min(sgnorm, delta);
    for (int j = 1; j <= n; ++j) x(j) = gscale * wa1(j) + alpha * x(j);
}

bool r1updt(int n, Vec& s, const Vec& u, Vec& v, Vec& w) {
    // In the comments R is the packed upper triangle; the rotations act on
    // pairs of its rows (j, n), i.e. on columns of R^T.
    bool sing = false;
    const int nn = rpos(n, n, n);
    w(n) = s(nn);

    // First sweep: rotate v into a multiple of e_n; this fills row n of R
    // (kept in w) with a spike.
    for (int j = n - 1; j >= 1; --j) {
        w(j) = 0.0;
        if (v(j) == 0.0) continue;
        double cos = 0.0, sin = 0.0, tau = 0.0;
        givens(v(n), v(j), cos, sin, tau);
        v(n) = sin * v(j) + cos * v(n);
        v(j) = tau;
        for (int i = j; i <= n; ++i) {
            const int l = rpos(n, j, i);
            const double temp = cos * s(l) - sin * w(i);
            w(i) = sin * s(l) + cos * w(i);
            s(l) = temp;
        }
    }

    // The rank-one term now lives in row n only.
    for (int i = 1; i <= n; ++i) w(i) = w(i) + v(n) * u(i);

    // Second sweep: rotate the spike away again, row by row.
    for (int j = 1; j <= n - 1; ++j) {
        const int jj = rpos(n, j, j);
        if (w(j) != 0.0) {
            double cos = 0.0, sin = 0.0, tau = 0.0;
            givens(s(jj), w(j), cos, sin, tau);
            for (int i = j; i <= n; ++i) {
                const int l = rpos(n, j, i);
                const double temp = cos * s(l) + sin * w(i);
                w(i) = -sin * s(l) + cos * w(i);
                s(l) = temp;
            }
            w(j) = tau;
        }
        if (s(jj) == 0.0) sing = true;
    }
    s(nn) = w(n);
    if (s(nn) == 0.0) sing = true;
    return sing;
}

void r1mpyq(int m, int n, double* a, int lda, const Vec& v, const Vec& w) {
    auto at = [a, lda](int i, int j) -> double& {
        return a[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(lda)
                 + static_cast<std::size_t>(i - 1)];
    };
    for (int j = n - 1; j >= 1; --j) {
        double cos = 0.0, sin = 0.0;
        rotation_from_tau(v(j), cos, sin);
        for (int i = 1; i <= m; ++i) {
            const double temp = cos * at(i, j) - sin * at(i, n);
            at(i, n) = sin * at(i, j) + cos * at(i, n);
            at(i, j) = temp;
        }
    }
    for (int j = 1; j <= n - 1; ++j) {
        double cos = 0.0, sin = 0.0;
        rotation_from_tau(w(j), cos, sin);
        for (int i = 1; i <= m; ++i) {
            const double temp = cos * at(i, j) + sin * at(i, n);
            at(i, n) = -sin * at(i, j) + cos * at(i, n);
            at(i, j) = temp;
        }
    }
}

}  // namespace hybrd_detail

void hybrd(const HybrdFcn& fcn, int n, std::vector<double>& x,
           std::vector<double>& fvec, double xtol, int maxfev, int ml, int mu,
           double epsfcn, std::vector<double>& diag, int mode, double factor,
           int& info, int& nfev, std::vector<double>& fjac, int ldfjac,
           std::vector<double>& r, int lr, std::vector<double>& qtf) {
    info = 0;
    nfev = 0;
    if (!(n > 0 && xtol >= 0.0 && maxfev > 0 && ml >= 0 && mu >= 0 && factor > 0.0
          && ldfjac >= n && lr >= (n * (n + 1)) / 2)) {
        return;
    }
    const auto un = static_cast<std::size_t>(n);
    if (x.size() < un) return;
    if (mode == 2) {
        // The caller's scaling must be positive.
        if (diag.size() < un) return;
        for (std::size_t j = 0; j < un; ++j) {
            if (!(diag[j] > 0.0)) return;
        }
    } else if (diag.size() < un) {
        diag.resize(un);
    }

    // Any mode other than 2 scales the variables by the Jacobian's columns.
    const int scaling = mode == 2 ? 2 : 1;

    Vec xv(n), fv(n), dv(n), rv(lr), qv(n);
    Mat fj(ldfjac, n);
    copy_in(xv, x, n);
    copy_in(dv, diag, n);

    hybrd_iterate(fcn, n, xv, fv, xtol, maxfev, ml, mu, epsfcn, dv, scaling, factor,
                  info, nfev, fj, rv, qv);

    if (fvec.size() < un) fvec.resize(un);
    if (qtf.size() < un) qtf.resize(un);
    const auto fjsize = static_cast<std::size_t>(ldfjac) * un;
    if (fjac.size() < fjsize) fjac.resize(fjsize);
    if (r.size() < static_cast<std::size_t>(lr)) r.resize(static_cast<std::size_t>(lr));
    copy_out(x, xv, n);
    copy_out(fvec, fv, n);
    copy_out(diag, dv, n);
    copy_out(qtf, qv, n);
    std::copy_n(fj.data(), fjsize, fjac.begin());
    copy_out(r, rv, lr);
}

void hybrd1(const HybrdFcn& fcn, int n, std::vector<double>& x,
            std::vector<double>& fvec, double tol, int& info) {
    info = 0;
    if (n <= 0 || tol < 0.0 || x.size() < static_cast<std::size_t>(n)) return;

    // Settings: a dense Jacobian with relative differences 1e-4 (epsfcn
    // 1e-8), unit scaling of the variables, initial step bound 100 times
    // the start's norm, and at most 200 evaluations per unknown and one.
    const int maxfev = 200 * (n + 1);
    const int ml = n - 1;
    const int mu = n - 1;
    const double epsfcn = 1e-8;
    const int mode = 2;
    const double factor = 100.0;
    const int lr = (n * (n + 1)) / 2;
    std::vector<double> diag(static_cast<std::size_t>(n), 1.0);
    std::vector<double> fjac(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
    std::vector<double> r(static_cast<std::size_t>(lr), 0.0);
    std::vector<double> qtf(static_cast<std::size_t>(n), 0.0);
    int nfev = 0;

    hybrd(fcn, n, x, fvec, tol, maxfev, ml, mu, epsfcn, diag, mode, factor, info,
          nfev, fjac, n, r, lr, qtf);
    // Ten slow trial steps in a row count as no good progress.
    if (info == 5) info = 4;
}

}  // namespace oilgem
