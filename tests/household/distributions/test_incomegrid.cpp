// Income grid, income and asset masses, wealth percentiles and the long
// decision-rule files of a worker type on hand-set long-grid tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <limits>
#include <string>
#include <vector>

#include "household/distributions/hhstat_fixture.hpp"
#include "household/distributions/incomegrid.hpp"
#include "household/distributions/statistics.hpp"
#include "numerics/tables.hpp"
#include "textio/console.hpp"
#include "textio/fixed.hpp"

namespace oilgem {
namespace {

using testing::HHStatFixture;
using testing::NK;
using testing::NZ;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kBig = std::numeric_limits<double>::max();

// ---------------------------------------------------------------- income grid

TEST(IncomeGrid, RunsFromZeroToTheTopIncomeEvenlyInLogOnePlusY) {
    struct Case { double w, wf, zmax_in_state_7; double ymax; };
    // The top uses the larger wage; an undefined productivity is never the maximum.
    for (const Case c : {Case{1.0, 0.8, 3.0, 3.0}, Case{0.5, 2.0, 3.0, 6.0}, Case{1.0, 0.8, kNaN, 1.6}}) {
        HHStatFixture f;
        f.s.pr.w = c.w;
        f.s.pr.wf = c.wf;
        f.s.inc.xzptsu(7) = c.zmax_in_state_7;  // other states run up to 1.6
        f.s.tabs.xy2pts.fill(-5.0);
        build_income_grid(f.s);
        const Vec& xy = f.s.tabs.xy2pts;
        ASSERT_EQ(xy.size(), NK);
        EXPECT_EQ(xy(1), 0.0);
        EXPECT_NEAR(xy(200), c.ymax, 1e-12 * c.ymax);
        const double step = std::log1p(c.ymax) / 199.0;
        for (int i = 2; i <= NK; ++i) {
            EXPECT_GT(xy(i), xy(i - 1));
            EXPECT_NEAR(std::log1p(xy(i)) - std::log1p(xy(i - 1)), step, 1e-12);
        }
    }
}

// ----------------------------------------------------------- income masses

// A grid of whole numbers 0 .. 199 and incomes that are labour income
// alone (full market time, no asset return, no transfer, no tax), so each
// point's total income is its productivity times the wage.
struct PlacementFixture : HHStatFixture {
    explicit PlacementFixture(const std::string& dir) {
        s.cal.outdir = dir;
        s.pr.re = 0.0;
        s.pr.wf = 1.0;
        for (int i = 1; i <= NK; ++i) s.tabs.xy2pts(i) = i - 1;
    }
    void set_z(worker kind, int j, double z) {
        (kind == worker::urban ? s.inc.xzptsu : s.inc.xzptsr)(j) = z;
    }
    void run(worker kind) {
        fill_capital_table(kind);
        income_and_wealth_statistics(s, g, worker_type_of(s, kind));
    }
};

class IncomeByKind : public ::testing::TestWithParam<worker> {};
INSTANTIATE_TEST_SUITE_P(Kinds, IncomeByKind, ::testing::Values(worker::urban, worker::rural),
                         worker_case_name);

TEST_P(IncomeByKind, IncomeLotteryPutsTheMassOnTheBracketingPoints) {
    const worker kind = GetParam();
    struct Case { double income; int lo; double wlo; int hi; double whi; };
    const Case cases[] = {
        {0.0, 1, 1.0, 2, 0.0},        // at the bottom of the grid
        {10.25, 11, 0.75, 12, 0.25},  // inside: split by distance
        {6.0, 7, 1.0, 8, 0.0},        // on a grid point
        {199.0, 199, 0.0, 200, 1.0},  // exactly at the top: all on point 200
        {250.0, 199, 0.0, 200, 1.0},  // above the top
        {-3.0, 1, 1.0, 2, 0.0},       // below the bottom
        {kNaN, 1, 1.0, 2, 0.0},       // undefined: brackets as below the grid
    };
    for (const Case& c : cases) {
        PlacementFixture f(testing::scratch_dir("lottery"));
        f.set_z(kind, 4, c.income);
        f.g.dist2(1, 4) = 0.6;  // k = 0
        f.g.dist2(2, 5) = 0.4;  // income 0.5 + 0.1 * 5 = 1.0 urban, 0.3 + 0.05 * 5 = 0.55 rural
        f.run(kind);
        const Vec& yd = f.s.tabs.ydisth;
        const double other = kind == worker::urban ? 1.0 : 0.55;
        Vec expect(NK, 0.0);
        expect(c.lo) += c.wlo * 0.6;
        expect(c.hi) += c.whi * 0.6;
        if (kind == worker::urban) expect(2) += 0.4;  // income 1.0 is grid point 2
        else {
            expect(1) += (1.0 - (other - 0.0)) * 0.4;
            expect(2) += (other - 0.0) * 0.4;
        }
        double total = 0.0;
        for (int k = 1; k <= NK; ++k) {
            EXPECT_NEAR(yd(k), expect(k), 1e-14) << "income " << c.income << " point " << k;
            total += yd(k);
        }
        EXPECT_NEAR(total, 1.0, 1e-15);
    }
}

TEST_P(IncomeByKind, IncomeMassesAddUpToTheDistributionsMass) {
    const worker kind = GetParam();
    for (double mass : {1.0, 0.5}) {
        HHStatFixture f;
        f.s.cal.outdir = testing::scratch_dir("incomemass");
        f.spread_mass(mass);
        for (int j = 1; j <= NZ; ++j)
            for (int i = 1; i <= NK; ++i) f.g.sh(i, j) = 0.3 + 0.002 * i + 0.02 * j;
        f.s.par.trf.tr_type = 1;
        f.s.par.trf.tu = 0.2;
        f.s.par.trf.tr = 0.1;
        f.s.par.trf.transfer_rate = 0.5;
        f.fill_capital_table(kind);
        tax_saving_statistics(f.s, f.g, worker_type_of(f.s, worker::urban));  // the grid
        if (kind == worker::rural) tax_saving_statistics(f.s, f.g, worker_type_of(f.s, kind));
        income_and_wealth_statistics(f.s, f.g, worker_type_of(f.s, kind));
        double total = 0.0;
        for (int k = 1; k <= NK; ++k) {
            EXPECT_GE(f.s.tabs.ydisth(k), 0.0);
            total += f.s.tabs.ydisth(k);
        }
        EXPECT_NEAR(total, f.total_mass(), 1e-12);
    }
}

// The income placed on the grid is taxed by the progressive schedule only
// when progtax = 1; every other setting uses the flat rate.
TEST_P(IncomeByKind, LabourIncomeTaxOfThePlacement) {
    const worker kind = GetParam();
    struct Case { int progtax; double z; double ybar; double net; };
    const Case cases[] = {
        {0, 8.0, 0.5, 6.0},  // flat 25 %
        {2, 8.0, 0.5, 6.0},  // no zero-tax zone in the schedule, but the flat rate here
        {1, 5.0, 5.0, 5.0},  // exactly at the threshold: untaxed
        {1, 4.0, 5.0, 4.0},  // below it: untaxed
    };
    for (const Case& c : cases) {
        PlacementFixture f(testing::scratch_dir("placementtax"));
        f.s.par.tax.progtax = c.progtax;
        f.s.par.tax.tauw = 0.25;
        f.g.ybar = c.ybar;
        f.set_z(kind, 2, c.z);
        f.g.dist2(1, 2) = 1.0;
        f.run(kind);
        const int point = static_cast<int>(c.net) + 1;
        EXPECT_EQ(f.s.tabs.ydisth(point), 1.0) << "progtax " << c.progtax;
    }
    // Above the threshold: the progressive net income, split on the grid.
    PlacementFixture f(testing::scratch_dir("placementtax"));
    f.s.par.tax.progtax = 1;
    f.g.ybar = 2.0;
    f.set_z(kind, 2, 9.0);
    f.g.dist2(1, 2) = 1.0;
    f.run(kind);
    const taxset& t = f.s.par.tax;
    const double net = 2.0 + t.lamprog * (std::pow(9.0, 1.0 - t.tauprog) - std::pow(2.0, 1.0 - t.tauprog));
    const int lo = static_cast<int>(net) + 1;
    EXPECT_NEAR(f.s.tabs.ydisth(lo), 1.0 - (net - (lo - 1)), 1e-14);
    EXPECT_NEAR(f.s.tabs.ydisth(lo + 1), net - (lo - 1), 1e-14);
}

TEST(IncomeMasses, TotalIncomeAddsOwnProductionAssetIncomeAndTransfer) {
    // One point per type with every income source switched on; the income
    // lands where the sum of its parts lies on the grid.
    for (worker kind : {worker::urban, worker::rural}) {
        PlacementFixture f(testing::scratch_dir("toty"));
        f.s.pr.re = 0.1;
        f.s.pr.ps = 2.0;
        f.s.pr.pa = 3.0;
        f.s.par.trf.tr_type = 1;
        f.s.par.trf.tu = 1.5;
        f.s.par.trf.tr = 2.5;
        f.s.par.trf.transfer_rate = 0.4;
        f.g.sh.fill(0.5);
        f.g.dist2(21, 3) = 1.0;  // k = 10, odd state 3: the transfer is cut
        const double k = 10.0;
        double toty;
        if (kind == worker::urban) {
            const double z = f.s.inc.xzptsu(3);
            toty = z * 1.0 * 0.5 + 2.0 * std::pow(1.0 * f.s.inc.xzptsue(3) * 0.5, 0.67) + 0.1 * k + 1.5 * 0.6;
        } else {
            const double z = f.s.inc.xzptsr(3);
            toty = z * 1.0 * 0.5 + 0.1 * k + 2.5 * 0.6 + 3.0 * std::pow(1.0 * z * 0.5, 0.67);
        }
        f.run(kind);
        const int lo = static_cast<int>(toty) + 1;
        EXPECT_NEAR(f.s.tabs.ydisth(lo + 1), toty - (lo - 1), 1e-12);
        EXPECT_NEAR(f.s.tabs.ydisth(lo), 1.0 - (toty - (lo - 1)), 1e-12);
    }
}

TEST(IncomeMasses, EconomyMassesUrbanReplacesRuralAdds) {
    HHStatFixture f;
    f.s.cal.outdir = testing::scratch_dir("economy");
    f.spread_mass();
    f.s.tabs.ydist.fill(42.0);
    f.s.tabs.kdist.fill(42.0);
    f.fill_capital_table(worker::urban);
    tax_saving_statistics(f.s, f.g, worker_type_of(f.s, worker::urban));
    income_and_wealth_statistics(f.s, f.g, worker_type_of(f.s, worker::urban));
    const Vec yu = f.s.tabs.ydisth, ku = f.s.tabs.kmargh;
    for (int k = 1; k <= NK; ++k) {
        EXPECT_EQ(f.s.tabs.ydist(k), 0.6 * yu(k));
        EXPECT_EQ(f.s.tabs.kdist(k), 0.6 * ku(k));
    }

    // The rural pass on another distribution.
    f.g.dist2.fill(0.0);
    for (int j = 1; j <= NZ; ++j) f.g.dist2(3 * j, j) = 1.0 / NZ;
    f.fill_capital_table(worker::rural);
    tax_saving_statistics(f.s, f.g, worker_type_of(f.s, worker::rural));
    income_and_wealth_statistics(f.s, f.g, worker_type_of(f.s, worker::rural));
    double ytot = 0.0, ktot = 0.0;
    for (int k = 1; k <= NK; ++k) {
        EXPECT_EQ(f.s.tabs.ydist(k), 0.6 * yu(k) + 0.3 * f.s.tabs.ydisth(k));
        EXPECT_EQ(f.s.tabs.kdist(k), 0.6 * ku(k) + 0.3 * f.s.tabs.kmargh(k));
        ytot += f.s.tabs.ydist(k);
        ktot += f.s.tabs.kdist(k);
    }
    EXPECT_NEAR(ytot, 0.9, 1e-12);
    EXPECT_NEAR(ktot, 0.9, 1e-12);
}

TEST(IncomeMasses, OwnFarmFoodOutputIsRuralOnly) {
    HHStatFixture f;
    f.s.cal.outdir = testing::scratch_dir("yainf");
    f.spread_mass();
    f.g.sh.fill(0.4);
    f.s.par.za = 1.7;
    f.s.stat.ya_inf = 123.0;
    build_income_grid(f.s);
    f.fill_capital_table(worker::urban);
    income_and_wealth_statistics(f.s, f.g, worker_type_of(f.s, worker::urban));
    EXPECT_EQ(f.s.stat.ya_inf, 123.0);

    f.fill_capital_table(worker::rural);
    income_and_wealth_statistics(f.s, f.g, worker_type_of(f.s, worker::rural));
    double ya = 0.0;
    for (int j = 1; j <= NZ; ++j)
        for (int i = 1; i <= NK; ++i)
            ya += std::pow(1.7 * f.s.inc.xzptsr(j) * (1.0 - 0.4), 1.0 - 0.33) * f.g.dist2(i, j);
    EXPECT_DOUBLE_EQ(f.s.stat.ya_inf, ya);
}

// ------------------------------------------------------------- level search

// The search as the model states it: rescan the table for the next larger
// value until the mass reaches the level (guarded against running forever).
level_search_result literal_search(const longgrid& g, double level, double t) {
    double a = 0.0;
    for (int guard = 0; a < level && guard < 3000; ++guard) {
        double next = kBig;
        bool found = false;
        for (double k : g.kprime2.raw())
            if (k > t && (!found || k < next)) next = k, found = true;
        t = found ? next : kBig;
        a = 0.0;
        for (int j = 1; j <= NZ; ++j)
            for (int i = 1; i <= NK; ++i)
                if (g.kprime2(i, j) <= t) a += g.dist2(i, j);
        if (!found) break;
    }
    return {t, a};
}

TEST(LevelSearch, AgreesWithTheLiteralRescan) {
    HHStatFixture f;
    // Many repeated values, some negative, one undefined, uneven masses.
    double tot = 0.0;
    for (int j = 1; j <= NZ; ++j)
        for (int i = 1; i <= NK; ++i) {
            f.g.kprime2(i, j) = std::floor(0.3 * i) - 4.0 + 0.5 * (j % 3);
            f.g.dist2(i, j) = 1.0 + (i * j) % 7;
            tot += f.g.dist2(i, j);
        }
    for (int j = 1; j <= NZ; ++j)
        for (int i = 1; i <= NK; ++i) f.g.dist2(i, j) /= tot;
    f.g.kprime2(17, 4) = kNaN;
    for (double level : {0.1, 0.5, 0.9})
        for (double start : {0.0, -10.0, 7.0}) {
            const level_search_result a = wealth_level_search(f.g, level, start);
            const level_search_result b = literal_search(f.g, level, start);
            EXPECT_EQ(a.threshold, b.threshold) << level << " from " << start;
            EXPECT_EQ(a.mass, b.mass) << level << " from " << start;
            EXPECT_GE(a.mass, level);
        }
}

TEST(LevelSearch, EdgeCases) {
    struct Case {
        const char* name;
        double total;     // mass spread evenly
        double v_low;     // next-period assets of the first `n_low` points of each state
        int n_low;
        double v_high;    // of the others
        double level, start;
        double threshold, mass;
    };
    const Case cases[] = {
        // One positive value everywhere: the 10th percentile is that value...
        {"all equal, bottom", 1.0, 2.5, 0, 2.5, 0.1, 0.0, 2.5, 1.0},
        // ... and above it nothing is left: the largest finite double.
        {"all equal, top", 1.0, 2.5, 0, 2.5, 0.9, 2.5, kBig, 1.0},
        // The search steps past 0 before it counts, whatever mass sits at 0.
        {"mass at zero", 1.0, 0.0, 100, 3.0, 0.1, 0.0, 3.0, 1.0},
        // Mass at or below the start already beyond the level: one step up.
        {"next larger", 1.0, 1.0, 190, 3.0, 0.9, 1.0, 3.0, 1.0},
        // A distribution that has lost mass: the search ends at the top.
        {"lost mass", 0.5, 1.0, 100, 3.0, 0.9, 1.0, kBig, 0.5},
        // Undefined asset choices on most of the table are never counted.
        {"undefined", 1.0, 1.0, 5, kNaN, 0.1, 0.0, kBig, 0.025},
    };
    for (const Case& c : cases) {
        HHStatFixture f;
        f.spread_mass(c.total);
        for (int j = 1; j <= NZ; ++j)
            for (int i = 1; i <= NK; ++i) f.g.kprime2(i, j) = i <= c.n_low ? c.v_low : c.v_high;
        const level_search_result r = wealth_level_search(f.g, c.level, c.start);
        EXPECT_EQ(r.threshold, c.threshold) << c.name;
        EXPECT_NEAR(r.mass, c.mass, 1e-12) << c.name;
    }
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expect_same_result(const level_search_result& a, const level_search_result& b, const std::string& what) {
    EXPECT_TRUE(same_bits(a.threshold, b.threshold)) << what << ": " << a.threshold << " vs " << b.threshold;
    EXPECT_TRUE(same_bits(a.mass, b.mass)) << what << ": " << a.mass << " vs " << b.mass;
}

// On tables without negative or undefined mass the bisection finds the
// scan's threshold and counted mass bit for bit: random tables with many
// ties, zero masses, undefined and infinite asset choices, masses that do
// not add up to 1, at levels inside, at and beyond the total mass.
TEST(LevelSearch, BisectionGivesTheScansThresholdAndMassBitForBit) {
    std::mt19937_64 rng(13);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 60; ++trial) {
        HHStatFixture f;
        const int distinct = trial % 3 == 0 ? 5 : (trial % 3 == 1 ? 150 : 100000);
        const double total = trial % 4 == 0 ? 0.7 : 1.0;
        double sum = 0.0;
        for (int j = 1; j <= NZ; ++j)
            for (int i = 1; i <= NK; ++i) {
                f.g.kprime2(i, j) = std::floor(unit(rng) * distinct) / distinct * 3.0 - 0.5;
                f.g.dist2(i, j) = unit(rng) < 0.3 ? 0.0 : unit(rng);
                sum += f.g.dist2(i, j);
            }
        for (int j = 1; j <= NZ; ++j)
            for (int i = 1; i <= NK; ++i) f.g.dist2(i, j) = f.g.dist2(i, j) / sum * total;
        if (trial % 5 == 1) f.g.kprime2(3, 2) = kNaN;
        if (trial % 5 == 2) f.g.kprime2(9, 9) = std::numeric_limits<double>::infinity();
        if (trial % 5 == 3) f.g.dist2(50, 5) = -0.0;
        for (double level : {0.1, 0.5, 0.9, 0.7, 1.0, 1.5, 0.0}) {
            for (double start : {0.0, -1.0, 1.3, 2.5, 10.0}) {
                const std::string what = "trial " + std::to_string(trial) + " level " + std::to_string(level) +
                                         " start " + std::to_string(start);
                const level_search_result scan = wealth_level_search_scan(f.g, level, start);
                expect_same_result(wealth_level_search_bisect(f.g, level, start), scan, what);
                expect_same_result(wealth_level_search(f.g, level, start), scan, what);
                if (trial % 10 == 0 && (level == 0.1 || level == 0.9))
                    expect_same_result(literal_search(f.g, level, start), scan, what);
            }
        }
        // The search as the distribution pass runs it: the top from the bottom.
        const level_search_result p10 = wealth_level_search_scan(f.g, 0.1, 0.0);
        expect_same_result(wealth_level_search(f.g, 0.9, p10.threshold),
                           wealth_level_search_scan(f.g, 0.9, p10.threshold), "pass");
    }
}

// A negative mass can make the counted mass fall as the threshold rises;
// the search then keeps to the scan, which stops at the first threshold
// that reaches the level, where a bisection would jump past it.
TEST(LevelSearch, NegativeOrUndefinedMassKeepsTheScan) {
    HHStatFixture f;
    f.spread_mass(0.0);
    for (int j = 1; j <= NZ; ++j)
        for (int i = 1; i <= NK; ++i) f.g.kprime2(i, j) = 10.0;
    f.g.kprime2(1, 1) = 1.0;
    f.g.dist2(1, 1) = 0.5;
    f.g.kprime2(2, 1) = 2.0;
    f.g.dist2(2, 1) = -0.4;
    f.g.kprime2(3, 1) = 3.0;
    f.g.dist2(3, 1) = 0.5;
    const level_search_result scan = wealth_level_search_scan(f.g, 0.45, 0.0);
    EXPECT_EQ(scan.threshold, 1.0);
    EXPECT_EQ(scan.mass, 0.5);
    EXPECT_NE(wealth_level_search_bisect(f.g, 0.45, 0.0).threshold, 1.0);
    expect_same_result(wealth_level_search(f.g, 0.45, 0.0), scan, "negative mass");

    f.g.dist2(2, 1) = kNaN;
    expect_same_result(wealth_level_search(f.g, 0.45, 0.0), wealth_level_search_scan(f.g, 0.45, 0.0),
                       "undefined mass");
}

// ------------------------------------------------ percentiles, shares, console

// A wealth distribution with mass rising and then falling over the grid.
void hump_distribution(HHStatFixture& f) {
    double tot = 0.0;
    for (int j = 1; j <= NZ; ++j)
        for (int i = 1; i <= NK; ++i) {
            f.g.dist2(i, j) = (i * (NK + 1 - i)) * (1.0 + 0.1 * j);
            tot += f.g.dist2(i, j);
        }
    for (int j = 1; j <= NZ; ++j)
        for (int i = 1; i <= NK; ++i) f.g.dist2(i, j) /= tot;
}

std::string record(std::initializer_list<double> values, const std::string& label) {
    textio::RecordBuilder b;
    b.text(label);
    for (double v : values) b.real(v);
    return b.finish();
}

TEST_P(IncomeByKind, WealthPercentilesSharesAndConsoleLines) {
    const worker kind = GetParam();
    const bool urban = kind == worker::urban;
    HHStatFixture f;
    f.s.cal.outdir = testing::scratch_dir("percentiles");
    hump_distribution(f);
    f.fill_capital_table(kind);
    tax_saving_statistics(f.s, f.g, worker_type_of(f.s, kind));
    if (!urban) build_income_grid(f.s);
    f.s.out.flush();
    f.oss.str("");
    income_and_wealth_statistics(f.s, f.g, worker_type_of(f.s, kind));
    const hhstat& st = f.s.stat;

    // What the lines should show, from the tables directly.
    const level_search_result p10 = wealth_level_search(f.g, 0.1, 0.0);
    const level_search_result p90 = wealth_level_search(f.g, 0.9, p10.threshold);
    double wall = 0.0, wlow = 0.0, whigh = 0.0;
    for (int j = 1; j <= NZ; ++j)
        for (int i = 1; i <= NK; ++i) {
            const double k = f.g.kprime2(i, j), m = f.g.dist2(i, j);
            wall += m * k;
            if (k <= p10.threshold) wlow += m * k;
            if (k >= p90.threshold) whigh += m * k;
        }
    const Mat& cap = urban ? f.s.tabs.aggfk3u : f.s.tabs.aggfk3r;
    double thr1, mean1, thr10, mean10, thr90, mean90;
    pctile_share(cap, 1.0, 1, NK, thr1, mean1);
    pctile_share(cap, 0.1, 1, NK, thr10, mean10);
    pctile_share(cap, 0.9, 0, NK, thr90, mean90);
    const double share10 = (0.1 * mean10) / mean1, share90 = (0.1 * mean90) / mean1;

    std::string expect;
    if (urban) {
        expect += record({p10.threshold, p10.mass, wlow / wall}, "tenthKu auxlev");
        expect += record({p90.threshold, p90.mass, whigh / wall}, "nintyKu auxlev");
        expect += record({}, "WITH THE NEW SUBROUTINE in urban");
        expect += record({thr10, share10, mean1}, "PERCENTILE 10 AND SHARE");
        expect += record({thr90, share90}, "PERCENTILE 90 AND SHARE");
        expect += record({}, "DEALLOCATING");
        EXPECT_EQ(st.tenthKu, p10.threshold);  // the level search's percentiles stay
        EXPECT_EQ(st.nintyKu, p90.threshold);
        EXPECT_EQ(st.shrk10u, share10);        // the shares are the capital table's
        EXPECT_EQ(st.shrk90u, share90);
    } else {
        expect += record({p10.threshold, p10.mass, wlow / wall}, "RUR: tenthKu auxlev");
        expect += record({p90.threshold, p90.mass, whigh / wall}, "RUR: nintyKr auxlev");
        expect += record({}, "WITH THE NEW SUBROUTINE rural");
        expect += record({thr10, share10}, "RUR: PERCENTILE 10 AND MEAN");
        expect += record({thr90, share90}, "RUR: PERCENTILE 90 AND SHARE");
        expect += record({}, "RUR: DEALLOCATING");
        EXPECT_EQ(st.tenthKr, thr10);  // everything from the capital table
        EXPECT_EQ(st.nintyKr, thr90);
        EXPECT_EQ(st.shr10r, share10);
        EXPECT_EQ(st.shr90r, share90);
    }
    f.s.out.flush();
    EXPECT_EQ(f.oss.str(), expect);

    // Ordered percentiles and shares.
    EXPECT_LT(p10.threshold, p90.threshold);
    EXPECT_LT(thr10, thr90);
    EXPECT_GT(share10, 0.0);
    EXPECT_LT(share10, 0.1);
    EXPECT_GT(share90, 0.1);
    EXPECT_LT(share90, 1.0);
    EXPECT_LT(wlow / wall, whigh / wall);
}

TEST(WealthPercentiles, EqualNextPeriodAssetsPutTheTopAtTheLargestDouble) {
    HHStatFixture f;
    f.s.cal.outdir = testing::scratch_dir("equalassets");
    f.spread_mass();
    f.g.kprime2.fill(2.5);
    f.fill_capital_table(worker::urban);
    tax_saving_statistics(f.s, f.g, worker_type_of(f.s, worker::urban));
    f.s.out.flush();
    f.oss.str("");
    income_and_wealth_statistics(f.s, f.g, worker_type_of(f.s, worker::urban));
    EXPECT_EQ(f.s.stat.tenthKu, 2.5);
    EXPECT_EQ(f.s.stat.nintyKu, kBig);
    const double mass = f.total_mass();
    const std::string expect =
        record({2.5, mass, 1.0}, "tenthKu auxlev") + record({kBig, mass, 0.0}, "nintyKu auxlev");
    f.s.out.flush();
    EXPECT_EQ(f.oss.str().substr(0, expect.size()), expect);
}

// ------------------------------------------------------ urban diagnostics

TEST(IncomeDiagnostics, UndefinedMassIsReportedByTheUrbanPassOnly) {
    for (worker kind : {worker::urban, worker::rural}) {
        HHStatFixture f;
        f.s.cal.outdir = testing::scratch_dir("f2diag");
        f.spread_mass();
        f.g.dist2(5, 3) = kNaN;
        build_income_grid(f.s);
        f.s.tabs.ydisth.fill(0.0);
        f.fill_capital_table(kind);
        income_and_wealth_statistics(f.s, f.g, worker_type_of(f.s, kind));
        const std::vector<std::string> lines = f.console_lines();
        const std::string first = " f2 is popooo" + textio::freeform_int32(5) + textio::freeform_int32(3)
                                  + textio::freeform_double(f.g.dist2(1, 1));
        int found = 0;
        for (std::size_t n = 0; n < lines.size(); ++n)
            if (lines[n] == first) {
                ++found;
                // the 2200 masses: one on the first line, three on each of 733 more
                ASSERT_GT(lines.size(), n + 733);
                EXPECT_EQ(lines[n + 733].size(), 72u);
            }
        EXPECT_EQ(found, kind == worker::urban ? 1 : 0);
        // The mass enters the income masses unchanged.
        bool nan_mass = false;
        for (int k = 1; k <= NK; ++k) nan_mass = nan_mass || std::isnan(f.s.tabs.ydisth(k));
        EXPECT_TRUE(nan_mass);
    }
}

TEST(IncomeDiagnostics, UndefinedWeightOnADegenerateGridIsReportedByTheUrbanPassOnly) {
    for (worker kind : {worker::urban, worker::rural}) {
        HHStatFixture f;
        f.s.cal.outdir = testing::scratch_dir("wgtdiag");
        f.s.tabs.xy2pts.fill(0.0);  // every point of the grid at 0
        f.s.inc.xzptsu(2) = 0.0;    // zero income at asset point 1, state 2
        f.s.inc.xzptsr(2) = 0.0;
        f.g.dist2(1, 2) = 1.0;
        f.fill_capital_table(kind);
        income_and_wealth_statistics(f.s, f.g, worker_type_of(f.s, kind));
        const std::vector<std::string> lines = f.console_lines();
        int wgt = 0, wgt2 = 0, params = 0;
        for (const std::string& l : lines) {
            if (l == " wgt is popoo" + textio::freeform_double(kNaN)) ++wgt;
            if (l.rfind(" wgt: one,toty,xy2pts(jk)),xy2pts(jk+1),xy2pts(jk)", 0) == 0) ++wgt2;
            if (l.rfind(" tauw,xzptsu(j),w,sh(i,j),ps,xzptsue(j),zs,sh(i,j),alphas,pm,re,xk2pts(i),tu", 0) == 0)
                ++params;
        }
        const int expect = kind == worker::urban ? 1 : 0;
        EXPECT_EQ(wgt, expect);
        EXPECT_EQ(wgt2, expect);
        EXPECT_EQ(params, expect);
    }
}

// ------------------------------------------------------------------ files

TEST_P(IncomeByKind, LongDecisionRuleFile) {
    const worker kind = GetParam();
    HHStatFixture f;
    const std::string dir = testing::scratch_dir("decrules");
    f.s.cal.outdir = dir;
    f.spread_mass();
    f.g.dist2(7, 2) = 4e-7;  // below half a unit of the sixth decimal
    for (int j = 1; j <= NZ; ++j)
        for (int i = 1; i <= NK; ++i) f.g.sh(i, j) = 0.25;
    write_long_decision_rules(f.s, f.g, worker_type_of(f.s, kind));

    const std::string name = kind == worker::urban ? "urban_decrules_long.txt" : "rural_decrules_long.txt";
    const std::string text = testing::read_file(dir + name);
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t e = text.find("\r\n", pos);
        ASSERT_NE(e, std::string::npos) << "every line ends CR LF";
        lines.push_back(text.substr(pos, e - pos));
        pos = e + 2;
    }
    ASSERT_EQ(lines.size(), 2201u);
    for (const std::string& l : lines) {
        ASSERT_EQ(l.size(), 168u);
        ASSERT_EQ(l.find('\n'), std::string::npos);
    }
    std::string header = textio::fixed_text("iz", 4) + textio::fixed_text("ik", 4);
    for (const char* t : {"k", "kprime", "z", "c_a", "c_m", "c_s", "mktwork", "mass"})
        header += textio::fixed_text(t, 20);
    EXPECT_EQ(lines[0], header);

    const Vec& z = kind == worker::urban ? f.s.inc.xzptsu : f.s.inc.xzptsr;
    for (int r : {1, 200, 201, 207, 1234, 2200}) {
        const int st = (r + 199) / 200, i = r - 200 * (st - 1);
        const std::string& l = lines[static_cast<std::size_t>(r)];
        EXPECT_EQ(std::stoi(l.substr(0, 4)), st) << r;
        EXPECT_EQ(std::stoi(l.substr(4, 4)), i) << r;
        const double fields[8] = {f.s.grids.xk2pts(i), f.g.kprime2(i, st), z(st),       f.g.ca2(i, st),
                                  f.g.cm2(i, st),      f.g.cs2(i, st),     f.g.sh(i, st), f.g.dist2(i, st)};
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(l.substr(static_cast<std::size_t>(8 + 20 * c), 20), textio::fixed_real(fields[c], 20, 6))
                << "row " << r << " column " << c;
    }
    EXPECT_EQ(lines[207].substr(148), "            0.000000");  // state 2, asset point 7
}

}  // namespace
}  // namespace oilgem
