// The Nelder-Mead simplex minimiser.
#include "numerics/nelmin.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace oilgem {
namespace {

// An objective that counts its evaluations.
struct Counted {
    explicit Counted(NelminFn fn0) : f(std::move(fn0)) {}
    NelminFn f;
    int calls = 0;
    NelminFn fn() {
        return [this](const std::vector<double>& x) {
            ++calls;
            return f(x);
        };
    }
};

double rosenbrock(const std::vector<double>& x) {
    const double a = x[1] - x[0] * x[0];
    const double b = 1.0 - x[0];
    return 100.0 * a * a + b * b;
}

// Weighted quadratic with its minimum 0 at (1, 2, ..., n).
double quadratic(const std::vector<double>& x) {
    double s = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double d = x[i] - (i + 1.0);
        s += (i + 1.0) * d * d;
    }
    return s;
}

double linear_sum(const std::vector<double>& x) {
    double s = 0.0;
    for (double v : x) s += v;
    return s;
}

struct Outcome {
    std::vector<double> start;
    std::vector<double> xmin;
    double ynewlo = -1.0;
    int icount = -1;
    int numres = -1;
    int ifault = -1;
    int calls = 0;
};

Outcome minimise(const NelminFn& f, std::vector<double> start, double reqmin,
                 const std::vector<double>& step, int konvge, int kcount) {
    Counted counted{f};
    Outcome r;
    r.start = std::move(start);
    nelmin(counted.fn(), static_cast<int>(r.start.size()), r.start, r.xmin, r.ynewlo, reqmin, step,
           konvge, kcount, r.icount, r.numres, r.ifault);
    r.calls = counted.calls;
    return r;
}

// A converged point is no worse than a probe of 0.001 step either way
// along each coordinate.
void expect_probe_minimum(const NelminFn& f, const Outcome& r, const std::vector<double>& step) {
    for (std::size_t i = 0; i < r.xmin.size(); ++i) {
        for (double sign : {1.0, -1.0}) {
            std::vector<double> x = r.xmin;
            x[i] += sign * 0.001 * step[i];
            EXPECT_GE(f(x), r.ynewlo * (1.0 - 1e-12)) << i;
        }
    }
}

struct MinCase {
    std::string name;
    NelminFn f;
    std::vector<double> start;
    std::vector<double> step;
    double reqmin;
    int konvge;
    std::vector<double> solution;
    double xerr;
    double ymax;
};

// Names the case in the test list instead of printing its bytes.
void PrintTo(const MinCase& c, std::ostream* os) { *os << c.name; }

class NelminMinimises : public ::testing::TestWithParam<MinCase> {};

