// Labour-income tax schedules, cash on hand and total income of worker
// households.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "household/decisions/budget.hpp"
#include "household/decisions/transfer.hpp"

namespace oilgem {
namespace {

struct BudgetFixture : ::testing::Test {
    std::ostringstream oss;
    State s{oss};
    void SetUp() override {
        s.par.tax.progtax = 1;
        s.par.tax.lamprog = 0.9;
        s.par.tax.tauprog = 0.15;
        s.par.trf.tr_type = 1;
        s.par.trf.tr = 0.2;
        s.par.trf.tu = 0.4;
        s.par.trf.transfer_rate = 0.5;
        s.par.povfrac = 1.0;
        s.pr.pa = 1.3;
    }
};

TEST_F(BudgetFixture, ZeroTaxThresholdIsFixedPointWithUnitSlope) {
    const double ybar = zero_tax_threshold(s);
    EXPECT_DOUBLE_EQ(ybar, std::pow((1.0 - 0.15) * 0.9, 1.0 / 0.15));
    EXPECT_EQ(net_labour_income(s, ybar, 0.3), ybar);
    // Slope 1 at the threshold: the tax above it is of second order.
    for (double h : {1e-3, 1e-4}) {
        const double tax = (ybar + h) - net_labour_income(s, ybar + h, 0.3);
        EXPECT_GT(tax, 0.0);
        EXPECT_LT(tax, 0.2 * h * h / ybar);  // second order: ~ tauprog/2 * h^2 / ybar
    }
    // Net-of-tax marginal rate above the threshold.
    const double y = 3.0 * ybar, h = 1e-6;
    const double slope = (net_labour_income(s, y + h, 0.0) - net_labour_income(s, y - h, 0.0)) / (2 * h);
    EXPECT_NEAR(slope, 0.9 * (1.0 - 0.15) * std::pow(y, -0.15), 1e-7);
    EXPECT_LT(net_labour_income(s, y, 0.0), y);
}

TEST_F(BudgetFixture, ScheduleVariants) {
    const double ybar = zero_tax_threshold(s);
    // progtax 1: untaxed below the threshold.
    EXPECT_EQ(net_labour_income(s, 0.5 * ybar, 0.3), 0.5 * ybar);
    // progtax 2: the upper branch applies below the threshold too and taxes.
    s.par.tax.progtax = 2;
    const double y = 0.5 * ybar;
    const double n2 = net_labour_income(s, y, 0.3);
    EXPECT_LT(n2, y);
    EXPECT_DOUBLE_EQ(n2, ybar + 0.9 * (std::pow(y, 0.85) - std::pow(ybar, 0.85)));
    // progtax 0: flat rate, independent of lamprog and tauprog.
    s.par.tax.progtax = 0;
    const double flat = net_labour_income(s, 2.0, 0.3);
    s.par.tax.lamprog = 0.5;
    s.par.tax.tauprog = 0.4;
    EXPECT_EQ(net_labour_income(s, 2.0, 0.3), flat);
    EXPECT_EQ(flat, (1.0 - 0.3) * 2.0);
}

struct CashCase {
    int progtax;
    double sh, k, re;
    int state;
};

TEST_F(BudgetFixture, CashOnHandMinusTotalIncomeIsAssetTerm) {
    const CashCase cases[] = {
        {0, 0.6, 2.0, 0.04, 1}, {0, 0.0, 5.0, -0.02, 2}, {1, 0.6, 2.0, 0.04, 3},
        {1, 0.95, 0.0, 0.04, 4}, {2, 0.3, 7.5, 0.10, 11}, {1, 1.0, 1.0, 0.0, 6},
    };
    const double tau = 0.2, w = 1.7, wf = 0.9, z = 1.4, ps = 0.8, zs = 1.1, za = 0.7;
    for (const auto& c : cases) {
        s.par.tax.progtax = c.progtax;
        double cu = 0, iu = 0, cr = 0, ir = 0;
        budgetu(s, cu, tau, w, z, ps, c.sh, zs, 0.33, 1.0, c.re, c.k, s.par.trf.tu, c.state);
        incomeu(s, iu, tau, w, z, ps, c.sh, zs, 0.33, 1.0, c.re, c.state);
        budgetr(s, cr, tau, wf, c.sh, s.pr.pa, z, za, 1.0, 0.33, 1.0, c.re, c.k, s.par.trf.tr, c.state);
        incomer(s, ir, tau, wf, c.sh, s.pr.pa, z, za, 1.0, 0.33, 1.0, c.re, c.state);
        const double asset = (1.0 + c.re) * c.k;
        EXPECT_NEAR(cu - iu, asset, 1e-12 * (1.0 + std::fabs(cu))) << "urban case state " << c.state;
        EXPECT_NEAR(cr - ir, asset, 1e-12 * (1.0 + std::fabs(cr))) << "rural case state " << c.state;
    }
}

TEST_F(BudgetFixture, TotalIncomeIsNetLabourPlusOwnProductionPlusTransfer) {
    // Flat tax, urban: the terms in the order they are summed.
    s.par.tax.progtax = 0;
    const double tau = 0.25, w = 2.0, z = 1.5, ps = 0.9, sh = 0.4, zs = 1.2;
    double iu = 0;
    incomeu(s, iu, tau, w, z, ps, sh, zs, 0.33, 1.0, 0.05, 2);
    const double y = z * w * sh;
    const double expect_u = (1.0 - tau) * z * w * sh + ps * std::pow(zs * z * (1.0 - sh), 1.0 - 0.33)
                            + transfer_amount(s, 2, 2, 0.5, y);
    EXPECT_EQ(iu, expect_u);
    // Progressive, rural, odd state: net labour income from the schedule and the cut transfer.
    s.par.tax.progtax = 1;
    const double wf = 3.0, l = 0.8, za = 0.6;
    double ir = 0;
    incomer(s, ir, tau, wf, l, s.pr.pa, z, za, 1.0, 0.33, 1.0, 0.05, 3);
    const double yr = z * wf * l;
    ASSERT_GT(yr, zero_tax_threshold(s));
    const double expect_r = net_labour_income(s, yr, tau) + s.pr.pa * std::pow(za * z * (1.0 - l), 1.0 - 0.33)
                            + 0.2 * (1.0 - 0.5);
    EXPECT_DOUBLE_EQ(ir, expect_r);
}

TEST_F(BudgetFixture, NoAssetsNoMarketTimeLeavesOwnProductionAndTransfer) {
    for (int progtax : {0, 1, 2}) {
        s.par.tax.progtax = progtax;
        s.par.trf.tr_type = 2;  // means test on y = 0: full level
        double cu = 0, cr = 0;
        budgetu(s, cu, 0.3, 2.0, 1.5, 0.9, 0.0, 1.2, 0.33, 1.0, 0.04, 0.0, 0.4, 2);
        budgetr(s, cr, 0.3, 1.0, 0.0, 1.3, 1.5, 0.7, 1.0, 0.33, 1.0, 0.04, 0.0, 0.2, 2);
        // progtax 2 taxes even a zero income (the upper branch at y = 0).
        const double netu = progtax == 2 ? net_labour_income(s, 0.0, 0.3) : 0.0;
        EXPECT_DOUBLE_EQ(cu, netu + 0.9 * std::pow(1.2 * 1.5, 1.0 - 0.33) + 0.4) << progtax;
        EXPECT_DOUBLE_EQ(cr, netu + 1.3 * std::pow(0.7 * 1.5, 1.0 - 0.33) + 0.2) << progtax;
    }
}

TEST_F(BudgetFixture, TransferIsAssessedOnGrossMarketIncome) {
    // Means test with cap 1.3 (povfrac 1, phaseout 1, pa 1.3): gross 1.35 is
    // over the cap although net income and own production would be below it.
    s.par.tax.progtax = 0;
    s.par.trf.tr_type = 2;
    s.par.trf.tr_phaseout = 1.0;
    double with_cap = 0, under = 0;
    incomeu(s, with_cap, 0.5, 1.0, 1.35, 0.9, 1.0, 1.0, 0.33, 1.0, 0.0, 2);
    EXPECT_DOUBLE_EQ(with_cap, 0.5 * 1.35);  // share 1: no own production, no transfer
    incomeu(s, under, 0.5, 1.0, 1.3, 0.9, 1.0, 1.0, 0.33, 1.0, 0.0, 2);
    EXPECT_DOUBLE_EQ(under, 0.5 * 1.3 + 0.4);
}

TEST_F(BudgetFixture, ShareAboveOneGivesNaN) {
    double cu = 0;
    budgetu(s, cu, 0.3, 2.0, 1.5, 0.9, 1.1, 1.2, 0.33, 1.0, 0.04, 1.0, 0.4, 2);
    EXPECT_TRUE(std::isnan(cu));
}

}  // namespace
}  // namespace oilgem
