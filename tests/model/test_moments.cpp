// The 37 model moments: the targets' counterparts, the market residuals,
// the trade table with the current account, the switches that choose
// between forms, and the console lines of the phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "model/moments.hpp"
#include "model_test_support.hpp"

namespace oilgem {
namespace {

using testing_model::console_lines;
using testing_model::Draws;
using testing_model::halve_the_unit_of_account;
using testing_model::kNaN;
using testing_model::num;

// An economy set by hand (output 64); the moments' hand-derived values are
// in the table of the first test.
void set_economy(State& s) {
    auto& p = s.par;
    p.muu = 0.5;
    p.mur = 0.25;
    p.muf = 0.25;
    p.tax.taua = 0.125;
    p.tax.taum = 0.25;
    p.tax.taui = 0.5;
    p.gshare_svc = 0.0625;
    p.wimplied = 1.25;
    p.ivec86 = 0.5;
    p.humaid0 = 0.015625;
    p.govsurp0 = 0.0625;
    p.targettype = 1.0;
    p.povfrac = 32;
    p.trf.tu = 16;
    p.oil.YSTARO = 16;
    p.oil.LSTARO = 2;
    p.oil.KSTARO = 4;
    p.oil.OPO = 0.5;
    p.pub.apub = 2;
    p.pub.alppub = 0.5;
    p.pub.deltapub = 0.125;
    s.pr.pa = 2;
    s.pr.ps = 1;
    s.pr.w = 1;
    s.pr.wf = 1;
    s.pr.re = 0.125;
    s.pr.erate = 2;

    // Both vectors hold one slot per moment, 37 in all, and are read 1-based through operator(),
    // so slot k is element k of the table in the first test.
    s.cal.calidata.assign(37, 0.0);
    s.cal.calimodel.assign(37, 0.0);
    // Moment 19, the public-service capital residual, is measured against this target: with auxb =
    // 0.5*1*2/1 = 1 it comes out as 1 - (2*1 - 1*1 - 0.125) = 0.125.
    s.cal.calidata(19) = 1;

    auto& in = s.ineq;
    in.lowca = 1;
    in.meanca = 4;
    in.foodXconsab = 2;
    in.consXab = 16;
    in.GINITOTCE = 0.375;
    in.SHRK90 = 0.625;
    in.povrate = 0.3;

    s.pool.giniyr = 0.25;
    s.pool.giniyu = 0.5;
    s.pool.tax1 = 2;
    s.pool.tax2 = 4;
    s.pool.efftransfers = 8;
    s.pool.ya_total = 5;
    s.pool.commodity_exports = 8;

    auto& st = s.stat;
    st.shr90r = 0.5;
    st.shrk90u = 0.75;
    st.aggsvcu = 4;
    st.aggeubar = 24;
    st.aggerbar = 8;
    st.humaidurb(1) = 2;
    st.humaidurb(2) = 0.5;

    auto& a = s.agg;
    a.aggcau = 2;
    a.aggcar = 4;
    a.aggcaf = 8;
    a.aggcmu = 4;
    a.aggcmr = 8;
    a.aggcmf = 16;
    a.aggkpu = 16;
    a.aggkpr = 8;
    a.agglaf = 1;
    a.agglcf = 3;

    auto& n = s.nat;
    // Output is the denominator of most ratio moments, and 64 keeps them exact: for example moment
    // 14 is efftransfers over output, 8/64 = 0.125.
    n.output = 64;
    n.capform = 12;
    n.personal_cons = 24;
    n.PrivateDemand = 3;
    n.aggca = 4;
    n.aggcm = 6;
    n.manufacture = 16;
    n.agghm = 8;
    n.aggkm = 32;
    n.food_imports = 2;
    n.food_exports = 0;

    auto& g = s.gov;
    g.govinv = 4;
    g.ypub_manu = 2;
    g.hpub_manu = 1;
    g.hpub_svc = 2;
    g.SupplyGov = 4;
    g.govdebt = 4;
    g.govcons = 2;
    g.personaltax = 8;

    s.fb.Wstar1 = 0.8;
}

// Each test gets a State whose console writes into oss, filled by set_economy before the test body
// runs.
struct Moments : ::testing::Test {
    std::ostringstream oss;
    State s{oss};

