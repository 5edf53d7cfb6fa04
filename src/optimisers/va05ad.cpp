// Least squares without derivatives (Powell's derivative-free Marquardt
// method); see va05ad.hpp for the method in outline.
//
// The run is a small state machine: every new function value is evaluated,
// used to update the best point, the step bound, the Jacobian estimate and
// the generalised inverse, and then a new step is chosen. All state lives in
// the scalars of one run and in the work array, cut into these sections:
//   J     m*n      J(i, j) = df_i/dx_j, the variable index running fastest
//   G     n*(m+n)  (J^T J + mpar^2 I)^-1 [J^T, mpar I], column by column
//   best  n        the point of least sum of squares so far
//   bestf m        its residuals
//   age   n        the ages of the search directions
//   dir   n*n      the search directions, one after the other
//   P     n        revision vector t, rotation sums; predicted residuals (m
//                  values, running on into V and T); MB11AD's work area
//   V     m        with T: the vectors of length m + n of the revision
//   T     n
#include "optimisers/va05ad.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "optimisers/mb11ad.hpp"
#include "textio/fixed.hpp"

namespace oilgem {

std::size_t va05_work_size(int m, int n) {
    const std::size_t mm = static_cast<std::size_t>(m < 0 ? 0 : m);
    const std::size_t nn = static_cast<std::size_t>(n < 0 ? 0 : n);
    return 2 * mm * nn + 2 * nn * nn + 2 * mm + 5 * nn;
}

namespace va05_detail {

bool revise_jacobian_and_inverse(int m, int n, double* jac, double* inv, const double* s, const double* y,
                                 double mpar, double mparsq, double* t, double* vz) {
    auto J = [jac, n](int i, int j) -> double& { return jac[(i - 1) * n + (j - 1)]; };
    auto G = [inv, n](int j, int k) -> double& { return inv[(k - 1) * n + (j - 1)]; };
    auto S = [s](int j) { return s[j - 1]; };
    auto Y = [y](int i) { return y[i - 1]; };
    auto T = [t](int j) -> double& { return t[j - 1]; };
    auto V = [vz](int k) -> double& { return vz[k - 1]; };
    const int mn = m + n;

    double ssq = 0.0;
    for (int j = 1; j <= n; ++j) ssq = ssq + S(j) * S(j);

    // v = G^T s; every row of G loses its component along v. t = mpar^2 s + J^T y
    // with the Jacobian before its revision.
    double vv = 0.0;
    for (int k = 1; k <= mn; ++k) {
        double sum = 0.0;
        for (int j = 1; j <= n; ++j) sum = sum + G(j, k) * S(j);
        V(k) = sum;
        vv = vv + sum * sum;
    }
    for (int j = 1; j <= n; ++j) {
        double gv = 0.0;
        for (int l = 1; l <= mn; ++l) gv = gv + G(j, l) * V(l);
        const double c = gv / vv;
        for (int k = 1; k <= mn; ++k) G(j, k) = G(j, k) - c * V(k);
        double tj = mparsq * S(j);
        for (int i = 1; i <= m; ++i) tj = tj + J(i, j) * Y(i);
        T(j) = tj;
    }

    // Broyden's formula for J; z = [y; mpar s] - G^T t (z replaces v).
    for (int i = 1; i <= m; ++i) {
        double u = Y(i);
        for (int j = 1; j <= n; ++j) u = u - J(i, j) * S(j);
        const double c = u / ssq;
        for (int j = 1; j <= n; ++j) J(i, j) = J(i, j) + c * S(j);
        double z = Y(i);
        for (int j = 1; j <= n; ++j) z = z - G(j, i) * T(j);
        V(i) = z;
    }
    for (int j = 1; j <= n; ++j) {
        double z = mpar * S(j);
        for (int l = 1; l <= n; ++l) z = z - G(l, m + j) * T(l);
        V(m + j) = z;
    }
    double p = 0.0;
    for (int i = 1; i <= m; ++i) p = p + Y(i) * V(i);
    for (int j = 1; j <= n; ++j) p = p + mpar * S(j) * V(m + j);
    double q = 0.0;
    for (int k = 1; k <= mn; ++k) q = q + V(k) * V(k);

    // A revision that would be badly conditioned is left to a fresh
    // generalised inverse.
    if (0.01 * q <= std::fabs(p - q)) return false;
    for (int j = 1; j <= n; ++j) {
        double c = S(j);
        for (int i = 1; i <= m; ++i) c = c - G(j, i) * Y(i);
        double gs = 0.0;
        for (int l = 1; l <= n; ++l) gs = gs + G(j, m + l) * S(l);
        c = (c - mpar * gs) / p;
        for (int k = 1; k <= mn; ++k) G(j, k) = G(j, k) + c * V(k);
    }
    return true;
}

}  // namespace va05_detail

namespace {

using textio::FixedLines;

// A value in a scientific field (17, 8): "0.", eight digits, D and exponent.
FixedLines& sci(FixedLines& l, double x) { return l.d_exponent(x, 17, 8, textio::DMantissa::Fraction); }

// Counts in the text lines take 5 columns.
constexpr int kCountWidth = 5;

// A table of values v[0..len) headed by `name` ("X(I)" or "F(I)"): two empty
// lines, the heading, an empty line, then up to five (index, value) pairs a
// line.
void write_table(textio::Console& out, const char* name, const double* v, int len) {
    FixedLines l;
    l.empty_lines(2).text("    I       ").text(name);
    for (int k = 0; k < 4; ++k) l.text("          I       ").text(name);
    l.end_line().end_line();
    for (int i = 1; i <= len; ++i) {
        sci(l.integer(i, kCountWidth), v[i - 1]);
        if (i % 5 == 0 || i == len) l.end_line();
    }
    out.write(l);
}

void write_sum(textio::Console& out, double ss) {
    FixedLines l;
    sci(l.end_line().text("     THE SUM OF SQUARES IS"), ss).end_line();
    out.write(l);
}

// Three empty lines, then a line of 5 blanks, `before`, the call count and
// `after`.
void write_count_line(textio::Console& out, const char* before, int count, const char* after) {
    out.write(FixedLines().empty_lines(3).text(before).integer(count, kCountWidth).text(after).end_line());
}

// What the run does next.
enum class Go {
    Evaluate,        // call the residual routine at x
    Recompute,       // rebuild the generalised inverse (refreshing mpar^2)
    RecomputeKeep,   // rebuild it after a failed revision (mpar kept)
    Step,            // choose the next step
    CallLimit,       // test the call limit, then evaluate
    NormalExit,
    NoDecreaseExit,
    CallLimitExit,
};

class Va05Run {
public:
    Va05Run(const Va05Calfun& calfun, int m, int n, std::vector<double>& f,
            std::vector<double>& x, double dstep, double dmax, double acc,
            int maxfun, int& iprint, std::vector<double>& w, textio::Console& out)
        : calfun_(calfun), m_(m), n_(n), f_(f), x_(x), dstep_(dstep), dmax_(dmax),
          acc_(acc), maxfun_(maxfun), iprint_(iprint), w_(w), out_(out),
          step_(static_cast<std::size_t>(n)), tmp_(static_cast<std::size_t>(n)) {
        const int mn = m * n;
        const int nn = n * n;
        jac_ = 0;
        inv_ = mn;
        best_ = 2 * mn + nn;
        bestf_ = best_ + n;
        age_ = bestf_ + m;
        dir_ = age_ + n;
        p_ = dir_ + nn;
        v_ = p_ + n;
    }

