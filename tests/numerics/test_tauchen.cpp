// Tauchen discretisation and the complementary error function: against the
// library's erfc and the normal distribution function built from it, hand
// tables, row sums and the symmetry of the chain.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "numerics/tauchen.hpp"

namespace oilgem {
namespace {

// Normal distribution function from the standard library.
double phi_ref(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

TEST(Erfc, MatchesTheLibraryFunctionToTheApproximationsAccuracy) {
    // The polynomial approximation is good to about 1e-15 relative; far in
    // the tail the rounding of exp(-x*x) adds a relative error that grows
    // like x*x times the double spacing.
    for (double x = -6.0; x <= 26.0; x += 0.0137) {
        const double ref = std::erfc(x);
        const double tol = 2e-15 * (1.0 + x * x) * ref;
        ASSERT_NEAR(oilgem::erfc(x), ref, tol) << "x = " << x;
    }
}

TEST(Erfc, SpecialValuesAndReflection) {
    EXPECT_NEAR(oilgem::erfc(0.0), 1.0, 1e-15);
    for (double x : {0.1, 0.5, 1.0, 2.5, 4.0, 10.0}) {
        // The negative side is formed as 2 minus the positive side.
        EXPECT_EQ(oilgem::erfc(-x), 2.0 - oilgem::erfc(x)) << x;
    }
    // Beyond about 27.3 the exponential underflows.
    EXPECT_EQ(oilgem::erfc(27.5), 0.0);
    EXPECT_EQ(oilgem::erfc(-27.5), 2.0);
    EXPECT_EQ(oilgem::erfc(40.0), 0.0);
    // Known values.
    EXPECT_NEAR(oilgem::erfc(1.0), 0.15729920705028513, 1e-16);
    EXPECT_NEAR(oilgem::erfc(-0.5), 1.5204998778130465, 4e-16);
}

TEST(Tauchen, ThreeStatesWithoutPersistenceGiveTheNormalBins) {
    // rho = 0, sigma = 1, m = 1: grid -1, 0, 1, spacing 1; every row holds
    // the probabilities of (-inf, -1/2), [-1/2, 1/2), [1/2, inf).
    Vec y;
    Mat P;
    tauchen(3, 0.0, 0.0, 1.0, 1.0, y, P);
    ASSERT_EQ(y.size(), 3);
    ASSERT_EQ(P.rows(), 3);
    ASSERT_EQ(P.cols(), 3);
    EXPECT_EQ(y(1), -1.0);
    EXPECT_EQ(y(2), 0.0);
    EXPECT_EQ(y(3), 1.0);
    const double tail = 0.30853753872598688;  // Phi(-1/2)
    const double centre = 0.38292492254802624;
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(P(i, 1), tail, 1e-15);
        EXPECT_NEAR(P(i, 2), centre, 1e-15);
        EXPECT_NEAR(P(i, 3), tail, 1e-15);
    }
}

TEST(Tauchen, TwoStatesAgainstTheDefinition) {
    // n = 2, rho = 0.5, sigma = 1, m = 1: sy = 1/sqrt(0.75), grid -sy, sy,
    // the boundary at 0; row i keeps its state with Phi(rho*sy/sigma).
    Vec y;
    Mat P;
    tauchen(2, 0.0, 0.5, 1.0, 1.0, y, P);
    const double sy = 1.0 / std::sqrt(0.75);
    EXPECT_NEAR(y(1), -sy, 1e-15);
    EXPECT_NEAR(y(2), sy, 1e-15);
    const double stay = phi_ref(0.5 * sy);
    EXPECT_NEAR(P(1, 1), stay, 1e-15);
    EXPECT_NEAR(P(1, 2), 1.0 - stay, 1e-15);
    EXPECT_NEAR(P(2, 1), 1.0 - stay, 1e-15);
    EXPECT_NEAR(P(2, 2), stay, 1e-15);
}

struct TauchenCase {
    int n;
    double mu, rho, sigma, m;
};

TEST(Tauchen, EveryEntryMatchesTheNormalBinsOfTheConditionalDistribution) {
    const std::vector<TauchenCase> cases = {
        {11, 0.0, 0.915, 0.2, 3.0}, {11, 0.0, 0.915, 0.2, 2.5}, {11, 0.3, 0.6, 0.35, 3.0},
        {5, -0.2, 0.0, 1.0, 2.0},   {7, 0.0, -0.5, 0.1, 3.0},
    };
    for (const auto& c : cases) {
        Vec y;
        Mat P;
        tauchen(c.n, c.mu, c.rho, c.sigma, c.m, y, P);
        // Grid from its definition: m unconditional deviations about the mean.
        const double sy = c.sigma / std::sqrt(1.0 - c.rho * c.rho);
        const double centre = c.mu / (1.0 - c.rho);
        const double w = 2.0 * c.m * sy / (c.n - 1);
        for (int i = 1; i <= c.n; ++i) {
            EXPECT_NEAR(y(i), centre - c.m * sy + (i - 1) * w, 1e-14) << c.n << " " << i;
        }
        for (int i = 1; i <= c.n; ++i) {
            const double mean = c.mu + c.rho * y(i);
            double row = 0.0;
            for (int j = 1; j <= c.n; ++j) {
                const double hi = j == c.n ? 1.0 : phi_ref((y(j) + w / 2 - mean) / c.sigma);
                const double lo = j == 1 ? 0.0 : phi_ref((y(j) - w / 2 - mean) / c.sigma);
                EXPECT_NEAR(P(i, j), hi - lo, 2e-15) << c.n << " (" << i << "," << j << ")";
                EXPECT_GE(P(i, j), 0.0);
                row += P(i, j);
            }
            EXPECT_NEAR(row, 1.0, 1e-14) << c.n << " row " << i;
        }
    }
}

TEST(Tauchen, UrbanChainIsSymmetric) {
    Vec y;
    Mat P;
    tauchen(11, 0.0, 0.915, 0.2, 3.0, y, P);
    // The top point keeps m*sy; the bottom is its negative.
    EXPECT_EQ(y(11), 3.0 * std::sqrt(0.2 * 0.2 / (1.0 - 0.915 * 0.915)));
    EXPECT_NEAR(y(11), 3.0 * 0.2 / std::sqrt(1.0 - 0.915 * 0.915), 1e-15);
    EXPECT_EQ(y(1), -y(11));
    EXPECT_NEAR(y(6), 0.0, 1e-15);
    for (int i = 1; i <= 11; ++i) {
        EXPECT_NEAR(y(i), -y(12 - i), 1e-15) << i;
        for (int j = 1; j <= 11; ++j) {
            EXPECT_NEAR(P(i, j), P(12 - i, 12 - j), 1e-15) << i << "," << j;
        }
    }
    // Persistent chain: staying put is the likeliest move from the middle.
    for (int j = 1; j <= 11; ++j) {
        if (j != 6) {
            EXPECT_GT(P(6, 6), P(6, j));
        }
    }
}

TEST(Tauchen, ConstantShiftsTheGridAndLeavesTheMatrix) {
    Vec y0, y1;
    Mat P0, P1;
    tauchen(11, 0.0, 0.8, 0.25, 2.5, y0, P0);
    tauchen(11, 0.4, 0.8, 0.25, 2.5, y1, P1);
    for (int i = 1; i <= 11; ++i) {
        EXPECT_NEAR(y1(i), y0(i) + 0.4 / (1.0 - 0.8), 1e-14);
        for (int j = 1; j <= 11; ++j) EXPECT_NEAR(P1(i, j), P0(i, j), 1e-13);
    }
}

TEST(Tauchen, ReusesArraysOfTheRightSizeAndResizesOthers) {
    Vec y(11, -7.0);
    Mat P(11, 11, -7.0);
    tauchen(11, 0.0, 0.9, 0.1, 2.5, y, P);
    EXPECT_EQ(y.size(), 11);
    for (int i = 1; i <= 11; ++i) {
        for (int j = 1; j <= 11; ++j) EXPECT_GE(P(i, j), 0.0);
    }
    Vec ys(3);
    Mat Ps(2, 2);
    tauchen(4, 0.0, 0.9, 0.1, 2.5, ys, Ps);
    EXPECT_EQ(ys.size(), 4);
    EXPECT_EQ(Ps.rows(), 4);
    EXPECT_EQ(Ps.cols(), 4);
}

TEST(Tauchen, RejectsASingleState) {
    Vec y;
    Mat P;
    EXPECT_THROW(tauchen(1, 0.0, 0.9, 0.1, 3.0, y, P), std::invalid_argument);
}

}  // namespace
}  // namespace oilgem
