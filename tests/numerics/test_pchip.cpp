// Monotone cubic Hermite interpolation: hand-computed slopes, counts of
// changes of direction, evaluation against the Hermite basis form of the
// cubic (inside and beyond the data), status codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "numerics/pchip.hpp"

namespace oilgem {
namespace {

using V = std::vector<double>;

struct SlopeCase {
    const char* name;
    V x, f, d;
    int ierr;
};

TEST(Dpchim, HandComputedSlopes) {
    const std::vector<SlopeCase> cases = {
        // Linear data: every slope is the line's.
        {"line", {0, 1, 2.5, 4}, {1, 3, 6, 9}, {2, 2, 2, 2}, 0},
        // Two points: the secant at both ends.
        {"two points", {1, 3}, {2, -2}, {-2, -2}, 0},
        // Uneven spacing, increasing slopes 1 then 2: ends from the
        // three-point formula, interior 1/(4/9 * 1/2 + 5/9 * 1) = 9/7.
        {"uneven", {0, 1, 3}, {0, 1, 5}, {2.0 / 3.0, 9.0 / 7.0, 8.0 / 3.0}, 0},
        // Slopes 10 then 1: interior harmonic-type mean 1/0.55, right-end
        // formula -3.5 has the wrong sign and is set to 0.
        {"right end zeroed", {0, 1, 2}, {0, 10, 11}, {14.5, 1.0 / 0.55, 0.0}, 0},
        // Slopes 1 then -10: the left-end formula 6.5 exceeds three times
        // the first slope and is cut to 3; the peak gets 0; the right end
        // -15.5 is within three times -10 and stays.
        {"left end clipped", {0, 1, 2}, {0, 1, -9}, {3.0, 0.0, -15.5}, 1},
        // Zig-zag: two changes of direction.
        {"zigzag", {0, 1, 2, 3}, {0, 1, 0, 1}, {2.0, 0.0, 0.0, 2.0}, 2},
        // A flat stretch between rises is no change of direction ...
        {"flat between rises", {0, 1, 2, 3}, {0, 1, 1, 2}, {1.5, 0.0, 0.0, 1.5}, 0},
        // ... but between a rise and a fall it is one.
        {"flat between rise and fall", {0, 1, 2, 3}, {0, 1, 1, 0}, {1.5, 0.0, 0.0, -1.5}, 1},
        // A flat last interval: the right-end formula is not used (slope 0).
        {"flat last interval", {0, 1, 2}, {0, 1, 1}, {1.5, 0.0, 0.0}, 0},
        // Decreasing data keep negative slopes: interior -1/(0.5*1 + 0.5*0.5).
        {"decreasing", {0, 1, 2}, {4, 2, 1}, {-2.5, -1.0 / 0.75, -0.5}, 0},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.x.size());
        V d(c.x.size(), -99.0);
        int ierr = -99;
        dpchim(n, c.x.data(), c.f.data(), d.data(), 1, ierr);
        EXPECT_EQ(ierr, c.ierr) << c.name;
        for (int k = 0; k < n; ++k) EXPECT_NEAR(d[k], c.d[k], 1e-14) << c.name << " k=" << k + 1;
    }
}

TEST(Dpchim, ExtremaGetExactlyZeroSlopes) {
    const V x = {0, 0.5, 1.5, 2, 3, 4.5, 5};
    const V f = {1, 2, 3, 0.5, 0.5, 4, 1};  // peak at 3, flat trough, peak at 6
    V d(7);
    int ierr = 0;
    dpchim(7, x.data(), f.data(), d.data(), 1, ierr);
    EXPECT_EQ(d[2], 0.0);
    EXPECT_EQ(d[3], 0.0);
    EXPECT_EQ(d[4], 0.0);
    EXPECT_EQ(d[5], 0.0);
    EXPECT_EQ(ierr, 3);  // up, down, up, down
}

TEST(Dpchim, StatusCodesInTheirOrder) {
    const V x = {0, 1, 1, 2};
    const V f = {0, 1, 2, 3};
    V d(4, 7.0);
    int ierr = 0;
    dpchim(1, x.data(), f.data(), d.data(), 0, ierr);
    EXPECT_EQ(ierr, -1);
    dpchim(4, x.data(), f.data(), d.data(), 0, ierr);
    EXPECT_EQ(ierr, -2);
    dpchim(4, x.data(), f.data(), d.data(), 1, ierr);
    EXPECT_EQ(ierr, -3);
    EXPECT_EQ(d, V(4, 7.0));  // outputs untouched
}

TEST(Dpchim, StrideSkipsTheInterleavedEntries) {
    const V x = {0, 1, 3, 4};
    const V f = {0, 1, 5, 6};
    V d(4);
    int ierr = 0;
    dpchim(4, x.data(), f.data(), d.data(), 1, ierr);
    // The same values stored in every second element.
    const V f2 = {0, -50, 1, -50, 5, -50, 6, -50};
    V d2(8, -1.0);
    int ierr2 = 0;
    dpchim(4, x.data(), f2.data(), d2.data(), 2, ierr2);
    EXPECT_EQ(ierr2, ierr);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(d2[2 * k], d[k]);
        EXPECT_EQ(d2[2 * k + 1], -1.0);
    }
    bool skip = false;
    const V xe = {-1.0, 0.5, 2.0, 3.5, 5.0};
    V fe(5), fe2(5), de(5), de2(5);
    dpchfd(4, x.data(), f.data(), d.data(), 1, skip, 5, xe.data(), fe.data(), de.data(), ierr);
    skip = false;
    dpchfd(4, x.data(), f2.data(), d2.data(), 2, skip, 5, xe.data(), fe2.data(), de2.data(), ierr2);
    EXPECT_EQ(fe2, fe);
    EXPECT_EQ(de2, de);
}

