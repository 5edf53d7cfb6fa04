// Distribution-table statistics: sorting against the adjacent-exchange
// passes it stands for, hand-computed percentiles, tail means, Ginis and
// quantiles, and the bracketing search from every start guess.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "numerics/tables.hpp"

namespace oilgem {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Mat table(const std::vector<std::pair<double, double>>& rows) {
    Mat a(static_cast<int>(rows.size()), 2);
    for (int i = 1; i <= a.rows(); ++i) {
        a(i, 1) = rows[static_cast<std::size_t>(i - 1)].first;
        a(i, 2) = rows[static_cast<std::size_t>(i - 1)].second;
    }
    return a;
}

// The order that defines the sort: passes of adjacent exchanges by strictly
// smaller value until a pass exchanges nothing.
void exchange_passes(int n, Mat& a) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int i = 2; i <= n; ++i) {
            if (a(i, 1) < a(i - 1, 1)) {
                std::swap(a(i, 1), a(i - 1, 1));
                std::swap(a(i, 2), a(i - 1, 2));
                swapped = true;
            }
        }
    }
}

bool same_bits(double x, double y) { return (std::isnan(x) && std::isnan(y)) || x == y; }

// ---------------------------------------------------------------- sort2col

// sort2col leaves rows 1 .. n of a in the order of the exchange passes.
void expect_order_of_exchange_passes(int n, Mat a, int trial) {
    Mat expect = a;
    exchange_passes(n, expect);
    sort2col(n, a);
    for (int i = 1; i <= n; ++i) {
        ASSERT_TRUE(same_bits(a(i, 1), expect(i, 1))) << "trial " << trial << " row " << i;
        ASSERT_EQ(a(i, 2), expect(i, 2)) << "trial " << trial << " row " << i;
    }
}

TEST(Sort2col, HandCases) {
    // Masses number the rows so that their order is visible.
    Mat a = table({{3, 1}, {1, 2}, {kNaN, 3}, {2, 4}, {0, 5}, {2, 6}, {-1, 7}});
    sort2col(7, a);
    const std::vector<double> v = {1, 3, kNaN, -1, 0, 2, 2};
    const std::vector<double> m = {2, 1, 3, 7, 5, 4, 6};
    for (int i = 1; i <= 7; ++i) {
        EXPECT_TRUE(same_bits(a(i, 1), v[static_cast<std::size_t>(i - 1)])) << i;
        EXPECT_EQ(a(i, 2), m[static_cast<std::size_t>(i - 1)]) << i;
    }

    // Sorted input and a single row stay as they are; only rows 1..n move.
    Mat s = table({{1, 1}, {1, 2}, {2, 3}, {5, 4}});
    sort2col(4, s);
    EXPECT_EQ(s.raw(), (std::vector<double>{1, 1, 2, 5, 1, 2, 3, 4}));
    Mat one = table({{9, 1}, {1, 2}});
    sort2col(1, one);
    EXPECT_EQ(one(1, 1), 9.0);
    sort2col(0, one);
    EXPECT_EQ(one(1, 1), 9.0);
    Mat part = table({{3, 1}, {2, 2}, {1, 3}, {0, 4}});
    sort2col(3, part);
    EXPECT_EQ(part.raw(), (std::vector<double>{1, 2, 3, 0, 3, 2, 1, 4}));
}