    void run();

private:
    // 1-based views of the vectors and of the work sections.
    double& X(int j) { return x_[static_cast<std::size_t>(j - 1)]; }
    double& F(int i) { return f_[static_cast<std::size_t>(i - 1)]; }
    double& W(int pos) { return w_[static_cast<std::size_t>(pos - 1)]; }
    double& J(int i, int j) { return W(jac_ + (i - 1) * n_ + j); }
    double& G(int j, int k) { return W(inv_ + (k - 1) * n_ + j); }
    double& best(int j) { return W(best_ + j); }
    double& bestf(int i) { return W(bestf_ + i); }
    double& age(int k) { return W(age_ + k); }
    double& dir(int k, int j) { return W(dir_ + (k - 1) * n_ + j); }
    double& P(int i) { return W(p_ + i); }
    double& V(int i) { return W(v_ + i); }  // i = 1..m+n, running on into T
    double& S(int j) { return step_[static_cast<std::size_t>(j - 1)]; }

    Go evaluate();
    void accept();
    Go revise();
    Go recompute(bool keep_mpar);
    Go step();
    Go bookkeeping();
    Go new_point();
    Go direction_step();
    Go larger_parameter();
    Go call_limit();
    void finish(Go exit);

    void print_call_block(double ss);
    void print_best_block(double ss);
    void print_final_block();