// The cubic Hermite interpolant on [x1, x2] in the Hermite basis, and its
// derivative: an independent form of the evaluators' cubic.
double hermite(double x1, double x2, double f1, double f2, double d1, double d2, double xe) {
    const double h = x2 - x1;
    const double s = (xe - x1) / h;
    const double h00 = 2 * s * s * s - 3 * s * s + 1;
    const double h10 = s * s * s - 2 * s * s + s;
    const double h01 = -2 * s * s * s + 3 * s * s;
    const double h11 = s * s * s - s * s;
    return h00 * f1 + h10 * h * d1 + h01 * f2 + h11 * h * d2;
}
double hermite_slope(double x1, double x2, double f1, double f2, double d1, double d2, double xe) {
    const double h = x2 - x1;
    const double s = (xe - x1) / h;
    const double g00 = 6 * s * s - 6 * s;
    const double g10 = 3 * s * s - 4 * s + 1;
    const double g01 = -6 * s * s + 6 * s;
    const double g11 = 3 * s * s - 2 * s;
    return (g00 * f1 + g01 * f2) / h + g10 * d1 + g11 * d2;
}

// Data with uneven spacing and a change of direction, and arbitrary
// derivatives (the evaluators take any d).
const V kX = {-1.0, 0.0, 0.5, 2.0, 2.25, 4.0};
const V kF = {3.0, 1.0, 1.5, 4.0, 3.5, -1.0};
const V kD = {-1.5, 0.25, 2.0, 0.0, -3.0, 1.0};

// Interval of xe as the evaluators assign it (1-based).
int interval_of(double xe) {
    int k = 1;
    while (k < static_cast<int>(kX.size()) - 1 && xe >= kX[static_cast<std::size_t>(k)]) ++k;
    return k;
}

