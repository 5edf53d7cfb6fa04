// The least-squares minimiser without derivatives.
#include "optimisers/va05ad.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "optimisers/mb11ad.hpp"

namespace oilgem {
namespace {

using Residuals = std::function<void(const double* x, double* f)>;

struct Case {
    int m = 1;
    int n = 1;
    Residuals fn;
    std::vector<double> x0;
    double dstep = 1e-3;
    double dmax = 1.0;
    double acc = 1e-12;
    int maxfun = 500;
    int iprint = 0;
};

struct Outcome {
    std::vector<double> x;
    std::vector<double> f;
    int iprint = 0;
    int calls = 0;
    std::string printed;
    std::vector<std::vector<double>> points;  // every point evaluated
    std::vector<double> sums;                 // their sums of squares
};

double sum_of_squares(const std::vector<double>& f) {
    double s = 0.0;
    for (double v : f) s += v * v;
    return s;
}

Outcome minimise(const Case& s, std::vector<double> w = {}) {
    Outcome o;
    o.x = s.x0;
    o.iprint = s.iprint;
    Va05Calfun calfun = [&](int m, int n, double* f, const double* x) {
        EXPECT_EQ(m, s.m);
        EXPECT_EQ(n, s.n);
        ++o.calls;
        s.fn(x, f);
        o.points.emplace_back(x, x + n);
        o.sums.push_back(sum_of_squares(std::vector<double>(f, f + m)));
    };
    std::ostringstream os;
    textio::Console out(os);
    VA05AD(calfun, s.m, s.n, o.f, o.x, s.dstep, s.dmax, s.acc, s.maxfun, o.iprint, w, out);
    out.flush();
    o.printed = os.str();
    return o;
}

std::vector<double> residuals_at(const Case& s, const std::vector<double>& x) {
    std::vector<double> f(static_cast<std::size_t>(s.m));
    s.fn(x.data(), f.data());
    return f;
}

// ---- Test problems -------------------------------------------------------

// Straight line through four points: nonzero residual, minimum 0.7 + 2.2 t
// with sum of squares 1.8.
void line_fit(const double* x, double* f) {
    const double t[4] = {0.0, 1.0, 2.0, 3.0};
    const double y[4] = {1.0, 3.0, 4.0, 8.0};
    for (int i = 0; i < 4; ++i) f[i] = x[0] + x[1] * t[i] - y[i];
}

// Rosenbrock's valley as two residuals; zero at (1, 1).
void rosenbrock(const double* x, double* f) {
    f[0] = 10.0 * (x[1] - x[0] * x[0]);
    f[1] = 1.0 - x[0];
}

// Three equations in two unknowns with the common root (3, 2).
void three_equations(const double* x, double* f) {
    f[0] = x[0] * x[0] + x[1] - 11.0;
    f[1] = x[0] + x[1] * x[1] - 7.0;
    f[2] = x[0] - x[1] - 1.0;
}

// Nonlinear with a nonzero residual: exp(x1) is fitted to 1, 2 and 6 (best
// at exp(x1) = 3, sum of squares 4 + 1 + 9 = 14) and x2 follows x1.
void exp_fit(const double* x, double* f) {
    const double e = std::exp(x[0]);
    f[0] = e - 1.0;
    f[1] = e - 2.0;
    f[2] = e - 6.0;
    f[3] = x[1] - x[0];
}

// One variable, two residuals: best at 3 with sum of squares 2.
void two_targets(const double* x, double* f) {
    f[0] = x[0] - 2.0;
    f[1] = x[0] - 4.0;
}

// Freudenstein and Roth: a local minimum with sum of squares 48.9842536...
// near (11.41, -0.897), where the Jacobian is nearly singular.
void freudenstein_roth(const double* x, double* f) {
    f[0] = -13.0 + x[0] + ((5.0 - x[1]) * x[1] - 2.0) * x[1];
    f[1] = -29.0 + x[0] + ((x[1] + 1.0) * x[1] - 14.0) * x[1];
}

struct Problem {
    const char* name;
    Case setup;
    std::vector<double> xmin;  // empty: the minimiser is not unique
    double ssmin;
    double xtol;
    double sstol;
};

std::vector<Problem> problems() {
    return {
        {"line_fit", {4, 2, line_fit, {0.0, 0.0}, 0.1, 10.0, 1e-12, 500, 0}, {0.7, 2.2}, 1.8, 1e-5, 1e-10},
        {"rosenbrock", {2, 2, rosenbrock, {-1.2, 1.0}, 1e-4, 1.0, 1e-20, 500, 0}, {1.0, 1.0}, 0.0, 1e-9, 1e-20},
        {"three_equations", {3, 2, three_equations, {1.0, 1.0}, 1e-3, 1.0, 1e-20, 500, 0}, {3.0, 2.0}, 0.0, 1e-9, 1e-20},
        {"exp_fit", {4, 2, exp_fit, {0.0, 0.0}, 1e-3, 1.0, 1e-14, 500, 0},
         {std::log(3.0), std::log(3.0)}, 14.0, 1e-6, 1e-10},
        {"two_targets", {2, 1, two_targets, {0.0}, 1e-3, 1.0, 1e-14, 500, 0}, {3.0}, 2.0, 1e-6, 1e-10},
        // Fewer residuals than variables: a line of zeros.
        {"underdetermined",
         {1, 2, [](const double* x, double* f) { f[0] = x[0] + 2.0 * x[1] - 3.0; }, {0.0, 0.0}, 1e-3, 1.0, 1e-20, 500, 0},
         {}, 0.0, 0.0, 1e-20},
        {"freudenstein_roth", {2, 2, freudenstein_roth, {0.5, -2.0}, 1e-4, 1.0, 1e-8, 500, 0},
         {11.4128, -0.89681}, 48.98425368, 1e-3, 1e-6},
    };
}

// Test listings show the problem by its name rather than its bytes.
void PrintTo(const Problem& p, std::ostream* os) { *os << p.name; }

class Va05Problems : public ::testing::TestWithParam<Problem> {};

TEST_P(Va05Problems, FindsTheKnownMinimum) {
    const Problem& p = GetParam();
    const Outcome o = minimise(p.setup);
    ASSERT_EQ(o.x.size(), static_cast<std::size_t>(p.setup.n));
    ASSERT_EQ(o.f.size(), static_cast<std::size_t>(p.setup.m));
    for (std::size_t j = 0; j < p.xmin.size(); ++j) EXPECT_NEAR(o.x[j], p.xmin[j], p.xtol) << "x" << j + 1;
    EXPECT_NEAR(sum_of_squares(o.f), p.ssmin, p.sstol);
    EXPECT_LT(o.calls, p.setup.maxfun);
    // The residuals returned are those at the point returned, which is the
    // best point evaluated.
    EXPECT_EQ(o.f, residuals_at(p.setup, o.x));
    double least = std::numeric_limits<double>::infinity();
    for (double v : o.sums) least = std::min(least, v);
    EXPECT_EQ(sum_of_squares(o.f), least);
    EXPECT_EQ(o.printed, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, Va05Problems, ::testing::ValuesIn(problems()),
                         [](const ::testing::TestParamInfo<Problem>& i) { return std::string(i.param.name); });

// The smooth problems end normally and leave a zero print control alone.
TEST(Va05, NormalEndLeavesPrintControlZero) {
    for (const Problem& p : problems()) {
        if (std::string(p.name) == "freudenstein_roth") continue;
        EXPECT_EQ(minimise(p.setup).iprint, 0) << p.name;
    }
}

// ---- Ends of the run -------------------------------------------------------

// The first n + 1 calls are made whatever the call limit; the limit then ends
// the run at its first test, with the best of those points.
TEST(Va05, CallLimitBelowFirstJacobianStillMakesNPlusOneCalls) {
    Case s{2, 2, rosenbrock, {-1.2, 1.0}, 1e-4, 1.0, 1e-20, 1, 0};
    const Outcome o = minimise(s);
    EXPECT_EQ(o.calls, 3);
    EXPECT_EQ(o.iprint, 2);
    std::size_t best = 0;
    for (std::size_t k = 1; k < o.sums.size(); ++k)
        if (o.sums[k] < o.sums[best]) best = k;
    EXPECT_EQ(o.x, o.points[best]);
    EXPECT_EQ(o.f, residuals_at(s, o.x));
}

TEST(Va05, CallLimitEndsRunWithStatusTwo) {
    Case s{2, 2, rosenbrock, {-1.2, 1.0}, 1e-4, 1.0, 1e-20, 10, 0};
    const Outcome o = minimise(s);
    EXPECT_EQ(o.calls, 10);
    EXPECT_EQ(o.iprint, 2);
    EXPECT_EQ(o.f, residuals_at(s, o.x));
}

// A residual that is worse everywhere except at the start: with the bound
// held at its least value (dmax = dstep) the first Marquardt value that does
// not improve ends the run at once.
Case step_function_setup(int iprint) {
    return {.m = 1, .n = 1, .fn = [](const double* x, double* f) { f[0] = (x[0] == 0.0) ? 1.0 : 2.0; }, .x0 = {0.0},
            .dstep = 0.5, .dmax = 0.5, .acc = 1e-12, .maxfun = 100, .iprint = iprint};
}

TEST(Va05, NoDecreaseEndsRunWithStatusOne) {
    const Outcome o = minimise(step_function_setup(0));
    EXPECT_EQ(o.calls, 3);
    EXPECT_EQ(o.iprint, 1);
    EXPECT_EQ(o.x, std::vector<double>{0.0});
    EXPECT_EQ(o.f, std::vector<double>{1.0});
    EXPECT_EQ(o.printed, "");
}

// After a Marquardt value that improves, n + 2 Marquardt values without
// improvement (at the least bound) are needed before the no-decrease end;
// values after steps along the search direction do not count. The residual
// here is given by call number: 1 at the start, 2 at the difference point,
// 0.5 at the first Marquardt point and 2 after that. By hand: call 3 (the
// Cauchy step to -0.5) improves and sets the countdown to 3; the Jacobian is
// revised to 1, so the next Marquardt step (about -0.5) is shorter than dstep
// and call 4 is followed by a step along the direction back to 0 (call 5,
// which revises the Jacobian to 3); calls 6 and 8 are Marquardt points near
// -0.5 - 1/6 and call 7 is the direction point again. Calls 4, 6 and 8 count
// the countdown down to 0.
TEST(Va05, ImprovementRestartsNoDecreaseCountdown) {
    Case s = step_function_setup(0);
    int k = 0;
    s.fn = [&k](const double*, double* f) {
        ++k;
        f[0] = (k == 1) ? 1.0 : (k == 3 ? 0.5 : 2.0);
    };
    const Outcome o = minimise(s);
    EXPECT_EQ(o.iprint, 1);
    const std::vector<double> trace = {0.0, 0.5, -0.5, -1.0, 0.0, -2.0 / 3.0, 0.0, -2.0 / 3.0};
    ASSERT_EQ(o.calls, static_cast<int>(trace.size()));
    for (std::size_t c = 0; c < trace.size(); ++c) EXPECT_NEAR(o.points[c][0], trace[c], 1e-9) << "call " << c + 1;
    EXPECT_EQ(o.x, o.points[2]);
    EXPECT_EQ(o.f, std::vector<double>{0.5});
}

// A nonzero print control is never changed by an early end.
TEST(Va05, EarlyEndsKeepNonzeroPrintControl) {
    EXPECT_EQ(minimise(step_function_setup(-3)).iprint, -3);
    Case s{2, 2, rosenbrock, {-1.2, 1.0}, 1e-4, 1.0, 1e-20, 1, 5};
    EXPECT_EQ(minimise(s).iprint, 5);
}

// ---- Steps -------------------------------------------------------------------

// No step leaves the best point by more than dmax; a far minimum is reached
// in steps of at most dmax.
TEST(Va05, StepsNeverExceedTheGreatestStepLength) {
    const Case s{.m = 2,
                 .n = 2,
                 .fn =
                     [](const double* x, double* f) {
                         f[0] = x[0] - 30.0;
                         f[1] = x[1] + 40.0;
                     },
                 .x0 = {0.0, 0.0},
                 .dstep = 0.01,
                 .dmax = 1.0,
                 .acc = 1e-12,
                 .maxfun = 1000};
    const Outcome o = minimise(s);
    EXPECT_NEAR(o.x[0], 30.0, 1e-5);
    EXPECT_NEAR(o.x[1], -40.0, 1e-5);
    EXPECT_GE(o.calls, 50 + 3);  // distance 50 in steps of at most 1
    EXPECT_EQ(o.iprint, 0);

    std::vector<double> best = o.points[0];
    double bestss = o.sums[0];
    for (std::size_t k = 1; k < o.points.size(); ++k) {
        if (k > static_cast<std::size_t>(s.n)) {
            const double dx = o.points[k][0] - best[0];
            const double dy = o.points[k][1] - best[1];
            EXPECT_LE(std::sqrt(dx * dx + dy * dy), s.dmax * (1.0 + 1e-12)) << "call " << k + 1;
        }
        if (o.sums[k] < bestss) {
            bestss = o.sums[k];
            best = o.points[k];
        }
    }
}

// The first step is a Cauchy step cut to dmax, but never shorter than dstep.
// Here J = diag(1, 100) and the residuals at the start are (1, 0.01): the
// Cauchy step has length 2 sqrt(2)/10001, far below dstep = 0.01, while the
// Marquardt step has length about 1. The bound then becomes dstep and the
// first step is the dogleg of exactly that length.
TEST(Va05, FirstStepShorterThanDstepIsLengthenedToDstep) {
    const Case s{.m = 2,
                 .n = 2,
                 .fn =
                     [](const double* x, double* f) {
                         f[0] = x[0];
                         f[1] = 100.0 * x[1];
                     },
                 .x0 = {1.0, 1e-4},
                 .dstep = 0.01,
                 .dmax = 10.0,
                 .acc = 1e-20};
    const Outcome o = minimise(s);
    ASSERT_GE(o.points.size(), 4u);
    // Both differences are worse, so the start stays the best point.
    ASSERT_GT(o.sums[1], o.sums[0]);
    ASSERT_GT(o.sums[2], o.sums[0]);
    const double dx = o.points[3][0] - 1.0;
    const double dy = o.points[3][1] - 1e-4;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), s.dstep, 1e-12);
    // A dogleg step, mostly along the Marquardt step (-1, -1e-4), not along
    // the steepest descent (-1, -1).
    EXPECT_LT(dx, 0.0);
    EXPECT_GT(std::fabs(dx), 10.0 * std::fabs(dy));
    EXPECT_EQ(o.iprint, 0);
}

// The step bound: f = x - 10 from 0 with dstep 0.01 and dmax 1, except that
// calls 3 and 8 return -25 and -24. By hand: the differences give J = 1 and
// best point 0.01; the first step is the Cauchy step cut to dmax (call 3 at
// 1.01). Its value is far worse than predicted, so the squared bound falls to
// a quarter (step length 0.5) and Broyden's formula makes J = -15.01, whose
// Marquardt step (length 0.666) exceeds the bound: call 4 is 0.01 - 0.5. That
// value is poor again (bound length 0.25) and the revision restores J = 1:
// call 5 is 0.01 + 0.25. Call 5 agrees with the prediction, but the growth
// limit left at 1 by the poor value keeps the bound (call 6 at 0.51); after
// that the squared bound grows four-fold per good value up to dmax (calls 7
// and 8 are 0.5 and 1 further on). Call 8 repeats the pattern from the best
// point 1.01 after good values had raised the growth limit: calls 9 to 13 are
// 1.01 - 0.5, 1.01 + 0.25, + 0.5, + 1 and + 2.
TEST(Va05, StepBoundShrinksAfterPoorValuesAndGrowsAgain) {
    int k = 0;
    const Case s{.m = 1,
                 .n = 1,
                 .fn =
                     [&k](const double* x, double* f) {
                         ++k;
                         f[0] = (k == 3) ? -25.0 : (k == 8 ? -24.0 : x[0] - 10.0);
                     },
                 .x0 = {0.0},
                 .dstep = 0.01,
                 .dmax = 1.0,
                 .acc = 1e-20};
    const Outcome o = minimise(s);
    const std::vector<double> trace = {0.0, 0.01, 1.01, -0.49, 0.26, 0.51, 1.01, 2.01, 0.51, 1.26, 1.51, 2.01, 3.01};
    ASSERT_GE(o.points.size(), trace.size());
    for (std::size_t c = 0; c < trace.size(); ++c) EXPECT_NEAR(o.points[c][0], trace[c], 1e-12) << "call " << c + 1;
    EXPECT_NEAR(o.x[0], 10.0, 1e-9);
    EXPECT_EQ(o.iprint, 0);
}

// Search directions and their ages keep the steps spanning the space. With
// f = (x1 - 100, x2) from the origin the Jacobian estimate is diagonal and
// every Marquardt or Cauchy step runs along x1, with length dmax = 1. By
// hand: after the differences the directions are e1 (age 2) and e2 (age 1);
// each step along x1 makes e1 the newest direction and ages e2 by one, so
// after three steps e2 has age 4 > 2n - 0.5 while the next step is orthogonal
// to it: call 7 is a step of length dstep along e2 instead. That step resets
// the ages (e1 age 2, e2 age 1) and the cycle repeats: call 11 is the next.
TEST(Va05, OldDirectionIsStepAlongWhenStepsIgnoreIt) {
    const Case s{.m = 2,
                 .n = 2,
                 .fn =
                     [](const double* x, double* f) {
                         f[0] = x[0] - 100.0;
                         f[1] = x[1];
                     },
                 .x0 = {0.0, 0.0},
                 .dstep = 0.01,
                 .dmax = 1.0,
                 .acc = 1e-20};
    const Outcome o = minimise(s);
    const std::vector<std::vector<double>> trace = {
        {0.0, 0.0},  {0.01, 0.0}, {0.01, 0.01}, {1.01, 0.0}, {2.01, 0.0},  {3.01, 0.0},
        {3.01, 0.01}, {4.01, 0.0}, {5.01, 0.0},  {6.01, 0.0}, {6.01, 0.01},
    };
    ASSERT_GE(o.points.size(), trace.size());
    for (std::size_t c = 0; c < trace.size(); ++c) {
        EXPECT_NEAR(o.points[c][0], trace[c][0], 1e-12) << "call " << c + 1;
        EXPECT_NEAR(o.points[c][1], trace[c][1], 1e-12) << "call " << c + 1;
    }
    EXPECT_NEAR(o.x[0], 100.0, 1e-9);
    EXPECT_EQ(o.iprint, 0);
}

// The first n calls after the start differ from the best point by dstep in
// one coordinate each.
TEST(Va05, FirstJacobianByCoordinateDifferences) {
    Case s{3, 2, three_equations, {1.0, 1.0}, 0.25, 1.0, 1e-20, 500, 0};
    const Outcome o = minimise(s);
    ASSERT_GE(o.points.size(), 3u);
    EXPECT_EQ(o.points[0], (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(o.points[1], (std::vector<double>{1.25, 1.0}));
    // The first difference improved the sum, so the second is taken from it.
    ASSERT_LT(o.sums[1], o.sums[0]);
    EXPECT_EQ(o.points[2], (std::vector<double>{1.25, 1.25}));
}

// ---- Revision of the Jacobian and of the generalised inverse ---------------

// G = (J^T J + mpar^2 I)^-1 [J^T, mpar I] computed afresh; J(i, j) at
// jac[(i-1)*n + (j-1)], G(j, k) at [(k-1)*n + (j-1)].
std::vector<double> fresh_inverse(int m, int n, const std::vector<double>& jac, double mpar) {
    std::vector<double> g(static_cast<std::size_t>(n * (m + n)), 0.0);
    for (std::size_t k = 0; k < jac.size(); ++k) g[k] = jac[k];
    for (int k = 1; k <= n; ++k) g[static_cast<std::size_t>((m + k - 1) * n + (k - 1))] = mpar;
    std::vector<double> w(static_cast<std::size_t>(3 * n + m));
    std::ostringstream os;
    textio::Console out(os);
    MB11AD(n, m + n, g.data(), n, w.data(), out);
    return g;
}

struct RevisionCase {
    const char* name;
    int m;
    int n;
    std::vector<double> jac;
    std::vector<double> s;
    std::vector<double> y;
    double mpar;
};

// The rank-one revision of G is the generalised inverse of the revised
// Jacobian, and the revised Jacobian maps s onto y (Broyden's secant
// condition).
TEST(Va05Revision, RevisedInverseEqualsFreshInverseOfRevisedJacobian) {
    const std::vector<RevisionCase> cases = {
        {"three_by_two", 3, 2, {1.0, 2.0, -1.0, 0.5, 3.0, 1.0}, {0.1, -0.2}, {-0.3, 0.02, -0.1}, 0.01},
        {"square_small_mpar", 2, 2, {4.0, 1.0, 2.0, 3.0}, {0.05, 0.01}, {0.2, 0.13}, 1e-8},
        {"fewer_residuals", 1, 3, {1.0, -2.0, 0.5}, {0.3, 0.1, -0.2}, {0.05}, 0.1},
    };
    for (const RevisionCase& c : cases) {
        std::vector<double> jac = c.jac;
        std::vector<double> inv = fresh_inverse(c.m, c.n, jac, c.mpar);
        std::vector<double> t(static_cast<std::size_t>(c.n)), vz(static_cast<std::size_t>(c.m + c.n));
        ASSERT_TRUE(va05_detail::revise_jacobian_and_inverse(c.m, c.n, jac.data(), inv.data(), c.s.data(),
                                                             c.y.data(), c.mpar, c.mpar * c.mpar, t.data(),
                                                             vz.data()))
            << c.name;
        for (int i = 1; i <= c.m; ++i) {
            double js = 0.0;
            for (int j = 1; j <= c.n; ++j) js += jac[static_cast<std::size_t>((i - 1) * c.n + (j - 1))] * c.s[j - 1];
            EXPECT_NEAR(js, c.y[static_cast<std::size_t>(i - 1)], 1e-15) << c.name << " row " << i;
        }
        const std::vector<double> want = fresh_inverse(c.m, c.n, jac, c.mpar);
        for (std::size_t k = 0; k < want.size(); ++k)
            EXPECT_NEAR(inv[k], want[k], 1e-12 * (1.0 + std::fabs(want[k]))) << c.name << " element " << k;
    }
}

// With an inverse that belongs to the Jacobian the revision is exact, so the
// conditioning test refuses it only when G has drifted from J. Here G belongs
// to diag(1, -1) while J is the unit matrix: the revision of G is refused
// (G must be recomputed) while J is still revised.
TEST(Va05Revision, RevisionOfInverseThatDriftedFromJacobianIsRefused) {
    const int m = 2;
    const int n = 2;
    std::vector<double> inv = fresh_inverse(m, n, {1.0, 0.0, 0.0, -1.0}, 0.1);
    std::vector<double> jac = {1.0, 0.0, 0.0, 1.0};
    const double s[2] = {1.0, 0.0};
    const double y[2] = {1.0, -1.0};
    std::vector<double> t(2), vz(4);
    EXPECT_FALSE(va05_detail::revise_jacobian_and_inverse(m, n, jac.data(), inv.data(), s, y, 0.1, 0.1 * 0.1,
                                                          t.data(), vz.data()));
    EXPECT_EQ(jac, (std::vector<double>{1.0, 0.0, -1.0, 1.0}));
}

// ---- No state between calls; entry ---------------------------------------

TEST(Va05, RepeatedRunsAreIdenticalWhateverTheWorkArrayHolds) {
    Case s{2, 2, rosenbrock, {-1.2, 1.0}, 1e-4, 1.0, 1e-20, 500, 1};
    const Outcome a = minimise(s);
    // Another problem in between, then the same problem with a work array full
    // of rubbish of exactly the needed length.
    Case other{4, 2, exp_fit, {0.0, 0.0}, 1e-3, 1.0, 1e-14, 500, 0};
    minimise(other);
    const Outcome b =
        minimise(s, std::vector<double>(va05_work_size(2, 2), std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.f, b.f);
    EXPECT_EQ(a.calls, b.calls);
    EXPECT_EQ(a.printed, b.printed);
    EXPECT_EQ(a.points, b.points);
}

TEST(Va05, WorkSizeIsTwoMnPlusTwoNSquaredPlusTwoMPlusFiveN) {
    EXPECT_EQ(va05_work_size(3, 2), 2u * 6u + 2u * 4u + 6u + 10u);
    EXPECT_EQ(va05_work_size(1, 1), 11u);
}

TEST(Va05, NothingHappensWithoutResidualsVariablesOrStart) {
    struct Entry {
        int m;
        int n;
        std::vector<double> x;
    };
    for (const Entry& e : {Entry{0, 2, {1.0, 2.0}}, Entry{2, 0, {1.0, 2.0}}, Entry{2, 3, {1.0, 2.0}}}) {
        int calls = 0;
        Va05Calfun calfun = [&](int, int, double*, const double*) { ++calls; };
        std::vector<double> x = e.x;
        std::vector<double> f = {5.0};
        std::vector<double> w;
        int iprint = 1;
        std::ostringstream os;
        textio::Console out(os);
        VA05AD(calfun, e.m, e.n, f, x, 0.1, 1.0, 1e-10, 100, iprint, w, out);
        out.flush();
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(iprint, 1);
        EXPECT_EQ(x, e.x);
        EXPECT_EQ(f, std::vector<double>{5.0});
        EXPECT_EQ(os.str(), "");
    }
}

// ---- Rank loss with acc = 0 ------------------------------------------------

// A residual of x1 + x2 alone has a Jacobian of rank 1. With acc > 0 the
// Marquardt parameter keeps [J^T, mpar I] of full rank and the zero is found.
Case sum_only_setup(double acc) {
    return {.m = 1, .n = 2, .fn = [](const double* x, double* f) { f[0] = x[0] + x[1] - 1.0; }, .x0 = {0.0, 0.0},
            .dstep = 0.5, .dmax = 1.0, .acc = acc};
}

TEST(Va05, RankDeficientJacobianIsHandledWhenAccPositive) {
    const Outcome o = minimise(sum_only_setup(1e-20));
    EXPECT_EQ(o.iprint, 0);
    EXPECT_EQ(o.f, std::vector<double>{0.0});
    EXPECT_EQ(o.x, (std::vector<double>{0.5, 0.5}));
}

void run_sum_only_on_stderr() {
    const Case s = sum_only_setup(0.0);
    std::vector<double> x = s.x0, f, w;
    int iprint = 0;
    textio::Console out(std::cerr);
    VA05AD([&](int, int, double* ff, const double* xx) { s.fn(xx, ff); }, s.m, s.n, f, x, s.dstep, s.dmax,
           s.acc, s.maxfun, iprint, w, out);
    std::cerr << "returned";
    std::exit(0);
}

// With acc = 0 the Marquardt parameter is 0 and the rank loss ends the run.
TEST(Va05DeathTest, ZeroAccWithRankDeficientJacobianEndsRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run_sum_only_on_stderr(), ::testing::ExitedWithCode(mb11_rank_failure_status),
                "^0 \\*\\*\\* MB11AD ERROR \\*\\*\\*   0 REDUCED ROWS FOUND TO BE ZERO\r\n$");
}

// ---- Console lines -----------------------------------------------------------

using Lines = std::vector<std::string>;

Lines& operator+=(Lines& a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string lines(const Lines& ls) {
    std::string s;
    for (const std::string& l : ls) s += l + "\r\n";
    return s;
}

const std::string kXHead =
    "    I       X(I)          I       X(I)          I       X(I)          I       X(I)          I       X(I)";
const std::string kFHead =
    "    I       F(I)          I       F(I)          I       F(I)          I       F(I)          I       F(I)";
const Lines kV1 = {"1    THE FOLLOWING OUTPUT IS PROVIDED BY SUBROUTINE VA05AD", "", ""};

// Three empty lines, then the text.
Lines message(const Lines& text) {
    Lines l = {"", "", ""};
    return l += text;
}

// Two empty lines, the heading, an empty line, the rows.
Lines table(const std::string& head, const Lines& rows) {
    Lines l = {"", "", head, ""};
    return l += rows;
}

Lines sum_line(const std::string& ss) { return {"", "     THE SUM OF SQUARES IS" + ss}; }

// A block after a call ("AT THE ..." or "THE BEST ESTIMATE ..."): the title,
// the X table, the sum of squares, and the F table unless f is empty.
Lines point_block(const std::string& title, const Lines& x, const std::string& ss, const Lines& f) {
    Lines l = message({title});
    l += table(kXHead, x);
    l += sum_line(ss);
    if (!f.empty()) l += table(kFHead, f);
    return l;
}

// The final block: the title, the X and F tables, then the sum of squares.
Lines final_block(const std::string& title, const Lines& x, const Lines& f, const std::string& ss) {
    Lines l = message({title});
    l += table(kXHead, x);
    l += table(kFHead, f);
    return l += sum_line(ss);
}

// f = x - 2 from 0 with dstep 0.5: two calls (0 and 0.5, the better), then the
// call limit of 1 ends the run.
Case line_setup(int iprint) {
    return {.m = 1, .n = 1, .fn = [](const double* x, double* f) { f[0] = x[0] - 2.0; }, .x0 = {0.0},
            .dstep = 0.5, .dmax = 10.0, .acc = 1e-12, .maxfun = 1, .iprint = iprint};
}

TEST(Va05Print, EveryCallWithResiduals) {
    const Outcome o = minimise(line_setup(1));
    EXPECT_EQ(o.calls, 2);
    Lines want = kV1;
    want += point_block("     AT THE    1 TH CALL OF CALFUN WE HAVE", {"    1   0.00000000D+00"},  // V2, call 1
                        "   0.40000000D+01", {"    1  -0.20000000D+01"});
    want += point_block("     AT THE    2 TH CALL OF CALFUN WE HAVE", {"    1   0.50000000D+00"},  // V2, call 2
                        "   0.22500000D+01", {"    1  -0.15000000D+01"});
    want += message({"     ERROR RETURN FROM VA05A BECAUSE THERE HAVE BEEN    2 CALLS OF CALFUN"});  // V4
    want += final_block("     THE FINAL SOLUTION CALCULATED BY VA05A REQUIRED    2 CALLS OF CALFUN, AND IS",  // V6
                        {"    1   0.50000000D+00"}, {"    1  -0.15000000D+01"}, "   0.22500000D+01");
    EXPECT_EQ(o.printed, lines(want));
}

// A negative print control drops the residual tables of the call blocks but
// not of the final block.
TEST(Va05Print, EveryCallWithoutResiduals) {
    const Outcome o = minimise(line_setup(-1));
    Lines want = kV1;
    want += point_block("     AT THE    1 TH CALL OF CALFUN WE HAVE", {"    1   0.00000000D+00"}, "   0.40000000D+01",
                        {});
    want += point_block("     AT THE    2 TH CALL OF CALFUN WE HAVE", {"    1   0.50000000D+00"}, "   0.22500000D+01",
                        {});
    want += message({"     ERROR RETURN FROM VA05A BECAUSE THERE HAVE BEEN    2 CALLS OF CALFUN"});
    want += final_block("     THE FINAL SOLUTION CALCULATED BY VA05A REQUIRED    2 CALLS OF CALFUN, AND IS",
                        {"    1   0.50000000D+00"}, {"    1  -0.15000000D+01"}, "   0.22500000D+01");
    EXPECT_EQ(o.printed, lines(want));
}

// Every second call: after call 1 the point itself (no least sum yet), after
// call 3 (worse than call 2) the best point.
TEST(Va05Print, BestEstimateEveryKthCall) {
    const Case s{.m = 2,
                 .n = 2,
                 .fn =
                     [](const double* x, double* f) {
                         f[0] = x[0] - 2.0;
                         f[1] = x[1] + 2.0;
                     },
                 .x0 = {0.0, 0.0},
                 .dstep = 0.5,
                 .dmax = 10.0,
                 .acc = 1e-12,
                 .maxfun = 1,
                 .iprint = 2};
    const Outcome o = minimise(s);
    ASSERT_EQ(o.calls, 3);
    Lines want = kV1;
    want += point_block("     THE BEST ESTIMATE AFTER    1 CALLS OF CALFUN IS",
                        {"    1   0.00000000D+00    2   0.00000000D+00"}, "   0.80000000D+01",
                        {"    1  -0.20000000D+01    2   0.20000000D+01"});
    want += point_block("     THE BEST ESTIMATE AFTER    3 CALLS OF CALFUN IS",
                        {"    1   0.50000000D+00    2   0.00000000D+00"}, "   0.62500000D+01",
                        {"    1  -0.15000000D+01    2   0.20000000D+01"});
    want += message({"     ERROR RETURN FROM VA05A BECAUSE THERE HAVE BEEN    3 CALLS OF CALFUN"});
    want += final_block("     THE FINAL SOLUTION CALCULATED BY VA05A REQUIRED    3 CALLS OF CALFUN, AND IS",
                        {"    1   0.50000000D+00    2   0.00000000D+00"},
                        {"    1  -0.15000000D+01    2   0.20000000D+01"}, "   0.62500000D+01");
    EXPECT_EQ(o.printed, lines(want));
}

// With k = 3 the best estimate follows calls 1, 4, 7, ...
TEST(Va05Print, BestEstimateCallsOneFourSeven) {
    Case s{2, 2, rosenbrock, {-1.2, 1.0}, 1e-4, 1.0, 1e-20, 8, 3};
    const Outcome o = minimise(s);
    ASSERT_EQ(o.calls, 8);
    std::vector<std::string> counts;
    const std::string key = "     THE BEST ESTIMATE AFTER";
    for (std::size_t p = o.printed.find(key); p != std::string::npos; p = o.printed.find(key, p + 1))
        counts.push_back(o.printed.substr(p + key.size(), 5));
    EXPECT_EQ(counts, (std::vector<std::string>{"    1", "    4", "    7"}));
    EXPECT_EQ(o.printed.find("AT THE"), std::string::npos);
}

// The no-decrease block; the value that triggers the end is not printed.
TEST(Va05Print, NoDecreaseBlock) {
    const Outcome o = minimise(step_function_setup(1));
    ASSERT_EQ(o.calls, 3);
    Lines want = kV1;
    want += point_block("     AT THE    1 TH CALL OF CALFUN WE HAVE", {"    1   0.00000000D+00"}, "   0.10000000D+01",
                        {"    1   0.10000000D+01"});
    want += point_block("     AT THE    2 TH CALL OF CALFUN WE HAVE", {"    1   0.50000000D+00"}, "   0.40000000D+01",
                        {"    1   0.20000000D+01"});
    want += message({"     ERROR RETURN FROM VA05A BECAUSE F(X) NO LONGER DECREASES", "",
                     "     THIS MAY BE DUE TO THE VALUES OF DSTEP AND ACC, OR TO LOSS OF RANK IN THE JACOBIAN MATRIX"});
    want += final_block("     THE FINAL SOLUTION CALCULATED BY VA05A REQUIRED    3 CALLS OF CALFUN, AND IS",
                        {"    1   0.00000000D+00"}, {"    1   0.10000000D+01"}, "   0.10000000D+01");
    EXPECT_EQ(o.printed, lines(want));
}

// Tables wrap after five pairs; a normal end writes only V1 and V6.
TEST(Va05Print, SixVariablesWrapAndNormalEnd) {
    const Case s{.m = 6,
                 .n = 6,
                 .fn =
                     [](const double* x, double* f) {
                         for (int i = 0; i < 6; ++i) f[i] = x[i] - (i + 1.0);
                     },
                 .x0 = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0},  // already the zero
                 .dstep = 0.5,
                 .acc = 1e-12,
                 .iprint = 6};
    const Outcome o = minimise(s);
    // Calls 1..7 are the start and the differences; the start stays best.
    EXPECT_EQ(o.calls, 7);
    const Lines x = {
        "    1   0.10000000D+01    2   0.20000000D+01    3   0.30000000D+01    4   0.40000000D+01    5   "
        "0.50000000D+01",
        "    6   0.60000000D+01"};
    const Lines zero = {
        "    1   0.00000000D+00    2   0.00000000D+00    3   0.00000000D+00    4   0.00000000D+00    5   "
        "0.00000000D+00",
        "    6   0.00000000D+00"};
    Lines want = kV1;
    want += point_block("     THE BEST ESTIMATE AFTER    1 CALLS OF CALFUN IS", x, "   0.00000000D+00", zero);
    want += point_block("     THE BEST ESTIMATE AFTER    7 CALLS OF CALFUN IS", x, "   0.00000000D+00", zero);
    want += final_block("     THE FINAL SOLUTION CALCULATED BY VA05A REQUIRED    7 CALLS OF CALFUN, AND IS", x, zero,
                        "   0.00000000D+00");
    EXPECT_EQ(o.printed, lines(want));
}

}  // namespace
}  // namespace oilgem
