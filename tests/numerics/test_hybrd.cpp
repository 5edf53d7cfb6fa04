// The hybrid (dogleg) equation solver and its building blocks.
#include "numerics/hybrd.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace oilgem {
namespace {

using hybrd_detail::rpos;

const double kPi = std::acos(-1.0);

// A residual routine that counts its evaluations and records the points.
struct Counted {
    explicit Counted(HybrdFcn fcn) : f(std::move(fcn)) {}
    HybrdFcn f;
    int calls = 0;
    std::vector<std::vector<double>> points;
    HybrdFcn fn() {
        return [this](int n, const double* x, double* fvec) {
            ++calls;
            points.emplace_back(x, x + n);
            f(n, x, fvec);
        };
    }
};

// One hybrd1 run: the point and residuals it returns, its code, and the
// points the residual routine was called at, in order.
struct Solved {
    std::vector<double> x;
    std::vector<double> fvec;
    int info = -1;
    int calls = 0;
    std::vector<std::vector<double>> points;
};

Solved solve1(const HybrdFcn& f, int n, std::vector<double> start, double tol = 1e-10,
              std::vector<double> fvec = {}) {
    Counted counted{f};
    Solved s;
    s.x = std::move(start);
    s.fvec = std::move(fvec);
    hybrd1(counted.fn(), n, s.x, s.fvec, tol, s.info);
    s.calls = counted.calls;
    s.points = std::move(counted.points);
    return s;
}

double norm2(const std::vector<double>& v) {
    double s = 0.0;
    for (double a : v) s += a * a;
    return std::sqrt(s);
}

// ---------------------------------------------------------------- problems

void rosenbrock(int, const double* x, double* f) {
    f[0] = 10.0 * (x[1] - x[0] * x[0]);
    f[1] = 1.0 - x[0];
}

void powell_singular(int, const double* x, double* f) {
    const double a = x[1] - 2.0 * x[2];
    const double b = x[0] - x[3];
    f[0] = x[0] + 10.0 * x[1];
    f[1] = std::sqrt(5.0) * (x[2] - x[3]);
    f[2] = a * a;
    f[3] = std::sqrt(10.0) * b * b;
}

void helical_valley(int, const double* x, double* f) {
    double theta = std::atan(x[1] / x[0]) / (2.0 * kPi);
    if (x[0] < 0.0) theta += 0.5;
    f[0] = 10.0 * (x[2] - 10.0 * theta);
    f[1] = 10.0 * (std::sqrt(x[0] * x[0] + x[1] * x[1]) - 1.0);
    f[2] = x[2];
}

// One unknown, root 0, with a slope that fades away from it: Newton steps
// from far out overshoot.
void arctan(int, const double* x, double* f) { f[0] = std::atan(x[0]); }

// 4x + y = 2, x + 3y + z = 1, y + 2z = -5: solution (1/6, 4/3, -19/6).
void linear3(int, const double* x, double* f) {
    f[0] = 4.0 * x[0] + x[1] - 2.0;
    f[1] = x[0] + 3.0 * x[1] + x[2] - 1.0;
    f[2] = x[1] + 2.0 * x[2] + 5.0;
}

void broyden_tridiagonal(int n, const double* x, double* f) {
    for (int i = 0; i < n; ++i) {
        const double left = i > 0 ? x[i - 1] : 0.0;
        const double right = i < n - 1 ? x[i + 1] : 0.0;
        f[i] = (3.0 - 2.0 * x[i]) * x[i] - left - 2.0 * right + 1.0;
    }
}

// ------------------------------------------------------------------ hybrd1

struct SolveCase {
    std::string name;
    int n;
    HybrdFcn f;
    std::vector<double> start;
    std::vector<double> solution;
    double xerr;       // allowed distance from the solution
    int info;          // expected termination code
};

// Names the case in the test list instead of printing its bytes.
void PrintTo(const SolveCase& c, std::ostream* os) { *os << c.name; }

class Hybrd1Solves : public ::testing::TestWithParam<SolveCase> {};

TEST_P(Hybrd1Solves, ReachesTheKnownRoot) {
    const SolveCase& c = GetParam();
    const Solved s = solve1(c.f, c.n, c.start);

    EXPECT_EQ(s.info, c.info);
    ASSERT_EQ(s.x.size(), c.solution.size());
    for (std::size_t i = 0; i < s.x.size(); ++i) EXPECT_NEAR(s.x[i], c.solution[i], c.xerr) << i;
    // fvec is F at the returned point, bit for bit.
    std::vector<double> f(static_cast<std::size_t>(c.n));
    c.f(c.n, s.x.data(), f.data());
    ASSERT_EQ(s.fvec.size(), f.size());
    for (std::size_t i = 0; i < f.size(); ++i) EXPECT_EQ(s.fvec[i], f[i]) << i;
    EXPECT_LE(s.calls, 200 * (c.n + 1) + c.n);
}

INSTANTIATE_TEST_SUITE_P(
    ClassicProblems, Hybrd1Solves,
    ::testing::Values(
        SolveCase{"Rosenbrock", 2, rosenbrock, {-1.2, 1.0}, {1.0, 1.0}, 1e-12, 1},
        SolveCase{"HelicalValley", 3, helical_valley, {-1.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, 1e-12, 1},
        SolveCase{"Linear", 3, linear3, {0.0, 0.0, 0.0},
                  {1.0 / 6.0, 4.0 / 3.0, -19.0 / 6.0}, 1e-12, 1},
        SolveCase{"Exp", 1, [](int, const double* x, double* f) { f[0] = std::exp(x[0]) - 2.0; },
                  {0.0}, {std::log(2.0)}, 1e-12, 1},
        // The solution is 0, so a tolerance relative to |x| cannot be met:
        // the iteration ends for lack of progress, next to the root.
        SolveCase{"PowellSingular", 4, powell_singular, {3.0, -1.0, 0.0, 1.0},
                  {0.0, 0.0, 0.0, 0.0}, 1e-8, 4}),
    [](const ::testing::TestParamInfo<SolveCase>& p) { return p.param.name; });

TEST(Hybrd1, EvaluationCountsOnClassicProblems) {
    // The counts this implementation takes on the classic problems with
    // tol 1e-10. They depend on every detail of the step-bound control and
    // on the order of the floating-point operations, and are kept here so
    // that an unintended change to either shows.
    struct Count {
        const char* name;
        int n;
        HybrdFcn f;
        std::vector<double> start;
        int calls;
    };
    const Count counts[] = {
        {"Rosenbrock", 2, rosenbrock, {-1.2, 1.0}, 23},
        {"HelicalValley", 3, helical_valley, {-1.0, 0.0, 0.0}, 28},
        {"PowellSingular", 4, powell_singular, {3.0, -1.0, 0.0, 1.0}, 177},
        {"BroydenTridiagonal", 10, broyden_tridiagonal, std::vector<double>(10, -1.0), 23},
        {"Linear", 3, linear3, {0.0, 0.0, 0.0}, 6},
    };
    for (const Count& c : counts) {
        EXPECT_EQ(solve1(c.f, c.n, c.start).calls, c.calls) << c.name;
    }
}

TEST(Hybrd1, LinearSystemTakesOneJacobianAndFewSteps) {
    const Solved s = solve1(linear3, 3, {0.0, 0.0, 0.0});
    EXPECT_EQ(s.info, 1);
    // The start, one Jacobian (n), the Newton step and at most two small
    // confirming steps.
    EXPECT_LE(s.calls, 1 + 3 + 3);
}

TEST(Hybrd1, BroydenTridiagonalOfTenUnknowns) {
    const Solved s = solve1(broyden_tridiagonal, 10, std::vector<double>(10, -1.0));
    EXPECT_EQ(s.info, 1);
    EXPECT_LT(norm2(s.fvec), 1e-9);
    // A root of this system has every component between -1 and 0.
    for (double v : s.x) {
        EXPECT_LT(v, 0.0);
        EXPECT_GT(v, -1.0);
    }
}

TEST(Hybrd1, ImproperInputEvaluatesNothing) {
    struct Bad {
        int n;
        double tol;
        std::size_t xsize;
    };
    for (const Bad& b : {Bad{0, 1e-10, 2}, Bad{-1, 1e-10, 2}, Bad{2, -1e-10, 2}, Bad{3, 1e-10, 2}}) {
        const Solved s = solve1(rosenbrock, b.n, std::vector<double>(b.xsize, 0.5), b.tol, {7.0});
        EXPECT_EQ(s.info, 0) << b.n << " " << b.tol;
        EXPECT_EQ(s.calls, 0);
        EXPECT_EQ(s.x, std::vector<double>(b.xsize, 0.5));
        EXPECT_EQ(s.fvec, std::vector<double>{7.0});
    }
}

TEST(Hybrd1, StartAtAnExactRootStopsAfterOneTrialStep) {
    for (int n : {1, 2, 5}) {
        // F(x) = x - b with the start at b.
        std::vector<double> b;
        for (int i = 0; i < n; ++i) b.push_back(0.25 * (i + 1));
        const auto shifted = [b](int m, const double* x, double* f) {
            for (int i = 0; i < m; ++i) f[i] = x[i] - b[static_cast<std::size_t>(i)];
        };
        const Solved s = solve1(shifted, n, b);
        EXPECT_EQ(s.info, 1) << n;
        EXPECT_EQ(s.calls, n + 2) << n;
        EXPECT_EQ(s.x, b);
        EXPECT_EQ(s.fvec, std::vector<double>(static_cast<std::size_t>(n), 0.0));
    }
}

TEST(Hybrd1, ResidualIgnoringXEndsForLackOfProgress) {
    // No step can ever succeed. After two failures the Jacobian is
    // recomputed once; the failure counter then keeps growing (only a good
    // step resets it), so no further Jacobian is taken, and the tenth slow
    // trial step ends the run: 1 + 2n + 10 evaluations.
    for (int n : {1, 3, 6}) {
        auto constant = [](int m, const double*, double* f) {
            for (int i = 0; i < m; ++i) f[i] = i + 1.0;
        };
        std::vector<double> start(static_cast<std::size_t>(n), 1.0);

        const Solved s = solve1(constant, n, start);
        EXPECT_EQ(s.info, 4) << n;
        EXPECT_EQ(s.calls, 1 + 2 * n + 10) << n;
        EXPECT_EQ(s.x, start);

        // The same run through hybrd shows the underlying code 5.
        Counted counted2{constant};
        std::vector<double> x2 = start, fvec2, fjac, r, qtf;
        std::vector<double> diag(static_cast<std::size_t>(n), 1.0);
        int info2 = -1, nfev = -1;
        hybrd(counted2.fn(), n, x2, fvec2, 1e-10, 200 * (n + 1), n - 1, n - 1, 1e-8, diag, 2,
              100.0, info2, nfev, fjac, n, r, n * (n + 1) / 2, qtf);
        EXPECT_EQ(info2, 5) << n;
        EXPECT_EQ(nfev, 1 + 2 * n + 10) << n;
        EXPECT_EQ(counted2.calls, nfev);
    }
}

TEST(Hybrd1, StartAtZeroUsesTheStepBoundOfOneHundred) {
    // F(x) = x - (600, 800): the Newton step has length 1000, so the first
    // trial step is cut to the initial bound, 100, along (0.6, 0.8).
    const auto offset = [](int, const double* x, double* f) {
        f[0] = x[0] - 600.0;
        f[1] = x[1] - 800.0;
    };
    const Solved s = solve1(offset, 2, {0.0, 0.0});
    ASSERT_GE(s.points.size(), 4u);
    const std::vector<double>& trial = s.points[3];  // after start and Jacobian
    EXPECT_NEAR(norm2(trial), 100.0, 1e-10);
    EXPECT_NEAR(trial[0], 60.0, 1e-6);
    EXPECT_NEAR(trial[1], 80.0, 1e-6);
    EXPECT_EQ(s.info, 1);
    EXPECT_NEAR(s.x[0], 600.0, 1e-6);
    EXPECT_NEAR(s.x[1], 800.0, 1e-6);
}

TEST(Hybrd1, AfterAFailedStepTheModelStaysAtTheCurrentPoint) {
    // F(x) = atan(x) from 1.5: the Newton step overshoots to about -1.69,
    // where |F| is larger, and fails. The next trial step starts again from
    // 1.5, toward the root, within half of the failed step's length (the
    // bound is cut to the first step and then halved).
    const Solved s = solve1(arctan, 1, {1.5});
    ASSERT_GE(s.points.size(), 4u);
    const double first = s.points[2][0];
    const double second = s.points[3][0];
    EXPECT_LT(first, -1.5);
    EXPECT_GT(std::fabs(std::atan(first)), std::atan(1.5));
    EXPECT_LT(second, 1.5);
    EXPECT_GE(second, 1.5 - 0.5 * (1.5 - first) - 1e-12);
    EXPECT_EQ(s.info, 1);
    EXPECT_NEAR(s.x[0], 0.0, 1e-10);
}

TEST(Hybrd1, ARefreshBeforeAnySuccessRestoresTheInitialStepBound) {
    // F(x) = atan(x) from 10: the Newton step (to about -138.6) fails, and
    // so does the secant step within half its length (to about -62.0). The
    // fresh Jacobian is taken at the unchanged start; no step has succeeded
    // yet, so the step bound starts again from 100 |x| and is cut to the
    // Newton step: the third trial point repeats the first bit for bit, and
    // the secant step after it repeats the second. Only then does the
    // halving go on (the bound is not halved a third time before the refresh).
    const Solved s = solve1(arctan, 1, {10.0});
    ASSERT_GE(s.points.size(), 8u);
    const auto at = [&](std::size_t k) { return s.points[k][0]; };
    // start, Jacobian column, two failed trials, Jacobian column again.
    EXPECT_EQ(at(0), 10.0);
    EXPECT_LT(at(2), -100.0);
    EXPECT_GT(std::fabs(std::atan(at(3))), std::atan(10.0));
    EXPECT_GE(at(3), 10.0 - 0.5 * (10.0 - at(2)));
    EXPECT_EQ(at(4), at(1));
    EXPECT_EQ(at(5), at(2));
    EXPECT_EQ(at(6), at(3));
    // The third failure does not refresh the Jacobian again: the next
    // trial lies within a quarter of the first step's length.
    EXPECT_NE(at(7), at(1));
    EXPECT_GE(at(7), 10.0 - 0.25 * (10.0 - at(2)));
    EXPECT_EQ(s.info, 1);
    EXPECT_NEAR(s.x[0], 0.0, 1e-10);
}

TEST(Hybrd1, EvaluationLimit) {
    // F_i = exp(-x_i) has no root; every Newton step succeeds, so the run
    // goes on until the limit 200(n+1), which it can pass by at most n.
    for (int n : {1, 2, 3}) {
        const auto decaying = [](int m, const double* x, double* f) {
            for (int i = 0; i < m; ++i) f[i] = std::exp(-x[i]);
        };
        std::vector<double> start;
        for (int i = 0; i < n; ++i) start.push_back(i);
        const Solved s = solve1(decaying, n, start);
        EXPECT_EQ(s.info, 2) << n;
        EXPECT_GE(s.calls, 200 * (n + 1)) << n;
        EXPECT_LE(s.calls, 200 * (n + 1) + n) << n;
        for (double v : s.x) EXPECT_GT(v, 100.0);
    }
}

TEST(Hybrd, ZeroToleranceEndsWhenNoFurtherImprovementIsPossible) {
    const Solved s = solve1(helical_valley, 3, {-1.0, 0.0, 0.0}, 0.0);
    EXPECT_EQ(s.info, 3);
    EXPECT_NEAR(s.x[0], 1.0, 1e-14);
    EXPECT_NEAR(s.x[1], 0.0, 1e-14);
    EXPECT_NEAR(s.x[2], 0.0, 1e-14);
}

TEST(Hybrd, FreshJacobiansWithoutProgressGiveCodeFour) {
    // Near the singular root of Powell's function every step gains less
    // than 10%: five fresh Jacobians in a row end the run with code 4 from
    // hybrd itself (not the code 5 of slow single steps that hybrd1 maps
    // to 4), after the same evaluations as through hybrd1.
    Counted counted{powell_singular};
    std::vector<double> x{3.0, -1.0, 0.0, 1.0}, fvec, fjac, r, qtf;
    std::vector<double> diag(4, 1.0);
    int info = -1, nfev = -1;
    hybrd(counted.fn(), 4, x, fvec, 1e-10, 1000, 3, 3, 1e-8, diag, 2, 100.0, info, nfev, fjac, 4, r,
          10, qtf);
    EXPECT_EQ(info, 4);
    EXPECT_EQ(nfev, 177);
    EXPECT_EQ(counted.calls, nfev);
}

TEST(Hybrd, SmallEvaluationLimitIsTestedAfterTheTrialStep) {
    // With maxfev 2 the start and the Jacobian (2 evaluations) already pass
    // the limit, but the first trial step is still taken.
    Counted counted{rosenbrock};
    std::vector<double> x{-1.2, 1.0}, fvec, fjac, r, qtf;
    std::vector<double> diag{1.0, 1.0};
    int info = -1, nfev = -1;
    hybrd(counted.fn(), 2, x, fvec, 1e-10, 2, 1, 1, 1e-8, diag, 2, 100.0, info, nfev, fjac, 2, r,
          3, qtf);
    EXPECT_EQ(info, 2);
    EXPECT_EQ(nfev, 4);
    EXPECT_EQ(counted.calls, 4);
}

TEST(Hybrd, ReturnsAnOrthogonalFactorAndTheEvaluationCount) {
    const int n = 3;
    Counted counted{helical_valley};
    std::vector<double> x{-1.0, 0.0, 0.0}, fvec, fjac, r, qtf;
    std::vector<double> diag(n, 1.0);
    int info = -1, nfev = -1;
    hybrd(counted.fn(), n, x, fvec, 1e-10, 800, n - 1, n - 1, 1e-8, diag, 2, 100.0, info, nfev,
          fjac, n, r, n * (n + 1) / 2, qtf);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(nfev, counted.calls);
    ASSERT_EQ(fjac.size(), 9u);
    ASSERT_EQ(r.size(), 6u);
    ASSERT_EQ(qtf.size(), 3u);
    // fjac holds Q, column by column, after all the rank-one updates.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double s = 0.0;
            for (int k = 0; k < n; ++k) s += fjac[i * n + k] * fjac[j * n + k];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12);
        }
    }
}