TEST(Sort2col, SameOrderAsTheExchangePassesOnRandomTables) {
    std::mt19937 gen(20240611u);
    std::uniform_int_distribution<int> value(0, 9);
    std::uniform_int_distribution<int> nan_draw(0, 30);
    for (int trial = 0; trial < 200; ++trial) {
        const int n = 1 + trial % 60;
        Mat a(n, 2);
        for (int i = 1; i <= n; ++i) {
            a(i, 1) = nan_draw(gen) == 0 ? kNaN : 0.5 * value(gen) - 1.0;  // many ties
            a(i, 2) = i;
        }
        expect_order_of_exchange_passes(n, a, trial);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Pooled tables are a few ascending stretches (one per state) with values
// shared across stretches; long tables of that shape, with the odd NaN row
// and the odd stretch out of order, against the exchange passes.
TEST(Sort2col, SameOrderAsTheExchangePassesOnTablesOfSortedStretches) {
    std::mt19937 gen(20261214u);
    std::uniform_int_distribution<int> step(0, 2);  // 0: a tie within the stretch
    std::uniform_int_distribution<int> draw(0, 99);
    for (int trial = 0; trial < 60; ++trial) {
        const int stretches = 1 + trial % 13;
        const int length = 1 + (trial * 7) % 40;
        const int n = stretches * length;
        Mat a(n, 2);
        for (int k = 0; k < stretches; ++k) {
            double v = 0.25 * (draw(gen) % 8);  // stretches start on shared values
            for (int j = 1; j <= length; ++j) {
                const int i = k * length + j;
                v += 0.25 * step(gen);
                a(i, 1) = draw(gen) == 0 ? kNaN : (draw(gen) < 3 ? -v : v);
                a(i, 2) = i;
            }
        }
        expect_order_of_exchange_passes(n, a, trial);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// ------------------------------------------------------------------ cumsum

TEST(Cumsum, RunningSums) {
    Vec v(4);
    v(1) = 0.5;
    v(2) = 0.25;
    v(3) = -1.0;
    v(4) = 2.0;
    const Vec c = cumsum(v);
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c(1), 0.5);
    EXPECT_EQ(c(2), 0.75);
    EXPECT_EQ(c(3), -0.25);
    EXPECT_EQ(c(4), 1.75);
    EXPECT_EQ(cumsum(Vec()).size(), 0);
}

// ------------------------------------------------------------ pctile_share

struct PctCase {
    const char* name;
    std::vector<std::pair<double, double>> rows;
    double p;
    int side;
    double thr, mean;
};

TEST(PctileShare, HandComputedPercentilesAndTailMeans) {
    const std::vector<PctCase> cases = {
        // The level is reached exactly at the end of the first row.
        {"first row holds it", {{1, 0.5}, {2, 0.5}}, 0.5, 1, 1.0, 1.0},
        // Inside row 2: S = 0.2, thr = 2 + 0.05/0.3, share 1/6 of row 2 below
        // it; mean = (0.3 + 0.05*0.5*(13/6 + 2))/0.25 = 97/60.
        {"inside row 2", {{1, 0.2}, {2, 0.3}, {3, 0.5}}, 0.25, 1, 13.0 / 6.0, 97.0 / 60.0},
        // Row 2 and row 3 share a value: thr is that value and a sixth of
        // row 2 counts at it: mean = (0.3 + 0.05*2)/0.25.
        {"tied neighbour", {{1, 0.2}, {2, 0.3}, {2, 0.5}}, 0.25, 1, 2.0, 1.6},
        // From above, top 40%: the highest row already holds it.
        {"top row holds it", {{1, 0.2}, {2, 0.3}, {3, 0.5}}, 0.6, 2, 3.0, 3.0},
        // From above, top 70%: rows 3, 2, 1 in that order; the level falls
        // inside row 2 (value 2, next value 1): thr = 2 - 0.2/0.3 = 4/3,
        // mean = (1.25 + (2/3)*0.3*0.5*(4/3 + 2))/0.7 = (19/12)/0.7.
        {"top 70%", {{1, 0.2}, {2, 0.3}, {3, 0.5}}, 0.3, 0, 4.0 / 3.0, (19.0 / 12.0) / 0.7},
        // Mean of a whole table whose masses sum to 1: midpoints of rows 1
        // and 2 and the full last row: 0.375 + 0.625 + 1.5.
        {"whole table", {{1, 0.25}, {2, 0.25}, {3, 0.5}}, 1.0, 1, 3.0, 2.5},
        // Total mass below the level: every row counts in full.
        {"short of the level", {{1, 0.25}, {2, 0.25}, {3, 0.4}}, 1.0, 1, 3.0, 2.2},
        // Top 10% of a table with most mass at its bottom value: the last
        // row (value 1) contributes only the 0.05 still needed, so the mean
        // is (0.05 + 0.045 + 0.05)/0.1, not the 10.45 of counting all of it.
        {"top tail into the last row", {{1, 0.95}, {2, 0.03}, {3, 0.02}}, 0.9, 2, 1.0, 1.45},
        // A single row: its value, whatever the level.
        {"one row, half", {{5, 1.0}}, 0.5, 1, 5.0, 5.0},
        {"one row, top", {{5, 1.0}}, 0.8, 2, 5.0, 5.0},
    };
    for (const auto& c : cases) {
        const Mat a = table(c.rows);
        const int n = a.rows();
        double thr = kNaN;
        double mean = kNaN;
        pctile_share(a, c.p, c.side, n, thr, mean);
        EXPECT_NEAR(thr, c.thr, 1e-14) << c.name;
        EXPECT_NEAR(mean, c.mean, 1e-13) << c.name;
        // Input untouched, whichever side.
        EXPECT_EQ(a.raw(), table(c.rows).raw()) << c.name;
    }
}

TEST(PctileShare, WholeTableMeanCountsTheFullLastRowDespiteRounding) {
    // Masses 0.01, 0.31, 0.68 add up to exactly 1 in doubles, yet 1 minus
    // the first two rounds to just below 0.68. The mean of the whole table
    // (p = 1, the household mean wealth) must still count all of the last
    // row: midpoints of rows 1 and 2 plus 5 * 0.68 = 4.5, not the
    // 4.499999999999999 of 5 * (1 - 0.32).
    const Mat a = table({{1, 0.01}, {2, 0.31}, {5, 0.68}});
    const double before_last = 0.01 + 0.31;
    ASSERT_EQ(before_last + 0.68, 1.0);
    ASSERT_LT(1.0 - before_last, 0.68);  // the fixture shows the rounding
    const double midpoints = 0.5 * (1.0 + 2.0) * 0.01 + 0.5 * (2.0 + 5.0) * 0.31;
    const double whole = (midpoints + 5.0 * 0.68) / 1.0;
    ASSERT_NE(whole, (midpoints + 5.0 * (1.0 - before_last)) / 1.0);
    double thr = kNaN;
    double mean = kNaN;
    pctile_share(a, 1.0, 1, 3, thr, mean);
    EXPECT_EQ(thr, 5.0);
    EXPECT_EQ(mean, whole);
}

TEST(PctileShare, TailMeansStayWithinTheTablesValues) {
    // A wealth-like table: 200 ascending values, uneven masses summing to 1.
    const int n = 200;
    Mat a(n, 2);
    double total = 0.0;
    for (int i = 1; i <= n; ++i) {
        a(i, 1) = 0.02 * i * i;
        a(i, 2) = 1.0 / (1.0 + 0.1 * i) + (i == 1 ? 3.0 : 0.0);
        total += a(i, 2);
    }
    for (int i = 1; i <= n; ++i) a(i, 2) /= total;
    for (double p : {0.01, 0.1, 0.5, 0.9, 0.99}) {
        for (int side : {1, 2}) {
            double thr = 0, mean = 0;
            pctile_share(a, p, side, n, thr, mean);
            EXPECT_GE(thr, a(1, 1));
            EXPECT_LE(thr, a(n, 1));
            EXPECT_GE(mean, a(1, 1)) << p << " " << side;
            EXPECT_LE(mean, a(n, 1)) << p << " " << side;
            // The lower tail lies below the threshold, the upper above it.
            if (side == 1) {
                EXPECT_LE(mean, thr + 1e-12);
            } else {
                EXPECT_GE(mean, thr - 1e-12);
            }
        }
    }
}

// -------------------------------------------------------------------- gini

TEST(Gini, HandAndClosedFormCases) {
    double g = -1.0;
    // Two equal masses at 1 and 3: 2*0.5*(0.5 - 0.25).
    {
        const std::vector<double> p = {0.5, 0.5}, x = {1, 3};
        gini(p.data(), x.data(), 2, g);
        EXPECT_NEAR(g, 0.25, 1e-15);
    }
    // Unequal masses 0.75 at 1, 0.25 at 5: 2*0.75*(0.75 - 0.375).
    {
        const std::vector<double> p = {0.75, 0.25}, x = {1, 5};
        gini(p.data(), x.data(), 2, g);
        EXPECT_NEAR(g, 0.5625, 1e-15);
    }
    // Equal masses at 1..n: (n - 1)/(3n).
    for (int n : {3, 11, 200}) {
        std::vector<double> p(static_cast<std::size_t>(n), 1.0 / n), x;
        for (int i = 1; i <= n; ++i) x.push_back(i);
        gini(p.data(), x.data(), n, g);
        EXPECT_NEAR(g, (n - 1.0) / (3.0 * n), 1e-13) << n;
    }
    // Equal values: 0; all mass in one row: 0.
    {
        const std::vector<double> p = {0.1, 0.2, 0.3, 0.4}, x = {2.5, 2.5, 2.5, 2.5};
        gini(p.data(), x.data(), 4, g);
        EXPECT_NEAR(g, 0.0, 1e-15);
        const std::vector<double> q = {0.0, 1.0, 0.0, 0.0}, y = {1, 2, 3, 4};
        gini(q.data(), y.data(), 4, g);
        EXPECT_NEAR(g, 0.0, 1e-15);
    }
    // No rows: 0. No income at all: not a number.
    gini(nullptr, nullptr, 0, g);
    EXPECT_EQ(g, 0.0);
    {
        const std::vector<double> p = {0.5, 0.5}, x = {0, 0};
        gini(p.data(), x.data(), 2, g);
        EXPECT_TRUE(std::isnan(g));
    }
}

TEST(Gini, ReadsTheColumnsOfATable) {
    Mat a = table({{1, 0.75}, {5, 0.25}});
    double g = 0.0;
    gini(&a(1, 2), &a(1, 1), 2, g);
    EXPECT_NEAR(g, 0.5625, 1e-15);
}

// ---------------------------------------------------------------- quantile

TEST(Quantile, LinearInCumulativeMass) {
    const std::vector<double> x = {1, 2, 3}, w = {0.2, 0.3, 0.5};
    struct Case {
        double p, q;
    };
    for (const Case c : {Case{0.1, 0.5},      // from the origin: 1*0.1/0.2
                         Case{0.2, 1.0},      // F(1) = 0.2 is not below 0.2
                         Case{0.35, 1.5},     // 1 + 0.15/0.3
                         Case{0.75, 2.5},     // 2 + 0.25/0.5
                         Case{1.0, 3.0},      // F(3) = 1 not below 1: 2 + 0.5/0.5
                         Case{1.5, 3.0}}) {   // beyond the total mass
        double q = kNaN;
        quantile(3, x.data(), w.data(), c.p, q);
        EXPECT_NEAR(q, c.q, 1e-14) << c.p;
    }
    // A row without mass: at the level 0.2 only the first cumulative mass
    // counts as reached-or-above, so q = 1*0.2/0.2, not a point of the
    // empty row.
    {
        const std::vector<double> xz = {1, 2, 3}, wz = {0.2, 0.0, 0.8};
        double q = kNaN;
        quantile(3, xz.data(), wz.data(), 0.2, q);
        EXPECT_EQ(q, 1.0);
        quantile(3, xz.data(), wz.data(), 0.6, q);
        EXPECT_NEAR(q, 2.5, 1e-15);  // 2 + 0.4/0.8
    }
    // One row.
    const std::vector<double> x1 = {4.0}, w1 = {0.5};
    double q = 0.0;
    quantile(1, x1.data(), w1.data(), 0.25, q);
    EXPECT_EQ(q, 2.0);
    quantile(1, x1.data(), w1.data(), 0.75, q);
    EXPECT_EQ(q, 4.0);
}

// -------------------------------------------------------------------- hunt

// Bracket by counting: ascending, the number of entries at or below x;
// descending, the number above x; then the end-point rules.
int bracket_by_count(const std::vector<double>& xx, double x) {
    const int n = static_cast<int>(xx.size());
    const bool ascending = xx.back() >= xx.front();
    int j = 0;
    for (double v : xx) j += ascending ? (v <= x) : (v > x);
    if (x == xx.back()) j = n - 1;
    if (x == xx.front()) j = 1;
    return j;
}

TEST(Hunt, EveryStartGuessOnAscendingAndDescendingTables) {
    std::vector<double> asc;
    for (int i = 0; i < 24; ++i) asc.push_back(-1.0 + 0.1 * i * i);
    std::vector<double> desc(asc.rbegin(), asc.rend());
    for (const std::vector<double>* xx : {&asc, &desc}) {
        const int n = static_cast<int>(xx->size());
        std::vector<double> probes = {-5.0, 60.0, 0.0, 0.55};
        for (double v : *xx) {
            probes.push_back(v);                  // every entry
            probes.push_back(v + 1e-9);           // just above
            probes.push_back(v - 1e-9);           // just below
        }
        for (double x : probes) {
            const int expect = bracket_by_count(*xx, x);
            for (int start = -2; start <= n + 2; ++start) {
                int jlo = start;
                hunt(xx->data(), n, x, jlo);
                ASSERT_EQ(jlo, expect) << (xx == &asc ? "asc" : "desc") << " x=" << x << " start=" << start;
            }
        }
    }
}

TEST(Hunt, HandCasesAndEndPoints) {
    const std::vector<double> g = {0.0, 1.0, 2.0, 4.0, 8.0};
    struct Case {
        double x;
        int start, expect;
    };
    for (const Case c : {Case{3.0, 1, 3}, Case{3.0, 5, 3}, Case{1.0, 4, 2}, Case{7.9, 0, 4}, Case{8.0, 2, 4},
                         Case{8.0, 5, 4}, Case{0.0, 3, 1}, Case{0.0, 1, 1}, Case{-0.1, 4, 0},
                         Case{8.1, 1, 5}, Case{kNaN, 3, 0}}) {
        int jlo = c.start;
        hunt(g.data(), 5, c.x, jlo);
        EXPECT_EQ(jlo, c.expect) << c.x << " from " << c.start;
    }
    // Descending: 0 above the first entry, n below the last, an interior
    // entry belongs to the interval below it.
    const std::vector<double> d = {8.0, 4.0, 2.0, 1.0, 0.0};
    for (const Case c : {Case{9.0, 2, 0}, Case{-1.0, 2, 5}, Case{3.0, 1, 2}, Case{4.0, 5, 1},
                         Case{8.0, 4, 1}, Case{0.0, 1, 4}}) {
        int jlo = c.start;
        hunt(d.data(), 5, c.x, jlo);
        EXPECT_EQ(jlo, c.expect) << c.x << " from " << c.start;
    }
}

}  // namespace
}  // namespace oilgem
