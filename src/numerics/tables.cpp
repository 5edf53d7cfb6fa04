#include "numerics/tables.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace oilgem {

namespace {

using Row = std::pair<double, double>;  // (value, mass)

bool value_less(const Row& l, const Row& r) { return l.first < r.first; }

// Work space of the sorts: the rows, a second copy to merge into and the
// starts of the ascending stretches.
struct sort_space {
    std::vector<Row> rows, merged;
    std::vector<std::size_t> starts;
};

// Stable sort of rows first .. last of a, none of which has a NaN value.
// The rows are taken as the ascending stretches they already form (a pooled
// table is a few sorted stretches, one per productivity state), and
// neighbouring stretches are merged pairwise until one is left. A merge
// puts the left stretch's rows first among equal values, so the order is
// the one every stable sort gives, and that of the exchange passes.
void sort_run(Mat& a, int first, int last, sort_space& w) {
    w.rows.clear();
    w.starts.clear();
    w.starts.push_back(0);
    for (int i = first; i <= last; ++i) {
        if (i > first && a(i, 1) < a(i - 1, 1)) w.starts.push_back(w.rows.size());
        w.rows.emplace_back(a(i, 1), a(i, 2));
    }
    if (w.starts.size() == 1) return;  // already in order
    const std::size_t n = w.rows.size();
    w.merged.resize(n);
    while (w.starts.size() > 1) {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < w.starts.size(); k += 2) {
            const std::size_t lo = w.starts[k];
            const std::size_t mid = k + 1 < w.starts.size() ? w.starts[k + 1] : n;
            const std::size_t hi = k + 2 < w.starts.size() ? w.starts[k + 2] : n;
            std::merge(w.rows.begin() + static_cast<std::ptrdiff_t>(lo),
                       w.rows.begin() + static_cast<std::ptrdiff_t>(mid),
                       w.rows.begin() + static_cast<std::ptrdiff_t>(mid),
                       w.rows.begin() + static_cast<std::ptrdiff_t>(hi),
                       w.merged.begin() + static_cast<std::ptrdiff_t>(lo), value_less);
            w.starts[kept++] = lo;
        }
        w.starts.resize(kept);
        std::swap(w.rows, w.merged);
    }
    for (int i = first; i <= last; ++i) {
        const Row& r = w.rows[static_cast<std::size_t>(i - first)];
        a(i, 1) = r.first;
        a(i, 2) = r.second;
    }
}

}  // namespace

void sort2col(int n, Mat& a) {
    if (n < 2) return;
    assert(a.rows() >= n && a.cols() >= 2);
    // Adjacent exchanges by strictly smaller value never move a NaN row nor
    // carry another row across it, so each NaN-free run is sorted on its own;
    // a stable sort keeps equal values in their order as the exchanges do.
    sort_space work;
    int i = 1;
    while (i <= n) {
        if (std::isnan(a(i, 1))) {
            ++i;
            continue;
        }
        int last = i;
        while (last < n && !std::isnan(a(last + 1, 1))) ++last;
        if (last > i) sort_run(a, i, last, work);
        i = last + 1;
    }
}

Vec cumsum(const Vec& v) {
    Vec c(v.size());
    double run = 0.0;
    for (int i = 1; i <= v.size(); ++i) {
        run = (i == 1) ? v(1) : run + v(i);
        c(i) = run;
    }
    return c;
}

