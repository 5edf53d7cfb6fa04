// Test support for the bound-constrained minimiser: an owned copy of the
// workspace sections, and the interpolation matrix of a point set inverted
// directly, against which the factored inverse (B, Z) is checked.
#pragma once

#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "optimisers/bobyqa_views.hpp"
#include "state/arrays.hpp"
#include "textio/console.hpp"

namespace oilgem::bobyqa_testing {

// The sections that the inner routines work on, each in its own vector.
struct Sections {
    int n = 0;
    int npt = 0;
    int ndim = 0;
    std::vector<double> xbase_, xpt_, fval_, xopt_, gopt_, hq_, pq_, bmat_, zmat_, sl_, su_, xnew_, xalt_, d_,
        vlag_, w_;

    Sections(int n0, int npt0)
        : n(n0), npt(npt0), ndim(npt0 + n0), xbase_(n0), xpt_(npt0 * n0), fval_(npt0), xopt_(n0), gopt_(n0),
          hq_(n0 * (n0 + 1) / 2), pq_(npt0), bmat_((npt0 + n0) * n0), zmat_(npt0 * (npt0 - n0 - 1)), sl_(n0),
          su_(n0), xnew_(n0), xalt_(n0), d_(n0), vlag_(npt0 + n0), w_(3 * (npt0 + n0)) {}

    BobyqaVec xbase() { return {xbase_.data(), n}; }
    BobyqaMat xpt() { return {xpt_.data(), npt, n}; }
    BobyqaVec fval() { return {fval_.data(), npt}; }
    BobyqaVec xopt() { return {xopt_.data(), n}; }
    BobyqaVec gopt() { return {gopt_.data(), n}; }
    BobyqaVec hq() { return {hq_.data(), n * (n + 1) / 2}; }
    BobyqaVec pq() { return {pq_.data(), npt}; }
    BobyqaMat bmat() { return {bmat_.data(), ndim, n}; }
    BobyqaMat zmat() { return {zmat_.data(), npt, npt - n - 1}; }
    BobyqaVec sl() { return {sl_.data(), n}; }
    BobyqaVec su() { return {su_.data(), n}; }
    BobyqaVec xnew() { return {xnew_.data(), n}; }
    BobyqaVec xalt() { return {xalt_.data(), n}; }
    BobyqaVec d() { return {d_.data(), n}; }
    BobyqaVec vlag() { return {vlag_.data(), ndim}; }
    BobyqaVec w() { return {w_.data(), 3 * ndim}; }
    BobyqaVec scratch(int pos, int len) { return {w_.data() + (pos - 1), len}; }

    std::vector<double> point(int k) {  // row k of xpt
        std::vector<double> y(static_cast<std::size_t>(n));
        for (int j = 1; j <= n; ++j) y[static_cast<std::size_t>(j - 1)] = xpt()(k, j);
        return y;
    }
};

// The interpolation points y_1..y_npt (rows of xpt).
inline std::vector<std::vector<double>> points(Sections& s) {
    std::vector<std::vector<double>> y;
    for (int k = 1; k <= s.npt; ++k) y.push_back(s.point(k));
    return y;
}

// A 1-based copy of v.
inline Vec to_vec(const std::vector<double>& v) {
    Vec r(static_cast<int>(v.size()));
    for (int i = 1; i <= r.size(); ++i) r(i) = v[static_cast<std::size_t>(i - 1)];
    return r;
}

// Dense square matrix, 0-based, row-major, with an inverse by Gauss-Jordan
// elimination with partial pivoting.
struct Dense {
    int m = 0;
    std::vector<double> a;
    explicit Dense(int m0) : m(m0), a(static_cast<std::size_t>(m0 * m0), 0.0) {}
    double& operator()(int i, int j) { return a[static_cast<std::size_t>(i * m + j)]; }
    double operator()(int i, int j) const { return a[static_cast<std::size_t>(i * m + j)]; }

