// Recovery of the interpolation set of the bound-constrained minimiser.
#include "optimisers/bobyqa_rescue.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "optimisers/bobyqa_console.hpp"
#include "optimisers/bobyqa_model.hpp"
#include "optimisers/bobyqa_update.hpp"

namespace oilgem {

namespace {

// A provisional point's identifier id = ip + iq/(n+1) + 1/(2(n+1)) names its
// displacement: ptsaux(1, ip) along coordinate ip (when ip > 0) and
// ptsaux(1, iq) along coordinate iq, or ptsaux(2, iq) when ip = 0.
struct Provisional {
    int ip = 0;
    int iq = 0;
};

Provisional decode(double id, int np) {
    Provisional p;
    p.ip = static_cast<int>(id);
    p.iq = static_cast<int>(np * id - np * p.ip);
    return p;
}

// Coordinate j of the provisional point p.
double provisional_coordinate(Provisional p, int j, BobyqaMat ptsaux) {
    double v = 0.0;
    if (p.ip > 0 && j == p.ip) v = ptsaux(1, p.ip);
    if (p.iq > 0 && j == p.iq) v = p.ip > 0 ? ptsaux(1, p.iq) : ptsaux(2, p.iq);
    return v;
}

// Scalar product of the provisional point p with the vector of row k of a.
double provisional_dot(Provisional p, BobyqaMat a, int k, BobyqaMat ptsaux) {
    double s = 0.0;
    if (p.ip > 0) s += ptsaux(1, p.ip) * a(k, p.ip);
    if (p.iq > 0) s += (p.ip > 0 ? ptsaux(1, p.iq) : ptsaux(2, p.iq)) * a(k, p.iq);
    return s;
}

}  // namespace

void bobyqa_rescue(int n, int npt, Vec& x, const Vec& xl, const Vec& xu, int iprint, int maxfun,
                   BobyqaVec xbase, BobyqaMat xpt, BobyqaVec fval, BobyqaVec xopt, BobyqaVec gopt,
                   BobyqaVec hq, BobyqaVec pq, BobyqaMat bmat, BobyqaMat zmat, int ndim, BobyqaVec sl,
                   BobyqaVec su, int& nf, double delta, int& kopt, BobyqaVec vlag, BobyqaMat ptsaux,
                   BobyqaVec ptsid, BobyqaVec w, const BobyqaCalfun& calfun, textio::Console& out) {
    const int np = n + 1;
    const double sfrac = 0.5 / np;
    const int nptm = npt - np;

    // The best point keeps its slot kbest. Squared distances from it of the
    // old points in the other slots, in w(1..npt-1) (slot kbest skipped);
    // the rest of w is work of length ndim.
    const int kbest = kopt;
    auto dist = [&](int k) -> double& { return w(k < kbest ? k : k - 1); };
    BobyqaVec work(w.data() + (npt - 1), ndim);

    // The implicit second derivatives move into the explicit matrix (the
    // model's matrix is unchanged), so that the points can be moved and
    // exchanged freely below.
    for (int k = 1; k <= npt; ++k) {
        if (pq(k) == 0.0) continue;
        bobyqa_make_explicit(n, xpt, k, pq(k), hq);
        pq(k) = 0.0;
    }

    // Base point to the best point. The model gradient, which is already
    // the gradient at the best point, becomes the gradient at the base.
    double winc = 0.0;
    for (int k = 1; k <= npt; ++k) {
        double distsq = 0.0;
        for (int j = 1; j <= n; ++j) {
            xpt(k, j) -= xopt(j);
            distsq += xpt(k, j) * xpt(k, j);
        }
        if (k != kbest) {
            dist(k) = distsq;
            winc = std::max(winc, distsq);
        }
        for (int j = 1; j <= nptm; ++j) zmat(k, j) = 0.0;
    }
    for (int j = 1; j <= n; ++j) {
        xbase(j) += xopt(j);
        sl(j) -= xopt(j);
        su(j) -= xopt(j);
        xopt(j) = 0.0;
        for (int i = 1; i <= ndim; ++i) bmat(i, j) = 0.0;
    }

    // The provisional set: two steps along each coordinate within the trust
    // radius and the bounds (both on the same side when a bound is near),
    // then pairs of coordinates. Its inverse factors are written in closed
    // form, with the origin (the best point) in slot 1 for now.
    for (int j = 1; j <= n; ++j) {
        double p1 = std::min(delta, su(j));
        double p2 = std::max(-delta, sl(j));
        if (p1 + p2 < 0.0) std::swap(p1, p2);
        if (std::fabs(p2) < 0.5 * std::fabs(p1)) p2 = 0.5 * p1;
        ptsaux(1, j) = p1;
        ptsaux(2, j) = p2;
    }
    for (int k = 1; k <= npt; ++k) ptsid(k) = 0.0;
    ptsid(1) = sfrac;
    for (int j = 1; j <= n; ++j) {
        const int jp = j + 1;
        const int jpn = jp + n;
        const double p1 = ptsaux(1, j);
        const double p2 = ptsaux(2, j);
        ptsid(jp) = j + sfrac;
        if (jpn <= npt) {
            ptsid(jpn) = static_cast<double>(j) / np + sfrac;
            const double temp = 1.0 / (p1 - p2);
            bmat(jp, j) = -temp + 1.0 / p1;
            bmat(jpn, j) = temp + 1.0 / p2;
            bmat(1, j) = -bmat(jp, j) - bmat(jpn, j);
            zmat(1, j) = std::sqrt(2.0) / std::fabs(p1 * p2);
            zmat(jp, j) = zmat(1, j) * p2 * temp;
            zmat(jpn, j) = -zmat(1, j) * p1 * temp;
        } else {
            bmat(1, j) = -1.0 / p1;
            bmat(jp, j) = 1.0 / p1;
            bmat(npt + j, j) = -0.5 * p1 * p1;
        }
    }
    for (int k = 2 * n + 2; k <= npt; ++k) {
        const int iw = static_cast<int>((k - np - 0.5) / n);
        const int ip = k - np - iw * n;
        int iq = ip + iw;
        if (iq > n) iq -= n;
        ptsid(k) = ip + static_cast<double>(iq) / np + sfrac;
        const double temp = 1.0 / (ptsaux(1, ip) * ptsaux(1, iq));
        zmat(1, k - np) = temp;
        zmat(k, k - np) = temp;
        zmat(ip + 1, k - np) = -temp;
        zmat(iq + 1, k - np) = -temp;
    }

    // The best point takes the place of the origin of the provisional set at
    // once: the origin's rows of B and Z and its identifier move to slot
    // kbest, and the provisional point of slot kbest to slot 1, where the old
    // point waits to be put back like the others.
    if (kbest != 1) {
        std::swap(ptsid(1), ptsid(kbest));
        for (int j = 1; j <= n; ++j) std::swap(bmat(1, j), bmat(kbest, j));
        for (int j = 1; j <= nptm; ++j) std::swap(zmat(1, j), zmat(kbest, j));
    }
    ptsid(kbest) = 0.0;

    // Slot l's point: the old point in row l once it is back in the set,
    // else the provisional point of ptsid(l).
    auto slot_dot_row = [&](int l, BobyqaMat a, int k) {
        if (ptsid(l) == 0.0) {
            double s = 0.0;
            for (int j = 1; j <= n; ++j) s += xpt(l, j) * a(k, j);
            return s;
        }
        return provisional_dot(decode(ptsid(l), np), a, k, ptsaux);
    };

    // Put the old points back, nearest first.
    for (;;) {
        int kold = 0;
        for (int k = 1; k <= npt; ++k) {
            if (k == kbest || dist(k) <= 0.0) continue;
            if (kold == 0 || dist(k) < dist(kold)) kold = k;
        }
        if (kold == 0) break;

        // Lagrange values and beta of the move of old point kold (x below)
        // into the current set. First c_l = (y_l . x)^2 / 2 in vlag(1..npt).
        for (int l = 1; l <= npt; ++l) {
            const double a = slot_dot_row(l, xpt, kold);
            vlag(l) = 0.5 * a * a;
        }
        double xsq = 0.0;
        for (int j = 1; j <= n; ++j) xsq += xpt(kold, j) * xpt(kold, j);
        double zsum = 0.0;
        for (int jj = 1; jj <= nptm; ++jj) {
            double s = 0.0;
            for (int l = 1; l <= npt; ++l) s += zmat(l, jj) * vlag(l);
            work(jj) = s;
            zsum += s * s;
        }
        double bsum = 0.0;
        for (int j = 1; j <= n; ++j) {
            double cb = 0.0;
            for (int l = 1; l <= npt; ++l) cb += vlag(l) * bmat(l, j);
            double bx = 0.0;
            for (int i = 1; i <= n; ++i) bx += bmat(npt + j, i) * xpt(kold, i);
            vlag(npt + j) = cb + bx;
            bsum += xpt(kold, j) * (cb + vlag(npt + j));
        }
        const double beta = xsq * (0.5 * xsq) - zsum - bsum;
        for (int l = 1; l <= npt; ++l) {
            double s = 0.0;
            for (int j = 1; j <= n; ++j) s += bmat(l, j) * xpt(kold, j);
            for (int jj = 1; jj <= nptm; ++jj) s += work(jj) * zmat(l, jj);
            vlag(l) = s;
        }
        vlag(kopt) += 1.0;

        // The provisional point whose replacement has the largest
        // denominator alpha beta + tau^2.
        double denom = 0.0;
        double vlmxsq = 0.0;
        int knew = 0;
        for (int k = 1; k <= npt; ++k) {
            vlmxsq = std::max(vlmxsq, vlag(k) * vlag(k));
            if (ptsid(k) == 0.0) continue;
            double hdiag = 0.0;
            for (int j = 1; j <= nptm; ++j) hdiag += zmat(k, j) * zmat(k, j);
            const double den = beta * hdiag + vlag(k) * vlag(k);
            if (den > denom) {
                denom = den;
                knew = k;
            }
        }
        if (denom <= 0.01 * vlmxsq) {
            // Not now: try the next point, and this one again after the next
            // exchange has changed the set.
            dist(kold) = -dist(kold) - winc;
            continue;
        }

        bobyqa_update(n, npt, bmat, zmat, ndim, vlag, beta, denom, knew, work);
        if (kold != knew) {
            for (int j = 1; j <= n; ++j) std::swap(xpt(kold, j), xpt(knew, j));
            std::swap(fval(kold), fval(knew));
            std::swap(dist(kold), dist(knew));
        }
        ptsid(knew) = 0.0;
        dist(knew) = 0.0;
        for (int k = 1; k <= npt; ++k)
            if (k != kbest && dist(k) < 0.0) dist(k) = -dist(k) - winc;
    }

    // The provisional points left take their places; the old points still
    // in their rows are dropped.
    for (int k = 1; k <= npt; ++k) {
        if (ptsid(k) == 0.0) continue;
        const Provisional p = decode(ptsid(k), np);
        for (int j = 1; j <= n; ++j) xpt(k, j) = provisional_coordinate(p, j, ptsaux);
    }

    // Values at the provisional points; after each, the model is corrected
    // by the point's Lagrange function so that it interpolates the value.
    const double fbase = fval(kopt);
    BobyqaVec y(work.data(), n);
    BobyqaVec hy(work.data() + n, n);
    for (int k = 1; k <= npt; ++k) {
        if (ptsid(k) == 0.0) continue;
        if (nf >= maxfun) {
            nf = -1;
            return;
        }
        bobyqa_place_point(n, x, xl, xu, xbase, [&](int j) { return xpt(k, j); }, sl, su);
        double f = 0.0;
        ++nf;
        calfun(n, x, f);
        if (iprint == 3) bobyqa_print_function_value(out, nf, f, bobyqa_leading(n, x), BobyqaCaller::InitOrRescue);
        fval(k) = f;
        if (f < fval(kopt)) kopt = k;

        for (int j = 1; j <= n; ++j) y(j) = xpt(k, j);
        bobyqa_hess_times(n, npt, xpt, hq, pq, y, hy);
        double gy = 0.0;
        double yhy = 0.0;
        for (int j = 1; j <= n; ++j) {
            gy += gopt(j) * y(j);
            yhy += y(j) * hy(j);
        }
        const double vquad = gy + 0.5 * yhy;
        const double diff = f - fbase - vquad;
        for (int j = 1; j <= n; ++j) gopt(j) += diff * bmat(k, j);
        for (int l = 1; l <= npt; ++l) {
            double hkl = 0.0;
            for (int jj = 1; jj <= nptm; ++jj) hkl += zmat(k, jj) * zmat(l, jj);
            pq(l) += diff * hkl;
        }
        ptsid(k) = 0.0;
    }
}

}  // namespace oilgem