TEST(Hybrd, ImproperSettingsEvaluateNothing) {
    struct Bad {
        const char* what;
        double xtol;
        int maxfev, ml, mu;
        double factor;
        int mode;
        double diag2;
        int ldfjac, lr;
    };
    const Bad cases[] = {
        {"xtol", -1.0, 100, 1, 1, 100.0, 2, 1.0, 2, 3},
        {"maxfev", 1e-10, 0, 1, 1, 100.0, 2, 1.0, 2, 3},
        {"ml", 1e-10, 100, -1, 1, 100.0, 2, 1.0, 2, 3},
        {"mu", 1e-10, 100, 1, -1, 100.0, 2, 1.0, 2, 3},
        {"factor", 1e-10, 100, 1, 1, 0.0, 2, 1.0, 2, 3},
        {"diag", 1e-10, 100, 1, 1, 100.0, 2, 0.0, 2, 3},
        {"ldfjac", 1e-10, 100, 1, 1, 100.0, 2, 1.0, 1, 3},
        {"lr", 1e-10, 100, 1, 1, 100.0, 2, 1.0, 2, 2},
    };
    for (const Bad& b : cases) {
        Counted counted{rosenbrock};
        std::vector<double> x{-1.2, 1.0}, fvec, fjac, r, qtf;
        std::vector<double> diag{1.0, b.diag2};
        int info = -1, nfev = -1;
        hybrd(counted.fn(), 2, x, fvec, b.xtol, b.maxfev, b.ml, b.mu, 1e-8, diag, b.mode, b.factor,
              info, nfev, fjac, b.ldfjac, r, b.lr, qtf);
        EXPECT_EQ(info, 0) << b.what;
        EXPECT_EQ(nfev, 0) << b.what;
        EXPECT_EQ(counted.calls, 0) << b.what;
        EXPECT_EQ(x, (std::vector<double>{-1.2, 1.0})) << b.what;
    }
}

