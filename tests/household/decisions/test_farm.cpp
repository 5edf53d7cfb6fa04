// The large farm's static problem: first-order conditions of its three
// choices, its budget identities, the business taxes, the transfer and the
// placement of its income on the income grid.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "household/decisions/farm.hpp"
#include "state/state.hpp"

namespace oilgem {
namespace {

struct FarmResult {
    double ca, cs, cm, la, lc, k, yexp, taxtot, tax1, tax2;
};

struct FarmFixture : ::testing::Test {
    std::ostringstream oss;
    State s{oss};

    void SetUp() override {
        s.par.z = 1.3;
        s.par.za = 0.9;
        s.par.beta = 0.96;
        s.par.abar = 0.05;
        s.par.gammas = 0.3;
        s.par.gammam = 0.4;
        s.par.muf = 0.05;
        s.par.tax.taua = 0.1;
        s.par.tax.taum = 0.15;
        s.par.tax.tau3 = 0.2;
        s.par.tax.tau4 = 0.25;
        s.par.trf.tr_type = 1;
        s.par.trf.tu = 0.04;
        s.par.trf.tr = 0.07;
        s.par.trf.transfer_rate = 0.5;
        s.pr.pa = 0.9;
        s.pr.ps = 1.1;
        s.pr.wf = 0.8;
        // An income grid whose top lies well above the farm's income.
        s.tabs.xy2pts.assign(200, 0.0);
        s.tabs.ydist.assign(200, 0.0);
        for (int i = 1; i <= 200; ++i) {
            s.tabs.xy2pts(i) = std::exp(std::log(1.0 + 1e4) * (i - 1) / 199.0) - 1.0;
            s.tabs.ydist(i) = 1.0 / 200;
        }
    }

    FarmResult run() {
        FarmResult r{};
        farm_problem(s, r.ca, r.cs, r.cm, r.la, r.lc, r.k, r.yexp, r.taxtot, r.tax1, r.tax2);
        return r;
    }