TEST_P(NelminMinimises, ConvergesToTheMinimum) {
    const MinCase& c = GetParam();
    const Outcome r = minimise(c.f, c.start, c.reqmin, c.step, c.konvge, 5000);
    EXPECT_EQ(r.ifault, 0);
    EXPECT_EQ(r.icount, r.calls);
    EXPECT_LE(r.icount, 5000);
    EXPECT_GE(r.numres, 0);
    ASSERT_EQ(r.xmin.size(), c.solution.size());
    for (std::size_t i = 0; i < r.xmin.size(); ++i) EXPECT_NEAR(r.xmin[i], c.solution[i], c.xerr) << i;
    EXPECT_LT(r.ynewlo, c.ymax);
    // ynewlo is the value at the best vertex, which xmin is up to the
    // rounding of the probes.
    EXPECT_NEAR(c.f(r.xmin), r.ynewlo, 1e-12);
    expect_probe_minimum(c.f, r, c.step);
    // The start is restored after the simplex is built (no restart here).
    if (r.numres == 0) {
        EXPECT_EQ(r.start, c.start);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Problems, NelminMinimises,
    ::testing::Values(
        MinCase{"Rosenbrock", rosenbrock, {-1.2, 1.0}, {1.0, 1.0}, 1e-8, 10, {1.0, 1.0}, 5e-3, 1e-4},
        MinCase{"RosenbrockCalibrationSettings", rosenbrock, {-1.2, 1.0}, {0.01, 0.01}, 1e-8, 3,
                {1.0, 1.0}, 5e-2, 1e-2},
        MinCase{"Quadratic4", quadratic, {0.0, 0.0, 0.0, 0.0}, {1.0, 1.0, 1.0, 1.0}, 1e-12, 5,
                {1.0, 2.0, 3.0, 4.0}, 1e-3, 1e-5},
        MinCase{"Quadratic1", quadratic, {-3.0}, {0.5}, 1e-12, 2, {1.0}, 1e-4, 1e-8}),
    [](const ::testing::TestParamInfo<MinCase>& p) { return p.param.name; });

TEST(Nelmin, EvaluationCountsOnClassicProblems) {
    // The counts this implementation takes; they depend on the order of
    // the floating-point operations and are kept to show unintended changes.
    EXPECT_EQ(minimise(rosenbrock, {-1.2, 1.0}, 1e-8, {1.0, 1.0}, 10, 5000).icount, 157);
    EXPECT_EQ(minimise(quadratic, {0.0, 0.0, 0.0, 0.0}, 1e-12, {1.0, 1.0, 1.0, 1.0}, 5, 5000).icount,
              159);
}

TEST(Nelmin, RestartsWhenAProbeIsLower) {
    // A loose variance threshold declares convergence far from the minimum;
    // the probes then find lower points and the search restarts from them
    // until a probe-level minimum is reached.
    const std::vector<double> step{1.0, 1.0, 1.0, 1.0};
    const Outcome r = minimise(quadratic, {0.0, 0.0, 0.0, 0.0}, 1e-2, step, 5, 5000);
    EXPECT_EQ(r.ifault, 0);
    EXPECT_GT(r.numres, 0);
    EXPECT_EQ(r.icount, r.calls);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(r.xmin[i], i + 1.0, 1e-3);
    expect_probe_minimum(quadratic, r, step);
    // The start was replaced by a restart point.
    EXPECT_NE(r.start, (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
}

TEST(Nelmin, AnExpansionAsGoodAsTheReflectionIsTaken) {
    // f = 5 - x below 5 and 0 above. Simplex {1, 0}; iteration 1 expands to
    // 3; iteration 2 reflects to 5 and expands to 7, both 0: the tie goes to
    // the expansion, 7. Iteration 3 contracts on the reflected side to 9 (0
    // again), the values no longer vary, and the best vertex is 7 (the first
    // of the two zeros). 2 + 3 * 2 evaluations and 2 probes.
    auto ramp = [](const std::vector<double>& x) { return x[0] < 5.0 ? 5.0 - x[0] : 0.0; };
    const Outcome r = minimise(ramp, {0.0}, 1e-8, {1.0}, 1, 1000);
    EXPECT_EQ(r.ifault, 0);
    EXPECT_EQ(r.icount, 10);
    EXPECT_EQ(r.calls, 10);
    EXPECT_NEAR(r.xmin[0], 7.0, 1e-12);
    EXPECT_EQ(r.ynewlo, 0.0);
}

TEST(Nelmin, AShrinkEndsItsIteration) {
    // f = |x| with a bump of 10 on [0.4, 0.6]. Simplex {1, 0}; iteration 1
    // reflects to -1 (no better) and contracts to 0.5 (the bump), so the
    // simplex shrinks to {0.5, 0}: 2 + 2 + 2 evaluations, and no
    // convergence test although konvge is 1 (the values 10 and 0 would
    // pass the loose threshold). Iteration 2 reflects to -0.5 and contracts
    // to -0.25; the test then passes; 2 probes: 10 evaluations.
    auto bump = [](const std::vector<double>& x) {
        return (x[0] >= 0.4 && x[0] <= 0.6) ? 10.0 : std::fabs(x[0]);
    };
    const Outcome r = minimise(bump, {0.0}, 100.0, {1.0}, 1, 1000);
    EXPECT_EQ(r.ifault, 0);
    EXPECT_EQ(r.icount, 10);
    EXPECT_EQ(r.calls, 10);
    EXPECT_EQ(r.ynewlo, 0.0);
    EXPECT_NEAR(r.xmin[0], 0.0, 1e-15);
}

TEST(Nelmin, TiesAndTheVarianceTestOnScriptedValues) {
    // An objective that returns a script of values in call order (50 once
    // the script is used up) pins down every tie rule on four variables:
    //   simplex   v5 = 0 -> 1, v1 = e1 -> 10, v2 = e2 -> 1, v3 = e3 -> 10,
    //             v4 = e4 -> 6: the best vertex is v2 (first of the two 1s)
    //             and the worst v1 (first of the two 10s);
    //   iter. 1   the reflection of v1 gives 1, equal to the best value: no
    //             expansion, and v1 is replaced (3 vertices are worse) without
    //             becoming the best vertex (no strict improvement);
    //   iter. 2   the reflection of v3 gives 6, worse than all but one
    //             vertex: the contraction on its side also gives 6, and the
    //             tie goes to the contracted point;
    //   iter. 3   the reflection of that contracted point gives 1; the values
    //             (1, 1, 1, 6, 1) have z = 20, which equals reqmin * n = 5 * 4
    //             at the test after konvge = 3 iterations: converged;
    //   probes    eight around v2, none lower.
    const std::vector<double> script{1.0, 10.0, 1.0, 10.0, 6.0, 1.0, 6.0, 6.0, 1.0};
    std::vector<std::vector<double>> points;
    const NelminFn scripted = [&](const std::vector<double>& x) {
        points.push_back(x);
        return points.size() <= script.size() ? script[points.size() - 1] : 50.0;
    };
    const std::vector<double> step(4, 1.0);
    const Outcome r = minimise(scripted, std::vector<double>(4, 0.0), 5.0, step, 3, 1000);

    const std::vector<std::vector<double>> expected{
        {0.0, 0.0, 0.0, 0.0},
        {1.0, 0.0, 0.0, 0.0},
        {0.0, 1.0, 0.0, 0.0},
        {0.0, 0.0, 1.0, 0.0},
        {0.0, 0.0, 0.0, 1.0},
        {-1.0, 0.5, 0.5, 0.5},             // reflection of v1
        {-0.5, 0.75, -0.75, 0.75},         // reflection of v3
        {-0.375, 0.5625, -0.3125, 0.5625}, // contraction on its side
        {-0.125, 0.1875, 0.5625, 0.1875},  // reflection of the contracted point
    };
    ASSERT_EQ(points.size(), expected.size() + 8);
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(points[k], expected[k]) << k;
    EXPECT_EQ(r.ifault, 0);
    EXPECT_EQ(r.numres, 0);
    EXPECT_EQ(r.icount, 17);
    EXPECT_EQ(r.ynewlo, 1.0);
    ASSERT_EQ(r.xmin.size(), 4u);
    EXPECT_EQ(r.xmin[0], 0.0);
    EXPECT_NEAR(r.xmin[1], 1.0, 1e-15);
    EXPECT_EQ(r.xmin[2], 0.0);
    EXPECT_EQ(r.xmin[3], 0.0);
}

TEST(Nelmin, EvaluationLimitBeforeConvergence) {
    for (int kcount : {10, 25, 50, 100}) {
        const Outcome r = minimise(rosenbrock, {-1.2, 1.0}, 1e-8, {1.0, 1.0}, 10, kcount);
        EXPECT_EQ(r.ifault, 2) << kcount;
        EXPECT_EQ(r.icount, r.calls) << kcount;
        // Tested only between iterations: one iteration adds at most n + 3.
        EXPECT_GT(r.icount, kcount) << kcount;
        EXPECT_LE(r.icount, kcount + 2 + 3) << kcount;
        EXPECT_EQ(rosenbrock(r.xmin), r.ynewlo) << kcount;
        EXPECT_LT(r.ynewlo, rosenbrock({-1.2, 1.0})) << kcount;
    }
}

TEST(Nelmin, LimitBelowTheFirstSimplexReturnsItsBestVertex) {
    // Vertices: the start 0 and the steps 1, -1, 2, -3, 1 along each axis.
    const std::vector<double> step{1.0, -1.0, 2.0, -3.0, 1.0};
    const Outcome r = minimise(linear_sum, std::vector<double>(5, 0.0), 1e-8, step, 3, 3);
    EXPECT_EQ(r.ifault, 2);
    EXPECT_EQ(r.icount, 6);
    EXPECT_EQ(r.calls, 6);
    EXPECT_EQ(r.numres, 0);
    EXPECT_EQ(r.xmin, (std::vector<double>{0.0, 0.0, 0.0, -3.0, 0.0}));
    EXPECT_EQ(r.ynewlo, -3.0);
}

TEST(Nelmin, LimitOfOneSimplexStillProbes) {
    // kcount = n + 1: no iteration, but the probes run. On a sloped
    // objective the probe at -0.001 is lower, so a small simplex is built
    // around it (3 more evaluations) and the limit is then passed.
    {
        const Outcome r = minimise(linear_sum, {0.0, 0.0}, 1e-8, {1.0, 1.0}, 3, 3);
        EXPECT_EQ(r.ifault, 2);
        EXPECT_EQ(r.numres, 1);
        EXPECT_EQ(r.icount, 3 + 2 + 3);
        EXPECT_EQ(r.calls, r.icount);
        EXPECT_EQ(r.start, (std::vector<double>{-0.001, 0.0}));
        EXPECT_EQ(r.xmin, (std::vector<double>{-0.001, 0.0}));
        EXPECT_EQ(r.ynewlo, -0.001);
    }
    // At the minimum the probes find nothing lower: ifault 0.
    {
        auto bowl = [](const std::vector<double>& x) { return x[0] * x[0] + x[1] * x[1]; };
        const Outcome r = minimise(bowl, {0.0, 0.0}, 1e-8, {1.0, 1.0}, 3, 3);
        EXPECT_EQ(r.ifault, 0);
        EXPECT_EQ(r.numres, 0);
        EXPECT_EQ(r.icount, 3 + 4);
        EXPECT_EQ(r.calls, r.icount);
        EXPECT_EQ(r.ynewlo, 0.0);
    }
}

TEST(Nelmin, ConstantObjectiveConvergesAtTheFirstTest) {
    // Each iteration is a reflection and a contraction; the first test
    // after konvge iterations finds no variance; the probes find nothing.
    struct Case {
        int n;
        int konvge;
    };
    for (const Case c : {Case{1, 1}, Case{3, 4}, Case{6, 2}}) {
        const std::vector<double> step(static_cast<std::size_t>(c.n), 0.5);
        const Outcome r = minimise([](const std::vector<double>&) { return 7.0; },
                                   std::vector<double>(static_cast<std::size_t>(c.n), 1.0), 1e-8,
                                   step, c.konvge, 1000);
        EXPECT_EQ(r.ifault, 0) << c.n;
        EXPECT_EQ(r.numres, 0) << c.n;
        EXPECT_EQ(r.icount, c.n + 1 + 2 * c.konvge + 2 * c.n) << c.n;
        EXPECT_EQ(r.calls, r.icount) << c.n;
        EXPECT_EQ(r.ynewlo, 7.0);
    }
}

TEST(Nelmin, InvalidArgumentsTouchNothing) {
    struct Case {
        const char* what;
        int n;
        double reqmin;
        int konvge;
        std::size_t size;
    };
    const Case cases[] = {
        {"reqmin 0", 2, 0.0, 3, 2},   {"reqmin < 0", 2, -1e-8, 3, 2},
        {"n 0", 0, 1e-8, 3, 2},       {"konvge 0", 2, 1e-8, 0, 2},
        {"start short", 3, 1e-8, 3, 2},
    };
    for (const Case& c : cases) {
        Counted counted{rosenbrock};
        std::vector<double> start(c.size, 0.5), xmin{9.0}, step(c.size, 1.0);
        double ynewlo = -5.0;
        int icount = -7, numres = -7, ifault = -7;
        nelmin(counted.fn(), c.n, start, xmin, ynewlo, c.reqmin, step, c.konvge, 100, icount,
               numres, ifault);
        EXPECT_EQ(ifault, 1) << c.what;
        EXPECT_EQ(counted.calls, 0) << c.what;
        EXPECT_EQ(icount, -7) << c.what;
        EXPECT_EQ(numres, -7) << c.what;
        EXPECT_EQ(xmin, std::vector<double>{9.0}) << c.what;
        EXPECT_EQ(ynewlo, -5.0) << c.what;
        EXPECT_EQ(start, std::vector<double>(c.size, 0.5)) << c.what;
    }
}

}  // namespace
}  // namespace oilgem