TEST(Hybrd, AutomaticScalingAndBandedJacobian) {
    // Broyden's tridiagonal system with variables scaled by the Jacobian
    // (mode 1) and a banded Jacobian (one sub- and one super-diagonal):
    // each Jacobian costs 3 evaluations instead of n.
    const int n = 10;
    Counted counted{broyden_tridiagonal};
    std::vector<double> x(n, -1.0), fvec, fjac, r, qtf, diag;
    int info = -1, nfev = -1;
    hybrd(counted.fn(), n, x, fvec, 1e-10, 2200, 1, 1, 1e-8, diag, 1, 100.0, info, nfev, fjac, n,
          r, n * (n + 1) / 2, qtf);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(nfev, counted.calls);
    EXPECT_LT(norm2(fvec), 1e-9);
    ASSERT_EQ(diag.size(), static_cast<std::size_t>(n));
    for (double d : diag) EXPECT_GT(d, 0.0);
}

// ------------------------------------------------------------ building blocks

TEST(HybrdEnorm, IsSafeAgainstOverflowAndUnderflow) {
    const std::vector<std::vector<double>> cases = {
        {3.0, 4.0},
        {},
        {0.0, 0.0, 0.0},
        {1e200, 1e200},
        {1e-200, -1e-200, 3e-200},
        {3e-160, 4e-160},
        {1.4e-154, 1.5e-154, 2.0},
        {1e-170, 1.6e-154},
        {1e300, 1.0, 1e-300, -2e300},
        {1.0e154, 1.0e154, 1.0e154},  // each at least rgiant/3
        {-5.0, 12.0, 0.0, 1e-310},
    };
    for (const auto& v : cases) {
        long double s = 0.0L;
        for (double a : v) s += static_cast<long double>(a) * static_cast<long double>(a);
        const double expected = static_cast<double>(std::sqrt(s));
        const double got = hybrd_detail::enorm(static_cast<int>(v.size()), v.data());
        EXPECT_NEAR(got, expected, 4e-16 * expected) << v.size();
    }
    const double inf = INFINITY;
    std::vector<double> withinf{1.0, inf};
    EXPECT_EQ(hybrd_detail::enorm(2, withinf.data()), inf);
    std::vector<double> withnan{1.0, NAN};
    EXPECT_TRUE(std::isnan(hybrd_detail::enorm(2, withnan.data())));
}

