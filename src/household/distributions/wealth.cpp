// Wealth percentiles and shares of one worker type: a level search over
// the households' next-period assets, then percentiles and tail means of
// the type's capital table.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "household/distributions/incomegrid.hpp"
#include "numerics/tables.hpp"

namespace oilgem {

namespace {

constexpr int nk = kDistAssets;  // points of the long asset grid
constexpr int nz = kDistStates;  // productivity states

// Mass of the households whose next-period assets are at most t, summed in
// storage order; undefined asset choices are not counted.
double mass_at_or_below(const longgrid& g, double t) {
    double a = 0.0;
    for (int j = 1; j <= nz; ++j)
        for (int i = 1; i <= nk; ++i)
            if (g.kprime2(i, j) <= t) a += g.dist2(i, j);
    return a;
}

// Wealth (mass times next-period assets) summed in storage order over the
// points that `in` selects by their next-period assets.
template <class Select>
double wealth_sum(const longgrid& g, Select in) {
    double w = 0.0;
    for (int j = 1; j <= nz; ++j)
        for (int i = 1; i <= nk; ++i)
            if (in(g.kprime2(i, j))) w += g.dist2(i, j) * g.kprime2(i, j);
    return w;
}

}  // namespace

namespace {

// The thresholds the search can step to: the distinct values of kprime2
// that are numbers, ascending. Stepping through them gives the same
// sequence as rescanning the table for the next larger value.
std::vector<double> candidate_thresholds(const longgrid& g) {
    std::vector<double> steps;
    steps.reserve(static_cast<std::size_t>(nk) * nz);
    for (int j = 1; j <= nz; ++j)
        for (int i = 1; i <= nk; ++i)
            if (!std::isnan(g.kprime2(i, j))) steps.push_back(g.kprime2(i, j));
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    return steps;
}

// With no mass negative or undefined, the storage-order sum over the points
// at or below t never falls as t rises: each point's mass is either added in
// both sums at the same place or only in the larger one, and adding a
// non-negative number never lowers a rounded sum.
bool counted_mass_is_monotone(const longgrid& g) {
    for (double m : g.dist2.raw())
        if (std::isnan(m) || m < 0.0) return false;
    return true;
}

}  // namespace

level_search_result wealth_level_search_scan(const longgrid& g, double level, double start) {
    const std::vector<double> steps = candidate_thresholds(g);
    double t = start;
    double a = 0.0;
    // The first step is always taken, whatever the level.
    do {
        const auto next = std::upper_bound(steps.begin(), steps.end(), t);
        const bool larger_left = next != steps.end();
        t = larger_left ? *next : std::numeric_limits<double>::max();
        a = mass_at_or_below(g, t);
        // With no larger value left the counted mass cannot grow any more: a
        // distribution that has lost mass, or whose asset choices are largely
        // undefined, ends here instead of searching forever.
        if (!larger_left) break;
    } while (a < level);
    return {t, a};
}

level_search_result wealth_level_search_bisect(const longgrid& g, double level, double start) {
    // The scan stops at the first candidate above the start whose counted
    // mass is not below the level; with a monotone counted mass that
    // candidate is found by bisection, each probe the same storage-order sum.
    const std::vector<double> steps = candidate_thresholds(g);
    auto lo = std::upper_bound(steps.begin(), steps.end(), start);
    auto hi = steps.end();
    while (lo < hi) {
        const auto mid = lo + (hi - lo) / 2;
        if (!(mass_at_or_below(g, *mid) < level))
            hi = mid;
        else
            lo = mid + 1;
    }
    const double t = lo != steps.end() ? *lo : std::numeric_limits<double>::max();
    return {t, mass_at_or_below(g, t)};
}

level_search_result wealth_level_search(const longgrid& g, double level, double start) {
    if (counted_mass_is_monotone(g)) return wealth_level_search_bisect(g, level, start);
    return wealth_level_search_scan(g, level, start);
}

void wealth_percentiles(State& s, const longgrid& g, hhkind kind) {
    const bool urban = kind == hhkind::urban;
    hhstat& st = s.stat;

    // Level search: the bottom tenth from 0, the top tenth from the 10th
    // percentile on, so the 90th percentile lies strictly above the 10th.
    const double wealth = wealth_sum(g, [](double) { return true; });
    const level_search_result p10 = wealth_level_search(g, 0.1, 0.0);
    const double t10 = p10.threshold;
    const double share10 = wealth_sum(g, [t10](double k) { return k <= t10; }) / wealth;
    const level_search_result p90 = wealth_level_search(g, 0.9, t10);
    const double t90 = p90.threshold;
    const double share90 = wealth_sum(g, [t90](double k) { return k >= t90; }) / wealth;

    if (urban) {
        st.tenthKu = t10;
        st.shrk10u = share10;
        s.out.line() << "tenthKu auxlev" << st.tenthKu << p10.mass << st.shrk10u;
        st.nintyKu = t90;
        st.shrk90u = share90;
        s.out.line() << "nintyKu auxlev" << st.nintyKu << p90.mass << st.shrk90u;
    } else {
        st.tenthKr = t10;
        st.shr10r = share10;
        s.out.line() << "RUR: tenthKu auxlev" << st.tenthKr << p10.mass << st.shr10r;
        st.nintyKr = t90;
        st.shr90r = share90;
        s.out.line() << "RUR: nintyKr auxlev" << st.nintyKr << p90.mass << st.shr90r;
    }

    // Percentiles and tail means of the capital table. The tail mean of the
    // whole table (level 1 from below) is the table's mean capital; a
    // tenth's share is 0.1 times its tail mean over that mean.
    s.out.line() << (urban ? "WITH THE NEW SUBROUTINE in urban" : "WITH THE NEW SUBROUTINE rural");
    const Mat& cap = urban ? s.tabs.aggfk3u : s.tabs.aggfk3r;
    double pct = 0.0;
    double mean = 0.0;
    pctile_share(cap, 1.0, 1, nk, pct, mean);
    if (urban) {
        pctile_share(cap, 0.1, 1, nk, pct, st.shrk10u);
        st.shrk10u = (0.1 * st.shrk10u) / mean;
        s.out.line() << "PERCENTILE 10 AND SHARE" << pct << st.shrk10u << mean;
        pctile_share(cap, 0.9, 0, nk, pct, st.shrk90u);
        st.shrk90u = (0.1 * st.shrk90u) / mean;
        s.out.line() << "PERCENTILE 90 AND SHARE" << pct << st.shrk90u;
    } else {
        pctile_share(cap, 0.1, 1, nk, st.tenthKr, st.shr10r);
        st.shr10r = (0.1 * st.shr10r) / mean;
        s.out.line() << "RUR: PERCENTILE 10 AND MEAN" << st.tenthKr << st.shr10r;
        pctile_share(cap, 0.9, 0, nk, st.nintyKr, st.shr90r);
        st.shr90r = (0.1 * st.shr90r) / mean;
        s.out.line() << "RUR: PERCENTILE 90 AND SHARE" << st.nintyKr << st.shr90r;
    }
}

}  // namespace oilgem