    const double alpha = 0.815 - 0.63;
};

void expect_rel(double got, double want, double tol, const char* what) {
    EXPECT_NEAR(got, want, tol * std::max(1.0, std::fabs(want))) << what;
}

TEST_F(FarmFixture, ChoicesSatisfyTheirFirstOrderConditions) {
    const FarmResult r = run();
    const double z = s.par.z, za = s.par.za, pa = s.pr.pa, wf = s.pr.wf, tau4 = s.par.tax.tau4;
    ASSERT_GT(r.k, 0.0);
    // Food: the value of labour's marginal product equals the wage.
    expect_rel(0.63 * pa * za * std::pow(r.la, 0.63 - 1.0), wf, 1e-13, "food labour");
    // Commodity: labour's marginal product equals the wage ...
    expect_rel(0.63 * z * std::pow(r.lc, 0.63 - 1.0) * std::pow(r.k, alpha), wf, 1e-13, "commodity labour");
    // ... and capital's after-tax marginal product equals the user cost
    // 1/beta - 1 + 0.06 (1 - tau4).
    const double yc = r.yexp / s.par.muf;
    const double usercost = 1.0 / s.par.beta - 1.0 + 0.06 * (1.0 - tau4);
    expect_rel((1.0 - tau4) * alpha * yc / r.k, usercost, 1e-12, "capital");
    expect_rel(yc, z * std::pow(r.lc, 0.63) * std::pow(r.k, alpha), 1e-14, "commodity output");
}

TEST_F(FarmFixture, BudgetTaxesAndTransferAddUp) {
    const FarmResult r = run();
    const double pa = s.pr.pa, ps = s.pr.ps, wf = s.pr.wf;
    const double taua = s.par.tax.taua, taum = s.par.tax.taum, tau3 = s.par.tax.tau3, tau4 = s.par.tax.tau4;
    const double ya = pa * s.par.za * std::pow(r.la, 0.63);
    const double yc = r.yexp / s.par.muf;
    const double profit_a = ya - wf * r.la, profit_c = yc - wf * r.lc;

    expect_rel(r.tax1, tau3 * profit_a, 1e-14, "food tax");
    expect_rel(r.tax2, tau4 * (profit_c - 0.06 * r.k), 1e-13, "commodity tax");
    expect_rel(r.taxtot, r.tax1 + r.tax2, 1e-14, "total tax");

    // Universal level tu, cut at the odd index 1.
    EXPECT_DOUBLE_EQ(s.agg.trfavg, 0.04 * 0.5);
    EXPECT_EQ(s.agg.trfshare, 1.0);

    // Spending at consumer prices: profits after tax and depreciation plus
    // the transfer; Stone-Geary shares above the subsistence food.
    const double spend = (pa * (1.0 + taua)) * r.ca + ps * r.cs + (1.0 + taum) * r.cm;
    const double income = profit_a + profit_c - r.taxtot - 0.06 * r.k + s.agg.trfavg;
    expect_rel(spend, income, 1e-13, "budget");
    const double above = income - pa * (1.0 + taua) * s.par.abar;
    expect_rel(ps * r.cs, s.par.gammas * above / (1.0 + s.par.gammas + s.par.gammam), 1e-13, "services share");
    expect_rel((1.0 + taum) * r.cm, s.par.gammam * above / (1.0 + s.par.gammas + s.par.gammam), 1e-13,
               "manufactures share");
}

// An economy with round numbers whose results follow by hand. With
// 0.63 pa za = wf and 0.63 z = wf both labour demands at unit capital are 1;
// with a user cost R = 1/beta - 1 + 0.06 (1 - tau4) equal to
// alpha (1 - tau4) = 0.0925 (alpha = 0.185) the capital is (alpha (1 - tau4)/R)^2 = 1,
// so L_a = L_c = K = 1, both revenues are 1 and both profits 0.37.
TEST_F(FarmFixture, HandDerivedResultsOfARoundEconomy) {
    s.par.z = 1;
    s.par.za = 1;
    s.pr.pa = 1;
    s.pr.wf = 0.63;
    s.pr.ps = 1.25;
    s.par.tax.taua = 0.1;
    s.par.tax.taum = 0.25;
    s.par.tax.tau3 = 0.2;
    s.par.tax.tau4 = 0.5;
    s.par.beta = 1 / 1.0625;  // 1/beta - 1 + 0.06 * 0.5 = 0.0925
    s.par.abar = 0.05;
    s.par.gammas = 0.3;
    s.par.gammam = 0.5;
    // Transfer: universal level 0.04, cut by half at the odd index 1.
    // Cash on hand: 0.8*0.37 + 0.5*0.37 + 0.5*0.06 + 0.94 + 0.02 = 1.471,
    // just beyond the top of the grid.
    for (int i = 1; i <= 200; ++i) s.tabs.xy2pts(i) = 1.47 * (i - 1) / 199.0;
    const FarmResult r = run();

    const double tol = 1e-12;
    expect_rel(r.la, 1.0, tol, "food labour");
    expect_rel(r.lc, 1.0, tol, "commodity labour");
    expect_rel(r.k, 1.0, tol, "capital");
    expect_rel(r.yexp, 0.05, tol, "commodity output of all large farms, muf * 1");
    expect_rel(r.tax1, 0.2 * 0.37, tol, "food tax");
    expect_rel(r.tax2, 0.5 * 0.37 - 0.5 * 0.06, tol, "commodity tax after the depreciation allowance");
    expect_rel(r.taxtot, 0.074 + 0.155, tol, "total tax");
    EXPECT_DOUBLE_EQ(s.agg.trfavg, 0.02);
    EXPECT_EQ(s.agg.trfshare, 1.0);

    // Above subsistence: 0.8*0.37 + 0.5*0.37 - 0.5*0.06 + 0.02 - 1.1*0.05
    // = 0.416, split 1 : 0.3 : 0.5 between food, services and manufactures.
    const double e = 0.416 / 1.8;
    expect_rel(r.ca, 0.05 + e / 1.1, tol, "food");
    expect_rel(r.cs, 0.3 * e / 1.25, tol, "services");
    expect_rel(r.cm, 0.5 * e / 1.25, tol, "manufactures");

    expect_rel(s.tabs.xy2pts(200), 1.471, tol, "grid top raised to the cash on hand");
    EXPECT_EQ(s.tabs.ydist(200), 0.0);
}

TEST_F(FarmFixture, NoBusinessTaxesLeaveNoTax) {
    s.par.tax.tau3 = 0.0;
    s.par.tax.tau4 = 0.0;
    const FarmResult r = run();
    EXPECT_EQ(r.tax1, 0.0);
    EXPECT_EQ(r.tax2, 0.0);
    EXPECT_EQ(r.taxtot, 0.0);
}

TEST_F(FarmFixture, FullCommodityTaxShutsTheCommodityDown) {
    s.par.tax.tau4 = 1.0;
    const FarmResult r = run();
    EXPECT_EQ(r.k, 0.0);
    EXPECT_EQ(r.lc, 0.0);
    EXPECT_EQ(r.yexp, 0.0);
    EXPECT_GT(r.la, 0.0);
}

TEST_F(FarmFixture, NoTransferClearsTheRecipientShare) {
    run();
    ASSERT_EQ(s.agg.trfshare, 1.0);
    // Means test against a cap far below the farm's revenue.
    s.par.trf.tr_type = 2;
    s.par.trf.tr_phaseout = 1e-6;
    s.par.povfrac = 1.0;
    run();
    EXPECT_EQ(s.agg.trfavg, 0.0);
    EXPECT_EQ(s.agg.trfshare, 0.0);
}

// The farm's cash on hand (consumption expenditure plus capital) raises
// the top of the income grid when it lies beyond it, not when it equals it.
TEST_F(FarmFixture, IncomeBeyondTheGridRaisesItsTop) {
    FarmResult r = run();
    const double cash = (s.pr.pa * (1.0 + s.par.tax.taua)) * r.ca + s.pr.ps * r.cs + (1.0 + s.par.tax.taum) * r.cm + r.k;
    // Far below the grid's top: nothing moves.
    const double top = s.tabs.xy2pts(200);
    run();
    EXPECT_EQ(s.tabs.xy2pts(200), top);
    EXPECT_EQ(s.tabs.ydist(200), 1.0 / 200);

    // A grid whose top lies below the farm's income: the top is raised to
    // it and its mass cleared.
    for (int i = 1; i <= 200; ++i) s.tabs.xy2pts(i) = cash * (i - 1) / 200.0;
    const double below_top = s.tabs.xy2pts(200);
    ASSERT_LT(below_top, cash);
    r = run();
    const double raised = s.tabs.xy2pts(200);
    EXPECT_NEAR(raised, cash, 1e-12 * cash);
    EXPECT_EQ(s.tabs.ydist(200), 0.0);

    // Exactly at the top: the search reports the interval below, nothing moves.
    s.tabs.ydist(200) = 0.5;
    run();
    EXPECT_EQ(s.tabs.xy2pts(200), raised);
    EXPECT_EQ(s.tabs.ydist(200), 0.5);
}

}  // namespace
}  // namespace oilgem