TEST(Dpchfd, ValuesAndSlopesMatchTheHermiteBasisInsideAndBeyondTheData) {
    // Points in no particular order, two below x(1) and one above x(n).
    const V xe = {1.0, -3.0, 4.0, 0.0, 3.0, -1.0, 2.1, 7.5, 0.25, -1.2, 2.0};
    V fe(xe.size()), de(xe.size()), fe_only(xe.size());
    bool skip = false;
    int ierr = 0;
    dpchfd(6, kX.data(), kF.data(), kD.data(), 1, skip, static_cast<int>(xe.size()), xe.data(), fe.data(),
           de.data(), ierr);
    EXPECT_EQ(ierr, 3);
    EXPECT_TRUE(skip);
    skip = false;
    int ierr_fe = 0;
    dpchfe(6, kX.data(), kF.data(), kD.data(), 1, skip, static_cast<int>(xe.size()), xe.data(),
           fe_only.data(), ierr_fe);
    EXPECT_EQ(ierr_fe, 3);
    for (std::size_t j = 0; j < xe.size(); ++j) {
        const int k = interval_of(xe[j]);
        const auto a = static_cast<std::size_t>(k - 1);
        const double v = hermite(kX[a], kX[a + 1], kF[a], kF[a + 1], kD[a], kD[a + 1], xe[j]);
        const double s = hermite_slope(kX[a], kX[a + 1], kF[a], kF[a + 1], kD[a], kD[a + 1], xe[j]);
        EXPECT_NEAR(fe[j], v, 1e-12 * (1 + std::fabs(v))) << "xe=" << xe[j];
        EXPECT_NEAR(de[j], s, 1e-12 * (1 + std::fabs(s))) << "xe=" << xe[j];
        EXPECT_EQ(fe_only[j], fe[j]);
        // One point at a time gives the same as the whole batch.
        double f1 = 0, d1 = 0;
        int e1 = 0;
        dpchfd(6, kX.data(), kF.data(), kD.data(), 1, skip, 1, &xe[j], &f1, &d1, e1);
        EXPECT_EQ(f1, fe[j]);
        EXPECT_EQ(d1, de[j]);
        EXPECT_EQ(e1, (xe[j] < kX.front() || xe[j] > kX.back()) ? 1 : 0);
    }
}

TEST(Dpchfe, ReproducesTheDataAtEveryPoint) {
    V d(kX.size());
    int ierr = 0;
    dpchim(6, kX.data(), kF.data(), d.data(), 1, ierr);
    bool skip = true;
    for (std::size_t k = 0; k < kX.size(); ++k) {
        double fe = 0, de = 0;
        dpchfd(6, kX.data(), kF.data(), d.data(), 1, skip, 1, &kX[k], &fe, &de, ierr);
        EXPECT_NEAR(fe, kF[k], 1e-14) << k + 1;
        EXPECT_NEAR(de, d[k], 1e-13) << k + 1;
        EXPECT_EQ(ierr, 0);
    }
}

TEST(Dpchfe, TwoPointsGiveTheStraightLineEverywhere) {
    const V x = {1.0, 3.0};
    const V f = {2.0, -2.0};
    V d(2);
    int ierr = 0;
    dpchim(2, x.data(), f.data(), d.data(), 1, ierr);
    bool skip = true;
    for (double xe : {-4.0, 1.0, 1.7, 2.0, 3.0, 10.0}) {
        double fe = 0, de = 0;
        dpchfd(2, x.data(), f.data(), d.data(), 1, skip, 1, &xe, &fe, &de, ierr);
        EXPECT_NEAR(fe, 2.0 - 2.0 * (xe - 1.0), 1e-14) << xe;
        EXPECT_EQ(de, -2.0) << xe;
        EXPECT_EQ(ierr, (xe < 1.0 || xe > 3.0) ? 1 : 0);
    }
}

TEST(Dpchfe, MonotoneDataGiveAMonotoneInterpolant) {
    // A concave, increasing table like a value function on an uneven grid.
    V x, f;
    for (int i = 0; i < 24; ++i) {
        const double a = 0.05 * i * i + 0.01 * i;
        x.push_back(a);
        f.push_back(std::log(1.0 + a) - 0.3 / (1.0 + a));
    }
    f[12] = f[11];  // a flat step inside
    V d(24);
    int ierr = 0;
    dpchim(24, x.data(), f.data(), d.data(), 1, ierr);
    EXPECT_EQ(ierr, 0);
    bool skip = true;
    double prev = -1e300;
    for (double xe = x.front(); xe <= x.back(); xe += 0.003) {
        double fe = 0, de = 0;
        dpchfd(24, x.data(), f.data(), d.data(), 1, skip, 1, &xe, &fe, &de, ierr);
        EXPECT_GE(fe, prev - 1e-15) << xe;
        EXPECT_GE(de, -1e-13) << xe;
        prev = fe;
    }
}