// A fixed 4 x 4 test matrix (column by column) and its variants.
Mat test_matrix(bool zero_column) {
    const double v[16] = {2.0, -1.0, 0.5, 3.0,  1.0, 4.0, -2.0, 0.25,
                          -3.0, 0.5, 1.5, 2.0,  0.75, -1.25, 2.5, -0.5};
    Mat a(4, 4);
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 4; ++i) a(i, j) = v[(j - 1) * 4 + (i - 1)];
    if (zero_column)
        for (int i = 1; i <= 4; ++i) a(i, 2) = 0.0;
    return a;
}

TEST(HybrdQr, FactorsReproduceTheMatrix) {
    for (bool zero_column : {false, true}) {
        const int n = 4;
        const Mat a = test_matrix(zero_column);
        Mat q = a;
        Vec rdiag(n), acnorm(n);
        hybrd_detail::qrfac(n, n, q, rdiag, acnorm);
        Mat r(n, n);
        for (int i = 1; i <= n; ++i) {
            r(i, i) = rdiag(i);
            for (int j = i + 1; j <= n; ++j) r(i, j) = q(i, j);
        }
        hybrd_detail::qform(n, q);
        for (int j = 1; j <= n; ++j) {
            double s = 0.0;
            for (int i = 1; i <= n; ++i) s += a(i, j) * a(i, j);
            EXPECT_NEAR(acnorm(j), std::sqrt(s), 1e-14);
        }
        if (zero_column) {
            EXPECT_EQ(rdiag(2), 0.0);
        }
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                double qr = 0.0, qtq = 0.0;
                for (int k = 1; k <= n; ++k) {
                    qr += q(i, k) * r(k, j);
                    qtq += q(k, i) * q(k, j);
                }
                EXPECT_NEAR(qr, a(i, j), 1e-13) << i << "," << j;
                EXPECT_NEAR(qtq, i == j ? 1.0 : 0.0, 1e-14) << i << "," << j;
            }
        }
    }
}