    void SetUp() override { set_economy(s); }

    // Computes every moment, then returns the phase's console text split into lines.
    std::vector<std::string> run() {
        model_moments(s);
        // Flushed so that everything the phase wrote is in oss before it is read back.
        s.out.flush();
        return console_lines(oss.str());
    }
    // Moment k from 1 to 37, as stored by the last model_moments call.
    double m(int k) const { return s.cal.calimodel(k); }
};

TEST_F(Moments, HandDerivedValuesOfAllSlots) {
    run();
    const std::vector<double> expected = {
        2,            // 1: (1/4)/(2/16)
        0.125,        // 2: 1*3/24
        0.3125,       // 3: 1.25*6/24
        0.25,         // 4: rural income Gini
        0.5,          // 5: urban income Gini
        0.5,          // 6: rural top-decile capital share
        0.75,         // 7: urban top-decile capital share
        0.125,        // 8: (12 - 4)/64
        1.0 / 64,     // 9: 0.125*2*(1 + 1 + 2)/64
        2.5 / 64,     // 10: 0.25*(2 + 2 + 4 + 2)/64
        0.5 / 64,     // 11: 0.25*2/64
        1.0 / 64,     // 12: 0.25*4/64
        0.125,        // 13: 0.5*16/64
        0.125,        // 14: 8/64
        2.0 / 64,     // 15: 1*0.5*4/64
        0.25,         // 16: 16/64
        0.125,        // 17: 8/64
        4.0 / 64,     // 18: 1*4/64
        0.125,        // 19: 1 - (2*1 - 1*1 - 0.125), auxb = 0.5*1*2/1 = 1
        2.0 / 64,     // 20
        1.0 / 64,     // 21: 1*1/64
        0.25,         // 22: 16/64
        2.0 / 64,     // 23: aid 2 over 64
        0.3,          // 24: poverty rate
        4.0 / 64,     // 25: 2*2/64
        0,            // 26: no food exports
        1.0 / 13,     // 27: D = 3 + 64*0.0625/1 = 7, S = 0.5*4 + 4 = 6
        -3.0 / 11,    // 28: (4 + 0 - 5 - 2)/(4 + 0 + 5 + 2)
        0.25,         // 29: (1 - 0.8)/0.8
        0.2,          // 30: (0.25*4 + 2 - 0.25*8)/(1 + 2 + 2)
        13.0 / 23,    // 31: (32 + 4 - 8 - 2)/(32 + 4 + 8 + 2)
        13.0 / 23,    // 32
        22.25 / 64,   // 33: curacct -9 + 31.25
        0.015625,     // 34: 2/64 - 0.015625
        -0.0078125,   // 35: 0.5/64 - 0.015625
        0.0625,       // 36: 8/64 - 0.0625
        0.0625};      // 37
    // Tolerance 1e-14 absorbs rounding in the few entries that are not dyadic fractions, such as
    // 0.3 and the ratios over 13 and 23.
    for (int k = 1; k <= 37; ++k)
        EXPECT_NEAR(m(k), expected[static_cast<std::size_t>(k - 1)], 1e-14) << "moment " << k;
    // The current account is the export subtotal 31.25 plus the import subtotal -9 printed in the
    // trade table.
    EXPECT_NEAR(s.nat.curacct, 22.25, 1e-14);
}

TEST_F(Moments, ConsoleLinesOfThePhase) {
    const auto lines = run();
    const std::vector<std::string> head = {
        " wheres nan",
        " lowca, meanca, foodXconsab, consXab" + num(1),
        num(4) + num(2) + num(16),
    };
    const std::vector<std::string> tail = {
        " povrateaab in the calimodel" + num(0.3),
        " service market",
        " PrivateDemand,DemandGovt,SupplyInformal,SupplyGov",
        num(3) + num(4) + num(2),
        num(4),
        " formal labor supply and demand components",
        " agghm (manufacturing)" + num(8),
        " hpub (public service)" + num(2),
        " hpub (public manufacture)" + num(1),
        " muu*aggeubar" + num(12),
        " importable goods",
        " food         :" + num(-2.25),  // -2*2*1.125 over the exchange rate 2
        " manufacturing:" + num(0),
        " capserv manu :" + num(0),
        " capserv oil  :" + num(-4),
        " capserv govt :" + num(-0.5),
        " sub-total    :" + num(-9),
        " ----------------",
        " food         :" + num(0),
        " manufacturing:" + num(12.5),
        " capserv manu :" + num(2.75),
        " oil          :" + num(16),
        " ----------------",
        " sub-total    :" + num(31.25),
        " total        :" + num(22.25),
    };
    // At least one line must lie between head and tail, otherwise the tail start computed below
    // could overlap the head.
    ASSERT_GT(lines.size(), head.size() + tail.size());
    for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << "line " << i + 1;
    // Between them only the public-service capital residual's own line.
    EXPECT_EQ(lines[head.size()].rfind(" calidata(19),profit_k,alpin,auxb,deltapub,ps,apub", 0), 0u);
    // The tail is located from the end, so its check does not depend on how many lines come before
    // it.
    const std::size_t t0 = lines.size() - tail.size();
    EXPECT_GT(t0, head.size());
    for (std::size_t i = 0; i < tail.size(); ++i) EXPECT_EQ(lines[t0 + i], tail[i]) << "tail line " << i + 1;
}

TEST_F(Moments, UndefinedMeancaIsReportedAndTheMomentIsNaN) {
    s.ineq.meanca = kNaN;
    const auto lines = run();
    ASSERT_GE(lines.size(), 4u);
    // Index 3 is the line right after the three head lines of the normal run.
    EXPECT_EQ(lines[3], " meanca does not make sense");
    EXPECT_TRUE(std::isnan(m(1)));
    // Moment 2 still has its normal value of 0.125, so a NaN mean does not stop the phase.
    EXPECT_EQ(m(2), 0.125);  // the phase goes on
}

// Settings of targagggini and targaggkshr, paired with the moments 4 to 7 each should give.
struct SwitchCase {
    int gini, kshr;
    double m4, m5, m6, m7;
};

TEST_F(Moments, InequalitySwitchesActIndependently) {
    // Setting 1 for the Gini replaces both pool Ginis (0.25, 0.5) by GINITOTCE 0.375. Setting 1
    // for the capital share replaces 0.5 and 0.75 by SHRK90 0.625. Setting 2 behaves like 0, and
    // neither switch touches the other pair.
    const std::vector<SwitchCase> cases = {
        {0, 0, 0.25, 0.5, 0.5, 0.75},
        {1, 0, 0.375, 0.375, 0.5, 0.75},
        {0, 1, 0.25, 0.5, 0.625, 0.625},
        {1, 1, 0.375, 0.375, 0.625, 0.625},
        {2, 2, 0.25, 0.5, 0.5, 0.75},
    };
    // The same State is reused, since only the two switches change between cases.
    for (const auto& c : cases) {
        s.par.targagggini = c.gini;
        s.par.targaggkshr = c.kshr;
        model_moments(s);
        EXPECT_EQ(m(4), c.m4) << c.gini << c.kshr;
        EXPECT_EQ(m(5), c.m5) << c.gini << c.kshr;
        EXPECT_EQ(m(6), c.m6) << c.gini << c.kshr;
        EXPECT_EQ(m(7), c.m7) << c.gini << c.kshr;
    }
}

struct WageFloorCase {
    double aggerbar, wimplied, ivec86;
    double m30, exsuplr;
};

TEST_F(Moments, WageFloorFormOfTheLabourMoments) {
    // d = (1 + 2 - 0.25*aggerbar)/(1 + 2 + 0.25*aggerbar); the floor is
    // wimplied*(1 - ivec86) against wf = 1.
    const std::vector<WageFloorCase> cases = {
        {8, 1.25, 0.5, 0.2 + 0 + 2, 0},              // excess demand, wage above the floor
        {16, 1.25, 0.5, 2, 1.0 / 7},                 // excess supply: d + max(0, -d) = 0
        {8, 2.5, 0.5, 0.2 + 2 - 10000 * 0.25, 0},    // wage 0.25 below the floor
    };
    for (const auto& c : cases) {
        std::ostringstream o;
        // A fresh State per case keeps exsuplr and console text from leaking between cases.
        State t{o};
        set_economy(t);
        // Switch 1 selects the wage-floor form. Moment 29 is then fixed at -1, and moment 30 adds
        // the excess-supply term and a penalty of 10000 times any gap of the floor over wf. For
        // example, with aggerbar 16, d = (3 - 4)/(3 + 4) = -1/7, exsuplr = 1/7 and d + exsuplr =
        // 0.
        t.par.ivec_int85 = 1;
        t.stat.aggerbar = c.aggerbar;
        t.par.wimplied = c.wimplied;
        t.par.ivec86 = c.ivec86;
        model_moments(t);
        t.out.flush();
        EXPECT_EQ(t.cal.calimodel(29), -1.0);
        EXPECT_NEAR(t.cal.calimodel(30), c.m30, 1e-12) << c.aggerbar << " " << c.wimplied;
        EXPECT_NEAR(t.nat.exsuplr, c.exsuplr, 1e-15) << c.aggerbar;
        // In this form the phase prints no formal-labour breakdown.
        EXPECT_EQ(o.str().find("formal labor supply and demand components"), std::string::npos);
        EXPECT_EQ(o.str().find("agghm (manufacturing)"), std::string::npos);
    }
}

TEST_F(Moments, PlainLabourFormLeavesTheExcessSupplyAlone) {
    // A planted value that the plain form must leave untouched.
    s.nat.exsuplr = 7;
    s.stat.aggerbar = 16;
    run();
    EXPECT_EQ(s.nat.exsuplr, 7.0);
    // The plain form gives moment 30 as d alone: (1 + 2 - 4)/(1 + 2 + 4) = -1/7.
    EXPECT_NEAR(m(30), -1.0 / 7, 1e-15);
}

TEST_F(Moments, SemiOpenEconomyDropsTheSwitchableCapitalMarket) {
    s.par.semiopen_economy = 1;
    run();
    // Moment 31 is zeroed, while moment 32 keeps the same capital-market value it has in the
    // closed case.
    EXPECT_EQ(m(31), 0.0);
    EXPECT_NEAR(m(32), 13.0 / 23, 1e-15);
}

struct TargetTypeCase {
    double targettype;
    // The NaN expectation also marks a case that selects no ratio.
    double expected;  // NaN: both moments keep their previous values
};

TEST_F(Moments, FiscalRatioChosenByTargetType) {
    const std::vector<TargetTypeCase> cases = {
        {1.0, 8.0 / 64 - 0.0625},   // transfers over output
        {2.0, 2.0 / 64 - 0.0625},   // government consumption over output
        {3.0, 16.0 / 64 - 0.0625},  // tu over output
        {4.0, 16.0 / 32 - 0.0625},  // tu over the poverty line
        {0.0, kNaN},
        {5.0, kNaN},
        {2.5, kNaN},
        {kNaN, kNaN},
    };
    for (const auto& c : cases) {
        // Sentinels show whether the phase wrote slots 36 and 37 at all.
        s.cal.calimodel(36) = -77;
        s.cal.calimodel(37) = -88;
        s.par.targettype = c.targettype;
        model_moments(s);
        // Only the exact values 1 to 4 select a ratio; 0, 5, 2.5 and NaN leave both slots as they
        // were.
        if (std::isnan(c.expected)) {
            EXPECT_EQ(m(36), -77.0) << c.targettype;
            EXPECT_EQ(m(37), -88.0) << c.targettype;
        } else {
            EXPECT_EQ(m(36), c.expected) << c.targettype;
            EXPECT_EQ(m(37), m(36)) << c.targettype;
        }
    }
}

struct TradeCase {
    const char* name;
    double manufacture, aggkpu;
    double manu_in, rent_in, manu_out, rent_out, curacct;
};

// Net manufactures and net capital-service rents go to the import side when negative and to the
// export side when positive, with 0 on the other side.
TEST_F(Moments, TradeTableSplitsManufacturesAndCapitalBySign) {
    // Imports without the two split items: -4.5 - 2 - 2 - 0.5 = -9; oil
    // exports 16.
    const std::vector<TradeCase> cases = {
        // M = (16 + 2 - 6 - 2)*1.25 = 12.5, K = (32 - 8 - 2)*0.125 = 2.75
        {"both exported", 16, 16, 0, 0, 12.5, 2.75, -9 + 12.5 + 2.75 + 16},
        // M = (2 + 2 - 6 - 2)*1.25 = -5, K = (32 - 32 - 2)*0.125 = -0.25
        {"both imported", 2, 64, -5, -0.25, 0, 0, -9 - 5 - 0.25 + 16},
        // A value that is not a number counts as 0 on both sides.
        {"not numbers", kNaN, kNaN, 0, 0, 0, 0, -9 + 16},
    };
    for (const auto& c : cases) {
        std::ostringstream o;
        State t{o};
        set_economy(t);
        t.nat.manufacture = c.manufacture;
        t.agg.aggkpu = c.aggkpu;
        model_moments(t);
        t.out.flush();
        const auto lines = console_lines(o.str());
        // The trade table is the last 15 console lines: the header, six import lines, a rule, four
        // export lines, a rule, the export subtotal and the total.
        const std::size_t k = lines.size() - 15;
        ASSERT_EQ(lines[k], " importable goods") << c.name;
        EXPECT_EQ(lines[k + 2], " manufacturing:" + num(c.manu_in)) << c.name;
        EXPECT_EQ(lines[k + 3], " capserv manu :" + num(c.rent_in)) << c.name;
        EXPECT_EQ(lines[k + 9], " manufacturing:" + num(c.manu_out)) << c.name;
        EXPECT_EQ(lines[k + 10], " capserv manu :" + num(c.rent_out)) << c.name;
        EXPECT_EQ(t.nat.curacct, c.curacct) << c.name;
        // Moment 33 is the current account over output, which stays 64 here.
        EXPECT_EQ(t.cal.calimodel(33), c.curacct / 64) << c.name;
    }
}

TEST_F(Moments, OnlyTheFirstFoodImportLineIsInForeignCurrency) {
    s.pr.erate = 1;
    auto lines = run();
    const std::size_t k = lines.size() - 15;
    // With erate 1 the food line shows the full -2*2*1.125 = -4.5. Under erate 2 it printed -2.25,
    // yet the subtotal below is -9 in both cases, so the exchange rate enters only that printed
    // line.
    EXPECT_EQ(lines[k + 1], " food         :" + num(-4.5));
    EXPECT_EQ(lines[k + 6], " sub-total    :" + num(-9));
}

// Economies whose inputs are drawn with full mantissas and magnitudes from
// 0.01 to 1000 (shares, rates and Ginis below 1).
void set_untidy_economy(State& s, Draws& r) {
    // Starting from the hand economy keeps every field that is not drawn below, such as the
    // switches, the Ginis and the public labour, at its hand value.
    set_economy(s);
    auto& p = s.par;
    auto& in = s.ineq;
    auto& st = s.stat;
    auto& a = s.agg;
    auto& n = s.nat;
    auto& g = s.gov;
    // Each call draws in list order from the same stream, so reordering these lists changes every
    // economy produced from the seed.
    r.rates({&p.muu, &p.mur, &p.muf, &p.tax.taua, &p.tax.taum, &p.tax.taui, &p.gshare_svc});
    r.amounts({&p.wimplied});
    r.rates({&p.ivec86, &p.humaid0, &p.govsurp0});
    r.amounts({&p.povfrac, &p.trf.tu, &p.oil.YSTARO, &p.oil.LSTARO, &p.oil.KSTARO});
    r.rates({&p.oil.OPO});
    r.amounts({&s.pr.pa, &s.pr.ps, &s.pr.w, &s.pr.wf});
    r.rates({&s.pr.re});
    r.amounts({&s.pr.erate, &in.lowca, &in.meanca, &in.foodXconsab, &in.consXab});
    r.amounts({&s.pool.tax1, &s.pool.tax2, &s.pool.efftransfers, &s.pool.ya_total, &s.pool.commodity_exports});
    r.amounts({&st.aggsvcu, &st.aggeubar, &st.aggerbar, &st.humaidurb(1), &st.humaidurb(2)});
    r.amounts({&a.aggcau, &a.aggcar, &a.aggcaf, &a.aggcmu, &a.aggcmr, &a.aggcmf, &a.aggkpu, &a.aggkpr, &a.agglaf,
               &a.agglcf});
    r.amounts({&n.output, &n.capform, &n.personal_cons, &n.PrivateDemand, &n.aggca, &n.aggcm, &n.manufacture,
               &n.aggkm, &n.food_imports, &n.food_exports});
    r.amounts({&g.govinv, &g.ypub_manu, &g.hpub_manu, &g.SupplyGov, &g.govdebt, &g.govcons, &g.personaltax});
    r.amounts({&s.fb.Wstar1});
}

// Two NaNs count as equal, so a moment that is undefined before halving must stay undefined after
// it.
bool same_value(double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); }

// The moments are shares, ratios to output and normalised residuals: none
// depends on the unit in which money is measured, and the current account
// (money) doubles with it. Moment 19, the public-service capital residual,
// has its own tests with the public sectors; the wage-floor form of moment
// 30 penalises a wage gap in money and is left out.
TEST(MomentProperties, UnitFreeInTheUnitOfAccount) {
    // A fixed seed makes the 100 economies the same on every run.
    Draws r{20240612};
    // The loop stops at the first failing economy, so one fault does not flood the output.
    for (int draw = 1; draw <= 100 && !::testing::Test::HasFailure(); ++draw) {
        SCOPED_TRACE("economy drawn " + std::to_string(draw));
        std::ostringstream o;
        State s{o};
        set_untidy_economy(s, r);
        // Odd draws use type 2, government consumption; even draws use type 1, transfers.
        s.par.targettype = 1.0 + draw % 2;  // transfers or government consumption
        model_moments(s);
        // Copied because the second model_moments call overwrites calimodel and curacct.
        const Vec before = s.cal.calimodel;
        const double curacct = s.nat.curacct;

        halve_the_unit_of_account(s);
        model_moments(s);
        // Each moment except 19 must come out bit-for-bit equal or NaN in both runs, and the
        // current account must exactly double.
        for (int k = 1; k <= 37; ++k) {
            if (k == 19) continue;
            EXPECT_TRUE(same_value(s.cal.calimodel(k), before(k)))
                << "moment " << k << ": " << before(k) << " then " << s.cal.calimodel(k);
        }
        EXPECT_EQ(s.nat.curacct, 2 * curacct);
    }
}

// Limit cases with known answers: a market that clears gives a residual of
// exactly 0; one with supply and no demand gives -1.
TEST_F(Moments, ClearedMarketsGiveZeroResiduals) {
    s.nat.PrivateDemand = 2;  // services: 2 + 64*0.0625/1 = 6 = 0.5*4 + 4
    s.nat.aggca = 7;          // food: 7 + 0 = 5 + 2
    s.stat.aggerbar = 12;     // rural labour: 0.25*(1 + 3) + 2 = 0.25*12
    s.nat.aggkm = 6;          // capital: 6 + 4 = 0.5*16 + 0.25*8
    s.fb.Wstar1 = 1;          // the urban wage is the reference wage
    run();
    // With these inputs each of the six market residuals has a zero numerator, so each must be
    // exactly 0.
    for (int k : {27, 28, 29, 30, 31, 32}) EXPECT_EQ(m(k), 0.0) << "moment " << k;

    // With no private demand and no government share, service demand is 0 against a supply of 6,
    // so the residual is (0 - 6)/(0 + 6) = -1.
    s.nat.PrivateDemand = 0;
    s.par.gshare_svc = 0;
    run();
    EXPECT_EQ(m(27), -1.0);
}

}  // namespace
}  // namespace oilgem