TEST(Dpchfe, StatusCodes) {
    const V x = {0.0, 2.0, 1.0};
    const V f = {0.0, 1.0, 2.0};
    const V d = {1.0, 1.0, 1.0};
    double xe = 0.5;
    double fe = -7.0;
    int ierr = 0;
    bool skip = false;
    dpchfe(1, x.data(), f.data(), d.data(), 1, skip, 1, &xe, &fe, ierr);
    EXPECT_EQ(ierr, -1);
    dpchfe(3, x.data(), f.data(), d.data(), 0, skip, 1, &xe, &fe, ierr);
    EXPECT_EQ(ierr, -2);
    dpchfe(3, x.data(), f.data(), d.data(), 1, skip, 1, &xe, &fe, ierr);
    EXPECT_EQ(ierr, -3);
    EXPECT_FALSE(skip);
    EXPECT_EQ(fe, -7.0);
    // The caller vouches for the data: no check, a result comes back.
    skip = true;
    dpchfe(3, x.data(), f.data(), d.data(), 1, skip, 1, &xe, &fe, ierr);
    EXPECT_GE(ierr, 0);
    // No points to evaluate.
    dpchfe(3, x.data(), f.data(), d.data(), 1, skip, 0, &xe, &fe, ierr);
    EXPECT_EQ(ierr, -4);
    double de = 0.0;
    dpchfd(3, x.data(), f.data(), d.data(), 1, skip, 0, &xe, &fe, &de, ierr);
    EXPECT_EQ(ierr, -4);
}

// With skip set the abscissae are trusted; a table that is not increasing
// (as a degenerate utility table gives) must still evaluate one of its own
// cubics rather than read outside the table.
TEST(Dpchfe, TrustedTableThatIsNotIncreasingStaysInsideTheTable) {
    const V x = {4.0, 3.0, 2.0, 1.0, 0.0};
    const V f = {1.0, 2.0, 3.0, 4.0, 5.0};
    const V d = {-1.0, -1.0, -1.0, -1.0, -1.0};
    const V xe = {-1.0, 0.5, 2.5, 10.0};
    V fe(xe.size());
    bool skip = true;
    int ierr = 0;
    dpchfe(5, x.data(), f.data(), d.data(), 1, skip, static_cast<int>(xe.size()), xe.data(),
           fe.data(), ierr);
    // Every interval of this table carries the same line f = 5 - x.
    for (std::size_t j = 0; j < xe.size(); ++j) EXPECT_DOUBLE_EQ(fe[j], 5.0 - xe[j]) << xe[j];
}