TEST(HybrdRankOne, UpdateKeepsQTimesREqualToTheUpdatedProduct) {
    const int n = 4;
    // Q and R from the test matrix.
    Mat q = test_matrix(false);
    Vec rdiag(n), acnorm(n);
    hybrd_detail::qrfac(n, n, q, rdiag, acnorm);
    Vec rp(n * (n + 1) / 2);
    for (int i = 1; i <= n; ++i) {
        rp(rpos(n, i, i)) = rdiag(i);
        for (int j = i + 1; j <= n; ++j) rp(rpos(n, i, j)) = q(i, j);
    }
    hybrd_detail::qform(n, q);
    Vec u(n), v(n), w(n), f(n), qtf(n);
    const double uu[4] = {0.3, -1.2, 0.7, 2.0};
    const double vv[4] = {1.5, 0.0, -0.4, 0.9};  // one zero: a skipped rotation
    const double ff[4] = {1.0, -2.0, 0.5, 0.25};
    for (int i = 1; i <= n; ++i) {
        u(i) = uu[i - 1];
        v(i) = vv[i - 1];
        f(i) = ff[i - 1];
    }
    for (int j = 1; j <= n; ++j) {
        double s = 0.0;
        for (int i = 1; i <= n; ++i) s += q(i, j) * f(i);
        qtf(j) = s;
    }
    // Expected: Q (R + v u^T).
    Mat expected(n, n);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            double s = 0.0;
            for (int k = 1; k <= n; ++k) {
                const double rkj = k <= j ? rp(rpos(n, k, j)) : 0.0;
                s += q(i, k) * (rkj + v(k) * u(j));
            }
            expected(i, j) = s;
        }
    }
    Vec vwork = v;
    const bool sing = hybrd_detail::r1updt(n, rp, u, vwork, w);
    EXPECT_FALSE(sing);
    hybrd_detail::r1mpyq(n, n, q.data(), q.rows(), vwork, w);
    hybrd_detail::r1mpyq(1, n, qtf.data(), 1, vwork, w);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            double s = 0.0, qtq = 0.0;
            for (int k = 1; k <= j; ++k) s += q(i, k) * rp(rpos(n, k, j));
            for (int k = 1; k <= n; ++k) qtq += q(k, i) * q(k, j);
            EXPECT_NEAR(s, expected(i, j), 1e-13) << i << "," << j;
            EXPECT_NEAR(qtq, i == j ? 1.0 : 0.0, 1e-14) << i << "," << j;
        }
        double s = 0.0;
        for (int k = 1; k <= n; ++k) s += q(k, i) * f(k);
        EXPECT_NEAR(qtf(i), s, 1e-14) << i;
    }
}

