#include "household/distributions/distribution.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "household/decisions/budget.hpp"
#include "household/decisions/transfer.hpp"
#include "household/distributions/incomegrid.hpp"
#include "household/distributions/lottery.hpp"
#include "household/distributions/mass_sweep.hpp"
#include "household/distributions/statistics.hpp"
#include "numerics/tables.hpp"
#include "textio/files.hpp"
#include "textio/fixed.hpp"

namespace oilgem {

namespace {

constexpr int kNa = kDistAssets;   // points of the fine asset grid
constexpr int kNs = kDistStates;   // productivity states
constexpr int kNshort = kDpAssets; // points of the dynamic programmes' grid
constexpr int kMaxSweeps = 100000;
constexpr double kMassTolerance = 1e-9;
constexpr double kRecipientFloor = 1e-4;  // a transfer above this makes a recipient
constexpr double kFoodCap = 1e11;

// The six decision rules in the order they are carried to the long grid:
// next-period assets, food, services, manufactures, market time, value.
std::array<const Mat*, 6> carried_rules(const worker_type& w) {
    return {&w.kprime, &w.food, &w.services, &w.manufactures, &w.market_work, &w.value};
}

// The food tables are capped at 1e11 when written; a value that is not a
// number counts as larger than everything and becomes the cap.
double food_cap(double v) { return v < kFoodCap ? v : kFoodCap; }

// Smallest entry that is a number (+infinity when there is none).
double smallest_number(const Mat& m) {
    double lo = std::numeric_limits<double>::infinity();
    for (double v : m.raw())
        if (v < lo) lo = v;
    return lo;
}

// ---- the stationary distribution -------------------------------------

// Every asset choice becomes a lottery between the two grid points around
// it; choices below the grid (or not numbers) go to the first point,
// choices above it to the last.
void build_lotteries(const State& s, longgrid& g) {
    const Vec& xk = s.grids.xk2pts;
    int jlo = 1;
    for (int st = 1; st <= kNs; ++st) {
        for (int i = 1; i <= kNa; ++i) {
            const grid_lottery lot = place_on_grid(xk, kNa, g.kprime2(i, st), jlo);
            g.lotidx(i, st) = lot.lo;
            g.lotwgt(i, st) = lot.w;
        }
    }
}

// ---- files ---------------------------------------------------------------

using textio::Item;
using textio::ints;
using textio::reals;
using textio::texts;

// The urban decision rules on the 24-point grid.
void write_urban_decrules(const State& s) {
    const urbrules& r = s.urb;
    const Vec& a = s.grids.agrid24;
    textio::OutputFile f(textio::file_name(s.cal.outdir, "urban_decrules.txt"));
    f.write({texts(2, 4), texts(7, 40)},
            {std::string("iz"), std::string("ik"), std::string("k"), std::string("kprime"),
             std::string("z"), std::string("c_a"), std::string("c_m"), std::string("c_s"),
             std::string("mktwork"), std::string("mass")});
    const textio::Layout row{ints(2, 4), reals(7, 40, 18)};
    for (int iz = 1; iz <= kNs; ++iz)
        for (int ik = 1; ik <= kNshort; ++ik)
            f.write(row, {std::int64_t{iz}, std::int64_t{ik}, a(ik), r.kprimeu(ik, iz),
                          s.inc.xzptsu(iz), r.optcau(ik, iz), r.optcmu(ik, iz), r.optcsu(ik, iz),
                          r.optmwu(ik, iz)});
    f.close();
}

// A type's food-consumption table, capped in place row by row as it is
// written (the capped values stay in the table).
void write_capped_food_table(const State& s, Mat& food, const char* name) {
    textio::OutputFile f(textio::file_name(s.cal.outdir, name));
    f.write({texts(1, 4), texts(2, 40)},
            {std::string("iz"), std::string("CONS"), std::string("PROB")});
    const textio::Layout row{ints(1, 6), reals(2, 40, 18)};
    for (int n = 1; n <= kDistRows; ++n) {
        food(n, 1) = food_cap(food(n, 1));
        food(n, 2) = food_cap(food(n, 2));
        f.write(row, {std::int64_t{n}, food(n, 1), food(n, 2)});
    }
    f.close();
}

// ---- aggregates and tables ------------------------------------------------

// Sum of rule x mass over the whole distribution, asset point fastest.
double distribution_sum(const Mat& rule, const Mat& dist) {
    double sum = 0.0;
    for (int j = 1; j <= kNs; ++j)
        for (int i = 1; i <= kNa; ++i) sum += rule(i, j) * dist(i, j);
    return sum;
}

void aggregates_and_tables(State& s, longgrid& g, const worker_type& w) {
    const Vec& z = w.productivity;
    const double wage = w.wage;
    const Mat& dist = g.dist2;

    // Consumption, market time and next-period assets per household.
    w.agg_food = distribution_sum(g.ca2, dist);
    w.agg_services = distribution_sum(g.cs2, dist);
    w.agg_manufactures = distribution_sum(g.cm2, dist);
    w.agg_market_time = distribution_sum(g.sh, dist);
    w.agg_kprime = distribution_sum(g.kprime2, dist);

    // Gross market labour income per household.
    w.agg_wage_income = 0.0;
    for (int i = 1; i <= kNa; ++i)
        for (int j = 1; j <= kNs; ++j)
            w.agg_wage_income += ((z(j) * wage) * g.sh(i, j)) * dist(i, j);

    if (w.kind == worker::urban) {
        s.out.line() << "minimum value of consumption ca optcau" << smallest_number(g.ca2)
                     << smallest_number(s.urb.optcau);
        write_urban_decrules(s);
    }

    // The iteration's work tables are no longer needed.
    g.lotwgt.clear();
    g.lotidx.clear();
    g.dist2old.clear();

    // Transfers received and the share of recipients; the parity of the
    // asset point decides the cut.
    w.agg_transfers = 0.0;
    w.transfer_recipients = 0.0;
    const double rate = s.par.trf.transfer_rate;
    for (int i = 1; i <= kNa; ++i) {
        for (int j = 1; j <= kNs; ++j) {
            const double y = (z(j) * wage) * g.sh(i, j);
            const double tr = transfer_amount(s, i, w.transfer_household, rate, y);
            w.agg_transfers += tr * dist(i, j);
            if (tr > kRecipientFloor) w.transfer_recipients += dist(i, j);
        }
    }

    // Consumption expenditure at consumer prices and food consumption, one
    // row per (asset point, state), the state running fastest.
    Mat& spend = w.expenditure_table;
    Mat& food = w.food_table;
    spend.assign(kDistRows, 2, 0.0);
    food.assign(kDistRows, 2, 0.0);
    const double pa_c = s.pr.pa * (1.0 + s.par.tax.taua);
    const double pm_c = 1.0 + s.par.tax.taum;
    int n = 0;
    for (int i = 1; i <= kNa; ++i) {
        for (int j = 1; j <= kNs; ++j) {
            ++n;
            spend(n, 1) = pa_c * g.ca2(i, j) + s.pr.ps * g.cs2(i, j) + pm_c * g.cm2(i, j);
            spend(n, 2) = dist(i, j);
            food(n, 1) = g.ca2(i, j);
            food(n, 2) = dist(i, j);
        }
    }

    // Mass at each asset point, summed over the states.
    Mat& cap = w.capital_table;
    cap.assign(kNa, 2, 0.0);
    for (int i = 1; i <= kNa; ++i) {
        cap(i, 1) = s.grids.xk2pts(i);
        cap(i, 2) = dist(i, 1);
        for (int j = 2; j <= kNs; ++j) cap(i, 2) += dist(i, j);
    }

    // The urban food file lists the table in grid order, capping it.
    if (w.kind == worker::urban) write_capped_food_table(s, food, w.food_file);

    sort2col(kDistRows, spend);
    sort2col(kDistRows, food);
}

void distribute(State& s, worker kind) {
    const worker_type w = worker_type_of(s, kind);
    longgrid g = carry_rules_to_long_grid(s, w);
    stationary_distribution(s, g, w);
    aggregates_and_tables(s, g, w);

    // The statistics phase opens (urban pass) with the income grid and, in
    // both passes, starts the type's income and asset masses from zero.
    tax_saving_statistics(s, g, w);
    income_and_wealth_statistics(s, g, w);

    if (kind == worker::rural) {
        // The rural food file lists the sorted table, capping it.
        write_capped_food_table(s, w.food_table, w.food_file);
        s.out.line() << "DONE";
    }
}

}  // namespace

longgrid carry_rules_to_long_grid(State& s, const worker_type& w) {
    longgrid g;
    for (Mat* m : {&g.kprime2, &g.ca2, &g.cs2, &g.cm2, &g.sh, &g.value2, &g.dist2, &g.dist2old,
                   &g.lotidx, &g.lotwgt})
        m->assign(kNa, kNs, 0.0);
    g.ybar = zero_tax_threshold(s);

    const Vec& xl = s.grids.xk2pts;
    const Vec& xs = s.grids.agrid24;
    if (w.kind == worker::urban) {
        s.out.line() << "FIRST 5 OF EACH GRID. LONG" << xl(1) << xl(2) << xl(3) << xl(4) << xl(5);
        s.out.line() << "FIRST 5 OF EACH GRID. SHRT" << xs(1) << xs(2) << xs(3) << xs(4) << xs(5);
    }

    // Linear weights between the bracketing points of the short grid; the
    // interval is kept inside the grid, so a grid point that is not a
    // number gives results that are not numbers.
    const std::array<const Mat*, 6> rules = carried_rules(w);
    Mat* carried[6] = {&g.kprime2, &g.ca2, &g.cs2, &g.cm2, &g.sh, &g.value2};
    int jlo = 1;
    for (int i = 1; i <= kNa; ++i) {
        const double x = xl(i);
        hunt(xs.data(), kNshort, x, jlo);
        const int j = std::clamp(jlo, 1, kNshort - 1);
        const double wt = 1.0 - (x - xs(j)) / (xs(j + 1) - xs(j));
        for (int st = 1; st <= kNs; ++st)
            for (int r = 0; r < 6; ++r)
                (*carried[r])(i, st) = wt * (*rules[r])(j, st) + (1.0 - wt) * (*rules[r])(j + 1, st);
    }
    return g;
}

void stationary_distribution(State& s, longgrid& g, const worker_type& w) {
    const Mat& chain = w.chain;
    const Vec& pi = w.invariant;

    // Start: each state's invariant share spread evenly over the asset points.
    for (int st = 1; st <= kNs; ++st)
        for (int i = 1; i <= kNa; ++i) g.dist2(i, st) = pi(st) / kNa;

    build_lotteries(s, g);

    // Push the distribution forward until no cell changes by more than the
    // tolerance; each sweep reads only the previous sweep's table, which the
    // two tables take turns to hold.
    const mass_moves moves = prepare_mass_moves(chain, g.lotidx, g.lotwgt);
    const double stop = std::min(0.01, s.hhs.tol);
    double change = 1e40;
    for (int n = 1; n <= kMaxSweeps && change > stop; ++n) {
        std::swap(g.dist2, g.dist2old);
        const sweep_result r = sweep_mass(moves, g.dist2old.data(), g.dist2.data());
        change = r.largest_change;
        // Mass drift is reported, not corrected; a total that is not a
        // number is reported too.
        if (s.hhs.nofailcheck == 0 && !(std::fabs(r.total_mass - 1.0) <= kMassTolerance))
            s.out.line() << w.mass_failure;
    }
}

void urbandist(State& s) { distribute(s, worker::urban); }

void ruraldist(State& s) { distribute(s, worker::rural); }

}  // namespace oilgem
