// Period utility: the goods split must exhaust expenditure at consumer
// prices, the marginal utility must be the derivative of the utility, and
// infeasible bundles must get penalty values that push any search towards
// more consumption.
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "household/decisions/dp_fixture.hpp"
#include "household/decisions/utility.hpp"

namespace oilgem {
namespace {

struct Bundle {
    double ca = 0, cm = 0, cs = 0, u = 0, du = 0;
};

// One utilexp call with the prices and weights of the case.
struct Prices {
    double ps, gammas, taua, pa, abar, gammam, taum, pm;
};

Bundle call(const State& s, double c, const Prices& p) {
    Bundle b;
    utilexp(s, c, b.ca, b.cm, b.cs, p.ps, p.gammas, p.taua, p.pa, p.abar, p.gammam, p.taum, p.pm,
            b.u, b.du);
    return b;
}

double cost(const Bundle& b, const Prices& p) {
    return (p.taua + 1.0) * p.pa * b.ca + (p.taum + 1.0) * p.pm * b.cm + p.ps * b.cs;
}

// Cases: prices, taxes, weights and subsistence, each at several
// expenditures above the subsistence cost.
const Prices kCases[] = {
    {1.0, 0.3, 0.1, 0.9, 0.05, 0.4, 0.15, 1.0},
    {2.5, 0.1, 0.0, 1.0, 0.0, 0.2, 0.0, 1.0},
    {0.7, 0.6, 0.25, 1.8, 0.3, 0.05, 0.3, 1.0},
    {1.2, 0.3, 0.1, 0.5, 0.1, 0.4, 0.2, 2.0},  // pm enters only through pm_c
};

class StoneGeary : public ::testing::Test {
protected:
    std::ostringstream oss;
    State s{oss};
    void SetUp() override { s.par.nonhom = 1; }
};

TEST_F(StoneGeary, GoodsCostTheExpenditureAndMarginalUtilityIsTheSlope) {
    for (const Prices& p : kCases) {
        const double subsistence = (p.taua + 1.0) * p.pa * p.abar;
        for (double extra : {1e-3, 0.05, 0.7, 3.0, 40.0}) {
            const double c = subsistence + extra;
            SCOPED_TRACE(::testing::Message() << "ps=" << p.ps << " pa=" << p.pa << " c=" << c);
            const Bundle b = call(s, c, p);
            EXPECT_NEAR(cost(b, p), c, 1e-13 * c);
            EXPECT_GT(b.ca, p.abar);
            // The level e is what is left after subsistence food, shared out
            // by the weights; marginal utility of expenditure is 1/e.
            const double e = extra / ((p.gammas + 1.0) + p.gammam);
            EXPECT_NEAR(b.du, 1.0 / e, 1e-12 / e);
            const double u_expected = std::log(b.ca - p.abar) + p.gammas * std::log(b.cs) +
                                      p.gammam * std::log(b.cm);
            EXPECT_EQ(b.u, u_expected);
            // Central difference of u against u'.
            const double h = 1e-5 * extra;
            const double fd = (call(s, c + h, p).u - call(s, c - h, p).u) / (2.0 * h);
            EXPECT_NEAR(fd, b.du, 1e-6 * b.du);
        }
    }
}

TEST_F(StoneGeary, UnitLevelGivesUnitMarginalUtility) {
    const Prices p = kCases[0];
    const double pa_c = (p.taua + 1.0) * p.pa;
    const double c = pa_c * p.abar + 1.0 + p.gammas + p.gammam;
    const Bundle b = call(s, c, p);
    EXPECT_NEAR(b.ca, p.abar + 1.0 / pa_c, 1e-15);
    EXPECT_NEAR(b.cs, p.gammas / p.ps, 1e-15);
    EXPECT_NEAR(b.cm, p.gammam / ((p.taum + 1.0) * p.pm), 1e-15);
    EXPECT_NEAR(b.du, 1.0, 1e-14);
}

// Food at or below subsistence, or an expenditure that is not a number: no
// utility, and a marginal utility so large that saving less always pays.
TEST_F(StoneGeary, SubsistenceGuard) {
    const Prices p = kCases[0];
    const double subsistence = (p.taua + 1.0) * p.pa * p.abar;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double c : {subsistence, subsistence - 1e-3, 0.0, -2.0, nan}) {
        SCOPED_TRACE(::testing::Message() << "c=" << c);
        const Bundle b = call(s, c, p);
        EXPECT_EQ(b.u, -1e40);
        EXPECT_EQ(b.du, 1e40);
        if (!std::isnan(c)) {
            // The goods are still returned (negative services and
            // manufactures below subsistence).
            const double e = (c - subsistence) / ((p.gammas + 1.0) + p.gammam);
            EXPECT_DOUBLE_EQ(b.cs, p.gammas * e / p.ps);
            EXPECT_LE(b.ca, p.abar);
        }
    }
    // The guard is monotone with the feasible side: just above subsistence
    // the marginal utility is large but finite and positive.
    const Bundle just_above = call(s, subsistence + 1e-9, p);
    EXPECT_GT(just_above.du, 1e8);
    EXPECT_LT(just_above.du, 1e40);
    EXPECT_GT(just_above.u, -1e40);
}

// Numerical utility read from a table whose exact inverse is known.
class UtilityTable : public ::testing::TestWithParam<double> {
protected:
    std::ostringstream oss;
    State s{oss};
    Prices p{};
    void SetUp() override {
        dpfix::set_baseline_parameters(s);
        s.par.nonhom = 0;
        s.par.sigut = GetParam();
        dpfix::build_utility_table(s, 6.0);
        p = {s.pr.ps, s.par.gammas, s.par.tax.taua, s.pr.pa, s.par.abar, s.par.gammam,
             s.par.tax.taum, 1.0};
    }
};

TEST_P(UtilityTable, GoodsAtTheTableLevelsCostTheExpenditure) {
    for (int k : {2, 3, 20, 100, 199, 200}) {
        const double c = s.utab.cx_pts(k);
        SCOPED_TRACE(::testing::Message() << "k=" << k);
        const Bundle b = call(s, c, p);
        EXPECT_NEAR(cost(b, p), c, 1e-12 * c);
        EXPECT_NEAR(b.du, 1.0 / s.utab.utab_e(k), 1e-12 / s.utab.utab_e(k));
    }
}

TEST_P(UtilityTable, BetweenLevelsTheSplitIsCloseAndMarginalUtilityIsTheSlope) {
    const double sigut = s.par.sigut;
    for (double c : {0.05, 0.4, 1.3, 2.7, 5.5}) {
        SCOPED_TRACE(::testing::Message() << "c=" << c);
        const Bundle b = call(s, c, p);
        EXPECT_NEAR(cost(b, p), c, 1e-4 * c);
        // u' is exactly 1/e, e the interpolated level (read back from services).
        const double e = b.cs * s.pr.ps / s.par.gammas;
        EXPECT_DOUBLE_EQ(b.du, 1.0 / e);
        const double u_expected = (std::pow(b.ca, 1.0 - sigut) - 1.0) / (1.0 - sigut) +
                                  s.par.gammas * std::log(b.cs) + s.par.gammam * std::log(b.cm);
        EXPECT_DOUBLE_EQ(b.u, u_expected);
        const double h = 1e-5 * c;
        const double fd = (call(s, c + h, p).u - call(s, c - h, p).u) / (2.0 * h);
        EXPECT_NEAR(fd, b.du, 1e-3 * b.du);
    }
}

TEST_P(UtilityTable, PenaltyWhenAGoodVanishes) {
    // Level 0 at the first table point.
    {
        const Bundle b = call(s, s.utab.cx_pts(1), p);
        EXPECT_EQ(b.ca, 0.0);
        EXPECT_EQ(b.u, -1e12);
        EXPECT_EQ(b.du, 1e12);
    }
    // A services weight of zero makes services vanish at any expenditure.
    Prices no_services = p;
    no_services.gammas = 0.0;
    const Bundle b = call(s, 1.0, no_services);
    EXPECT_EQ(b.cs, 0.0);
    EXPECT_EQ(b.u, -1e12);
    EXPECT_EQ(b.du, 1e12);
}

// Food curvature below and above 1 both work.
INSTANTIATE_TEST_SUITE_P(Curvatures, UtilityTable, ::testing::Values(0.7, 1.5, 3.0));

// The marginal-utility routine gives bit for bit the du of utilexp, in both
// forms, on feasible bundles and in the penalty cases (below and at
// subsistence, a vanishing good, an expenditure off the table).
TEST(MarginalUtility, EqualsTheMarginalUtilityOfUtilexpBitForBit) {
    std::ostringstream oss;
    State s{oss};
    dpfix::set_baseline_parameters(s);
    s.par.sigut = 1.5;
    dpfix::build_utility_table(s, 6.0);
    std::vector<Prices> cases(std::begin(kCases), std::end(kCases));
    cases.push_back({s.pr.ps, 0.0, s.par.tax.taua, s.pr.pa, s.par.abar, s.par.gammam,
                     s.par.tax.taum, 1.0});
    for (int nonhom : {1, 0}) {
        s.par.nonhom = nonhom;
        for (const Prices& p : cases) {
            // Prepared once and reused for every expenditure, as a programme does.
            const expenditure_prices prepared =
                expenditure_prices_of(p.ps, p.gammas, p.taua, p.pa, p.abar, p.gammam, p.taum, p.pm);
            const double subsistence = (p.taua + 1.0) * p.pa * p.abar;
            for (double c : {-1.0, 0.0, subsistence, subsistence + 1e-9, 0.01, 0.3, 1.0, 2.7,
                             5.9, 40.0, std::numeric_limits<double>::quiet_NaN()}) {
                const Bundle b = call(s, c, p);
                const double du = marginal_utility(s, c, p.ps, p.gammas, p.taua, p.pa, p.abar,
                                                   p.gammam, p.taum, p.pm);
                EXPECT_EQ(std::memcmp(&du, &b.du, sizeof du), 0)
                    << "nonhom=" << nonhom << " c=" << c << " du=" << du << " utilexp " << b.du;
                const double du_prepared = marginal_utility(s, c, prepared);
                EXPECT_EQ(std::memcmp(&du_prepared, &b.du, sizeof du), 0)
                    << "prepared, nonhom=" << nonhom << " c=" << c;
            }
        }
    }
}

}  // namespace
}  // namespace oilgem