    const Va05Calfun& calfun_;
    const int m_;
    const int n_;
    std::vector<double>& f_;
    std::vector<double>& x_;
    const double dstep_;
    const double dmax_;
    const double acc_;
    const int maxfun_;
    int& iprint_;
    std::vector<double>& w_;
    textio::Console& out_;

    // Offsets of the work sections (position of element 1 minus 1).
    int jac_ = 0, inv_ = 0, best_ = 0, bestf_ = 0, age_ = 0, dir_ = 0, p_ = 0, v_ = 0;

    // The step to the next point. It is kept apart from the residual vector,
    // which has only m places when there are fewer residuals than variables.
    std::vector<double> step_;
    std::vector<double> tmp_;  // a direction being moved

    int ncalls_ = 0;
    int nodec_ = 0;
    int nprcnt_ = 0;
    int kdiff_ = 0;
    int phase_ = 4;
    int nlong_ = 0;
    double ssmin_ = -1.0;
    double boundsq_ = 0.0;
    double growlim_ = 1.0;
    double mpar_ = 0.0;
    double mparsq_ = 0.0;
    double mparmin_ = 0.0;
    double dstepsq_ = 0.0;
    double dmaxsq_ = 0.0;
    double longsq_ = 0.0;
    double longmin_ = 0.0;
    double agelim_ = 0.0;
    double sspred_ = 0.0;
    double ss_ = 0.0;
    // Quantities of the latest step choice, read by the larger parameter.
    double dn_ = 0.0;
    double pred_ = 0.0;
};

void Va05Run::run() {
    dstepsq_ = dstep_ * dstep_;
    dmaxsq_ = dmax_ * dmax_;
    mparmin_ = std::sqrt(acc_) / dmax_;
    longsq_ = 10.0 * dmaxsq_;
    agelim_ = 2 * n_ - 0.5;
    if (iprint_ != 0) {
        out_.write(FixedLines().text("1    THE FOLLOWING OUTPUT IS PROVIDED BY SUBROUTINE VA05AD").empty_lines(3));
        nprcnt_ = 0;
    }

    Go go = Go::Evaluate;
    for (;;) {
        switch (go) {
            case Go::Evaluate: go = evaluate(); break;
            case Go::Recompute: go = recompute(false); break;
            case Go::RecomputeKeep: go = recompute(true); break;
            case Go::Step: go = step(); break;
            case Go::CallLimit: go = call_limit(); break;
            case Go::NormalExit:
            case Go::NoDecreaseExit:
            case Go::CallLimitExit: finish(go); return;
        }
    }
}

Go Va05Run::evaluate() {
    ++ncalls_;
    calfun_(m_, n_, f_.data(), x_.data());
    double ss = 0.0;
    for (int i = 1; i <= m_; ++i) ss = ss + F(i) * F(i);
    ss_ = ss;

    // A Marquardt value that fails to improve while the bound is at its least
    // counts towards the no-decrease exit.
    if (phase_ == 1 || phase_ == 3) {
        if (ss < ssmin_) {
            nodec_ = n_ + 2;
        } else if (boundsq_ <= dstepsq_) {
            nodec_ = nodec_ - 1;
            if (nodec_ <= 0) return Go::NoDecreaseExit;
        }
    }

    const int k = std::abs(iprint_);
    if (k == 1) {
        print_call_block(ss);
    } else if (k >= 2) {
        nprcnt_ = nprcnt_ - 1;
        if (nprcnt_ <= 0) {
            print_best_block(ss);
            nprcnt_ = k;
        }
    }

    switch (phase_) {
        case 4: {
            // The first Jacobian, one forward difference per coordinate from the
            // best point so far.
            if (kdiff_ == 0) {
                for (int j = 1; j <= n_; ++j) best(j) = X(j);
                for (int i = 1; i <= m_; ++i) bestf(i) = F(i);
                ssmin_ = ss;
            } else {
                for (int i = 1; i <= m_; ++i) J(i, kdiff_) = (F(i) - bestf(i)) / dstep_;
                if (ss < ssmin_) {
                    best(kdiff_) = X(kdiff_);
                    for (int i = 1; i <= m_; ++i) bestf(i) = F(i);
                    ssmin_ = ss;
                } else {
                    X(kdiff_) = best(kdiff_);
                }
            }
            kdiff_ = kdiff_ + 1;
            if (kdiff_ <= n_) {
                X(kdiff_) = best(kdiff_) + dstep_;
                return Go::Evaluate;
            }
            for (int k2 = 1; k2 <= n_; ++k2) {
                for (int j = 1; j <= n_; ++j) dir(k2, j) = (j == k2) ? 1.0 : 0.0;
                age(k2) = n_ - k2 + 1;
            }
            mpar_ = mparmin_;
            return Go::Recompute;
        }
        case 1: {
            // Compare the actual sum with the predicted one and adjust the bound.
            const double dnr = 0.9 * ssmin_ + 0.1 * sspred_ - ss;
            if (dnr < 0.0) {
                boundsq_ = std::max(dstepsq_, 0.25 * boundsq_);
                growlim_ = 1.0;
                if (ss < ssmin_) accept();
            } else {
                double dw = 0.0;
                double dr = 0.0;
                for (int i = 1; i <= m_; ++i) {
                    const double r = F(i) - P(i);
                    dw = dw + std::fabs(F(i) * r);
                    dr = dr + r * r;
                }
                const double factor = dnr / (dw + std::sqrt(dw * dw + dnr * dr)) + 1.0;
                double t = 4.0;
                if (growlim_ < t) t = growlim_;
                if (factor < t) t = factor;
                growlim_ = factor / t;
                boundsq_ = std::min(dmaxsq_, t * boundsq_);
                accept();
            }
            return revise();
        }
        case 2:
            if (ss < ssmin_) accept();
            return revise();
        default:  // 3: after a Marquardt step shorter than dstep
            if (ss < ssmin_) accept();
            phase_ = 2;
            if (ssmin_ <= acc_) return Go::NormalExit;
            return direction_step();
    }
}

// The new point becomes the best one; x and f keep the previous best.
void Va05Run::accept() {
    ssmin_ = ss_;
    for (int j = 1; j <= n_; ++j) std::swap(X(j), best(j));
    for (int i = 1; i <= m_; ++i) std::swap(F(i), bestf(i));
}

// Broyden's revision of the Jacobian and the matching rank-one revision of
// the generalised inverse, from the difference s between the latest and the
// best point and the difference y of their residuals (of either sign).
Go Va05Run::revise() {
    for (int j = 1; j <= n_; ++j) X(j) = X(j) - best(j);
    for (int i = 1; i <= m_; ++i) F(i) = F(i) - bestf(i);
    const bool revised = va05_detail::revise_jacobian_and_inverse(m_, n_, &W(jac_ + 1), &W(inv_ + 1), x_.data(),
                                                                  f_.data(), mpar_, mparsq_, &P(1), &V(1));
    return revised ? Go::Step : Go::RecomputeKeep;
}

// G = (J^T J + mpar^2 I)^-1 [J^T, mpar I] afresh.
Go Va05Run::recompute(bool keep_mpar) {
    if (!keep_mpar) {
        mparsq_ = mpar_ * mpar_;
        nlong_ = 0;
    }
    // The Jacobian section already holds J^T column by column.
    for (int pos = 1; pos <= m_ * n_; ++pos) W(inv_ + pos) = W(jac_ + pos);
    for (int k = 1; k <= n_; ++k)
        for (int j = 1; j <= n_; ++j) G(j, m_ + k) = (j == k) ? mpar_ : 0.0;
    MB11AD(n_, m_ + n_, &W(inv_ + 1), n_, &W(p_ + 1), out_);
    return Go::Step;
}

Go Va05Run::step() {
    if (ssmin_ <= acc_) return Go::NormalExit;

    // Steepest-descent direction g (in x) and the Marquardt step D (in the step
    // vector), their lengths, and the reductions predicted by the linear model.
    double gg = 0.0;
    double dn = 0.0;
    double gd = 0.0;
    for (int j = 1; j <= n_; ++j) {
        double g = 0.0;
        double d = 0.0;
        for (int i = 1; i <= m_; ++i) {
            g = g + J(i, j) * bestf(i);
            d = d + G(j, i) * bestf(i);
        }
        X(j) = -g;
        S(j) = -d;
        gg = gg + X(j) * X(j);
        dn = dn + S(j) * S(j);
        gd = gd + X(j) * S(j);
    }
    double jdsq = 0.0;
    double jg = 0.0;
    for (int i = 1; i <= m_; ++i) {
        double jd = 0.0;
        double jgi = 0.0;
        for (int j = 1; j <= n_; ++j) {
            jd = jd + J(i, j) * S(j);
            jgi = jgi + J(i, j) * X(j);
        }
        jdsq = jdsq + jd * jd;
        jg = jg + jgi * jgi;
    }
    const double pred = 2.0 * gd - jdsq;
    dn_ = dn;
    pred_ = pred;

    // No step within dmax is predicted to gain more than acc.
    if (dn > dmaxsq_) {
        if (pred + mparsq_ * (dmaxsq_ - dn) <= acc_) return Go::NormalExit;
    } else {
        const double rdn = std::sqrt(dn);
        if (pred + 2.0 * mparsq_ * rdn * (dmax_ - rdn) <= acc_) return Go::NormalExit;
    }

    const double cmult = gg / jg;
    const double csq = gg * (cmult * cmult);

    for (;;) {
        phase_ = 2;
        if (dn <= boundsq_) {
            // The Marquardt step lies inside the bound.
            if (mpar_ > mparmin_) {
                mpar_ = mparmin_;
                return Go::Recompute;
            }
            boundsq_ = std::max(dn, dstepsq_);
            growlim_ = 1.0;
            if (dn < dstepsq_) {
                phase_ = 3;
                return new_point();
            }
            return bookkeeping();
        }
        // Marquardt steps far beyond dmax again and again ask for a larger
        // Marquardt parameter.
        if (dn > longsq_) {
            if (nlong_ < 1) {
                nlong_ = 1;
                longmin_ = dn;
            } else {
                nlong_ = nlong_ + 1;
                longmin_ = std::min(longmin_, dn);
                if (nlong_ >= n_ + 2) return larger_parameter();
            }
        } else {
            nlong_ = 0;
        }
        if (csq < boundsq_) {
            // Dogleg: from the Cauchy point towards D, to the bound.
            const double gdc = gd * cmult;
            const double e = gdc - boundsq_;
            const double alpha =
                (boundsq_ - csq) / (gdc - csq + std::sqrt(e * e + (dn - boundsq_) * (boundsq_ - csq)));
            const double wg = (1.0 - alpha) * cmult;
            for (int j = 1; j <= n_; ++j) S(j) = wg * X(j) + alpha * S(j);
        } else if (boundsq_ > 0.0) {
            const double wg = std::sqrt(boundsq_ / csq) * cmult;
            for (int j = 1; j <= n_; ++j) S(j) = wg * X(j);
        } else {
            // The first step: the Cauchy step, cut to dmax.
            boundsq_ = std::min(dmaxsq_, csq);
            if (boundsq_ >= dstepsq_) {
                const double wg = std::sqrt(boundsq_ / csq) * cmult;
                for (int j = 1; j <= n_; ++j) S(j) = wg * X(j);
            } else {
                boundsq_ = dstepsq_;
                continue;
            }
        }
        break;
    }

    // A step nearly orthogonal to the oldest direction is replaced by a step
    // along that direction, so that the steps keep spanning the space.
    double c1 = 0.0;
    double stepsq = 0.0;
    for (int j = 1; j <= n_; ++j) {
        c1 = c1 + S(j) * dir(1, j);
        stepsq = stepsq + S(j) * S(j);
    }
    if (age(1) > agelim_ && c1 * c1 < 0.25 * stepsq) return direction_step();
    return bookkeeping();
}

// The search directions take in the new step, and the residuals at the new
// point are predicted by the linear model.
Go Va05Run::bookkeeping() {
    double stepsq = 0.0;
    for (int j = 1; j <= n_; ++j) stepsq = stepsq + S(j) * S(j);
    phase_ = 1;
    if (n_ >= 2) {
        const double ds = 0.25 * stepsq;
        // Components of the step along the directions (held in x).
        for (int k = 1; k <= n_; ++k) {
            double c = 0.0;
            for (int j = 1; j <= n_; ++j) c = c + S(j) * dir(k, j);
            X(k) = c;
        }
        // The first direction that brings the captured share of the step
        // above a quarter is the one the step replaces.
        int kk = n_;
        double sum = 0.0;
        for (int k = 1; k <= n_; ++k) {
            sum = sum + X(k) * X(k);
            if (sum > ds) {
                kk = k;
                break;
            }
        }
        for (int k = 1; k < kk; ++k) age(k) = age(k) + 1.0;
        for (int k = kk; k < n_; ++k) age(k) = age(k + 1) + 1.0;
        age(n_) = 1.0;

        // Move direction kk (and its component) in front.
        for (int j = 1; j <= n_; ++j) tmp_[static_cast<std::size_t>(j - 1)] = dir(kk, j);
        const double ckk = X(kk);
        for (int k = kk; k >= 2; --k) {
            for (int j = 1; j <= n_; ++j) dir(k, j) = dir(k - 1, j);
            X(k) = X(k - 1);
        }
        for (int j = 1; j <= n_; ++j) dir(1, j) = tmp_[static_cast<std::size_t>(j - 1)];
        X(1) = ckk;

        // Plane rotations: n - 1 orthonormal directions orthogonal to the step,
        // the accumulated combination a held in P.
        double s1 = X(1) * X(1);
        for (int j = 1; j <= n_; ++j) P(j) = 0.0;
        for (int i = 2; i <= n_; ++i) {
            const double ci = X(i);
            const double r = std::sqrt(s1 * (s1 + ci * ci));
            const double cprev = X(i - 1);
            for (int j = 1; j <= n_; ++j) P(j) = P(j) + cprev * dir(i - 1, j);
            const double wa = s1 / r;
            const double wb = ci / r;
            for (int j = 1; j <= n_; ++j) dir(i - 1, j) = wa * dir(i, j) - wb * P(j);
            s1 = s1 + ci * ci;
        }
        const double len = std::sqrt(stepsq);
        for (int j = 1; j <= n_; ++j) dir(n_, j) = S(j) / len;
    }

    // Predicted residuals at the new point (from P on) and their sum of squares.
    double sspred = 0.0;
    for (int i = 1; i <= m_; ++i) {
        double q = bestf(i);
        for (int j = 1; j <= n_; ++j) q = q + J(i, j) * S(j);
        P(i) = q;
        sspred = sspred + q * q;
    }
    sspred_ = sspred;
    return new_point();
}

Go Va05Run::new_point() {
    for (int j = 1; j <= n_; ++j) X(j) = best(j) + S(j);
    return Go::CallLimit;
}

// A step of length dstep along the oldest direction, which then becomes the
// newest.
Go Va05Run::direction_step() {
    phase_ = 2;
    for (int j = 1; j <= n_; ++j) X(j) = best(j) + dstep_ * dir(1, j);
    for (int k = 1; k < n_; ++k) age(k) = age(k + 1) + 1.0;
    age(n_) = 1.0;
    for (int j = 1; j <= n_; ++j) tmp_[static_cast<std::size_t>(j - 1)] = dir(1, j);
    for (int k = 1; k < n_; ++k)
        for (int j = 1; j <= n_; ++j) dir(k, j) = dir(k + 1, j);
    for (int j = 1; j <= n_; ++j) dir(n_, j) = tmp_[static_cast<std::size_t>(j - 1)];
    return Go::CallLimit;
}

Go Va05Run::larger_parameter() {
    mpar_ = mpar_ * std::pow(longmin_ / dmaxsq_, 0.25);
    const double rpred = std::sqrt(pred_ / dn_);
    if (6.0 * boundsq_ < dmaxsq_ && rpred > mpar_) {
        mpar_ = std::min(mpar_ * std::pow(dmaxsq_ / (6.0 * boundsq_), 0.25), rpred);
    }
    return Go::Recompute;
}

Go Va05Run::call_limit() {
    if (ncalls_ >= maxfun_) return Go::CallLimitExit;
    return Go::Evaluate;
}

void Va05Run::finish(Go exit) {
    for (int j = 1; j <= n_; ++j) X(j) = best(j);
    for (int i = 1; i <= m_; ++i) F(i) = bestf(i);
    if (exit == Go::NoDecreaseExit) {
        if (iprint_ == 0) {
            iprint_ = 1;
            return;
        }
        out_.write(FixedLines()
                       .empty_lines(3)
                       .text("     ERROR RETURN FROM VA05A BECAUSE F(X) NO LONGER DECREASES")
                       .end_line()
                       .end_line()
                       .text("     THIS MAY BE DUE TO THE VALUES OF DSTEP AND ACC, OR TO LOSS OF RANK IN THE JACOBIAN MATRIX")
                       .end_line());
    } else if (exit == Go::CallLimitExit) {
        if (iprint_ == 0) {
            iprint_ = 2;
            return;
        }
        write_count_line(out_, "     ERROR RETURN FROM VA05A BECAUSE THERE HAVE BEEN", ncalls_, " CALLS OF CALFUN");
    }
    if (iprint_ != 0) print_final_block();
}

void Va05Run::print_call_block(double ss) {
    write_count_line(out_, "     AT THE", ncalls_, " TH CALL OF CALFUN WE HAVE");
    write_table(out_, "X(I)", x_.data(), n_);
    write_sum(out_, ss);
    if (iprint_ > 0) write_table(out_, "F(I)", f_.data(), m_);
}

void Va05Run::print_best_block(double ss) {
    write_count_line(out_, "     THE BEST ESTIMATE AFTER", ncalls_, " CALLS OF CALFUN IS");
    if (ssmin_ < 0.0 || ss < ssmin_) {
        write_table(out_, "X(I)", x_.data(), n_);
        write_sum(out_, ss);
        if (iprint_ > 0) write_table(out_, "F(I)", f_.data(), m_);
    } else {
        write_table(out_, "X(I)", &W(best_ + 1), n_);
        write_sum(out_, ssmin_);
        if (iprint_ > 0) write_table(out_, "F(I)", &W(bestf_ + 1), m_);
    }
}

void Va05Run::print_final_block() {
    write_count_line(out_, "     THE FINAL SOLUTION CALCULATED BY VA05A REQUIRED", ncalls_, " CALLS OF CALFUN, AND IS");
    write_table(out_, "X(I)", x_.data(), n_);
    write_table(out_, "F(I)", f_.data(), m_);
    write_sum(out_, ssmin_);
}

}  // namespace

void VA05AD(const Va05Calfun& calfun, int m, int n, std::vector<double>& f,
            std::vector<double>& x, double dstep, double dmax, double acc,
            int maxfun, int& iprint, std::vector<double>& w,
            textio::Console& out) {
    if (m < 1 || n < 1 || x.size() < static_cast<std::size_t>(n)) return;
    if (f.size() < static_cast<std::size_t>(m)) f.resize(static_cast<std::size_t>(m));
    const std::size_t need = va05_work_size(m, n);
    if (w.size() < need) w.resize(need);
    Va05Run(calfun, m, n, f, x, dstep, dmax, acc, maxfun, iprint, w, out).run();
}

}  // namespace oilgem
