// Inner routines of the bound-constrained minimiser, checked against the
// interpolation matrix inverted directly and against brute-force searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "bobyqa_support.hpp"
#include "optimisers/bobyqa.hpp"
#include "optimisers/bobyqa_altstep.hpp"
#include "optimisers/bobyqa_initmodel.hpp"
#include "optimisers/bobyqa_lagrange.hpp"
#include "optimisers/bobyqa_model.hpp"
#include "optimisers/bobyqa_replace.hpp"
#include "optimisers/bobyqa_rescue.hpp"
#include "optimisers/bobyqa_shift.hpp"
#include "optimisers/bobyqa_trstep.hpp"
#include "optimisers/bobyqa_update.hpp"

namespace oilgem {
namespace {

using bobyqa_testing::Captured;
using bobyqa_testing::Dense;
using bobyqa_testing::Sections;
using bobyqa_testing::points;
using bobyqa_testing::to_vec;

// A smooth function that no quadratic model reproduces.
void wavy(int n, const Vec& x, double& f) {
    f = 0.0;
    for (int i = 1; i <= n; ++i) f += std::exp(0.3 * i * x(i)) + x(i) * x(i) * x(i) * 0.2 * i;
    for (int i = 2; i <= n; ++i) f += std::sin(x(i) * x(i - 1) + 0.1 * i);
}

struct Start {
    int n;
    int npt;
    std::vector<double> x, xl, xu;
    double rhobeg;
};

// Box [-1, 2]^n; coordinates listed in at_lower / at_upper start on that bound.
Start make_start(int n, int npt, std::vector<int> at_lower = {}, std::vector<int> at_upper = {}) {
    Start s{n, npt, {}, {}, {}, 0.25};
    for (int i = 1; i <= n; ++i) {
        s.xl.push_back(-1.0);
        s.xu.push_back(2.0);
        s.x.push_back(0.1 * i - 0.05);
    }
    for (int i : at_lower) s.x[static_cast<std::size_t>(i - 1)] = -1.0;
    for (int i : at_upper) s.x[static_cast<std::size_t>(i - 1)] = 2.0;
    return s;
}

// Runs the first interpolation set for the start; the point x is left at the
// last point evaluated.
struct Initialised {
    Sections s;
    Vec x, xl, xu;
    int nf = 0;
    int kopt = 0;
    int calls = 0;
    Captured console;

    explicit Initialised(const Start& st, int maxfun = 1000)
        : s(st.n, st.npt), x(to_vec(st.x)), xl(to_vec(st.xl)), xu(to_vec(st.xu)) {
        for (int i = 1; i <= st.n; ++i) {
            s.sl()(i) = xl(i) - x(i);
            s.su()(i) = xu(i) - x(i);
        }
        BobyqaCalfun f = [this](int n, const Vec& v, double& fv) {
            ++calls;
            wavy(n, v, fv);
        };
        bobyqa_initmodel(st.n, st.npt, x, xl, xu, st.rhobeg, 0, maxfun, s.xbase(), s.xpt(), s.fval(), s.gopt(),
                         s.hq(), s.pq(), s.bmat(), s.zmat(), s.ndim, s.sl(), s.su(), nf, kopt, f, console.out);
    }

    // F at base + y.
    double f_at(const std::vector<double>& y) {
        Vec v(s.n);
        for (int i = 1; i <= s.n; ++i) v(i) = s.xbase()(i) + y[static_cast<std::size_t>(i - 1)];
        double fv = 0.0;
        wavy(s.n, v, fv);
        return fv;
    }

