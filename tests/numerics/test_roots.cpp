// Root finders: roots of functions with known closed-form roots, the
// unbracketed and end-point cases, the iteration limits and their console
// lines.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "numerics/roots.hpp"
#include "textio/console.hpp"

namespace oilgem {
namespace {

constexpr double kEps = 0x1p-52;

// A console writing into a string, and what it received.
struct CapturedConsole {
    std::ostringstream os;
    textio::Console out{os};
    std::string text() {
        out.flush();
        return os.str();
    }
};

const std::string kNotBracketed = " root must be bracketed for zbrentnr\r\n";
const std::string kBrentLimit = " zbrentnr: exceeded maximum iterations\r\n";
const std::string kSafeLimit = " rtsafe: exceeded maximum iterations\r\n";

// ---------------------------------------------------------------- zbrentnr

struct BrentCase {
    const char* name;
    std::function<double(double)> f;
    double x1, x2, tol, root;
};

TEST(Zbrentnr, FindsKnownRootsWithinTheStoppingTolerance) {
    const std::vector<BrentCase> cases = {
        {"sqrt2", [](double x) { return x * x - 2.0; }, 0.0, 2.0, 1e-12, std::sqrt(2.0)},
        {"sqrt2 reversed", [](double x) { return x * x - 2.0; }, 2.0, 0.0, 1e-12, std::sqrt(2.0)},
        {"ln2", [](double x) { return std::exp(x) - 2.0; }, 0.0, 1.0, 1e-10, std::log(2.0)},
        {"ln2 reversed", [](double x) { return std::exp(x) - 2.0; }, 1.0, 0.0, 1e-10, std::log(2.0)},
        // Fixed point of the cosine (the Dottie number).
        {"cos", [](double x) { return std::cos(x) - x; }, 0.0, 1.0, 1e-14, 0.7390851332151607},
        // Cube root of 2 from a decreasing function.
        {"cbrt2", [](double x) { return 2.0 - x * x * x; }, -1.0, 3.0, 1e-9, std::cbrt(2.0)},
        // Root far from 1 in magnitude: the relative part of the tolerance.
        {"large", [](double x) { return x - 12345.678; }, 0.0, 1e5, 0.0, 12345.678},
        {"tol 0", [](double x) { return std::tanh(x - 0.3); }, -2.0, 5.0, 0.0, 0.3},
        // A loose tolerance still brackets the root within it.
        {"loose", [](double x) { return x * x * x - 2.0 * x - 5.0; }, 2.0, 3.0, 1e-3,
         2.0945514815423265},
    };
    for (const auto& c : cases) {
        CapturedConsole con;
        int evals = 0;
        const double r = zbrentnr(
            [&](double x) {
                ++evals;
                return c.f(x);
            },
            c.x1, c.x2, c.tol, con.out);
        // On return the root lies between b and c, |c - b| <= 2*tol1.
        const double bound = 2.0 * (2.0 * kEps * std::fabs(r) + 0.5 * c.tol) + 4.0 * kEps * std::fabs(c.root);
        EXPECT_LE(std::fabs(r - c.root), bound) << c.name;
        EXPECT_LE(evals, 102) << c.name;
        EXPECT_EQ(con.text(), "") << c.name;
    }
}

TEST(Zbrentnr, StepSequenceTracedByHand) {
    // x^2 - 2 on [0, 2]: equal residuals at the ends force a bisection to 1;
    // then a secant step through (2, 2) and (1, -1) to 4/3; then inverse
    // quadratic interpolation through 1, 4/3 and 2 to 149/105.
    CapturedConsole con;
    std::vector<double> points;
    zbrentnr(
        [&](double x) {
            points.push_back(x);
            return x * x - 2.0;
        },
        0.0, 2.0, 1e-12, con.out);
    const std::vector<double> expect = {0.0, 2.0, 1.0, 4.0 / 3.0, 149.0 / 105.0};
    ASSERT_GE(points.size(), expect.size());
    for (std::size_t k = 0; k < expect.size(); ++k) EXPECT_NEAR(points[k], expect[k], 1e-15) << k;

    // x^2 - 4 on [0, 3]: the ends are exchanged (|f(0)| < |f(3)|), a secant
    // step gives 4/3; the inverse quadratic step 15/13 goes beyond the
    // midpoint towards 3 (2p = 8/3 against 3*xm*q = 26/9) and is accepted.
    points.clear();
    zbrentnr(
        [&](double x) {
            points.push_back(x);
            return x * x - 4.0;
        },
        0.0, 3.0, 1e-12, con.out);
    const std::vector<double> expect2 = {0.0, 3.0, 4.0 / 3.0, 97.0 / 39.0};
    ASSERT_GE(points.size(), expect2.size());
    for (std::size_t k = 0; k < expect2.size(); ++k) EXPECT_NEAR(points[k], expect2[k], 1e-15) << k;
    EXPECT_EQ(con.text(), "");
}

TEST(Zbrentnr, StepsShorterThanTheToleranceMoveByItTowardsTheBracket) {
    // Root 1/4, first end 2^-20 above it, second end far below. The secant
    // step from 1/4 + 2^-20 is shorter than tol1, so the next point is
    // tol1 below it (towards the other end); that point brackets the root
    // within tol1 and the search stops at 1/4 + 2^-20.
    CapturedConsole con;
    std::vector<double> points;
    const double delta = 0x1p-20;
    const double tol = 0x1p-16;
    const double r = zbrentnr(
        [&](double x) {
            points.push_back(x);
            return x - 0.25;
        },
        0.25 + delta, -5.0, tol, con.out);
    const double start = 0.25 + delta;
    const double tol1 = 2.0 * kEps * start + 0.5 * tol;
    EXPECT_EQ(points, (std::vector<double>{start, -5.0, start - tol1}));
    EXPECT_EQ(r, start);
    EXPECT_EQ(con.text(), "");
}

TEST(Zbrentnr, ZeroAtAnEndReturnsThatEndAfterTwoEvaluations) {
    struct Case {
        double f1, f2, expect;
    };
    // f is linear through the two end values (the root is exactly one end).
    for (const Case c : {Case{0.0, 3.0, -1.0}, Case{0.0, -3.0, -1.0}, Case{2.0, 0.0, 4.0},
                         Case{-2.0, 0.0, 4.0}}) {
        CapturedConsole con;
        std::vector<double> points;
        const double x1 = -1.0;
        const double x2 = 4.0;
        const double r = zbrentnr(
            [&](double x) {
                points.push_back(x);
                return x == x1 ? c.f1 : (x == x2 ? c.f2 : 1e300);
            },
            x1, x2, 1e-8, con.out);
        EXPECT_EQ(r, c.expect);
        EXPECT_EQ(points, (std::vector<double>{x1, x2}));  // x1 first, then x2
        EXPECT_EQ(con.text(), "");
    }
}

TEST(Zbrentnr, UnbracketedIntervalWarnsOnceAndSearchesOn) {
    // Both end values negative. The interpolated steps point away from the
    // end with the larger residual and are refused, so the search bisects
    // towards the end with the smaller residual and stops there.
    CapturedConsole con;
    int evals = 0;
    const double r = zbrentnr(
        [&](double x) {
            ++evals;
            return x - 3.0;
        },
        1.0, 2.0, 1e-10, con.out);
    EXPECT_EQ(r, 2.0);
    EXPECT_LT(evals, 102);
    EXPECT_EQ(con.text(), kNotBracketed);

    // Both positive, the smaller value at the first end.
    CapturedConsole con2;
    const double r2 = zbrentnr([](double x) { return x * x + 1.0; }, 1.0, 2.0, 1e-10, con2.out);
    EXPECT_EQ(r2, 1.0);
    EXPECT_EQ(con2.text(), kNotBracketed);
}

TEST(Zbrentnr, IterationLimitWarnsAndReturnsTheLastPointEvaluated) {
    // A jump from -1 to +1 at the bracket end 0 with tolerance 0: the
    // bisection halves towards 0, where the relative stopping test can never
    // be met, so all 100 iterations run.
    CapturedConsole con;
    int evals = 0;
    double last = std::numeric_limits<double>::quiet_NaN();
    const double r = zbrentnr(
        [&](double x) {
            ++evals;
            last = x;
            return x > 0.0 ? 1.0 : -1.0;
        },
        0.0, 1.0, 0.0, con.out);
    EXPECT_EQ(evals, 102);
    EXPECT_EQ(r, last);
    EXPECT_EQ(r, 0x1p-100);
    EXPECT_EQ(con.text(), kBrentLimit);
}

TEST(Zbrentnr, ZeroToleranceStopsAtTheRelativeSpacing) {
    CapturedConsole con;
    const double r = zbrentnr([](double x) { return std::log(x); }, 0.5, 3.0, 0.0, con.out);
    // Within two units of the last place of 1.
    EXPECT_LE(std::fabs(r - 1.0), 4.0 * kEps);
    EXPECT_EQ(con.text(), "");
}

TEST(Zbrentnr, AcceptsFunctionsTakingTheirArgumentByReference) {
    CapturedConsole con;
    auto by_ref = [](double& x) { return x - 0.25; };
    EXPECT_NEAR(zbrentnr(by_ref, 0.0, 1.0, 1e-12, con.out), 0.25, 1e-12);
}

// ------------------------------------------------------------------ rtsafe

// A value-and-derivative routine built from two plain functions, counting
// its calls.
struct Fd {
    Fd(std::function<double(double)> fv, std::function<double(double)> dv)
        : f(std::move(fv)), df(std::move(dv)) {}
    std::function<double(double)> f;
    std::function<double(double)> df;
    int calls = 0;
    std::vector<double> points;
    void operator()(const double& x, double& fv, double& dv, const std::vector<double>& /*par*/) {
        ++calls;
        points.push_back(x);
        fv = f(x);
        dv = df(x);
    }
};

const std::vector<double> kPar = {1.0, 2.0, 3.0};

TEST(Rtsafe, FindsKnownRootsToTheRequestedAccuracy) {
    struct Case {
        const char* name;
        std::function<double(double)> f, df;
        double x1, x2, xacc, root;
    };
    const std::vector<Case> cases = {
        {"sqrt2", [](double x) { return x * x - 2.0; }, [](double x) { return 2.0 * x; }, 0.0, 2.0,
         1e-12, std::sqrt(2.0)},
        // Ends given high to low, value positive at x1: the search orients
        // itself by the sign at x1.
        {"sqrt2 reversed", [](double x) { return x * x - 2.0; }, [](double x) { return 2.0 * x; }, 2.0,
         0.0, 1e-12, std::sqrt(2.0)},
        {"decreasing", [](double x) { return 2.0 - x * x; }, [](double x) { return -2.0 * x; }, 0.0,
         2.0, 1e-12, std::sqrt(2.0)},
        {"decreasing reversed", [](double x) { return 2.0 - x * x; }, [](double x) { return -2.0 * x; },
         2.0, 0.0, 1e-12, std::sqrt(2.0)},
        {"ln3", [](double x) { return std::exp(x) - 3.0; }, [](double x) { return std::exp(x); }, -5.0,
         5.0, 1e-10, std::log(3.0)},
        // Midpoint 0 has a zero derivative: bisection instead of 0/0.
        {"flat midpoint", [](double x) { return x * x * x - 0.125; },
         [](double x) { return 3.0 * x * x; }, -1.0, 1.0, 1e-12, 0.5},
    };
    for (const auto& c : cases) {
        CapturedConsole con;
        Fd fd{c.f, c.df};
        const double r = rtsafe(std::ref(fd), c.x1, c.x2, c.xacc, kPar, con.out);
        EXPECT_NEAR(r, c.root, 2.0 * c.xacc) << c.name;
        EXPECT_LE(fd.calls, 10003) << c.name;
        EXPECT_EQ(con.text(), "") << c.name;
    }
}

TEST(Rtsafe, StepSequenceTracedByHand) {
    // x^2 - 2 on [0, 2]: ends, midpoint 1, then Newton steps 3/2, 17/12,
    // 577/408 (each short enough to be accepted).
    CapturedConsole con;
    Fd fd{[](double x) { return x * x - 2.0; }, [](double x) { return 2.0 * x; }};
    rtsafe(std::ref(fd), 0.0, 2.0, 1e-14, kPar, con.out);
    const std::vector<double> expect = {0.0, 2.0, 1.0, 1.5, 17.0 / 12.0, 577.0 / 408.0};
    ASSERT_GE(fd.points.size(), expect.size());
    for (std::size_t k = 0; k < expect.size(); ++k) EXPECT_NEAR(fd.points[k], expect[k], 1e-15) << k;
}

TEST(Rtsafe, NewtonStepsThatDoNotHalveAreReplacedByBisection) {
    // x - 0.1 on [-1, 1] with the slope reported as 0.5 instead of 1, so
    // that Newton steps overshoot: from the midpoint 0 to 0.2 (step 0.2
    // against a width of 2), back to 0 (step 0.2 against 2); the third step
    // would again be 0.2, more than half the step before last, so the
    // bracket [0, 0.2] is bisected to 0.1, where the value is exactly 0.
    CapturedConsole con;
    Fd fd{[](double x) { return x - 0.1; }, [](double) { return 0.5; }};
    const double r = rtsafe(std::ref(fd), -1.0, 1.0, 1e-12, kPar, con.out);
    EXPECT_EQ(fd.points, (std::vector<double>{-1.0, 1.0, 0.0, 0.2, 0.0, 0.1}));
    EXPECT_EQ(r, 0.1);
    EXPECT_EQ(con.text(), "");
}

TEST(Rtsafe, EndCasesReturnAnEndAfterTwoEvaluations) {
    struct Case {
        double f1, f2, expect;
    };
    const double x1 = -1.0;
    const double x2 = 3.0;
    const std::vector<Case> cases = {
        {1.0, 2.0, x2},    // both positive: the second end
        {-1.0, -2.0, x1},  // both negative: the first end
        {0.0, 2.0, x1},    {0.0, -2.0, x1}, {0.0, 0.0, x1},  // value 0 at x1
        {2.0, 0.0, x2},    {-2.0, 0.0, x2},                  // value 0 at x2 only
    };
    for (const auto& c : cases) {
        CapturedConsole con;
        Fd fd{[&](double x) { return x == x1 ? c.f1 : c.f2; }, [](double) { return 1.0; }};
        const double r = rtsafe(std::ref(fd), x1, x2, 1e-10, kPar, con.out);
        EXPECT_EQ(r, c.expect) << c.f1 << " " << c.f2;
        EXPECT_EQ(fd.points, (std::vector<double>{x1, x2}));
        EXPECT_EQ(con.text(), "");
    }
}

TEST(Rtsafe, ExactZeroWithZeroDerivativeIsReturnedAtOnce) {
    // x^3 on [-1, 1]: the midpoint 0 is the root, with derivative 0.
    {
        CapturedConsole con;
        Fd fd{[](double x) { return x * x * x; }, [](double x) { return 3.0 * x * x; }};
        const double r = rtsafe(std::ref(fd), -1.0, 1.0, 1e-12, kPar, con.out);
        EXPECT_EQ(r, 0.0);
        EXPECT_EQ(fd.calls, 3);
        EXPECT_EQ(con.text(), "");
    }
    // A routine that reports no slope always bisects: [-1, 3] -> 1 -> 1 -> 0,
    // where the value is exactly 0.
    {
        CapturedConsole con;
        Fd fd{[](double x) { return x * x * x; }, [](double) { return 0.0; }};
        const double r = rtsafe(std::ref(fd), -1.0, 3.0, 1e-12, kPar, con.out);
        EXPECT_EQ(r, 0.0);
        EXPECT_EQ(fd.points, (std::vector<double>{-1.0, 3.0, 1.0, 1.0, 0.0}));
        EXPECT_EQ(con.text(), "");
    }
}

TEST(Rtsafe, ParameterBlockReachesEveryCallUnchanged) {
    CapturedConsole con;
    std::vector<double> par = {4.0, 0.5};
    int calls = 0;
    auto funcd = [&](double x, double& f, double& df, std::vector<double>& p) {
        ++calls;
        EXPECT_EQ(&p, &par);
        f = p[1] * x * x - p[0];  // root 2*sqrt(2)
        df = p[1] * 2.0 * x;
    };
    const double r = rtsafe(funcd, 0.0, 5.0, 1e-12, par, con.out);
    EXPECT_NEAR(r, std::sqrt(8.0), 2e-12);
    EXPECT_EQ(par, (std::vector<double>{4.0, 0.5}));
    EXPECT_GT(calls, 3);
}

TEST(Rtsafe, IterationLimitWarnsAndReturnsTheLastPointEvaluated) {
    // A residual that is not a number inside the bracket (a failed inner
    // computation) never satisfies a stopping test.
    CapturedConsole con;
    int calls = 0;
    double last = 0.0;
    auto funcd = [&](double x, double& f, double& df, const std::vector<double>&) {
        ++calls;
        last = x;
        f = (x == 0.0 || x == 1.0) ? x - 0.5 : std::numeric_limits<double>::quiet_NaN();
        df = 1.0;
    };
    const double r = rtsafe(funcd, 0.0, 1.0, 1e-10, kPar, con.out);
    EXPECT_EQ(calls, 10003);
    EXPECT_TRUE(std::isnan(r));
    EXPECT_TRUE(std::isnan(last));
    EXPECT_EQ(con.text(), kSafeLimit);
}

}  // namespace
}  // namespace oilgem