TEST(HybrdRankOne, ReportsASingularResult) {
    // R = I and the change -e1 e1^T make the first column vanish.
    const int n = 3;
    Vec rp(n * (n + 1) / 2, 0.0);
    for (int i = 1; i <= n; ++i) rp(rpos(n, i, i)) = 1.0;
    Vec u(n, 0.0), v(n, 0.0), w(n);
    u(1) = 1.0;
    v(1) = -1.0;
    EXPECT_TRUE(hybrd_detail::r1updt(n, rp, u, v, w));
}

// Packed upper triangle from rows.
Vec packed(int n, const std::vector<std::vector<double>>& rows) {
    Vec r(n * (n + 1) / 2);
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j)
            r(rpos(n, i, j)) = rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
    return r;
}

TEST(HybrdDogleg, TakesTheRightPieceOfThePath) {
    const int n = 2;
    Vec diag(n, 1.0);

    // Gauss-Newton point inside the region: it is the step.
    {
        const Vec r = packed(n, {{2.0, 1.0}, {0.0, 4.0}});
        Vec qtb(n);
        qtb(1) = 3.0;
        qtb(2) = 2.0;
        Vec x(n);
        hybrd_detail::dogleg(n, r, diag, qtb, 10.0, x);
        EXPECT_DOUBLE_EQ(x(2), 0.5);
        EXPECT_DOUBLE_EQ(x(1), 1.25);
    }
    // A zero R: no gradient, so the Gauss-Newton direction cut to delta.
    {
        const Vec r = packed(n, {{0.0, 0.0}, {0.0, 0.0}});
        Vec qtb(n);
        qtb(1) = 3.0;
        qtb(2) = 4.0;
        Vec x(n);
        hybrd_detail::dogleg(n, r, diag, qtb, 2.0, x);
        EXPECT_NEAR(x(1), 1.2, 1e-14);
        EXPECT_NEAR(x(2), 1.6, 1e-14);
    }
    // Ill-conditioned R: the gradient minimiser lies beyond a small bound,
    // so the step is along the (scaled) gradient with length delta.
    {
        const Vec r = packed(n, {{1.0, 0.0}, {0.0, 1e-3}});
        Vec qtb(n);
        qtb(1) = 1.0;
        qtb(2) = 1.0;
        Vec d(n);
        d(1) = 2.0;
        d(2) = 0.5;
        Vec x(n);
        hybrd_detail::dogleg(n, r, d, qtb, 0.1, x);
        // g = R^T qtb / d = (0.5, 0.002); direction g/|g| / d.
        const double g1 = 0.5, g2 = 0.002, gn = std::sqrt(g1 * g1 + g2 * g2);
        EXPECT_NEAR(x(1), 0.1 * (g1 / gn) / 2.0, 1e-15);
        EXPECT_NEAR(x(2), 0.1 * (g2 / gn) / 0.5, 1e-15);
    }
    // In between: the step lies on the segment from the gradient minimiser
    // to the Gauss-Newton point, on the boundary.
    {
        const Vec r = packed(n, {{1.0, 0.5}, {0.0, 0.2}});
        Vec qtb(n);
        qtb(1) = 1.0;
        qtb(2) = 1.0;
        Vec x(n);
        const double delta = 1.5;
        hybrd_detail::dogleg(n, r, diag, qtb, delta, x);
        // Gauss-Newton point and gradient minimiser, by hand.
        const double gn2 = 1.0 / 0.2, gn1 = 1.0 - 0.5 * gn2;
        const double g1 = 1.0, g2 = 0.5 * 1.0 + 0.2 * 1.0;  // R^T qtb
        const double rg1 = g1 + 0.5 * g2, rg2 = 0.2 * g2;   // R g
        const double t = (g1 * g1 + g2 * g2) / (rg1 * rg1 + rg2 * rg2);
        const double c1 = t * g1, c2 = t * g2;
        ASSERT_LT(std::sqrt(c1 * c1 + c2 * c2), delta);
        ASSERT_GT(std::sqrt(gn1 * gn1 + gn2 * gn2), delta);
        EXPECT_NEAR(std::sqrt(x(1) * x(1) + x(2) * x(2)), delta, 1e-13);
        // Collinear with the segment and between its ends.
        const double cross = (x(1) - c1) * (gn2 - c2) - (x(2) - c2) * (gn1 - c1);
        EXPECT_NEAR(cross, 0.0, 1e-12);
        const double alpha = (x(1) - c1) / (gn1 - c1);
        EXPECT_GT(alpha, 0.0);
        EXPECT_LT(alpha, 1.0);
    }
}