    // Moves the model gradient from the base point to the best point, as
    // the iteration does before its first step.
    void gradient_to_best() {
        for (int i = 1; i <= s.n; ++i) s.xopt()(i) = s.xpt()(kopt, i);
        bobyqa_add_explicit_times(s.n, s.hq(), s.xopt(), s.gopt());
    }
};

// Largest |Q(y_k) - Q(y_ref) - (F_k - F_ref)| over the points, relative.
double interpolation_error(Sections& s, int ref) {
    double err = 0.0;
    const double qref = bobyqa_testing::model_change(s, s.point(ref));
    for (int k = 1; k <= s.npt; ++k) {
        const double q = bobyqa_testing::model_change(s, s.point(k)) - qref;
        const double f = s.fval()(k) - s.fval()(ref);
        err = std::max(err, std::fabs(q - f) / (1.0 + std::fabs(f)));
    }
    return err;
}

struct InitCase {
    int n, npt;
    std::vector<int> lower, upper;
};

// A readable name and description, e.g. "n3_npt7_lower1_upper2", for the
// test list instead of the parameter's bytes.
std::string init_case_name(const InitCase& c) {
    std::ostringstream s;
    s << "n" << c.n << "_npt" << c.npt;
    if (!c.lower.empty()) s << "_lower";
    for (int i : c.lower) s << i;
    if (!c.upper.empty()) s << "_upper";
    for (int i : c.upper) s << i;
    return s.str();
}

void PrintTo(const InitCase& c, std::ostream* os) { *os << init_case_name(c); }

class InitModel : public ::testing::TestWithParam<InitCase> {};

TEST_P(InitModel, FactorsAreTheInverseAndTheModelInterpolates) {
    const InitCase& c = GetParam();
    Initialised in(make_start(c.n, c.npt, c.lower, c.upper));
    EXPECT_EQ(in.nf, c.npt);
    EXPECT_EQ(in.calls, c.npt);
    // kopt is the least value.
    for (int k = 1; k <= c.npt; ++k) EXPECT_LE(in.s.fval()(in.kopt), in.s.fval()(k));
    // Every value belongs to its point.
    for (int k = 1; k <= c.npt; ++k) EXPECT_DOUBLE_EQ(in.s.fval()(k), in.f_at(in.s.point(k))) << "point " << k;
    // Every point is in the box and at most 2 rhobeg from the start along
    // each coordinate; the first is the start.
    for (int k = 1; k <= c.npt; ++k)
        for (int j = 1; j <= c.n; ++j) {
            EXPECT_GE(in.s.xpt()(k, j), in.s.sl()(j));
            EXPECT_LE(in.s.xpt()(k, j), in.s.su()(j));
            EXPECT_LE(std::fabs(in.s.xpt()(k, j)), 0.5 + 1e-15);
        }
    for (int j = 1; j <= c.n; ++j) EXPECT_EQ(in.s.xpt()(1, j), 0.0);
    // Of the two steps +-rhobeg along a coordinate, the one with the lower
    // value comes first.
    for (int i = 1; i <= c.n && c.npt >= 2 * c.n + 1; ++i) {
        if (in.s.xpt()(i + 1, i) * in.s.xpt()(i + 1 + c.n, i) < 0.0) {
            EXPECT_LE(in.s.fval()(i + 1), in.s.fval()(i + 1 + c.n)) << "coordinate " << i;
        }
    }
    EXPECT_LT(bobyqa_testing::factor_error(in.s), 1e-12);
    EXPECT_LT(interpolation_error(in.s, 1), 1e-12);
    for (int k = 1; k <= c.npt; ++k) EXPECT_EQ(in.s.pq()(k), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Sets, InitModel,
                         ::testing::Values(InitCase{2, 4, {}, {}},            // n + 2
                                           InitCase{3, 7, {1}, {2}},          // 2n + 1, bounds both sides
                                           InitCase{3, 10, {}, {}},           // (n+1)(n+2)/2
                                           InitCase{4, 12, {2}, {4}},         // pairs of coordinates
                                           InitCase{4, 15, {1, 3}, {2, 4}},   // full quadratic, all on bounds
                                           InitCase{1, 3, {}, {1}}),
                         [](const ::testing::TestParamInfo<InitCase>& i) { return init_case_name(i.param); });

TEST(InitModel, StopsAtTheCallLimit) {
    Initialised in(make_start(3, 8), 5);
    EXPECT_EQ(in.nf, 5);
    EXPECT_EQ(in.calls, 5);
    for (int k = 1; k <= 5; ++k) EXPECT_LE(in.s.fval()(in.kopt), in.s.fval()(k));
}

TEST(InitModel, WritesEachValueAtPrintLevelThree) {
    Start st = make_start(2, 4);
    Sections s(2, 4);
    Vec x = to_vec(st.x), xl = to_vec(st.xl), xu = to_vec(st.xu);
    for (int i = 1; i <= 2; ++i) {
        s.sl()(i) = xl(i) - x(i);
        s.su()(i) = xu(i) - x(i);
    }
    Captured con;
    int nf = 0, kopt = 0;
    BobyqaCalfun f = [](int, const Vec& v, double& fv) { fv = v(1) + 10.0 * v(2); };
    bobyqa_initmodel(2, 4, x, xl, xu, 0.25, 3, 100, s.xbase(), s.xpt(), s.fval(), s.gopt(), s.hq(), s.pq(),
                     s.bmat(), s.zmat(), s.ndim, s.sl(), s.su(), nf, kopt, f, con.out);
    // Start (0.05, 0.15): F = 1.55; then x1 + 0.25: F = 1.8.
    const std::string want =
        "\r\n    Function number     1    F =  1.5500000000D+00    The corresponding X is:\r\n"
        "     5.000000D-02   1.500000D-01\r\n"
        "\r\n    Function number     2    F =  1.8000000000D+00    The corresponding X is:\r\n"
        "     3.000000D-01   1.500000D-01\r\n";
    EXPECT_EQ(con.text().substr(0, want.size()), want);
}

// The Lagrange values, beta and denominator of moving point knew to the
// displacement x, from the directly inverted matrix.
struct Exchange {
    std::vector<double> vlag;  // npt + n entries as the update expects
    double beta = 0.0;
    double denom = 0.0;
};

Exchange exchange_for(Sections& s, int knew, const std::vector<double>& x) {
    auto y = points(s);
    const Dense h = bobyqa_testing::explicit_inverse(y);
    const int npt = s.npt, n = s.n;
    std::vector<double> wv(static_cast<std::size_t>(npt + n + 1));
    for (int k = 0; k < npt; ++k) {
        const double t = bobyqa_testing::dotv(y[static_cast<std::size_t>(k)], x);
        wv[static_cast<std::size_t>(k)] = 0.5 * t * t;
    }
    wv[static_cast<std::size_t>(npt)] = 1.0;
    for (int j = 0; j < n; ++j) wv[static_cast<std::size_t>(npt + 1 + j)] = x[static_cast<std::size_t>(j)];
    std::vector<double> hw(wv.size(), 0.0);
    for (std::size_t i = 0; i < wv.size(); ++i)
        for (std::size_t j = 0; j < wv.size(); ++j) hw[i] += h(static_cast<int>(i), static_cast<int>(j)) * wv[j];
    Exchange e;
    for (int k = 0; k < npt; ++k) e.vlag.push_back(hw[static_cast<std::size_t>(k)]);
    for (int j = 0; j < n; ++j) e.vlag.push_back(hw[static_cast<std::size_t>(npt + 1 + j)]);
    const double xx = bobyqa_testing::dotv(x, x);
    e.beta = 0.5 * xx * xx - bobyqa_testing::dotv(wv, hw);
    const double tau = e.vlag[static_cast<std::size_t>(knew - 1)];
    e.denom = h(knew - 1, knew - 1) * e.beta + tau * tau;
    return e;
}

TEST(LagrangeValues, MatchTheDirectInverseFromAnyInterpolationPoint) {
    for (const InitCase& c : {InitCase{3, 7, {1}, {}}, InitCase{3, 10, {}, {2}}, InitCase{4, 9, {}, {}},
                              InitCase{2, 5, {}, {}}}) {
        Initialised in(make_start(c.n, c.npt, c.lower, c.upper));
        Sections& s = in.s;
        for (int kopt : {1, 3, c.npt}) {
            double xoptsq = 0.0;
            for (int j = 1; j <= c.n; ++j) {
                s.xopt()(j) = s.xpt()(kopt, j);
                xoptsq += s.xopt()(j) * s.xopt()(j);
            }
            std::vector<double> x;
            for (int j = 1; j <= c.n; ++j) {
                s.d()(j) = 0.07 * std::cos(1.3 * j + kopt);
                x.push_back(s.xopt()(j) + s.d()(j));
            }
            double beta = 0.0;
            bobyqa_lagrange_values(c.n, c.npt, s.xpt(), s.xopt(), xoptsq, s.bmat(), s.zmat(), s.d(), kopt, s.vlag(),
                                   beta, s.scratch(1, 2 * c.npt));
            const Exchange e = exchange_for(s, 1, x);
            for (int i = 1; i <= s.ndim; ++i)
                EXPECT_NEAR(s.vlag()(i), e.vlag[static_cast<std::size_t>(i - 1)], 1e-10) << "entry " << i;
            EXPECT_NEAR(beta, e.beta, 1e-10 * (1.0 + std::fabs(e.beta))) << "n " << c.n << " npt " << c.npt;
            // At an interpolation point the Lagrange values are a unit vector.
            for (int j = 1; j <= c.n; ++j) s.d()(j) = s.xpt()(2, j) - s.xopt()(j);
            bobyqa_lagrange_values(c.n, c.npt, s.xpt(), s.xopt(), xoptsq, s.bmat(), s.zmat(), s.d(), kopt, s.vlag(),
                                   beta, s.scratch(1, 2 * c.npt));
            for (int k = 1; k <= c.npt; ++k) EXPECT_NEAR(s.vlag()(k), k == 2 ? 1.0 : 0.0, 1e-12);
            EXPECT_NEAR(beta, 0.0, 1e-12);
        }
    }
}

TEST(Update, KeepsTheFactorsTheInverseOfTheMovedSet) {
    for (const InitCase& c : {InitCase{3, 7, {1}, {}}, InitCase{3, 10, {}, {2}}, InitCase{4, 9, {}, {}}}) {
        Initialised in(make_start(c.n, c.npt, c.lower, c.upper));
        Sections& s = in.s;
        ASSERT_LT(bobyqa_testing::factor_error(s), 1e-12);
        // Move three points in turn to new places.
        for (int move = 0; move < 3; ++move) {
            const int knew = 2 + 2 * move;
            std::vector<double> x;
            for (int j = 1; j <= c.n; ++j) x.push_back(0.1 * std::sin(3.0 * j + move) + 0.05 * move);
            Exchange e = exchange_for(s, knew, x);
            ASSERT_GT(std::fabs(e.denom), 1e-8);
            for (int i = 1; i <= s.ndim; ++i) s.vlag()(i) = e.vlag[static_cast<std::size_t>(i - 1)];
            const double tau = s.vlag()(knew);
            bobyqa_update(c.n, c.npt, s.bmat(), s.zmat(), s.ndim, s.vlag(), e.beta, e.denom, knew, s.scratch(1, s.ndim));
            EXPECT_DOUBLE_EQ(s.vlag()(knew), tau - 1.0);
            for (int j = 1; j <= c.n; ++j) s.xpt()(knew, j) = x[static_cast<std::size_t>(j - 1)];
            EXPECT_LT(bobyqa_testing::factor_error(s), 1e-9) << "n " << c.n << " npt " << c.npt << " move " << move;
            // The last n rows of B stay symmetric.
            for (int i = 1; i <= c.n; ++i)
                for (int j = 1; j <= c.n; ++j) EXPECT_EQ(s.bmat()(c.npt + i, j), s.bmat()(c.npt + j, i));
        }
    }
}

// Implicit weights 0.01 ((k mod 3) - 1) + slope k added for every point k,
// with the explicit matrix compensated so that the model is unchanged.
void spread_implicit(Sections& s, double slope = 0.003) {
    for (int k = 1; k <= s.npt; ++k) {
        const double p = 0.01 * ((k % 3) - 1.0) + slope * k;
        s.pq()(k) += p;
        int ih = 0;
        for (int j = 1; j <= s.n; ++j)
            for (int i = 1; i <= j; ++i) s.hq()(++ih) -= p * s.xpt()(k, i) * s.xpt()(k, j);
    }
}

std::vector<double> xopt_of(Sections& s) {
    std::vector<double> v;
    for (int i = 1; i <= s.n; ++i) v.push_back(s.xopt()(i));
    return v;
}

// Largest |Q(y_k) - Q(y_kopt) - (F_k - F_kopt)|, gopt being the gradient at
// xopt.
double interpolation_error_from_best(Sections& s, int kopt) {
    const std::vector<double> xo = xopt_of(s);
    const double qref = bobyqa_testing::model_change_from(s, xo, s.point(kopt));
    double err = 0.0;
    for (int k = 1; k <= s.npt; ++k) {
        const double q = bobyqa_testing::model_change_from(s, xo, s.point(k)) - qref;
        const double f = s.fval()(k) - s.fval()(kopt);
        err = std::max(err, std::fabs(q - f) / (1.0 + std::fabs(f)));
    }
    return err;
}

TEST(ShiftBase, KeepsTheInverseMatrixAndTheModel) {
    for (const InitCase& c : {InitCase{3, 7, {1}, {}}, InitCase{3, 10, {}, {2}}, InitCase{4, 9, {}, {}},
                              InitCase{2, 5, {}, {1}}}) {
        for (int k0 : {2, c.npt}) {
            Initialised in(make_start(c.n, c.npt, c.lower, c.upper));
            Sections& s = in.s;
            in.kopt = k0;  // any interpolation point may serve as the new base
            in.gradient_to_best();
            spread_implicit(s);
            double xoptsq = 0.0;
            for (int i = 1; i <= c.n; ++i) xoptsq += s.xopt()(i) * s.xopt()(i);
            ASSERT_GT(xoptsq, 0.0);
            ASSERT_LT(interpolation_error_from_best(s, k0), 1e-12);
            std::vector<std::vector<double>> absolute;
            for (int k = 1; k <= c.npt; ++k) {
                std::vector<double> p;
                for (int i = 1; i <= c.n; ++i) p.push_back(s.xbase()(i) + s.xpt()(k, i));
                absolute.push_back(p);
            }
            std::vector<double> sl0, su0, xn0, xo0 = xopt_of(s);
            for (int i = 1; i <= c.n; ++i) {
                s.xnew()(i) = 0.01 * i;
                xn0.push_back(s.xnew()(i));
                sl0.push_back(s.sl()(i));
                su0.push_back(s.su()(i));
            }
            bobyqa_shift_base(c.n, c.npt, s.xbase(), s.xpt(), s.xopt(), xoptsq, s.pq(), s.hq(), s.bmat(), s.zmat(),
                              s.xnew(), s.sl(), s.su(), s.scratch(1, 2 * c.npt + c.n));
            EXPECT_EQ(xoptsq, 0.0);
            for (int i = 1; i <= c.n; ++i) {
                const std::size_t ii = static_cast<std::size_t>(i - 1);
                EXPECT_EQ(s.xopt()(i), 0.0);
                EXPECT_EQ(s.xnew()(i), xn0[ii] - xo0[ii]);
                EXPECT_EQ(s.sl()(i), sl0[ii] - xo0[ii]);
                EXPECT_EQ(s.su()(i), su0[ii] - xo0[ii]);
                for (int k = 1; k <= c.npt; ++k)
                    EXPECT_NEAR(s.xbase()(i) + s.xpt()(k, i), absolute[static_cast<std::size_t>(k - 1)][ii], 1e-15);
            }
            for (int j = 1; j <= c.n; ++j) EXPECT_EQ(s.xpt()(k0, j), 0.0);
            EXPECT_LT(bobyqa_testing::factor_error(s), 1e-9) << "n " << c.n << " npt " << c.npt << " base " << k0;
            EXPECT_LT(interpolation_error_from_best(s, k0), 1e-10) << "n " << c.n << " npt " << c.npt;
        }
    }
}

TEST(ReplacePoint, ModelInterpolatesTheNewValueAndKeepsTheOthers) {
    for (const InitCase& c : {InitCase{3, 7, {1}, {}}, InitCase{3, 10, {}, {2}}, InitCase{4, 9, {}, {}}}) {
        for (bool better : {false, true}) {
            Initialised in(make_start(c.n, c.npt, c.lower, c.upper));
            Sections& s = in.s;
            in.gradient_to_best();
            spread_implicit(s);
            int kopt = in.kopt;
            const int knew = kopt == 2 ? 3 : 2;
            double xoptsq = 0.0;
            for (int i = 1; i <= c.n; ++i) {
                xoptsq += s.xopt()(i) * s.xopt()(i);
                s.d()(i) = 0.05 * std::cos(2.0 * i + c.npt);
                s.xnew()(i) = s.xopt()(i) + s.d()(i);
            }
            double beta = 0.0;
            bobyqa_lagrange_values(c.n, c.npt, s.xpt(), s.xopt(), xoptsq, s.bmat(), s.zmat(), s.d(), kopt, s.vlag(),
                                   beta, s.scratch(1, 2 * c.npt));
            double alpha = 0.0;
            for (int j = 1; j <= c.npt - c.n - 1; ++j) alpha += s.zmat()(knew, j) * s.zmat()(knew, j);
            const double tau = s.vlag()(knew);
            const double denom = alpha * beta + tau * tau;
            ASSERT_GT(denom, 1e-6);
            std::vector<double> dv;
            for (int i = 1; i <= c.n; ++i) dv.push_back(s.d()(i));
            const double vquad = bobyqa_testing::model_change(s, dv);  // gopt is at xopt
            const double fopt = s.fval()(kopt);
            const double f = better ? fopt - 0.5 : fopt + 0.5;
            const double diff = f - fopt - vquad;
            bobyqa_update(c.n, c.npt, s.bmat(), s.zmat(), s.ndim, s.vlag(), beta, denom, knew, s.scratch(1, s.ndim));
            bobyqa_replace_point(c.n, c.npt, knew, f, diff, s.xnew(), s.d(), s.xpt(), s.fval(), s.gopt(), s.hq(),
                                 s.pq(), s.bmat(), s.zmat(), kopt, s.xopt(), xoptsq, s.scratch(1, c.npt + c.n));
            EXPECT_EQ(s.fval()(knew), f);
            for (int i = 1; i <= c.n; ++i) EXPECT_EQ(s.xpt()(knew, i), s.xnew()(i));
            EXPECT_EQ(kopt, better ? knew : in.kopt);
            for (int i = 1; i <= c.n; ++i) EXPECT_EQ(s.xopt()(i), s.xpt()(kopt, i));
            EXPECT_DOUBLE_EQ(xoptsq, bobyqa_testing::dotv(xopt_of(s), xopt_of(s)));
            EXPECT_LT(bobyqa_testing::factor_error(s), 1e-9);
            EXPECT_LT(interpolation_error_from_best(s, kopt), 1e-10) << "n " << c.n << " npt " << c.npt;
        }
    }
}

// Model value change from the best point along d (the model gradient is
// taken at the best point).
double model_at(Sections& s, const std::vector<double>& d) {
    // model_change takes gopt at the origin; xopt is the origin here.
    return bobyqa_testing::model_change(s, d);
}

struct TrResult {
    std::vector<double> d, xnew;
    double dsq = 0.0, crvmin = 0.0;
    std::vector<double> gnew, xbdi;
};

// A model with explicit second derivatives only (no interpolation points
// needed: the implicit weights are zero), best point at the origin.
TrResult run_trstep(Sections& s, double delta) {
    TrResult r;
    bobyqa_trstep(s.n, s.npt, s.xpt(), s.xopt(), s.gopt(), s.hq(), s.pq(), s.sl(), s.su(), delta, s.xnew(), s.d(),
                  s.scratch(1, s.n), s.scratch(s.n + 2, s.n), s.scratch(2 * s.n + 2, s.n), s.scratch(3 * s.n + 2, s.n),
                  s.scratch(4 * s.n + 2, s.n), r.dsq, r.crvmin);
    for (int i = 1; i <= s.n; ++i) {
        r.d.push_back(s.d()(i));
        r.xnew.push_back(s.xnew()(i));
        r.gnew.push_back(s.scratch(1, s.n)(i));
        r.xbdi.push_back(s.scratch(s.n + 2, s.n)(i));
    }
    return r;
}

Sections explicit_model(const std::vector<double>& g, const std::vector<std::vector<double>>& hess,
                        double lo = -10.0, double hi = 10.0) {
    const int n = static_cast<int>(g.size());
    Sections s(n, n + 2);
    int ih = 0;
    for (int j = 1; j <= n; ++j) {
        s.gopt()(j) = g[static_cast<std::size_t>(j - 1)];
        s.sl()(j) = lo;
        s.su()(j) = hi;
        for (int i = 1; i <= j; ++i) s.hq()(++ih) = hess[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
    }
    return s;
}

TEST(TrustRegionStep, InteriorMinimumOfAConvexModel) {
    Sections s = explicit_model({-0.3, 0.4}, {{1.0, 0.0}, {0.0, 1.0}});
    TrResult r = run_trstep(s, 10.0);
    EXPECT_NEAR(r.d[0], 0.3, 1e-15);
    EXPECT_NEAR(r.d[1], -0.4, 1e-15);
    EXPECT_NEAR(r.dsq, 0.25, 1e-15);
    EXPECT_DOUBLE_EQ(r.crvmin, 1.0);
    // The model gradient at the step is zero there.
    EXPECT_NEAR(r.gnew[0], 0.0, 1e-15);
    EXPECT_NEAR(r.gnew[1], 0.0, 1e-15);
}

TEST(TrustRegionStep, SteepestDescentToTheBoundary) {
    Sections s = explicit_model({-0.3, 0.4}, {{1.0, 0.0}, {0.0, 1.0}});
    TrResult r = run_trstep(s, 0.1);
    EXPECT_NEAR(r.d[0], 0.06, 1e-15);
    EXPECT_NEAR(r.d[1], -0.08, 1e-15);
    EXPECT_EQ(r.crvmin, 0.0);
    EXPECT_NEAR(std::sqrt(r.dsq), 0.1, 1e-15);
}

TEST(TrustRegionStep, BoundOnTheTrustRegionBoundaryKeepsCrvmin) {
    // F decreases along x1 only; its bound su = 0.1 lies on the trust region
    // (delta = 0.1), and rounding puts the boundary a hair beyond it, so the
    // search stops on the bound, with the held part of the step filling the
    // trust region. No curvature was met along a step that no bound cut:
    // crvmin stays -1.
    Sections s = explicit_model({-1.0, 0.0}, {{0.0, 0.0}, {0.0, 0.0}});
    s.su()(1) = 0.1;
    TrResult r = run_trstep(s, 0.1);
    EXPECT_EQ(r.xnew[0], 0.1);
    EXPECT_EQ(r.xbdi[0], 1.0);
    EXPECT_EQ(r.d[1], 0.0);
    EXPECT_EQ(r.crvmin, -1.0);
}

TEST(TrustRegionStep, ZeroGradientGivesNoStep) {
    Sections s = explicit_model({0.0, 0.0}, {{1.0, 0.0}, {0.0, 1.0}});
    TrResult r = run_trstep(s, 1.0);
    EXPECT_EQ(r.dsq, 0.0);
    EXPECT_EQ(r.crvmin, -1.0);
}

TEST(TrustRegionStep, HoldsVariablesOnTheirBounds) {
    // x1 is driven below its bound -0.1; x2 has its minimum at -0.5 inside.
    Sections s = explicit_model({1.0, 0.5}, {{1.0, 0.0}, {0.0, 1.0}}, -1.0, 1.0);
    s.sl()(1) = -0.1;
    TrResult r = run_trstep(s, 5.0);
    EXPECT_EQ(r.xnew[0], -0.1);  // exactly on the bound
    EXPECT_EQ(r.xbdi[0], -1.0);
    EXPECT_NEAR(r.d[1], -0.5, 1e-14);

    // Already on the bound with the gradient pointing out: no move at all.
    Sections t = explicit_model({1.0, -0.5}, {{1.0, 0.0}, {0.0, 1.0}}, -1.0, 1.0);
    t.sl()(1) = 0.0;
    TrResult q = run_trstep(t, 5.0);
    EXPECT_EQ(q.d[0], 0.0);
    EXPECT_NEAR(q.d[1], 0.5, 1e-14);
    // Upper bound likewise.
    Sections u = explicit_model({-1.0, -0.5}, {{1.0, 0.0}, {0.0, 1.0}}, -1.0, 1.0);
    u.su()(1) = 0.0;
    TrResult p = run_trstep(u, 5.0);
    EXPECT_EQ(p.d[0], 0.0);
    EXPECT_EQ(p.xbdi[0], 1.0);
}

// Least model value over the disc |d| <= delta and the box, by a polar grid.
double brute_force_trust_region(Sections& s, double delta) {
    double best = 0.0;
    for (int ir = 1; ir <= 100; ++ir) {
        const double r = delta * ir / 100.0;
        for (int it = 0; it < 1800; ++it) {
            const double th = 6.283185307179586 * it / 1800.0;
            std::vector<double> d{r * std::cos(th), r * std::sin(th)};
            if (d[0] < s.sl()(1) || d[0] > s.su()(1) || d[1] < s.sl()(2) || d[1] > s.su()(2)) continue;
            best = std::min(best, model_at(s, d));
        }
    }
    return best;
}

TEST(TrustRegionStep, RotationOnTheBoundaryNearlyAttainsTheBest) {
    struct Case {
        std::vector<double> g;
        std::vector<std::vector<double>> h;
        double delta;
        double lo1;
    };
    const Case cases[] = {
        {{1.0, 1.0}, {{1.0, 0.0}, {0.0, 10.0}}, 0.5, -10.0},    // convex, boundary solution
        {{0.1, 0.2}, {{-1.0, 0.3}, {0.3, 2.0}}, 1.0, -10.0},    // indefinite
        {{0.05, 0.5}, {{-2.0, 0.0}, {0.0, 1.0}}, 1.0, -10.0},   // saddle
        {{1.0, 1.0}, {{1.0, 0.0}, {0.0, 10.0}}, 0.5, -0.2},     // a bound cuts the rotation
    };
    for (const Case& c : cases) {
        Sections s = explicit_model(c.g, c.h);
        s.sl()(1) = c.lo1;
        TrResult r = run_trstep(s, c.delta);
        const double q = model_at(s, r.d);
        const double best = brute_force_trust_region(s, c.delta);
        EXPECT_LE(std::sqrt(r.dsq), c.delta * (1.0 + 1e-14));
        EXPECT_GE(r.d[0], s.sl()(1));
        EXPECT_LT(q, 0.0);
        // The stopping rules allow a shortfall of about 1% of the reduction.
        EXPECT_LE(q, 0.985 * best) << "g " << c.g[0] << "," << c.g[1];
        if (c.lo1 < -1.0) {
            EXPECT_EQ(r.crvmin, 0.0);  // the step ends on the trust-region boundary
        }
    }
}

// A set prepared for a rescue: the gradient moved to the best point, part of
// the model's second derivatives moved into implicit weights (the model
// itself unchanged), and optionally one point duplicated onto another so
// that the set has lost a point's worth of information.
struct RescueSetup {
    Initialised in;
    RescueSetup(const Start& st, bool duplicate) : in(st) {
        Sections& s = in.s;
        if (duplicate) {
            // Point 3 moves onto point 2, taking its value: the model still
            // interpolates every point.
            for (int j = 1; j <= s.n; ++j) s.xpt()(3, j) = s.xpt()(2, j);
            s.fval()(3) = s.fval()(2);
            in.kopt = 1;
            for (int k = 2; k <= s.npt; ++k)
                if (s.fval()(k) < s.fval()(in.kopt)) in.kopt = k;
        }
        in.gradient_to_best();
        spread_implicit(s, 0.0);
    }
    void run(double delta, int maxfun, int& nf, int& kopt, const BobyqaCalfun& f) {
        Sections& s = in.s;
        const int n = s.n, npt = s.npt;
        bobyqa_rescue(n, npt, in.x, in.xl, in.xu, 0, maxfun, s.xbase(), s.xpt(), s.fval(), s.xopt(), s.gopt(), s.hq(),
                      s.pq(), s.bmat(), s.zmat(), s.ndim, s.sl(), s.su(), nf, delta, kopt, s.vlag(),
                      BobyqaMat(s.w_.data(), 2, n), s.scratch(2 * n + 2, npt), s.scratch(s.ndim + n + 2, 2 * npt + n - 1),
                      f, in.console.out);
    }
};

TEST(Rescue, RebuildsAConsistentSetAndModel) {
    struct Case {
        int n, npt;
        double delta;
        std::vector<int> lower;
        bool duplicate;
        bool expect_new_values;
    };
    int best_elsewhere = 0;  // cases whose best point was not point 1
    for (const Case& c : {Case{3, 7, 0.1, {}, false, false}, Case{3, 10, 0.25, {2}, true, true},
                          Case{4, 9, 0.05, {1}, false, false}, Case{2, 6, 0.4, {}, true, true},
                          Case{4, 15, 0.1, {3}, true, true}}) {
        RescueSetup r(make_start(c.n, c.npt, c.lower), c.duplicate);
        if (r.in.kopt != 1) ++best_elsewhere;
        Initialised& in = r.in;
        Sections& s = in.s;
        const int kopt0 = in.kopt;
        std::vector<double> best_point, sl0, su0;
        for (int i = 1; i <= c.n; ++i) {
            best_point.push_back(s.xbase()(i) + s.xopt()(i));
            sl0.push_back(s.sl()(i) - s.xopt()(i));
            su0.push_back(s.su()(i) - s.xopt()(i));
        }
        const double fbest = s.fval()(kopt0);
        int nf = in.nf;
        int kopt = kopt0;
        int calls = 0;
        BobyqaCalfun f = [&calls](int n, const Vec& v, double& fv) {
            ++calls;
            wavy(n, v, fv);
        };
        r.run(c.delta, 1000, nf, kopt, f);
        EXPECT_EQ(nf - in.nf, calls);
        if (c.expect_new_values) {
            EXPECT_GT(calls, 0);
        }
        // The base is the old best point; the displacements start there.
        for (int i = 1; i <= c.n; ++i) {
            EXPECT_EQ(s.xbase()(i), best_point[static_cast<std::size_t>(i - 1)]);
            EXPECT_EQ(s.xopt()(i), 0.0);
            EXPECT_EQ(s.sl()(i), sl0[static_cast<std::size_t>(i - 1)]);
            EXPECT_EQ(s.su()(i), su0[static_cast<std::size_t>(i - 1)]);
        }
        // The old best point keeps its slot, now at the base; it stays the
        // best point unless a new value is lower.
        for (int j = 1; j <= c.n; ++j) EXPECT_EQ(s.xpt()(kopt0, j), 0.0);
        EXPECT_EQ(s.fval()(kopt0), fbest);
        EXPECT_TRUE(kopt == kopt0 || s.fval()(kopt) < fbest) << "kopt " << kopt;
        // Values belong to their points; kopt is the least; the points are
        // in the box and distinct.
        for (int k = 1; k <= c.npt; ++k) {
            EXPECT_DOUBLE_EQ(s.fval()(k), in.f_at(s.point(k))) << "k " << k;
            EXPECT_LE(s.fval()(kopt), s.fval()(k));
            for (int j = 1; j <= c.n; ++j) {
                EXPECT_GE(s.xpt()(k, j), s.sl()(j));
                EXPECT_LE(s.xpt()(k, j), s.su()(j));
            }
            for (int l = 1; l < k; ++l) EXPECT_NE(s.point(k), s.point(l));
        }
        EXPECT_LT(bobyqa_testing::factor_error(s), 1e-9) << "n " << c.n << " npt " << c.npt;
        EXPECT_LT(interpolation_error(s, kopt0), 1e-9) << "n " << c.n << " npt " << c.npt;
    }
    EXPECT_GE(best_elsewhere, 2);
}

TEST(Rescue, BestPointKeepsItsSlotAndTheRestAreValuedInSlotOrder) {
    // n = 2, npt = 5, every old point on the best one (point 3): none has a
    // positive distance to be put back, so all four provisional points are
    // valued, in the order of their slots 1, 2, 4, 5. The origin of the
    // provisional set takes slot 3, and the step +delta along x2 that it
    // displaces takes slot 1.
    // F = (x1 - 0.5)^2 + 2 (x2 + 0.25)^2; the model starts flat.
    Sections s(2, 5);
    Vec x(2), xl(2, -1.0), xu(2, 1.0);
    for (int i = 1; i <= 2; ++i) {
        s.xbase()(i) = i == 1 ? 0.25 : -0.25;
        s.xopt()(i) = 0.125;
        s.sl()(i) = xl(i) - s.xbase()(i);
        s.su()(i) = xu(i) - s.xbase()(i);
        for (int k = 1; k <= 5; ++k) s.xpt()(k, i) = 0.125;
    }
    for (int k = 1; k <= 5; ++k) s.fval()(k) = k == 3 ? 0.046875 : 1.0;  // F at (0.375, -0.125)
    std::vector<std::vector<double>> called;
    BobyqaCalfun f = [&called](int, const Vec& v, double& fv) {
        called.push_back({v(1), v(2)});
        fv = (v(1) - 0.5) * (v(1) - 0.5) + 2.0 * (v(2) + 0.25) * (v(2) + 0.25);
    };
    Captured con;
    int nf = 5, kopt = 3;
    bobyqa_rescue(2, 5, x, xl, xu, 3, 100, s.xbase(), s.xpt(), s.fval(), s.xopt(), s.gopt(), s.hq(), s.pq(),
                  s.bmat(), s.zmat(), s.ndim, s.sl(), s.su(), nf, 0.125, kopt, s.vlag(), BobyqaMat(s.w_.data(), 2, 2),
                  s.scratch(2 * 2 + 2, 5), s.scratch(s.ndim + 2 + 2, 2 * 5 + 2 - 1), f, con.out);
    const std::vector<std::vector<double>> want_calls = {{0.375, 0.0}, {0.5, -0.125}, {0.25, -0.125}, {0.375, -0.25}};
    EXPECT_EQ(called, want_calls);
    EXPECT_EQ(nf, 9);
    const double want_y[5][2] = {{0, 0.125}, {0.125, 0}, {0, 0}, {-0.125, 0}, {0, -0.125}};
    const double want_f[5] = {0.140625, 0.03125, 0.046875, 0.09375, 0.015625};
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(s.fval()(k), want_f[k - 1]) << "k " << k;
        for (int j = 1; j <= 2; ++j) EXPECT_EQ(s.xpt()(k, j), want_y[k - 1][j - 1]) << "k " << k;
    }
    EXPECT_EQ(kopt, 5);
    EXPECT_EQ(s.xbase()(1), 0.375);
    EXPECT_EQ(s.xbase()(2), -0.125);
    EXPECT_LT(bobyqa_testing::factor_error(s), 1e-12);
    EXPECT_LT(interpolation_error(s, 3), 1e-12);
    // The rescue's lines indent "The corresponding X is:" by four blanks.
    const std::string first =
        "\r\n    Function number     6    F =  1.4062500000D-01    The corresponding X is:\r\n"
        "     3.750000D-01   0.000000D+00\r\n";
    EXPECT_EQ(con.text().substr(0, first.size()), first);
}

TEST(Rescue, CallLimitReturnsMinusOne) {
    RescueSetup r(make_start(3, 10), true);
    int nf = r.in.nf, kopt = r.in.kopt;
    int calls = 0;
    BobyqaCalfun f = [&calls](int n, const Vec& v, double& fv) {
        ++calls;
        wavy(n, v, fv);
    };
    r.run(0.1, r.in.nf, nf, kopt, f);
    EXPECT_EQ(nf, -1);
    EXPECT_EQ(calls, 0);
}

TEST(AlternativeStep, CandidatesRespectStepBoundAndBoxAndCauchyIsTheLagrangeValue) {
    struct Case {
        int n, npt;
        std::vector<int> lower, upper;
        int unused;
        double adelt;
    };
    int with_cauchy = 0;
    for (const Case& c : {Case{3, 7, {}, {}, 3, 0.1}, Case{3, 7, {1}, {2}, 5, 0.2}, Case{3, 10, {2}, {}, 9, 0.3},
                          Case{4, 9, {}, {3}, 2, 0.05}, Case{3, 8, {}, {}, 6, 0.4}, Case{4, 14, {1}, {}, 7, 0.25}}) {
      for (int knew = 1; knew <= c.npt; ++knew) {
        Initialised in(make_start(c.n, c.npt, c.lower, c.upper));
        Sections& s = in.s;
        in.gradient_to_best();
        if (knew == in.kopt) continue;
        double alpha = 0.0, cauchy = 0.0;
        bobyqa_altstep(c.n, c.npt, s.xpt(), s.xopt(), s.bmat(), s.zmat(), s.ndim, s.sl(), s.su(), in.kopt, knew,
                       c.adelt, s.xnew(), s.xalt(), alpha, cauchy, s.scratch(1, c.n), s.scratch(c.n + 2, c.npt),
                       s.scratch(s.ndim + 2, 2 * c.n));
        auto y = points(s);
        const Dense h = bobyqa_testing::explicit_inverse(y);
        EXPECT_NEAR(alpha, h(knew - 1, knew - 1), 1e-9 * std::fabs(alpha));

        auto length_and_box = [&](BobyqaVec v) {
            double dd = 0.0;
            for (int i = 1; i <= c.n; ++i) {
                EXPECT_GE(v(i), s.sl()(i));
                EXPECT_LE(v(i), s.su()(i));
                dd += (v(i) - s.xopt()(i)) * (v(i) - s.xopt()(i));
            }
            EXPECT_LE(std::sqrt(dd), c.adelt * (1.0 + 1e-12));
        };
        length_and_box(s.xnew());
        std::vector<double> xn, xa;
        for (int i = 1; i <= c.n; ++i) {
            xn.push_back(s.xnew()(i));
            xa.push_back(s.xalt()(i));
        }
        // The Cauchy candidate is only meaningful when cauchy > 0; it is
        // then the square of the Lagrange function's value there.
        if (cauchy > 0.0) {
            ++with_cauchy;
            length_and_box(s.xalt());
            const double lalt = bobyqa_testing::lagrange_value(h, y, knew, xa);
            // Along the segment from the best point to the Cauchy point the
            // Lagrange function is largest in modulus at its end (the step is
            // shortened when an interior point gives more).
            for (int it = 1; it < 100; ++it) {
                std::vector<double> p(static_cast<std::size_t>(c.n));
                for (int i = 0; i < c.n; ++i)
                    p[static_cast<std::size_t>(i)] = s.xopt()(i + 1) + 0.01 * it * (xa[static_cast<std::size_t>(i)] - s.xopt()(i + 1));
                const double v = bobyqa_testing::lagrange_value(h, y, knew, p);
                EXPECT_LE(v * v, cauchy * (1.0 + 1e-9)) << "knew " << knew << " t " << 0.01 * it;
            }
            EXPECT_NEAR(cauchy, lalt * lalt, 1e-9 * (1.0 + cauchy)) << "n " << c.n << " npt " << c.npt << " knew " << knew;
        }

        // The line search: on each line from the best point towards another
        // point, the admissible s (|s| distance <= adelt, inside the box)
        // with the largest |Lagrange value| is found by a grid; the chosen
        // point's predicted denominator is the largest of those lines'.
        auto predsq = [&](double v, double t, double distsq) {
            const double tt = t * (1.0 - t) * distsq;
            return v * v * (v * v + 0.5 * alpha * tt * tt);
        };
        double best_line = 0.0;
        double chosen = -1.0;
        for (int k = 1; k <= c.npt; ++k) {
            if (k == in.kopt) continue;
            std::vector<double> e(static_cast<std::size_t>(c.n));
            double distsq = 0.0;
            for (int i = 0; i < c.n; ++i) {
                e[static_cast<std::size_t>(i)] = y[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(i)] - s.xopt()(i + 1);
                distsq += e[static_cast<std::size_t>(i)] * e[static_cast<std::size_t>(i)];
            }
            auto at = [&](double t) {
                std::vector<double> x(static_cast<std::size_t>(c.n));
                for (int i = 0; i < c.n; ++i) x[static_cast<std::size_t>(i)] = s.xopt()(i + 1) + t * e[static_cast<std::size_t>(i)];
                return x;
            };
            double vbest = -1.0, tbest = 0.0;
            const int steps = 1000;
            for (int it = -steps; it <= steps; ++it) {
                const double t = (c.adelt / std::sqrt(distsq)) * it / steps;
                const std::vector<double> x = at(t);
                bool inside = true;
                for (int i = 0; i < c.n; ++i)
                    if (x[static_cast<std::size_t>(i)] < s.sl()(i + 1) || x[static_cast<std::size_t>(i)] > s.su()(i + 1)) inside = false;
                if (!inside) continue;
                const double v = std::fabs(bobyqa_testing::lagrange_value(h, y, knew, x));
                if (v > vbest) {
                    vbest = v;
                    tbest = t;
                }
            }
            if (vbest >= 0.0) best_line = std::max(best_line, predsq(vbest, tbest, distsq));
            // Is the chosen point on this line? Then record its predsq.
            double proj = 0.0;
            for (int i = 0; i < c.n; ++i) proj += (xn[static_cast<std::size_t>(i)] - s.xopt()(i + 1)) * e[static_cast<std::size_t>(i)];
            const double t = proj / distsq;
            const std::vector<double> x = at(t);
            double off = 0.0;
            for (int i = 0; i < c.n; ++i) off += (xn[static_cast<std::size_t>(i)] - x[static_cast<std::size_t>(i)]) * (xn[static_cast<std::size_t>(i)] - x[static_cast<std::size_t>(i)]);
            if (off < 1e-24)
                chosen = std::max(chosen, predsq(bobyqa_testing::lagrange_value(h, y, knew, xn), t, distsq));
        }
        EXPECT_GT(chosen, 0.0);
        EXPECT_GE(chosen, best_line * (1.0 - 1e-3)) << "n " << c.n << " npt " << c.npt << " knew " << knew;
      }
    }
    EXPECT_GE(with_cauchy, 10);
}

}  // namespace
}  // namespace oilgem
