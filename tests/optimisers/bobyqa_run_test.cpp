// The bound-constrained minimiser from its entry: argument checks and their
// messages, the start's adjustment, minima of quadratics with and without
// active bounds, the call limit, the console lines of each print level and
// the points-on-a-circle test problem.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bobyqa_support.hpp"
#include "optimisers/bobyqa.hpp"
#include "optimisers/bobyqa_console.hpp"
#include "optimisers/bobyqa_model.hpp"
#include "optimisers/bobyqa_test.hpp"
#include "textio/d_exponent_field.hpp"

namespace oilgem {
namespace {

using bobyqa_testing::Captured;
using bobyqa_testing::to_vec;

int count(const std::string& text, const std::string& what) {
    int c = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++c;
    return c;
}

// Records every point evaluated and its value.
struct Recorder {
    explicit Recorder(BobyqaCalfun f0) : f(std::move(f0)) {}
    BobyqaCalfun f;
    std::vector<std::vector<double>> points;
    std::vector<double> values;
    BobyqaCalfun fn() {
        return [this](int n, const Vec& x, double& v) {
            f(n, x, v);
            points.push_back(bobyqa_leading(n, x));
            values.push_back(v);
        };
    }
    std::size_t best() const {
        return static_cast<std::size_t>(std::min_element(values.begin(), values.end()) - values.begin());
    }
};

// ---------------------------------------------------------------- fields

TEST(BobyqaConsoleFields, PointListFiveToALine) {
    EXPECT_EQ(bobyqa_point_list({}), "");
    EXPECT_EQ(bobyqa_point_list({1.0, -2.0}), "     1.000000D+00  -2.000000D+00\r\n");
    const std::string seven = bobyqa_point_list({1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(seven,
              "     1.000000D+00   2.000000D+00   3.000000D+00   4.000000D+00   5.000000D+00\r\n"
              "     6.000000D+00   7.000000D+00\r\n");
}

TEST(BobyqaConsoleFields, Lines) {
    Captured c;
    bobyqa_print_new_rho(c.out, 1e-3, 58, 5.601536552164203, {1.0, -0.5}, 2);
    bobyqa_print_return(c.out, 101, 5.601533972186463, {1.0, -0.5});
    bobyqa_print_test_case(c.out, 5, 10, 16);
    bobyqa_print_function_value(c.out, 12, -3.5, {0.25}, BobyqaCaller::Iterate);
    bobyqa_print_maxfun_reached(c.out);
    bobyqa_print_cancellation(c.out);
    bobyqa_print_no_model_reduction(c.out);
    EXPECT_EQ(c.text(),
              "\r\n"
              "    New RHO = 1.0000D-03     Number of function values =    58\r\n"
              "    Least value of F =  5.601536552164203D+00         The corresponding X is:\r\n"
              "     1.000000D+00  -5.000000D-01\r\n"
              "\r\n"
              "    At the return from BOBYQA     Number of function values =   101\r\n"
              "    Least value of F =  5.601533972186463D+00         The corresponding X is:\r\n"
              "     1.000000D+00  -5.000000D-01\r\n"
              "\r\n\r\n"
              "     2D output with M =   5,  N =  10  and  NPT =  16\r\n"
              "\r\n"
              "    Function number    12    F = -3.5000000000D+00   The corresponding X is:\r\n"
              "     2.500000D-01\r\n"
              "\r\n"
              "    Return from BOBYQA because CALFUN has been called MAXFUN times.\r\n"
              "\r\n"
              "     Return from BOBYQA because of much cancellation in a denominator.\r\n"
              "\r\n"
              "    Return from BOBYQA because a trust region step has failed to reduce Q.\r\n");
    Captured d;
    bobyqa_print_new_rho(d.out, 0.1, 7, 1.0, {}, 3);  // print level 3: a second empty line
    EXPECT_EQ(d.text().substr(0, 6), "\r\n\r\n  ");
}

// ---------------------------------------------------------------- entry

void sphere(int n, const Vec& x, double& f) {
    f = 0.0;
    for (int i = 1; i <= n; ++i) f += (x(i) - 0.3) * (x(i) - 0.3);
}

TEST(BobyqaEntry, NptOutsideItsIntervalChangesNothing) {
    struct Case {
        int n, npt;
    };
    for (const Case& c : {Case{2, 3}, Case{2, 7}, Case{1, 2}, Case{1, 4}, Case{3, 11}, Case{3, 0}}) {
        for (int iprint : {0, 3}) {
            Captured con;
            Vec x(c.n, 0.5), xl(c.n, -1.0), xu(c.n, 1.0);
            int calls = 0;
            BOBYQA(c.n, c.npt, x, xl, xu, 0.1, 1e-6, iprint, 100,
                   [&calls](int n, const Vec& v, double& f) {
                       ++calls;
                       sphere(n, v, f);
                   },
                   con.out);
            EXPECT_EQ(con.text(), "\r\n    Return from BOBYQA because NPT is not in the required interval\r\n");
            EXPECT_EQ(calls, 0);
            EXPECT_EQ(bobyqa_leading(c.n, x), std::vector<double>(static_cast<std::size_t>(c.n), 0.5));
        }
    }
}

TEST(BobyqaEntry, NegativeNOrShortArraysAreRejectedBeforeAnyWork) {
    struct Case {
        int n, npt, size;
    };
    // n = -2 with npt = 0 lies in the npt interval [n + 2, (n + 1)(n + 2)/2].
    for (const Case& c : {Case{-2, 0, 0}, Case{-3, 1, 2}, Case{3, 7, 2}}) {
        Captured con;
        Vec x(c.size, 0.5), xl(c.size, -1.0), xu(c.size, 1.0);
        int calls = 0;
        EXPECT_THROW(BOBYQA(c.n, c.npt, x, xl, xu, 0.1, 1e-6, 3, 100,
                            [&calls](int n, const Vec& v, double& f) {
                                ++calls;
                                sphere(n, v, f);
                            },
                            con.out),
                     std::invalid_argument)
            << "n " << c.n;
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(con.text(), "");
        EXPECT_EQ(x.raw(), std::vector<double>(static_cast<std::size_t>(c.size), 0.5));
    }
}

TEST(BobyqaEntry, NptAtTheEndsOfItsIntervalIsAccepted) {
    for (int npt : {4, 6}) {
        Captured con;
        Vec x(2, 0.9), xl(2, -1.0), xu(2, 1.0);
        BOBYQA(2, npt, x, xl, xu, 0.1, 1e-8, 0, 500, sphere, con.out);
        EXPECT_EQ(con.text(), "");
        EXPECT_NEAR(x(1), 0.3, 1e-7);
        EXPECT_NEAR(x(2), 0.3, 1e-7);
    }
}

TEST(BobyqaEntry, BoxNarrowerThanTwiceRhobegStopsAtOnce) {
    for (int iprint : {0, 2}) {
        Captured con;
        Vec x = to_vec({0.05, 0.5, 0.95});
        Vec xl = to_vec({0.0, 0.4, 0.0});
        Vec xu = to_vec({1.0, 0.59, 1.0});  // coordinate 2: gap 0.19 < 0.2
        int calls = 0;
        BOBYQA(3, 6, x, xl, xu, 0.1, 1e-6, iprint, 100,
               [&calls](int n, const Vec& v, double& f) {
                   ++calls;
                   sphere(n, v, f);
               },
               con.out);
        EXPECT_EQ(con.text(),
                  "\r\n    Return from BOBYQA because one of the differences XU(I)-XL(I) is less than 2*RHOBEG.\r\n");
        EXPECT_EQ(calls, 0);
        // The coordinate before the failing one has already been moved
        // rhobeg inside its bound; the others are untouched.
        EXPECT_EQ(x(1), 0.1);
        EXPECT_EQ(x(2), 0.5);
        EXPECT_EQ(x(3), 0.95);
    }
}

TEST(BobyqaEntry, BoxOfExactlyTwiceRhobegIsAccepted) {
    Captured con;
    Vec x = to_vec({0.1, 0.7}), xl = to_vec({0.0, 0.0}), xu = to_vec({0.2, 1.0});
    BOBYQA(2, 5, x, xl, xu, 0.1, 1e-8, 0, 500, sphere, con.out);
    EXPECT_EQ(con.text(), "");
    EXPECT_EQ(x(1), 0.2);  // the minimum 0.3 lies beyond the upper bound
    EXPECT_NEAR(x(2), 0.3, 1e-7);
}

TEST(BobyqaEntry, StartIsMovedOntoABoundOrRhobegInside) {
    struct Case {
        double start, first_point;
    };
    // Box [0, 1], rhobeg 0.1.
    const Case cases[] = {{0.5, 0.5},   {0.15, 0.15}, {0.1, 0.1}, {0.05, 0.1}, {0.0, 0.0},
                          {-0.3, 0.0},  {0.95, 0.9},  {1.0, 1.0}, {1.7, 1.0},  {0.9, 0.9}};
    for (const Case& c : cases) {
        Captured con;
        Vec x = to_vec({c.start, 0.5}), xl = to_vec({0.0, 0.0}), xu = to_vec({1.0, 1.0});
        Recorder rec{sphere};
        BOBYQA(2, 4, x, xl, xu, 0.1, 1e-3, 0, 3, rec.fn(), con.out);
        ASSERT_FALSE(rec.points.empty());
        EXPECT_EQ(rec.points[0][0], c.first_point) << "start " << c.start;
        // Every point evaluated lies in the box.
        for (const auto& p : rec.points)
            for (double v : p) {
                EXPECT_GE(v, 0.0);
                EXPECT_LE(v, 1.0);
            }
    }
}

// ---------------------------------------------------------------- minima

struct Quadratic {
    std::vector<double> centre;
    std::vector<std::vector<double>> a;  // symmetric positive definite
    void operator()(int n, const Vec& x, double& f) const {
        f = 0.0;
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                f += 0.5 * (x(i) - centre[static_cast<std::size_t>(i - 1)]) * a[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] *
                     (x(j) - centre[static_cast<std::size_t>(j - 1)]);
    }
};

struct MinCase {
    const char* name;
    Quadratic q;
    int npt;
    std::vector<double> start, xl, xu, want;
    std::vector<int> active;  // coordinates that end exactly on a bound
};

void PrintTo(const MinCase& c, std::ostream* os) { *os << c.name; }

class BobyqaMinimum : public ::testing::TestWithParam<MinCase> {};

TEST_P(BobyqaMinimum, FindsTheConstrainedMinimum) {
    const MinCase& c = GetParam();
    const int n = static_cast<int>(c.start.size());
    Captured con;
    Vec x = to_vec(c.start), xl = to_vec(c.xl), xu = to_vec(c.xu);
    Recorder rec{c.q};
    BOBYQA(n, c.npt, x, xl, xu, 0.2, 1e-8, 0, 3000, rec.fn(), con.out);
    EXPECT_EQ(con.text(), "");
    EXPECT_LT(rec.values.size(), 3000u);
    for (int i = 1; i <= n; ++i) {
        EXPECT_NEAR(x(i), c.want[static_cast<std::size_t>(i - 1)], 1e-6) << c.name << " x" << i;
        EXPECT_GE(x(i), xl(i));
        EXPECT_LE(x(i), xu(i));
    }
    for (int i : c.active) EXPECT_EQ(x(i), c.want[static_cast<std::size_t>(i - 1)]) << c.name << " bound " << i;
    // The point returned is the best one evaluated.
    EXPECT_EQ(bobyqa_leading(n, x), rec.points[rec.best()]);
}

const std::vector<std::vector<double>> kCoupled3 = {{4.0, 1.0, 0.5}, {1.0, 3.0, -1.0}, {0.5, -1.0, 2.0}};
const std::vector<std::vector<double>> kIdentity3 = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};

INSTANTIATE_TEST_SUITE_P(
    Quadratics, BobyqaMinimum,
    ::testing::Values(
        MinCase{"interior_n_plus_2", {{0.3, -0.2, 0.1}, kCoupled3}, 5, {1, 1, 1}, {-2, -2, -2}, {2, 2, 2},
                {0.3, -0.2, 0.1}, {}},
        MinCase{"interior_2n_plus_1", {{0.3, -0.2, 0.1}, kCoupled3}, 7, {-1, 1, -1}, {-2, -2, -2}, {2, 2, 2},
                {0.3, -0.2, 0.1}, {}},
        MinCase{"interior_full", {{0.3, -0.2, 0.1}, kCoupled3}, 10, {1, 1, 1}, {-2, -2, -2}, {2, 2, 2},
                {0.3, -0.2, 0.1}, {}},
        // Separable: the minimum is the centre clipped to the box.
        MinCase{"clipped", {{3.0, -0.5, -4.0}, kIdentity3}, 7, {0, 0, 0}, {-1, -1, -1}, {1, 1, 1},
                {1.0, -0.5, -1.0}, {1, 3}},
        // Start on the bounds that stay active.
        MinCase{"start_on_active_bounds", {{3.0, -0.5, -4.0}, kIdentity3}, 9, {1, 0.5, -1}, {-1, -1, -1},
                {1, 1, 1}, {1.0, -0.5, -1.0}, {1, 3}},
        // Coupled, x1 held at its upper bound 1: then x2 = 1 minimises
        // (x1 - 2)^2 + (x2 - x1)^2, and the x1-derivative -2 pushes out.
        MinCase{"coupled_active", {{2.0, 2.0}, {{4.0, -2.0}, {-2.0, 2.0}}}, 5, {0, 0}, {-1, -1}, {1, 3},
                {1.0, 1.0}, {1}},
        MinCase{"coupled_active_full", {{2.0, 2.0}, {{4.0, -2.0}, {-2.0, 2.0}}}, 6, {-0.5, 2.5}, {-1, -1},
                {1, 3}, {1.0, 1.0}, {1}}),
    [](const ::testing::TestParamInfo<MinCase>& i) { return std::string(i.param.name); });

TEST(BobyqaMinimum, RosenbrockWithAnActiveBound) {
    // min 100 (x2 - x1^2)^2 + (1 - x1)^2 with x1 <= 0.5: x = (0.5, 0.25).
    Captured con;
    Vec x = to_vec({-1.2, 1.0}), xl = to_vec({-2.0, -2.0}), xu = to_vec({0.5, 2.0});
    BobyqaCalfun f = [](int, const Vec& v, double& fv) {
        const double a = v(2) - v(1) * v(1);
        fv = 100.0 * a * a + (1.0 - v(1)) * (1.0 - v(1));
    };
    BOBYQA(2, 5, x, xl, xu, 0.5, 1e-8, 0, 5000, f, con.out);
    EXPECT_EQ(x(1), 0.5);
    EXPECT_NEAR(x(2), 0.25, 1e-6);
}

TEST(BobyqaMinimum, KinkedFunction) {
    // sum |x_i| + x_i^2 / 100 has its minimum 0 at the origin, on the lower
    // bounds of the odd coordinates; the kinks spoil every quadratic model
    // (this run goes through a rebuild of the interpolation set).
    Captured con;
    const int n = 5;
    Vec x(n), xl(n, -2.0), xu(n, 2.0);
    for (int i = 1; i <= n; i += 2) xl(i) = 0.0;
    for (int i = 1; i <= n; ++i) x(i) = 0.3 * std::cos(i);
    BobyqaCalfun f = [](int m, const Vec& v, double& fv) {
        fv = 0.0;
        for (int i = 1; i <= m; ++i) fv += std::fabs(v(i)) + v(i) * v(i) * 0.01;
    };
    BOBYQA(n, 11, x, xl, xu, 0.1, 1e-8, 1, 20000, f, con.out);
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(x(i), 0.0, 1e-7);
    EXPECT_EQ(x(1), 0.0);
    EXPECT_EQ(x(3), 0.0);
    EXPECT_EQ(con.text().find("Return from BOBYQA because"), std::string::npos);
}

TEST(BobyqaMinimum, StartOnActiveBoundsRunsDownToRhoend) {
    // Two coordinates start, and stay, on their bounds, so the steps all lie
    // in one line and the geometry steps must move points off it. The run
    // goes on to rhoend: 0.2 -> 2e-2 ... 2e-6 (tenths), sqrt(200) 1e-8, 1e-8.
    Captured con;
    Vec x = to_vec({1.0, 0.5, -1.0}), xl(3, -1.0), xu(3, 1.0);
    BOBYQA(3, 9, x, xl, xu, 0.2, 1e-8, 2, 3000, Quadratic{{3.0, -0.5, -4.0}, kIdentity3}, con.out);
    const std::string t = con.text();
    EXPECT_EQ(count(t, "New RHO ="), 7);
    EXPECT_NE(t.find("New RHO = 1.4142D-07"), std::string::npos);
    EXPECT_NE(t.find("New RHO = 1.0000D-08"), std::string::npos);
    EXPECT_EQ(t.find("cancellation"), std::string::npos);
    EXPECT_EQ(x(1), 1.0);
    EXPECT_NEAR(x(2), -0.5, 1e-8);
    EXPECT_EQ(x(3), -1.0);
}

// ---------------------------------------------------------------- limits

TEST(BobyqaLimits, CallLimitBelowNptStopsTheStart) {
    Captured con;
    Vec x = to_vec({0.5, 0.5, 0.5}), xl(3, -1.0), xu(3, 1.0);
    Recorder rec{sphere};
    BOBYQA(3, 7, x, xl, xu, 0.1, 1e-6, 1, 4, rec.fn(), con.out);
    ASSERT_EQ(rec.values.size(), 4u);
    EXPECT_EQ(bobyqa_leading(3, x), rec.points[rec.best()]);
    const std::string want = "\r\n    Return from BOBYQA because CALFUN has been called MAXFUN times.\r\n"
                             "\r\n    At the return from BOBYQA     Number of function values =     4\r\n"
                             "    Least value of F =" +
                             textio::d_exponent_field(rec.values[rec.best()], 23, 15, textio::DMantissa::LeadingDigit) +
                             "         The corresponding X is:\r\n" + bobyqa_point_list(rec.points[rec.best()]);
    EXPECT_EQ(con.text(), want);
}

TEST(BobyqaLimits, CallLimitInTheIterationReturnsTheBestPoint) {
    for (int iprint : {0, 1}) {
        Captured con;
        Vec x = to_vec({-1.2, 1.0}), xl(2, -2.0), xu(2, 2.0);
        Recorder rec{[](int, const Vec& v, double& fv) {
            const double a = v(2) - v(1) * v(1);
            fv = 100.0 * a * a + (1.0 - v(1)) * (1.0 - v(1));
        }};
        BOBYQA(2, 5, x, xl, xu, 0.5, 1e-8, iprint, 25, rec.fn(), con.out);
        EXPECT_EQ(rec.values.size(), 25u);
        EXPECT_EQ(bobyqa_leading(2, x), rec.points[rec.best()]);
        if (iprint == 0) {
            EXPECT_EQ(con.text(), "");
        } else {
            const std::string t = con.text();
            EXPECT_EQ(t.rfind("\r\n    Return from BOBYQA because CALFUN has been called MAXFUN times.\r\n", 0), 0u);
            EXPECT_NE(t.find("Number of function values =    25\r\n"), std::string::npos);
        }
    }
}

TEST(BobyqaLimits, NonFiniteValuesDoNotHangIt) {
    // NaN beyond x1 > 0.5: the run still ends within the call limit.
    Captured con;
    Vec x = to_vec({0.0, 0.0}), xl(2, -1.0), xu(2, 1.0);
    int calls = 0;
    BobyqaCalfun f = [&calls](int n, const Vec& v, double& fv) {
        ++calls;
        sphere(n, v, fv);
        if (v(1) > 0.25) fv = std::nan("");
    };
    BOBYQA(2, 5, x, xl, xu, 0.3, 1e-6, 0, 400, f, con.out);
    EXPECT_LE(calls, 400);
    EXPECT_GE(x(1), -1.0);
    EXPECT_LE(x(1), 1.0);
}

TEST(BobyqaLimits, ConstantFunctionEndsQuickly) {
    Captured con;
    Vec x = to_vec({0.2, -0.4, 0.6}), xl(3, -1.0), xu(3, 1.0);
    int calls = 0;
    BOBYQA(3, 7, x, xl, xu, 0.1, 1e-6, 0, 10000,
           [&calls](int, const Vec&, double& f) {
               ++calls;
               f = 2.0;
           },
           con.out);
    EXPECT_LT(calls, 100);
    EXPECT_EQ(bobyqa_leading(3, x), (std::vector<double>{0.2, -0.4, 0.6}));
}

// ---------------------------------------------------------------- console

// After every rebuild of the interpolation set the model must still
// interpolate: Q(y_k) = F(y_k) for every point, Q taken from the best point
// with the model gradient there. Two badly scaled quadratics that need
// rebuilds; the end value alone swings with rounding, so every rebuild is
// checked.
struct RescueCase {
    const char* name;
    int npt;
    std::vector<double> x0;
    double rhobeg, rhoend;
    bool reaches_minimum;  // F below 1e-13 within the 3000 calls
};

void PrintTo(const RescueCase& c, std::ostream* os) { *os << c.name; }

class BobyqaRescue : public ::testing::TestWithParam<RescueCase> {};

// Largest |Q(y_k) - F(y_k)| over the points, relative to the largest |F|.
double interpolation_error(const BobyqaModelState& m) {
    std::vector<double> xo(static_cast<std::size_t>(m.n));
    for (int i = 1; i <= m.n; ++i) xo[static_cast<std::size_t>(i - 1)] = m.xopt(i);
    double err = 0.0, fscale = 0.0;
    for (int k = 1; k <= m.npt; ++k) {
        std::vector<double> step(xo.size());
        for (int i = 1; i <= m.n; ++i) step[static_cast<std::size_t>(i - 1)] = m.xpt(k, i) - m.xopt(i);
        const double q = m.fval(m.kopt) + bobyqa_testing::model_change(m.n, m.npt, m.xpt, m.gopt, m.hq, m.pq, step);
        err = std::max(err, std::fabs(q - m.fval(k)));
        fscale = std::max(fscale, std::fabs(m.fval(k)));
    }
    return err / fscale;
}

TEST_P(BobyqaRescue, ModelInterpolatesAfterEveryRescue) {
    const RescueCase& c = GetParam();
    const int n = 4;
    // sum_i 10^(3i) (x_i - 1)^2
    BobyqaCalfun f = [](int nv, const Vec& x, double& fv) {
        fv = 0.0;
        double scale = 1.0;
        for (int i = 1; i <= nv; ++i) {
            scale *= 1000.0;
            fv += scale * (x(i) - 1.0) * (x(i) - 1.0);
        }
    };
    Vec x = to_vec(c.x0), xl(n, -2.0), xu(n, 2.0);
    std::vector<double> errors;
    BobyqaRescueObserver check = [&errors](const BobyqaModelState& m) {
        // kopt is the least value, xopt its point.
        for (int k = 1; k <= m.npt; ++k) EXPECT_LE(m.fval(m.kopt), m.fval(k));
        for (int i = 1; i <= m.n; ++i) EXPECT_EQ(m.xopt(i), m.xpt(m.kopt, i));
        errors.push_back(interpolation_error(m));
    };
    Captured quiet;
    BOBYQA(n, c.npt, x, xl, xu, c.rhobeg, c.rhoend, 0, 3000, f, quiet.out, check);
    ASSERT_FALSE(errors.empty()) << "no rescue: the case no longer tests it";
    for (std::size_t r = 0; r < errors.size(); ++r) EXPECT_LT(errors[r], 1e-9) << "rescue " << r + 1;
    if (c.reaches_minimum) {
        // F falls from about 5e11 at the start to the minimum's rounding
        // level. The end value swings with rounding (2.2e-15 after 1179
        // values; 4.5e-17 after 311 with the iteration's sums in another
        // order), so it shows that the run converges, not that the rescue
        // is sound: the interpolation checks above show that.
        double fend = 0.0;
        f(n, x, fend);
        EXPECT_LT(fend, 1e-13);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BobyqaRescue,
    ::testing::Values(RescueCase{"npt13", 13, {-1.47, 0.44, 0.328, 1.731}, 0.2, 1e-10, true},
                      RescueCase{"npt15", 15, {-1.151, -1.351, 1.085, 0.884}, 0.1, 1e-8, false}),
    [](const ::testing::TestParamInfo<RescueCase>& i) { return std::string(i.param.name); });

TEST(BobyqaConsole, PrintLevels) {
    auto run = [](int iprint, int& calls) {
        Captured con;
        Vec x = to_vec({0.9, -0.9}), xl(2, -1.0), xu(2, 1.0);
        calls = 0;
        BOBYQA(2, 5, x, xl, xu, 0.1, 1e-4, iprint, 1000,
               [&calls](int n, const Vec& v, double& f) {
                   ++calls;
                   sphere(n, v, f);
               },
               con.out);
        return con.text();
    };
    int calls = 0;
    EXPECT_EQ(run(0, calls), "");

    const std::string one = run(1, calls);
    EXPECT_EQ(one.rfind("\r\n    At the return from BOBYQA     Number of function values =", 0), 0u);
    EXPECT_EQ(count(one, "\r\n"), 4);  // empty line, two lines, one point line

    const std::string two = run(2, calls);
    EXPECT_EQ(count(two, "New RHO ="), 3);  // 0.1 -> 0.01 -> 0.001 -> 0.0001
    EXPECT_EQ(two.rfind("\r\n    New RHO = 1.0000D-02     Number of function values =", 0), 0u);
    EXPECT_NE(two.find("    New RHO = 1.0000D-03"), std::string::npos);
    EXPECT_NE(two.find("    New RHO = 1.0000D-04"), std::string::npos);
    EXPECT_EQ(count(two, "At the return from BOBYQA"), 1);

    const std::string three = run(3, calls);
    EXPECT_EQ(count(three, "    Function number"), calls);
    // The first five values come from the start (four blanks before "The"),
    // the others from the iteration (three).
    const int blanks3 = count(three, "   The corresponding X is:");  // every line, all contain 3
    const int blanks4 = count(three, "    The corresponding X is:");
    const int blanks9 = count(three, "         The corresponding X is:");  // rho and return lines
    EXPECT_EQ(blanks9, 4);
    EXPECT_EQ(blanks4 - blanks9, 5);
    EXPECT_EQ(blanks3 - blanks4, calls - 5);
    EXPECT_EQ(count(three, "\r\n\r\n\r\n    New RHO ="), 3);  // an extra empty line at level 3
    EXPECT_EQ(three.rfind("\r\n    Function number     1    F =  1.8000000000D+00    The corresponding X is:\r\n"
                          "     9.000000D-01  -9.000000D-01\r\n",
                          0),
              0u);
}

// ---------------------------------------------------------------- test problem

// Gradient of the test energy, for the first-order conditions.
std::vector<double> energy_gradient(const std::vector<double>& x) {
    const std::size_t m = x.size() / 2;
    std::vector<double> g(x.size(), 0.0);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < m; ++j) {
            if (i == j) continue;
            const double dx = x[2 * i] - x[2 * j];
            const double dy = x[2 * i + 1] - x[2 * j + 1];
            const double r2 = std::max(dx * dx + dy * dy, 1e-6);
            const double c = 1.0 / (r2 * std::sqrt(r2));
            g[2 * i] -= dx * c;
            g[2 * i + 1] -= dy * c;
        }
    return g;
}

double parse_d(const std::string& field) {
    std::string s = field;
    for (char& ch : s)
        if (ch == 'D') ch = 'E';
    return std::strtod(s.c_str(), nullptr);
}

TEST(BobyqaTestProblem, FourCasesReachFirstOrderPoints) {
    Captured con;
    bobyqa_test(con.out);
    const std::string text = con.text();

    // Headings, then the reductions of rho 0.1 -> 1e-2 -> 1e-3 -> 1e-4 (by
    // tenths while rho/rhoend > 250), 1e-5 (sqrt(100) rhoend), 1e-6.
    const char* headings[] = {"     2D output with M =   5,  N =  10  and  NPT =  16",
                              "     2D output with M =   5,  N =  10  and  NPT =  21",
                              "     2D output with M =  10,  N =  20  and  NPT =  26",
                              "     2D output with M =  10,  N =  20  and  NPT =  41"};
    std::vector<std::size_t> starts;
    for (const char* h : headings) {
        const std::size_t p = text.find(std::string("\r\n\r\n") + h + "\r\n");
        ASSERT_NE(p, std::string::npos) << h;
        starts.push_back(p);
    }
    starts.push_back(text.size());
    std::vector<double> printed_f;
    for (std::size_t c = 0; c < 4; ++c) {
        ASSERT_LT(starts[c], starts[c + 1]);
        const std::string part = text.substr(starts[c], starts[c + 1] - starts[c]);
        std::size_t p = 0;
        for (const char* rho : {"1.0000D-02", "1.0000D-03", "1.0000D-04", "1.0000D-05", "1.0000D-06"}) {
            p = part.find(std::string("\r\n    New RHO = ") + rho + "     Number of function values =", p);
            ASSERT_NE(p, std::string::npos) << rho;
        }
        EXPECT_EQ(count(part, "New RHO"), 5);
        const std::size_t r = part.find("At the return from BOBYQA", p);
        ASSERT_NE(r, std::string::npos);
        const std::size_t lf = part.find("Least value of F =", r);
        printed_f.push_back(parse_d(part.substr(lf + 18, 23)));
    }

    // The same runs, for their points: each is a first-order point of the
    // bound-constrained energy, with the value printed.
    struct Case {
        int m, npt;
    };
    const Case cases[] = {{5, 16}, {5, 21}, {10, 26}, {10, 41}};
    for (std::size_t c = 0; c < 4; ++c) {
        const int m = cases[c].m, n = 2 * m;
        Vec x(n), xl(n, -1.0), xu(n, 1.0);
        for (int j = 1; j <= m; ++j) {
            x(2 * j - 1) = std::cos(j * 6.283185307179586 / m);
            x(2 * j) = std::sin(j * 6.283185307179586 / m);
        }
        Captured quiet;
        BOBYQA(n, cases[c].npt, x, xl, xu, 0.1, 1e-6, 0, 500000, calfun_test, quiet.out);
        double f = 0.0;
        calfun_test(n, x, f);
        EXPECT_NEAR(f, printed_f[c], 1e-14 * f);
        const std::vector<double> g = energy_gradient(bobyqa_leading(n, x));
        for (int i = 1; i <= n; ++i) {
            double pg = g[static_cast<std::size_t>(i - 1)];
            if (x(i) == -1.0) pg = std::min(pg, 0.0);
            if (x(i) == 1.0) pg = std::max(pg, 0.0);
            EXPECT_LT(std::fabs(pg), 1e-4) << "case " << c << " x" << i;
        }
    }
    // Five points: four corners and the middle of an edge, whose energy is
    // 4 (sides) + 1/sqrt(2) (diagonals) + 2 (to the near corners) + 2/sqrt(5).
    EXPECT_NEAR(printed_f[1], 4.0 + 1.0 / std::sqrt(2.0) + 2.0 / std::sqrt(5.0), 1e-11);
    // Ten points: both interpolation sizes reach the same arrangement.
    EXPECT_NEAR(printed_f[2], printed_f[3], 1e-9);
    // The case with fewer points stops in another local minimum, above.
    EXPECT_GT(printed_f[0], printed_f[1]);
}

// The test problem's lines as the published method prints them: the count
// of values at each reduction of rho (with the new rho) and at the return,
// and the least value, to 16 digits. They depend on the order of every
// floating-point operation, so they pin the arithmetic of the whole method.
TEST(BobyqaTestProblem, PublishedCountsAndLeastValues) {
    // The published run's counts at the five reductions of rho and at the
    // return, and its least values. The starts are symmetric, so each path
    // is decided by rounding at near-ties between mirror-image points: the
    // counts hold only while every sum of the iteration keeps its order.
    struct Case {
        const char* heading;
        std::vector<int> counts;  // at the five reductions, then at the return
        const char* least;
    };
    const Case cases[] = {
        {"     2D output with M =   5,  N =  10  and  NPT =  16", {36, 60, 73, 90, 106, 126}, "5.680353888084283D+00"},
        {"     2D output with M =   5,  N =  10  and  NPT =  21", {44, 59, 73, 79, 94, 106}, "5.601533972186465D+00"},
        {"     2D output with M =  10,  N =  20  and  NPT =  26", {34, 79, 122, 151, 179, 209},
         "3.220305336883057D+01"},
        {"     2D output with M =  10,  N =  20  and  NPT =  41", {45, 65, 101, 132, 165, 182},
         "3.220305336883060D+01"},
    };
    const char* rhos[] = {"1.0000D-02", "1.0000D-03", "1.0000D-04", "1.0000D-05", "1.0000D-06"};
    Captured con;
    bobyqa_test(con.out);
    const std::string text = con.text();
    for (std::size_t c = 0; c < 4; ++c) {
        const std::size_t begin = text.find(cases[c].heading);
        ASSERT_NE(begin, std::string::npos) << cases[c].heading;
        const std::size_t end = c + 1 < 4 ? text.find(cases[c + 1].heading) : text.size();
        const std::string part = text.substr(begin, end - begin);
        std::vector<int> counts;
        std::size_t p = 0;
        for (const char* rho : rhos) {
            const std::string label = std::string("    New RHO = ") + rho + "     Number of function values =";
            p = part.find(label, p);
            ASSERT_NE(p, std::string::npos) << cases[c].heading << " " << rho;
            p += label.size();
            counts.push_back(std::atoi(part.substr(p, 6).c_str()));
        }
        const std::string ret = "    At the return from BOBYQA     Number of function values =";
        p = part.find(ret, p);
        ASSERT_NE(p, std::string::npos);
        p += ret.size();
        counts.push_back(std::atoi(part.substr(p, 6).c_str()));
        const std::string least = "    Least value of F = ";
        p = part.find(least, p);
        ASSERT_NE(p, std::string::npos);
        EXPECT_EQ(part.substr(p + least.size(), 22), std::string(" ") + cases[c].least) << cases[c].heading;
        EXPECT_EQ(counts, cases[c].counts) << cases[c].heading;
    }
}

TEST(BobyqaTestProblem, EnergyOfKnownArrangements) {
    double f = 0.0;
    // Three points on a line at unit spacing: 1 + 1 + 1/2.
    calfun_test(6, to_vec({0, 0, 1, 0, 2, 0}), f);
    EXPECT_DOUBLE_EQ(f, 2.5);
    // Coincident points count 1/sqrt(1e-6) = 1000.
    calfun_test(4, to_vec({0.5, 0.5, 0.5, 0.5}), f);
    EXPECT_DOUBLE_EQ(f, 1000.0);
    // One point: no pairs.
    calfun_test(2, to_vec({0.3, 0.1}), f);
    EXPECT_EQ(f, 0.0);
}

}  // namespace
}  // namespace oilgem