TEST(HybrdFdjac, BandedJacobianMatchesTheDenseOneInsideTheBand) {
    const int n = 7;
    Vec x(n), fvec(n);
    for (int i = 1; i <= n; ++i) x(i) = -1.0 + 0.1 * i;
    x(3) = 0.0;  // a zero coordinate takes the absolute step
    broyden_tridiagonal(n, x.data(), fvec.data());

    int dense_calls = 0, band_calls = 0;
    HybrdFcn dense_f = [&](int m, const double* xx, double* f) {
        ++dense_calls;
        broyden_tridiagonal(m, xx, f);
    };
    HybrdFcn band_f = [&](int m, const double* xx, double* f) {
        ++band_calls;
        broyden_tridiagonal(m, xx, f);
    };
    const Vec x0 = x;
    Mat dense(n, n), band(n, n, 99.0);
    hybrd_detail::fdjac1(dense_f, n, x, fvec, dense, n - 1, n - 1, 1e-8);
    hybrd_detail::fdjac1(band_f, n, x, fvec, band, 1, 1, 1e-8);
    EXPECT_EQ(dense_calls, n);
    EXPECT_EQ(band_calls, 3);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(x(i), x0(i));
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= n; ++i) {
            if (std::abs(i - j) <= 1) {
                EXPECT_EQ(band(i, j), dense(i, j)) << i << "," << j;
            } else {
                EXPECT_EQ(band(i, j), 0.0) << i << "," << j;
            }
        }
    }
    // The differences approximate the analytic Jacobian with step 1e-4.
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(dense(i, i), 3.0 - 4.0 * x(i), 3e-4);
}

}  // namespace
}  // namespace oilgem