    Dense inverse() const {
        Dense l = *this;
        Dense r(m);
        for (int i = 0; i < m; ++i) r(i, i) = 1.0;
        for (int c = 0; c < m; ++c) {
            int p = c;
            for (int i = c + 1; i < m; ++i)
                if (std::fabs(l(i, c)) > std::fabs(l(p, c))) p = i;
            for (int j = 0; j < m; ++j) {
                std::swap(l(c, j), l(p, j));
                std::swap(r(c, j), r(p, j));
            }
            const double piv = l(c, c);
            for (int j = 0; j < m; ++j) {
                l(c, j) /= piv;
                r(c, j) /= piv;
            }
            for (int i = 0; i < m; ++i) {
                if (i == c) continue;
                const double f = l(i, c);
                if (f == 0.0) continue;
                for (int j = 0; j < m; ++j) {
                    l(i, j) -= f * l(c, j);
                    r(i, j) -= f * r(c, j);
                }
            }
        }
        return r;
    }
};

inline double dotv(const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}

// The inverse H of the interpolation matrix W of the points y_1..y_npt
// (displacements from the base point): W = [A e Y^T; e^T 0 0; Y 0 0],
// A_kl = (y_k . y_l)^2 / 2. Index 0..npt-1 points, npt the constant, npt+j
// coordinate j (0-based j).
inline Dense explicit_inverse(const std::vector<std::vector<double>>& y) {
    const int npt = static_cast<int>(y.size());
    const int n = static_cast<int>(y[0].size());
    Dense w(npt + n + 1);
    for (int k = 0; k < npt; ++k) {
        for (int l = 0; l < npt; ++l) {
            const double t = dotv(y[static_cast<std::size_t>(k)], y[static_cast<std::size_t>(l)]);
            w(k, l) = 0.5 * t * t;
        }
        w(k, npt) = 1.0;
        w(npt, k) = 1.0;
        for (int j = 0; j < n; ++j) {
            w(k, npt + 1 + j) = y[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
            w(npt + 1 + j, k) = y[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
        }
    }
    return w.inverse();
}

// Largest deviation of the factors B and Z from the blocks of the direct
// inverse that they stand for: Z Z^T the leading npt x npt block, B's first
// npt rows the point-by-coordinate block, its last n rows the
// coordinate-by-coordinate block. Relative to the size of each block.
inline double factor_error(Sections& s) {
    const Dense h = explicit_inverse(points(s));
    const int npt = s.npt;
    const int n = s.n;
    auto rel = [](double got, double want, double scale) { return std::fabs(got - want) / scale; };
    double scale_o = 0.0, scale_b = 0.0, scale_c = 0.0;
    for (int k = 0; k < npt; ++k) {
        for (int l = 0; l < npt; ++l) scale_o = std::max(scale_o, std::fabs(h(k, l)));
        for (int j = 0; j < n; ++j) scale_b = std::max(scale_b, std::fabs(h(k, npt + 1 + j)));
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) scale_c = std::max(scale_c, std::fabs(h(npt + 1 + i, npt + 1 + j)));
    // The coordinate block vanishes when npt = (n+1)(n+2)/2; an absolute
    // floor keeps its rounding errors from counting as relative ones.
    scale_c = std::max(scale_c, 1e-6 * scale_b);
    double err = 0.0;
    for (int k = 1; k <= npt; ++k) {
        for (int l = 1; l <= npt; ++l) {
            double zz = 0.0;
            for (int j = 1; j <= npt - n - 1; ++j) zz += s.zmat()(k, j) * s.zmat()(l, j);
            err = std::max(err, rel(zz, h(k - 1, l - 1), scale_o));
        }
        for (int j = 1; j <= n; ++j) err = std::max(err, rel(s.bmat()(k, j), h(k - 1, npt + j), scale_b));
    }
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) err = std::max(err, rel(s.bmat()(npt + i, j), h(npt + i, npt + j), scale_c));
    return err;
}

// Value at x (a displacement from the base point) of the Lagrange function
// of point k (1-based) of the set y, from the direct inverse.
inline double lagrange_value(const Dense& h, const std::vector<std::vector<double>>& y, int k,
                             const std::vector<double>& x) {
    const int npt = static_cast<int>(y.size());
    const int n = static_cast<int>(x.size());
    double v = h(k - 1, npt);
    for (int l = 0; l < npt; ++l) {
        const double t = dotv(y[static_cast<std::size_t>(l)], x);
        v += h(k - 1, l) * 0.5 * t * t;
    }
    for (int j = 0; j < n; ++j) v += h(k - 1, npt + 1 + j) * x[static_cast<std::size_t>(j)];
    return v;
}

// Value of the model at the displacement x minus its value at the base
// point: gopt is taken as the gradient at the base point.
inline double model_change(int n, int npt, BobyqaMat xpt, BobyqaVec gopt, BobyqaVec hq, BobyqaVec pq,
                           const std::vector<double>& x) {
    double g = 0.0, q = 0.0;
    int ih = 0;
    for (int j = 1; j <= n; ++j) {
        g += gopt(j) * x[static_cast<std::size_t>(j - 1)];
        for (int i = 1; i <= j; ++i) {
            ++ih;
            const double t = hq(ih) * x[static_cast<std::size_t>(i - 1)] * x[static_cast<std::size_t>(j - 1)];
            q += i == j ? 0.5 * t : t;
        }
    }
    for (int k = 1; k <= npt; ++k) {
        double t = 0.0;
        for (int j = 1; j <= n; ++j) t += xpt(k, j) * x[static_cast<std::size_t>(j - 1)];
        q += 0.5 * pq(k) * t * t;
    }
    return g + q;
}

inline double model_change(Sections& s, const std::vector<double>& x) {
    return model_change(s.n, s.npt, s.xpt(), s.gopt(), s.hq(), s.pq(), x);
}

// Change of the model from the point xo to the point y, gopt being the
// model gradient at xo.
inline double model_change_from(Sections& s, const std::vector<double>& xo, const std::vector<double>& y) {
    std::vector<double> d(xo.size());
    for (std::size_t i = 0; i < xo.size(); ++i) d[i] = y[i] - xo[i];
    return model_change(s, d);
}

// A console that collects its lines.
struct Captured {
    std::ostringstream os;
    textio::Console out{os};
    std::string text() {
        out.flush();
        return os.str();
    }
};

}  // namespace oilgem::bobyqa_testing