// The prepared cubics give bit for bit what the evaluators give on the same
// data: inside every interval, at the data points, below and above the
// table, on random monotone and non-monotone data of both grid sizes the
// household programmes and the utility table use.
TEST(HermiteCubics, MatchTheEvaluatorsBitForBit) {
    std::mt19937_64 rng(20261214);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n : {2, 3, 24, 200}) {
        for (int trial = 0; trial < 20; ++trial) {
            V x(static_cast<std::size_t>(n)), f(x.size()), d(x.size());
            double a = -1.0 + unit(rng);
            for (int k = 0; k < n; ++k) {
                a += 1e-3 + unit(rng) * (trial % 2 == 0 ? 1.0 : 1e-4);
                x[static_cast<std::size_t>(k)] = a;
                // Even trials: increasing, concave; odd ones: noisy.
                f[static_cast<std::size_t>(k)] =
                    trial % 2 == 0 ? std::log(2.0 + a) : unit(rng) - 0.5;
            }
            int ierr = 0;
            dpchim(n, x.data(), f.data(), d.data(), 1, ierr);
            hermite_cubics cubics;
            cubics.prepare(n, x.data(), f.data(), d.data());

            V points = x;
            const double span = x.back() - x.front();
            for (int j = 0; j < 200; ++j) points.push_back(x.front() - 0.2 * span + 1.4 * span * unit(rng));
            for (double xe : points) {
                bool skip = true;
                double fe = 0, de = 0, fe_only = 0;
                dpchfd(n, x.data(), f.data(), d.data(), 1, skip, 1, &xe, &fe, &de, ierr);
                dpchfe(n, x.data(), f.data(), d.data(), 1, skip, 1, &xe, &fe_only, ierr);
                ASSERT_EQ(std::memcmp(&fe, &fe_only, sizeof fe), 0);
                const double v = cubics.value(xe);
                const double sl = cubics.slope(xe);
                ASSERT_EQ(std::memcmp(&v, &fe, sizeof v), 0) << "n=" << n << " xe=" << xe;
                ASSERT_EQ(std::memcmp(&sl, &de, sizeof sl), 0) << "n=" << n << " xe=" << xe;
            }
        }
    }
}

// With a hint of the interval to try first, the cubics give bit for bit
// what they give without one, whatever the hint: the interval of the last
// point (as a root search passes it), a wrong one, one out of range, and on
// abscissae that are not strictly increasing (where the search's own path
// decides) as well as at the ends, beyond them and at points that are not
// numbers or infinite.
TEST(HermiteCubics, HintedEvaluationsMatchUnhintedBitForBit) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double inf = std::numeric_limits<double>::infinity();
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    for (int n : {2, 3, 24}) {
        for (int trial = 0; trial < 30; ++trial) {
            V x(static_cast<std::size_t>(n)), f(x.size()), d(x.size());
            double a = unit(rng);
            for (int k = 0; k < n; ++k) {
                a += unit(rng);
                x[static_cast<std::size_t>(k)] = a;
                f[static_cast<std::size_t>(k)] = unit(rng);
                d[static_cast<std::size_t>(k)] = unit(rng) - 0.5;
            }
            // Every third trial: a repeated or falling abscissa somewhere.
            if (trial % 3 == 2 && n > 2) {
                const std::size_t k = 1 + rng() % static_cast<std::size_t>(n - 2);
                x[k] = (trial % 2 == 0) ? x[k - 1] : x[k - 1] - unit(rng);
            }
            hermite_cubics cubics;
            cubics.prepare(n, x.data(), f.data(), d.data());

            V points = x;
            const double span = x.back() - x.front();
            for (int j = 0; j < 300; ++j) {
                const double centre = x.front() + span * unit(rng);
                // Clusters of nearby points, as a root search visits them.
                for (int m = 0; m < 4; ++m) points.push_back(centre + span * 1e-3 * (unit(rng) - 0.5));
                points.push_back(x.front() - 0.2 * span + 1.4 * span * unit(rng));
            }
            for (double odd : {kNaN, inf, -inf, -0.0}) points.push_back(odd);

            int carried = 0;  // the hint as a caller carries it
            for (double xe : points) {
                const double v = cubics.value(xe);
                const double sl = cubics.slope(xe);
                int wild = static_cast<int>(rng() % static_cast<unsigned>(n + 4)) - 2;
                const double sl_wild = cubics.slope(xe, wild);
                const double sl_carried = cubics.slope(xe, carried);
                const double v_carried = cubics.value(xe, carried);
                ASSERT_EQ(std::memcmp(&sl_carried, &sl, sizeof sl), 0) << "n=" << n << " xe=" << xe;
                ASSERT_EQ(std::memcmp(&v_carried, &v, sizeof v), 0) << "n=" << n << " xe=" << xe;
                ASSERT_EQ(std::memcmp(&sl_wild, &sl, sizeof sl), 0) << "n=" << n << " xe=" << xe;
                ASSERT_GE(carried, 1);
                ASSERT_LE(carried, n - 1);
            }
        }
    }
}

}  // namespace
}  // namespace oilgem
