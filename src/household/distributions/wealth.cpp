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

// The two searches over prepared candidate thresholds `steps`.
level_search_result scan_search(const longgrid& g, const std::vector<double>& steps, double level, double start) {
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

level_search_result bisect_search(const longgrid& g, const std::vector<double>& steps, double level,
                                  double start) {
    // The scan stops at the first candidate above the start whose counted
    // mass is not below the level; with a monotone counted mass that
    // candidate is found by bisection, each probe the same storage-order sum.
    // The candidate found is the last probe that reached the level, whose
    // sum is kept; with none, the search runs past every value.
    auto lo = std::upper_bound(steps.begin(), steps.end(), start);
    auto hi = steps.end();
    double mass_at_hi = 0.0;
    while (lo < hi) {
        const auto mid = lo + (hi - lo) / 2;
        const double a = mass_at_or_below(g, *mid);
        if (!(a < level)) {
            hi = mid;
            mass_at_hi = a;
        } else {
            lo = mid + 1;
        }
    }
    if (lo == steps.end()) {
        const double t = std::numeric_limits<double>::max();
        return {t, mass_at_or_below(g, t)};
    }
    return {*lo, mass_at_hi};
}

level_search_result level_search(const longgrid& g, const std::vector<double>& steps, bool monotone,
                                 double level, double start) {
    return monotone ? bisect_search(g, steps, level, start) : scan_search(g, steps, level, start);
}

}  // namespace

level_search_result wealth_level_search_scan(const longgrid& g, double level, double start) {
    return scan_search(g, candidate_thresholds(g), level, start);
}

level_search_result wealth_level_search_bisect(const longgrid& g, double level, double start) {
    return bisect_search(g, candidate_thresholds(g), level, start);
}

level_search_result wealth_level_search(const longgrid& g, double level, double start) {
    return level_search(g, candidate_thresholds(g), counted_mass_is_monotone(g), level, start);
}

void wealth_percentiles(State& s, const longgrid& g, const worker_type& w) {
    const bool urban = w.kind == worker::urban;

    // Level search: the bottom tenth from 0, the top tenth from the 10th
    // percentile on, so the 90th percentile lies strictly above the 10th.
    // The candidates and the choice of search depend on the table only, so
    // both searches share them.
    const std::vector<double> steps = candidate_thresholds(g);
    const bool monotone = counted_mass_is_monotone(g);
    const double wealth = wealth_sum(g, [](double) { return true; });
    const level_search_result p10 = level_search(g, steps, monotone, 0.1, 0.0);
    const double t10 = p10.threshold;
    const double share10 = wealth_sum(g, [t10](double k) { return k <= t10; }) / wealth;
    const level_search_result p90 = level_search(g, steps, monotone, 0.9, t10);
    const double t90 = p90.threshold;
    const double share90 = wealth_sum(g, [t90](double k) { return k >= t90; }) / wealth;

    w.tenth_percentile = t10;
    w.share_bottom_tenth = share10;
    s.out.line() << w.bottom_level_label << w.tenth_percentile << p10.mass << w.share_bottom_tenth;
    w.ninetieth_percentile = t90;
    w.share_top_tenth = share90;
    s.out.line() << w.top_level_label << w.ninetieth_percentile << p90.mass << w.share_top_tenth;

    // Percentiles and tail means of the capital table. The tail mean of the
    // whole table (level 1 from below) is the table's mean capital; a
    // tenth's share is 0.1 times its tail mean over that mean. The urban
    // pass keeps the level search's percentiles and shows the capital
    // table's in its lines only; the rural pass replaces its percentiles.
    s.out.line() << w.capital_table_label;
    const Mat& cap = w.capital_table;
    double pct = 0.0;
    double mean = 0.0;
    pctile_share(cap, 1.0, 1, nk, pct, mean);
    double& p10_out = urban ? pct : w.tenth_percentile;
    pctile_share(cap, 0.1, 1, nk, p10_out, w.share_bottom_tenth);
    w.share_bottom_tenth = (0.1 * w.share_bottom_tenth) / mean;
    if (urban)
        s.out.line() << w.bottom_tenth_label << p10_out << w.share_bottom_tenth << mean;
    else
        s.out.line() << w.bottom_tenth_label << p10_out << w.share_bottom_tenth;
    double& p90_out = urban ? pct : w.ninetieth_percentile;
    pctile_share(cap, 0.9, 0, nk, p90_out, w.share_top_tenth);
    w.share_top_tenth = (0.1 * w.share_top_tenth) / mean;
    s.out.line() << w.top_tenth_label << p90_out << w.share_top_tenth;
}

}  // namespace oilgem
