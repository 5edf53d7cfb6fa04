#include "numerics/pchip.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace oilgem {

namespace {

// Sign of a times sign of b; 0 when either is 0.
double sign_product(double a, double b) {
    if (a == 0.0 || b == 0.0) return 0.0;
    const double sa = std::signbit(a) ? -1.0 : 1.0;
    const double sb = std::signbit(b) ? -1.0 : 1.0;
    return sa * sb;
}

// Checks shared by all three routines; returns 0 or the negative status.
int check_data(int n, const double* x, int incfd) {
    if (n < 2) return -1;
    if (incfd < 1) return -2;
    for (int k = 1; k < n; ++k) {
        if (!(x[k] > x[k - 1])) return -3;
    }
    return 0;
}

// The interval [x(k), x(k+1)) that holds xe (1-based k in 1 .. n-1): the
// first interval also takes every point below x(1), the last one x(n) and
// every point above it.
int locate(int n, const double* x, double xe) {
    // Count the interior points x(2) .. x(n-1) at or below xe by bisection.
    // Written out rather than with std::upper_bound so that a table that is
    // not increasing (a degenerate utility table) still gives a defined
    // index in 1 .. n-1 instead of breaking the library's precondition.
    int lo = 1;
    int hi = n - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (!(xe < x[mid])) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

using cubic = hermite_cubics::cubic;

// The cubic of the interval [x1, x2] with end values f1, f2 and end slopes
// d1, d2.
cubic interval_cubic(double x1, double x2, double f1, double f2, double d1, double d2) {
    const double h = x2 - x1;
    const double delta = (f2 - f1) / h;
    const double del1 = (d1 - delta) / h;
    const double del2 = (d2 - delta) / h;
    const double c2 = -(2.0 * del1 + del2);
    const double c3 = (del1 + del2) / h;
    return {x1, f1, d1, c2, c3, c2 + c2, c3 + c3 + c3, h, x1, x2};
}

double cubic_value(const cubic& c, double t) { return c.f1 + t * (c.d1 + t * (c.c2 + t * c.c3)); }

double cubic_slope(const cubic& c, double t) { return c.d1 + t * (c.c2t2 + t * c.c3t3); }

// Evaluates the cubic of each point's interval; with derivatives when de is
// not null. Returns the number of extrapolated points.
int evaluate(int n, const double* x, const double* f, const double* d, int incfd, int ne,
             const double* xe, double* fe, double* de) {
    int outside = 0;
    for (int j = 0; j < ne; ++j) {
        const int k = locate(n, x, xe[j]);
        const cubic c = interval_cubic(x[k - 1], x[k], f[(k - 1) * incfd], f[k * incfd],
                                       d[(k - 1) * incfd], d[k * incfd]);
        const double t = xe[j] - c.x1;
        if ((k == 1 && t < 0.0) || (k == n - 1 && t > c.h)) ++outside;
        fe[j] = cubic_value(c, t);
        if (de != nullptr) de[j] = cubic_slope(c, t);
    }
    return outside;
}

void evaluate_checked(int n, const double* x, const double* f, const double* d, int incfd,
                      bool& skip, int ne, const double* xe, double* fe, double* de, int& ierr) {
    if (!skip) {
        ierr = check_data(n, x, incfd);
        if (ierr < 0) return;
    }
    if (ne < 1) {
        ierr = -4;
        return;
    }
    skip = true;
    ierr = evaluate(n, x, f, d, incfd, ne, xe, fe, de);
}

}  // namespace

void dpchim(int n, const double* x, const double* f, double* d, int incfd, int& ierr) {
    ierr = check_data(n, x, incfd);
    if (ierr < 0) return;

    auto F = [&](int k) { return f[(k - 1) * incfd]; };
    auto D = [&](int k) -> double& { return d[(k - 1) * incfd]; };

    double h1 = x[1] - x[0];
    double del1 = (F(2) - F(1)) / h1;
    double dsave = del1;

    // Two points: the straight line.
    if (n == 2) {
        D(1) = del1;
        D(2) = del1;
        return;
    }

    double h2 = x[2] - x[1];
    double del2 = (F(3) - F(2)) / h2;
    double hsum = h1 + h2;

    // Left end: three-point formula, kept shape-preserving.
    double w1 = (h1 + hsum) / hsum;
    double w2 = -h1 / hsum;
    D(1) = w1 * del1 + w2 * del2;
    if (sign_product(D(1), del1) <= 0.0) {
        D(1) = 0.0;
    } else if (sign_product(del1, del2) < 0.0) {
        const double dmax = 3.0 * del1;
        if (std::fabs(D(1)) > std::fabs(dmax)) D(1) = dmax;
    }

    // Interior points.
    for (int i = 2; i <= n - 1; ++i) {
        if (i > 2) {
            h1 = h2;
            h2 = x[i] - x[i - 1];
            hsum = h1 + h2;
            del1 = del2;
            del2 = (F(i + 1) - F(i)) / h2;
        }
        const double st = sign_product(del1, del2);
        if (st > 0.0) {
            // Brodlie's weighted harmonic mean of the neighbouring slopes.
            const double hsumt3 = 3.0 * hsum;
            w1 = (hsum + h1) / hsumt3;
            w2 = (hsum + h2) / hsumt3;
            const double dmax = std::max(std::fabs(del1), std::fabs(del2));
            const double dmin = std::min(std::fabs(del1), std::fabs(del2));
            const double drat1 = del1 / dmax;
            const double drat2 = del2 / dmax;
            D(i) = dmin / (w1 * drat1 + w2 * drat2);
        } else if (st < 0.0) {
            // Strict local extremum: a change of direction.
            D(i) = 0.0;
            ++ierr;
            dsave = del2;
        } else {
            // One slope is zero: flat stretches count only when the
            // direction differs on their two sides.
            D(i) = 0.0;
            if (del2 != 0.0) {
                if (sign_product(dsave, del2) < 0.0) ++ierr;
                dsave = del2;
            }
        }
    }

    // Right end: three-point formula, kept shape-preserving.
    w1 = -h2 / hsum;
    w2 = (h2 + hsum) / hsum;
    D(n) = w1 * del1 + w2 * del2;
    if (sign_product(D(n), del2) <= 0.0) {
        D(n) = 0.0;
    } else if (sign_product(del1, del2) < 0.0) {
        const double dmax = 3.0 * del2;
        if (std::fabs(D(n)) > std::fabs(dmax)) D(n) = dmax;
    }
}

void dpchfe(int n, const double* x, const double* f, const double* d, int incfd, bool& skip,
            int ne, const double* xe, double* fe, int& ierr) {
    evaluate_checked(n, x, f, d, incfd, skip, ne, xe, fe, nullptr, ierr);
}

void dpchfd(int n, const double* x, const double* f, const double* d, int incfd, bool& skip,
            int ne, const double* xe, double* fe, double* de, int& ierr) {
    evaluate_checked(n, x, f, d, incfd, skip, ne, xe, fe, de, ierr);
}

void hermite_cubics::prepare(int n, const double* x, const double* f, const double* d) {
    x_.assign(x, x + n);
    cubics_.resize(static_cast<std::size_t>(n - 1));
    for (int k = 1; k < n; ++k)
        cubics_[static_cast<std::size_t>(k - 1)] =
            interval_cubic(x[k - 1], x[k], f[k - 1], f[k], d[k - 1], d[k]);
    // The bounds within which an interval is taken without a search: the
    // first one reaches down and the last one up without end; on abscissae
    // that are not strictly increasing none is taken.
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (cubics_.empty()) return;
    if (check_data(n, x, 1) != 0) {
        for (cubic& c : cubics_) c.hi = -inf;
        return;
    }
    cubics_.front().lo = -inf;
    cubics_.back().hi = inf;
}

const hermite_cubics::cubic& hermite_cubics::interval_of(double xe) const {
    const int n = static_cast<int>(x_.size());
    return cubics_[static_cast<std::size_t>(locate(n, x_.data(), xe) - 1)];
}

// On strictly increasing abscissae the search above finds the first
// interior point above xe, so the hinted interval is the one it would find
// exactly when xe lies within the interval's bounds.
const hermite_cubics::cubic& hermite_cubics::interval_of(double xe, int& interval) const {
    const std::size_t k = static_cast<std::size_t>(interval) - 1;  // a hint below 1 wraps
    if (k < cubics_.size()) {
        const cubic& c = cubics_[k];
        if (!(xe < c.lo) && xe < c.hi) return c;
    }
    interval = locate(static_cast<int>(x_.size()), x_.data(), xe);
    return cubics_[static_cast<std::size_t>(interval - 1)];
}

double hermite_cubics::value(double xe, int& interval) const {
    const cubic& c = interval_of(xe, interval);
    return cubic_value(c, xe - c.x1);
}

double hermite_cubics::slope(double xe, int& interval) const {
    const cubic& c = interval_of(xe, interval);
    return cubic_slope(c, xe - c.x1);
}

double hermite_cubics::value(double xe) const {
    const cubic& c = interval_of(xe);
    return cubic_value(c, xe - c.x1);
}

double hermite_cubics::slope(double xe) const {
    const cubic& c = interval_of(xe);
    return cubic_slope(c, xe - c.x1);
}

}  // namespace oilgem