void pctile_share(const Mat& a, double p, int side, int n, double& thr, double& mean) {
    assert(n >= 1 && a.rows() >= n && a.cols() >= 2);
    // Work order: from the lowest value up (side 1) or from the highest down.
    const bool from_below = (side == 1);
    auto row = [&](int k) { return from_below ? k : n - k + 1; };
    auto value = [&](int k) { return a(row(k), 1); };
    auto mass = [&](int k) { return a(row(k), 2); };
    const double pp = from_below ? p : 1.0 - p;

    // Cumulative masses; the level falls in row kstar.
    Vec c(n);
    int below_level = 0;
    for (int k = 1; k <= n; ++k) {
        c(k) = (k == 1) ? mass(1) : c(k - 1) + mass(k);
        if (c(k) < pp) ++below_level;
    }
    const int kstar = 1 + below_level;

    // Mass of rows 1 .. last valued at the midpoint to their successor.
    auto midpoint_sum = [&](int last) {
        double m = 0.0;
        for (int k = 1; k <= last; ++k) m = m + 0.5 * (value(k) + value(k + 1)) * mass(k);
        return m;
    };

    if (kstar < n && kstar >= 2) {
        // The level falls inside row kstar, spread evenly up to the next value.
        const double s = c(kstar - 1);
        const double vk = value(kstar);
        const double vnext = value(kstar + 1);
        const double wk = mass(kstar);
        thr = vk + (vnext - vk) * (pp - s) / wk;
        const double m = midpoint_sum(kstar - 1);
        const double phi = (vnext == vk) ? (pp - s) / wk : (thr - vk) / (vnext - vk);
        mean = (m + phi * wk * 0.5 * (thr + vk)) / pp;
    } else if (kstar < n) {
        // The first row already holds the level.
        thr = value(1);
        mean = value(1);
    } else {
        // The level falls in the last row or beyond the total mass. The last
        // row contributes only the mass the level still needs, so the tail
        // mean stays within the values of the table; when the whole table
        // lies within the level, all of the last row's mass counts.
        const double m = midpoint_sum(n - 1);
        const double before = (n >= 2) ? c(n - 1) : 0.0;
        double last_mass = mass(n);
        if (!(c(n) <= pp)) last_mass = std::min(last_mass, pp - before);
        mean = (m + value(n) * last_mass) / pp;
        thr = value(n);
    }
}

void gini(const double* p, const double* x, int n, double& g) {
    g = 0.0;
    if (n <= 0) return;
    double total = 0.0;
    for (int i = 0; i < n; ++i) total = total + p[i] * x[i];
    double cum_mass = 0.0;
    double cum_share = 0.0;
    for (int i = 0; i < n; ++i) {
        cum_share = cum_share + (p[i] * x[i]) / total;
        cum_mass = cum_mass + p[i];
        g = g + 2.0 * p[i] * (cum_mass - cum_share);
    }
}

void quantile(int n, const double* x, const double* w, double p, double& q) {
    assert(n >= 1);
    // Cumulative masses (1-based) and the number of them below the level.
    Vec c(n);
    int k = 0;
    for (int i = 1; i <= n; ++i) {
        c(i) = (i == 1) ? w[0] : c(i - 1) + w[i - 1];
        if (c(i) < p) ++k;
    }
    if (k == n) {
        q = x[n - 1];
    } else if (k > 0) {
        q = x[k - 1] + ((x[k] - x[k - 1]) * (p - c(k))) / (c(k + 1) - c(k));
    } else {
        q = (x[0] * p) / c(1);
    }
}

void hunt(const double* xx, int n, double x, int& jlo) {
    auto at = [xx](int j) { return xx[j - 1]; };
    const bool ascending = at(n) >= at(1);
    // Whether x lies at or beyond entry j in the table's direction.
    auto beyond = [&](int j) { return ascending ? x >= at(j) : x < at(j); };

    int jhi;
    if (jlo < 1 || jlo > n) {
        jlo = 0;
        jhi = n + 1;
    } else {
        int inc = 1;
        if (beyond(jlo)) {
            // Hunt upward with doubling steps.
            jhi = jlo + inc;
            while (jhi <= n && beyond(jhi)) {
                jlo = jhi;
                inc += inc;
                jhi = jlo + inc;
            }
            if (jhi > n) jhi = n + 1;
        } else {
            // Hunt downward with doubling steps.
            jhi = jlo;
            jlo = jhi - inc;
            while (jlo >= 1 && !beyond(jlo)) {
                jhi = jlo;
                inc += inc;
                jlo = jhi - inc;
            }
            if (jlo < 1) jlo = 0;
        }
    }
    // Bisect the bracket.
    while (jhi - jlo > 1) {
        const int jm = (jhi + jlo) / 2;
        if (beyond(jm)) {
            jlo = jm;
        } else {
            jhi = jm;
        }
    }
    // End points belong to the end intervals.
    if (x == at(n)) jlo = n - 1;
    if (x == at(1)) jlo = 1;
}

}  // namespace oilgem
