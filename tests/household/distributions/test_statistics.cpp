// Tax, saving and expenditure statistics of a worker type on hand-set
// long-grid tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "household/distributions/hhstat_fixture.hpp"
#include "household/distributions/statistics.hpp"

namespace oilgem {
namespace {

using testing::HHStatFixture;
using testing::NK;
using testing::NZ;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The statistics of one type, read back by kind.
struct Read {
    // st is a reference, so a Read must be built after tax_saving_statistics has run and used only
    // while the fixture lives; each accessor picks the urban or rural field by kind, so one test
    // body checks both worker types.
    const hhstat& st;
    worker kind;
    bool u() const { return kind == worker::urban; }
    double meanx() const { return u() ? st.meanxu : st.meanxr; }
    double cash_sd() const { return u() ? st.cashu_sd : st.cashr_sd; }
    double savmean() const { return u() ? st.savmeanu : st.savmeanr; }
    double srate_sd() const { return u() ? st.srateu_sd : st.srater_sd; }
    double corr_ws() const { return u() ? st.corr_wealth_srate_u : st.corr_wealth_srate_r; }
    double smin() const { return u() ? st.srateu_min : st.srater_min; }
    double smax() const { return u() ? st.srateu_max : st.srater_max; }
    // Indices run from 1 to 3; share(1) is the food share, which the tests compare with food
    // spending at the price pa.
    double share(int k) const { return u() ? st.expshareu(k) : st.expsharer(k); }
    double corr_fw() const { return u() ? st.corr_food_wealth_u : st.corr_food_wealth_r; }
    double progtax() const { return u() ? st.progtaxu : st.progtaxr; }
    double efflab() const { return u() ? st.aggeubar : st.aggerbar; }
    const Vec& humaid() const { return u() ? st.humaidurb : st.humaidrur; }
};

// Cash on hand of the fixture (flat tax 0, no transfer, full market time
// in the income process): productivity times wage plus (1 + re) times assets.
double fixture_cash(const State& s, worker kind, int i, int j) {
    // The urban type earns the wage w and the rural type the wage wf; both then add assets grossed
    // up by the return re, so for example asset point 1 (k = 0) in a state with zero productivity
    // gives cash of exactly 0.
    const double zw = kind == worker::urban ? s.inc.xzptsu(j) * s.pr.w : s.inc.xzptsr(j) * s.pr.wf;
    return zw + (1.0 + s.pr.re) * s.grids.xk2pts(i);
}

// Every TEST_P below runs once per worker kind, and worker_case_name names the two instances.
class StatsByKind : public ::testing::TestWithParam<worker> {};
INSTANTIATE_TEST_SUITE_P(Kinds, StatsByKind, ::testing::Values(worker::urban, worker::rural),
                         worker_case_name);

TEST_P(StatsByKind, AllMassAtOnePointGivesThatPointsValuesAndUndefinedCorrelations) {
    const worker kind = GetParam();
    HHStatFixture f;
    // dist2 is indexed (asset point, state); the test relies on the fixture's other masses being
    // zero, as the check on the rest of kmargh below shows.
    f.g.dist2(50, 4) = 1.0;
    tax_saving_statistics(f.s, f.g, worker_type_of(f.s, kind));
    Read r{f.s.stat, kind};

    const double x = fixture_cash(f.s, kind, 50, 4);
    EXPECT_DOUBLE_EQ(r.meanx(), x);
    EXPECT_DOUBLE_EQ(r.savmean(), f.g.kprime2(50, 4) / x);
    EXPECT_EQ(r.cash_sd(), 0.0);
    EXPECT_EQ(r.srate_sd(), 0.0);
    // With one point both standard deviations and the covariance are zero, so each correlation is
    // 0 / 0.
    EXPECT_TRUE(std::isnan(r.corr_ws()));  // 0 / 0
    EXPECT_TRUE(std::isnan(r.corr_fw()));
    // kmargh is the asset marginal: the mass summed over states at each asset point.
    EXPECT_EQ(f.s.tabs.kmargh(50), 1.0);
    double rest = 0.0;
    for (int i = 1; i <= NK; ++i)
        if (i != 50) rest += f.s.tabs.kmargh(i);
    EXPECT_EQ(rest, 0.0);
}

TEST_P(StatsByKind, MassesStartFromZeroAndAggregatesEqualTheirSums) {
    const worker kind = GetParam();
    HHStatFixture f;
    f.spread_mass();
    for (int j = 1; j <= NZ; ++j)
        for (int i = 1; i <= NK; ++i) f.g.sh(i, j) = 0.2 + 0.003 * i + 0.01 * j;
    // Whatever the arrays and the aid pair held before the pass.
    f.s.tabs.kmargh.fill(7.0);
    // These values and the 5.0 and 9.0 below are planted so that a pass which forgets to reset or
    // overwrite a field is caught.
    f.s.tabs.ydisth.fill(-3.0);
    f.s.stat.humaidurb(1) = f.s.stat.humaidurb(2) = 5.0;
    f.s.stat.humaidrur(1) = f.s.stat.humaidrur(2) = 5.0;
    f.s.stat.aggsvcu = 9.0;
    tax_saving_statistics(f.s, f.g, worker_type_of(f.s, kind));
    Read r{f.s.stat, kind};

    double eff = 0.0, svc = 0.0;
    for (int j = 1; j <= NZ; ++j) {
        const double z = kind == worker::urban ? f.s.inc.xzptsu(j) : f.s.inc.xzptsr(j);
        for (int i = 1; i <= NK; ++i) {
            // Effective labour weights productivity by the long-grid share sh, not by the income
            // process's market time.
            eff += z * f.g.sh(i, j) * f.g.dist2(i, j);
            // Own services use the exponent 1 - 0.33 on the time left over, zs z (1 - sh),
            // weighted by mass.
            svc += std::pow(f.s.par.zs * z * (1.0 - f.g.sh(i, j)), 1.0 - 0.33) * f.g.dist2(i, j);
        }
    }
    EXPECT_DOUBLE_EQ(r.efflab(), eff);
    if (kind == worker::urban) EXPECT_DOUBLE_EQ(f.s.stat.aggsvcu, svc);
    else EXPECT_EQ(f.s.stat.aggsvcu, 9.0);  // the rural pass leaves the urban result alone

    double ksum = 0.0;
    for (int i = 1; i <= NK; ++i) {
        double col = 0.0;
        for (int j = 1; j <= NZ; ++j) col += f.g.dist2(i, j);
        // A loose tolerance, since the pass may add the states in a different order than this
        // loop.
        EXPECT_NEAR(f.s.tabs.kmargh(i), col, 1e-15) << "asset point " << i;
        ksum += f.s.tabs.kmargh(i);
        // ydisth held -3.0 before the pass and must come back as 0 at every asset point.
        EXPECT_EQ(f.s.tabs.ydisth(i), 0.0);
    }
    EXPECT_NEAR(ksum, f.total_mass(), 1e-12);
    EXPECT_EQ(r.humaid()(1), 0.0);
    EXPECT_EQ(r.humaid()(2), 0.0);
}

TEST_P(StatsByKind, ExpenditureSharesAddUpToTheMassOnlyWithoutValueAddedTax) {
    const worker kind = GetParam();
    struct Case { double taua, taum; bool sum_is_one; };
    // No value-added tax, a 10 % tax on food, and a 20 % tax on the third good.
    for (const Case c : {Case{0.0, 0.0, true}, Case{0.1, 0.0, false}, Case{0.0, 0.2, false}}) {
        HHStatFixture f;
        f.spread_mass();
        f.s.pr.pa = 1.3;
        f.s.pr.ps = 0.7;
        f.s.par.tax.taua = c.taua;
        f.s.par.tax.taum = c.taum;
        tax_saving_statistics(f.s, f.g, worker_type_of(f.s, kind));
        Read r{f.s.stat, kind};

        double food = 0.0;
        for (int j = 1; j <= NZ; ++j)
            for (int i = 1; i <= NK; ++i) {
                // e is spending at tax-inclusive prices, while the food term below uses the
                // pre-tax price, so any positive rate makes the three shares add up to less than
                // the mass.
                const double e = 1.3 * (1.0 + c.taua) * f.g.ca2(i, j) + 0.7 * f.g.cs2(i, j)
                                 + (1.0 + c.taum) * f.g.cm2(i, j);
                food += 1.3 * f.g.ca2(i, j) * f.g.dist2(i, j) / e;
            }
        EXPECT_DOUBLE_EQ(r.share(1), food);
        const double sum = r.share(1) + r.share(2) + r.share(3);
        if (c.sum_is_one) EXPECT_NEAR(sum, 1.0, 1e-12);
        else EXPECT_LT(sum, 1.0 - 1e-3);
        for (int k = 1; k <= 3; ++k) EXPECT_GT(r.share(k), 0.0);
    }
}

TEST_P(StatsByKind, TwoPointDistributionHasPerfectCorrelations) {
    const worker kind = GetParam();
    HHStatFixture f;
    f.g.dist2(10, 3) = 0.5;
    f.g.dist2(150, 7) = 0.5;
    tax_saving_statistics(f.s, f.g, worker_type_of(f.s, kind));
    Read r{f.s.stat, kind};

    const double x1 = fixture_cash(f.s, kind, 10, 3), x2 = fixture_cash(f.s, kind, 150, 7);
    const double s1 = f.g.kprime2(10, 3) / x1, s2 = f.g.kprime2(150, 7) / x2;
    const double f1 = f.g.ca2(10, 3), f2 = f.g.ca2(150, 7);  // pa = 1
    EXPECT_DOUBLE_EQ(r.meanx(), 0.5 * x1 + 0.5 * x2);
    // For two points of equal weight the standard deviation is half the gap: x1 = 2, x2 = 6 gives
    // mean 4 and standard deviation 2.
    EXPECT_NEAR(r.cash_sd(), std::fabs(x2 - x1) / 2, 1e-12);
    EXPECT_NEAR(r.srate_sd(), std::fabs(s2 - s1) / 2, 1e-12);
    // With two points every pair of variables moves together or against each other, so each
    // correlation is +1 or -1 by the sign of the co-movement.
    EXPECT_NEAR(r.corr_ws(), ((s2 - s1) * (x2 - x1) > 0 ? 1.0 : -1.0), 1e-12);
    EXPECT_NEAR(r.corr_fw(), ((f2 - f1) * (x2 - x1) > 0 ? 1.0 : -1.0), 1e-12);
    // Smallest and largest rate run over every grid point, with or without mass.
    double lo = kInf, hi = -kInf;
    for (int j = 1; j <= NZ; ++j)
        for (int i = 1; i <= NK; ++i) {
            const double sr = f.g.kprime2(i, j) / fixture_cash(f.s, kind, i, j);
            // fmin and fmax return the other operand when one is NaN, so an undefined rate never
            // becomes an extreme.
            lo = std::fmin(lo, sr);
            hi = std::fmax(hi, sr);
        }
    EXPECT_DOUBLE_EQ(r.smin(), lo);
    EXPECT_DOUBLE_EQ(r.smax(), hi);
    EXPECT_LE(r.smin(), r.savmean());
    EXPECT_LE(r.savmean(), r.smax());
}

// An empty grid point with zero cash on hand has an undefined (0/0) or
// infinite saving rate and an expenditure of 0; it must not spoil the
// moments of the households that exist, while the extremes still see it.
TEST_P(StatsByKind, EmptyPointWithZeroCashLeavesTheMomentsDefined) {
    const worker kind = GetParam();
    struct Case { double kprime; bool max_infinite; };
    // kprime 0 over cash 0 gives the undefined rate 0 / 0, while kprime 1 over cash 0 gives +inf,
    // which only the largest rate may show.
    for (const Case c : {Case{0.0, false}, Case{1.0, true}}) {
        HHStatFixture f;
        f.spread_mass();
        f.s.inc.xzptsu(1) = 0.0;  // no earnings in state 1, and asset point 1 is k = 0
        f.s.inc.xzptsr(1) = 0.0;
        f.g.dist2(1, 1) = 0.0;
        f.g.kprime2(1, 1) = c.kprime;
        f.g.ca2(1, 1) = f.g.cs2(1, 1) = f.g.cm2(1, 1) = 0.0;
        tax_saving_statistics(f.s, f.g, worker_type_of(f.s, kind));
        Read r{f.s.stat, kind};

        // The precondition of the case: zero earnings and zero assets at point (1, 1).
        ASSERT_EQ(fixture_cash(f.s, kind, 1, 1), 0.0);
        double M = 0.0, sm = 0.0;
        for (int j = 1; j <= NZ; ++j)
            for (int i = 1; i <= NK; ++i) {
                // Points without mass are left out of the reference mean, so the zero-cash point
                // cannot turn it into NaN.
                if (f.g.dist2(i, j) == 0.0) continue;
                M += f.g.dist2(i, j);
                sm += f.g.kprime2(i, j) / fixture_cash(f.s, kind, i, j) * f.g.dist2(i, j);
            }
        EXPECT_DOUBLE_EQ(r.savmean(), sm / M);
        for (double v : {r.meanx(), r.cash_sd(), r.savmean(), r.srate_sd(), r.corr_ws(), r.corr_fw(),
                         r.share(1), r.share(2), r.share(3)})
            EXPECT_TRUE(std::isfinite(v)) << v;
        // The extremes run over every point, so the +inf rate of the empty point reaches smax in
        // the second case.
        EXPECT_EQ(std::isinf(r.smax()), c.max_infinite);
        EXPECT_TRUE(std::isfinite(r.smin()));
    }
}

// Cash on hand comes from the type's budget routine at the income
// process's market-time share of the state (lmu, lmr), with the type's
// wage and transfer level; the long-grid share sh drives only the tax,
// effective-labour and own-services sums.
TEST_P(StatsByKind, CashOnHandUsesTheIncomeProcessMarketTimeShare) {
    const worker kind = GetParam();
    const bool urban = kind == worker::urban;
    HHStatFixture f;
    f.spread_mass();
    // sh is set apart from lmu and lmr so that a cash-on-hand sum using sh would miss the
    // reference below.
    f.g.sh.fill(0.9);
    f.s.inc.lmu.fill(0.4);
    f.s.inc.lmr.fill(0.3);
    f.s.inc.xzptsue.fill(5.0);  // the own-services copy is not this phase's
    f.s.par.tax.tauw = 0.2;
    f.s.pr.ps = 1.5;
    f.s.pr.pa = 1.2;
    f.s.par.za = 0.8;
    f.s.par.trf.tr_type = 1;  // universal transfer, cut at odd states
    f.s.par.trf.transfer_rate = 0.5;
    f.s.par.trf.tu = 0.3;
    f.s.par.trf.tr = 0.7;
    tax_saving_statistics(f.s, f.g, worker_type_of(f.s, kind));
    Read r{f.s.stat, kind};

    const double a = 1.0 - 0.33;
    double M = 0.0, sx = 0.0, eff = 0.0, svc = 0.0;
    for (int j = 1; j <= NZ; ++j)
        for (int i = 1; i <= NK; ++i) {
            const double k = f.s.grids.xk2pts(i), m = f.g.dist2(i, j);
            // Transfers are scaled by transfer_rate 0.5 at odd states: the urban transfer tu = 0.3
            // pays 0.15 in state 3 and 0.3 in state 4.
            const double cut = j % 2 == 1 ? 0.5 : 1.0;
            double x;
            if (urban) {
                // Urban cash: after-tax wage earnings at market time 0.4, assets with their
                // return, own services valued at ps = 1.5, and the transfer tu.
                const double z = f.s.inc.xzptsu(j), l = 0.4;
                x = (1.0 - 0.2) * z * f.s.pr.w * l + (1.0 + f.s.pr.re) * k
                    + 1.5 * std::pow(f.s.par.zs * z * (1.0 - l), a) + 0.3 * cut;
            } else {
                const double z = f.s.inc.xzptsr(j), l = 0.3;
                // Rural cash: after-tax earnings at the wage wf with market time 0.3, own food
                // output with za = 0.8 valued at pa = 1.2, assets, and the transfer tr.
                x = z * (1.0 - 0.2) * f.s.pr.wf * l + 1.2 * std::pow(0.8 * z * (1.0 - l), a)
                    + (1.0 + f.s.pr.re) * k + 0.7 * cut;
            }
            // The effective-labour and services sums use sh = 0.9, not the market time that enters
            // cash.
            const double z = urban ? f.s.inc.xzptsu(j) : f.s.inc.xzptsr(j);
            M += m;
            sx += x * m;
            eff += z * 0.9 * m;
            svc += std::pow(f.s.par.zs * z * (1.0 - 0.9), a) * m;
        }
    // A relative tolerance, as the pass may group the cash terms differently.
    EXPECT_NEAR(r.meanx(), sx / M, 1e-12 * (sx / M));
    EXPECT_DOUBLE_EQ(r.efflab(), eff);
    if (urban) {
        EXPECT_DOUBLE_EQ(f.s.stat.aggsvcu, svc);
    }
}

TEST_P(StatsByKind, UndefinedRateWithMassSpoilsTheMomentsButNotTheExtremes) {
    const worker kind = GetParam();
    HHStatFixture f;
    f.spread_mass();
    // One undefined saving rate at a point holding mass enters every mass-weighted sum of rates.
    f.g.kprime2(3, 2) = kNaN;
    tax_saving_statistics(f.s, f.g, worker_type_of(f.s, kind));
    Read r{f.s.stat, kind};

    EXPECT_TRUE(std::isnan(r.savmean()));
    EXPECT_TRUE(std::isnan(r.srate_sd()));
    EXPECT_TRUE(std::isnan(r.corr_ws()));
    EXPECT_TRUE(std::isfinite(r.meanx()));  // cash on hand is unaffected
    double lo = kInf, hi = -kInf;
    for (int j = 1; j <= NZ; ++j)
        for (int i = 1; i <= NK; ++i) {
            // The reference skips the NaN point; because fmin and fmax ignore NaN, the pass's
            // extremes must match those of the other points.
            if (i == 3 && j == 2) continue;
            const double sr = f.g.kprime2(i, j) / fixture_cash(f.s, kind, i, j);
            lo = std::fmin(lo, sr);
            hi = std::fmax(hi, sr);
        }
    EXPECT_DOUBLE_EQ(r.smin(), lo);
    EXPECT_DOUBLE_EQ(r.smax(), hi);
}

// The labour-income tax sum follows the progressive formula whatever the
// regime, and nothing is taxed at or below the zero-tax threshold.
TEST_P(StatsByKind, ProgressiveTaxSum) {
    const worker kind = GetParam();
    enum class Ybar { at_income, above_all, schedule };
    struct Case { int progtax; Ybar ybar; };
    for (const Case c : {Case{0, Ybar::at_income}, Case{1, Ybar::at_income}, Case{1, Ybar::above_all},
                         Case{0, Ybar::schedule}, Case{1, Ybar::schedule}}) {
        HHStatFixture f;
        f.s.par.tax.progtax = c.progtax;
        f.g.dist2(20, 5) = 0.25;
        f.g.dist2(120, 9) = 0.75;
        f.g.sh.fill(0.8);
        const double z5 = kind == worker::urban ? f.s.inc.xzptsu(5) : f.s.inc.xzptsr(5);
        const double z9 = kind == worker::urban ? f.s.inc.xzptsu(9) : f.s.inc.xzptsr(9);
        const double wage = kind == worker::urban ? f.s.pr.w : f.s.pr.wf;
        const double y5 = z5 * wage * 0.8, y9 = z9 * wage * 0.8;
        // At the threshold the tax is zero, and the lower income pays nothing below it, so the sum
        // is 0 whatever progtax says.
        if (c.ybar == Ybar::at_income) f.g.ybar = y9;  // the higher income sits exactly at the threshold
        if (c.ybar == Ybar::above_all) f.g.ybar = 100.0;
        tax_saving_statistics(f.s, f.g, worker_type_of(f.s, kind));
        Read r{f.s.stat, kind};

        // Only the fixture's own threshold, which lies below both incomes, yields a positive tax
        // sum; the other three cases must give exactly 0.
        if (c.ybar != Ybar::schedule) {
            EXPECT_EQ(r.progtax(), 0.0);
            continue;
        }
        const double lam = f.s.par.tax.lamprog, tp = f.s.par.tax.tauprog, yb = f.g.ybar;
        ASSERT_LT(yb, y5);
        // The tax is (y - yb) - lam (y^(1-tp) - yb^(1-tp)), which is 0 at y = yb, weighted below
        // by the masses 0.25 and 0.75.
        auto tax = [&](double y) { return (y - yb) - lam * (std::pow(y, 1.0 - tp) - std::pow(yb, 1.0 - tp)); };
        EXPECT_GT(tax(y5), 0.0);
        EXPECT_DOUBLE_EQ(r.progtax(), tax(y5) * 0.25 + tax(y9) * 0.75);
    }
}

TEST(TaxSavingStatistics, OnlyTheUrbanPassBuildsTheIncomeGrid) {
    HHStatFixture f;
    f.spread_mass();
    // The -1.0 sentinel shows whether a pass writes the income grid at all.
    f.s.tabs.xy2pts.fill(-1.0);
    tax_saving_statistics(f.s, f.g, worker_type_of(f.s, worker::rural));
    EXPECT_EQ(f.s.tabs.xy2pts(1), -1.0);
    tax_saving_statistics(f.s, f.g, worker_type_of(f.s, worker::urban));
    // The urban pass builds a grid that starts at 0 and rises at least from point 199 to point
    // 200.
    EXPECT_EQ(f.s.tabs.xy2pts(1), 0.0);
    EXPECT_GT(f.s.tabs.xy2pts(200), f.s.tabs.xy2pts(199));
}

TEST(TaxSavingStatistics, RuralPassKeepsTheUrbanResultsAndPrintsNothing) {
    HHStatFixture f;
    f.spread_mass();
    tax_saving_statistics(f.s, f.g, worker_type_of(f.s, worker::urban));
    // A copy of every statistic after the urban pass, compared field by field once the rural pass
    // has run.
    const hhstat urban = f.s.stat;
    // A new kprime2 changes saving results, yet the urban fields must still equal the copy.
    f.g.kprime2.fill(3.0);
    tax_saving_statistics(f.s, f.g, worker_type_of(f.s, worker::rural));
    EXPECT_EQ(f.s.stat.meanxu, urban.meanxu);
    EXPECT_EQ(f.s.stat.savmeanu, urban.savmeanu);
    EXPECT_EQ(f.s.stat.progtaxu, urban.progtaxu);
    // The rural cash mean differs from the urban one, showing that the rural pass wrote its own
    // fields.
    EXPECT_NE(f.s.stat.meanxr, urban.meanxr);
    // Flushing moves anything the passes buffered into oss, which must still be empty.
    f.s.out.flush();
    EXPECT_EQ(f.oss.str(), "");
}

}  // namespace
}  // namespace oilgem
