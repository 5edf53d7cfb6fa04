// The income-process phase of a model evaluation: transfer levels, the
// progressive-tax loop with the Gini searches, the summaries and the
// utility table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "household/decisions/console_fixture.hpp"
#include "household/decisions/dp_fixture.hpp"
#include "household/decisions/incprocess.hpp"
#include "household/decisions/topgrid.hpp"
#include "model/income_loop.hpp"

namespace oilgem {
namespace {

// The income process's small economy under the progressive schedule, with
// the utility table's preferences and the phase's transfer level.
void set_economy(State& s) {
    dpfix::set_income_economy(s);
    s.cal.calidata(4) = 0.20;  // rural state-income Gini target
    s.cal.calidata(5) = 0.25;  // urban
    modparams& p = s.par;
    p.govsurp0 = 0.2;
    p.targettype = 3.0;
    p.sigut = 1.5;
    p.gammas = 0.3;
    p.gammam = 0.4;
    p.nonhom = 0;
    p.tax.taua = 0.05;
    p.tax.taum = 0.1;
    p.tax.progtax = 1;
    p.tax.adjust_progtax = 0;
    p.tax.lamprog0 = 0.9;
    p.tax.tauprog0 = 0.1;
    p.tax.ptgap = 0.0;
    p.tax.ProgTaxMean = 0.8;
    p.trf.UTRANSF = 0.05;
    p.trf.transfer_rate = 0.0;
}

// Each test starts from set_economy in SetUp; the helpers read the console lines the fixture
// collects, so counts cover everything printed since the stream was last cleared.
struct PhaseFixture : testfix::ConsoleFixture<> {
    void SetUp() override { set_economy(s); }
    int count(const std::string& prefix) const {
        int n = 0;
        // rfind(prefix, 0) == 0 is a starts-with test, and the bool adds 0 or 1 to the count.
        for (const auto& l : lines()) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    // Index of the first line starting with prefix, or -1.
    int find(const std::string& prefix) const {
        const auto ls = lines();
        for (std::size_t k = 0; k < ls.size(); ++k) {
            if (ls[k].rfind(prefix, 0) == 0) return static_cast<int>(k);
        }
        return -1;
    }
    // The numbers of a free-form line, 24 columns each after a text of n characters.
    static std::vector<double> numbers(const std::string& line, std::size_t text) {
        std::vector<double> v;
        // Fields are read only while a full 24 columns remain, so a shorter trailing piece is
        // dropped; for example, a 24-character label followed by 48 characters gives two numbers,
        // and std::stod throws if a field holds no number.
        for (std::size_t k = text; k + 24 <= line.size(); k += 24) v.push_back(std::stod(line.substr(k, 24)));
        return v;
    }
};

TEST_F(PhaseFixture, TransferLevels) {
    struct Case {
        int tr_type;
        double targettype;
        double expected;
    };
    const Case cases[] = {
        {2, 4.0, 0.9 * 1.0 * 0.2},  // means-tested and target type 4: food value of the line
        {1, 4.0, 0.05},
        {3, 4.0, 0.05},
        {2, 3.0, 0.05},
        {2, 4.5, 0.05},
    };
    for (const auto& c : cases) {
        // The reset is needed because set_transfer_levels overwrites UTRANSF; without it the 0.18
        // from the first case would carry into the next.
        set_economy(s);
        s.par.trf.tr_type = c.tr_type;
        s.par.targettype = c.targettype;
        set_transfer_levels(s);
        EXPECT_DOUBLE_EQ(s.par.trf.UTRANSF, c.expected) << c.tr_type << " " << c.targettype;
        EXPECT_EQ(s.par.trf.tr, s.par.trf.UTRANSF);
        EXPECT_EQ(s.par.trf.tu, s.par.trf.UTRANSF);
        EXPECT_EQ(s.par.trf.tf, s.par.trf.UTRANSF);
    }
}

TEST_F(PhaseFixture, SinglePassWithoutAdjustment) {
    struct Case {
        int adjust, progtax;
        double ptgap;
    };
    // The cases are adjustment on with the progressive schedule off, and schedule on without
    // adjustment with and without a gap; none of them may iterate.
    for (const Case c : {Case{1, 0, 0.2}, Case{0, 1, 0.2}, Case{0, 1, 0.0}}) {
        // Clearing the stream makes each case's counts see only its own output.
        oss.str("");
        set_economy(s);
        s.par.tax.adjust_progtax = c.adjust;
        s.par.tax.progtax = c.progtax;
        s.par.tax.ptgap = c.ptgap;
        s.par.tax.lamprog = 123.0;  // whatever an earlier evaluation left
        income_loop_phase(s);
        // With ptgap 0.2 this gives tauprog 0.08 and lamprog 0.9 * 0.8 + 0.2 = 0.92; exact
        // equality holds only if the phase computes the same expressions.
        EXPECT_EQ(s.par.tax.tauprog, 0.1 * (1.0 - c.ptgap));
        EXPECT_EQ(s.par.tax.lamprog, 0.9 * (1.0 - c.ptgap) + c.ptgap);
        if (c.ptgap == 0.0) {
            EXPECT_EQ(s.par.tax.lamprog, 0.9);
        }
        EXPECT_EQ(count(" oldlamprog"), 0);
        EXPECT_EQ(count(" lamprog and lamprog_targ"), 0);
        // Each income-process call prints 11 " progtax is" lines, so 11 means exactly one call.
        EXPECT_EQ(count(" progtax is"), 11);  // one income-process call
        // No Gini search runs here, so both sds keep the economy's values and the flag ends at 0.
        EXPECT_EQ(s.par.sigmau, 0.3);
        EXPECT_EQ(s.par.sigmar, 0.25);
        EXPECT_EQ(s.inc.sigcal_flag, 0);
    }
}

TEST_F(PhaseFixture, ScheduleLines) {
    // The schedule record prints tauprog0, lamprog0 and ptgap; the adjusted record follows with
    // tauprog 0.075 and lamprog 0.9 * 0.75 + 0.25 = 0.925.
    s.par.tax.ptgap = 0.25;
    income_loop_phase(s);
    const auto ls = lines();
    ASSERT_GE(ls.size(), 4u);
    // Text and two numbers on the first line, the third on the next.
    EXPECT_EQ(ls[0], " tauprog0 lamprog0 ptgap  0.100000000000000       0.900000000000000     ");
    EXPECT_EQ(ls[1], "  0.250000000000000     ");
    EXPECT_EQ(ls[2].rfind(" tauprog  lamprog  ptgap", 0), 0u);
    // The label " tauprog  lamprog  ptgap" fills the first 24 columns.
    const auto v = numbers(ls[2], 24);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_DOUBLE_EQ(v[0], 0.1 * 0.75);
    EXPECT_DOUBLE_EQ(v[1], 0.9 * 0.75 + 0.25);
    EXPECT_EQ(ls[3], "  0.250000000000000     ");
}

TEST_F(PhaseFixture, GiniSearchesMeetTheTargets) {
    // Only the urban flag set: both searches still run, urban first.
    s.cal.conds_alt(5) = 1;
    // The flat tax keeps the roots independent of the progressive level.
    s.par.tax.progtax = 0;
    income_loop_phase(s);
    EXPECT_EQ(s.inc.sigcal_flag, 1);
    const double su = s.par.sigmau, sr = s.par.sigmar;
    EXPECT_NE(su, 0.3);
    EXPECT_NE(sr, 0.25);
    // At the roots each type's state-income Gini is on target.
    std::ostringstream o2;
    // A separate State with its own stream lets the check re-run the income process without adding
    // lines to the counted console.
    State t{o2};
    set_economy(t);
    t.par.tax.progtax = 0;
    t.par.sigmau = su;
    t.par.sigmar = sr;
    // In this economy the phase sets these from UTRANSF 0.05, because target type 3 is not the
    // means-tested case.
    t.par.trf.tr = t.par.trf.tu = 0.05;
    // Flag 0 makes incprocess return the urban Gini gap and flag 1 the rural one; a root of each
    // must give a gap near zero.
    t.inc.sigcal_flag = 0;
    EXPECT_NEAR(incprocess(t, su), 0.0, 1e-4);
    t.inc.sigcal_flag = 1;
    EXPECT_NEAR(incprocess(t, sr), 0.0, 1e-4);
    // More than the single direct call was made.
    EXPECT_GT(count(" progtax is"), 11 * 4);
}

TEST_F(PhaseFixture, DampedUpdateSettlesTheLevel) {
    s.par.tax.adjust_progtax = 1;
    s.par.tax.lamprog = 0.9;
    // progressive_tax_loop returns the number of passes it ran.
    const int passes = progressive_tax_loop(s);
    EXPECT_GT(passes, 1);
    EXPECT_LT(passes, 100);
    const taxset& t = s.par.tax;
    // The tolerance is the float 1e-6 widened to double, which differs slightly from the double
    // literal.
    EXPECT_LT(std::fabs(t.oldlamprog - t.lamprog), static_cast<double>(1e-6f));
    // Near the fixed point the level equals its target.
    const double target = 0.9 * std::pow(0.8 / s.istats.MEANINC, -t.tauprog);
    EXPECT_NEAR(t.lamprog, target, 1e-5);
    // Each pass prints one record of each kind and makes one income-process call.
    EXPECT_EQ(count(" oldlamprog,LAMPROG0,ProgTaxMean,MEANINC,TAUPROG"), passes);
    EXPECT_EQ(count(" lamprog and lamprog_targ"), passes);
    EXPECT_EQ(count(" progtax is"), 11 * passes);
    EXPECT_EQ(count(" progressive-tax loop stopped"), 0);
}

TEST_F(PhaseFixture, LaterPassesKeepBothSearchesApart) {
    // A second pass starts after the rural search: its direct call must
    // still take the urban sd, and each search must end at its own root.
    s.par.tax.adjust_progtax = 1;
    s.par.tax.lamprog = 0.9;
    // Setting the rural flag makes each pass end with the rural search, so the next pass starts
    // with the flag at 1.
    s.cal.conds_alt(4) = 1;
    // The second argument caps the loop at two passes.
    const int passes = progressive_tax_loop(s, 2);
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(s.inc.sigcal_flag, 1);
    const double su = s.par.sigmau, sr = s.par.sigmar;
    // Distinct sds show that neither search overwrote the other's result.
    EXPECT_NE(su, sr);
    s.inc.sigcal_flag = 0;
    EXPECT_NEAR(incprocess(s, su), 0.0, 1e-4);
    s.inc.sigcal_flag = 1;
    EXPECT_NEAR(incprocess(s, sr), 0.0, 1e-4);
}

TEST_F(PhaseFixture, EveryPassRebuildsAtTheUrbanSd) {
    // A pass that starts after a rural search (flag left at 1) still hands
    // the direct call the urban sd as the urban sd.
    struct Case {
        int adjust;
    };
    for (const Case c : {Case{0}, Case{1}}) {
        set_economy(s);
        s.par.tax.adjust_progtax = c.adjust;
        s.par.tax.lamprog = 0.9;
        // The flag is preset as a rural search would leave it; the pass must still rebuild at
        // urban sd 0.3 and end with the flag at 0.
        s.inc.sigcal_flag = 1;
        progressive_tax_loop(s);
        EXPECT_EQ(s.par.sigmau, 0.3);
        EXPECT_EQ(s.par.sigmar, 0.25);
        EXPECT_EQ(s.inc.sigcal_flag, 0);
    }
}

TEST_F(PhaseFixture, LoopStopsOnNonFiniteChange) {
    struct Case {
        double ptm;
    };
    // ProgTaxMean 0: the target level is infinite; negative: not a number.
    for (const Case c : {Case{0.0}, Case{-0.5}}) {
        oss.str("");
        set_economy(s);
        s.par.tax.adjust_progtax = 1;
        // With ProgTaxMean 0 the base of the power is 0 and pow(0, -0.1) is infinite; with -0.5 a
        // negative base to a non-integer power gives NaN.
        s.par.tax.ProgTaxMean = c.ptm;
        s.par.tax.lamprog = 0.9;
        const int passes = progressive_tax_loop(s);
        // The loop stops on the first pass instead of running to its limit, and lamprog is left
        // non-finite.
        EXPECT_EQ(passes, 1);
        EXPECT_FALSE(std::isfinite(s.par.tax.lamprog));
        EXPECT_EQ(count(" progressive-tax loop stopped: the change of lamprog is not a finite number"), 1);
    }
}

TEST_F(PhaseFixture, LoopStopsAfterThePassLimit) {
    s.par.tax.adjust_progtax = 1;
    s.par.tax.lamprog = 0.2;  // far from the fixed point
    const int passes = progressive_tax_loop(s, 3);
    EXPECT_EQ(passes, 3);
    // The pass count is printed right-aligned in 12 columns.
    EXPECT_EQ(count(" progressive-tax loop stopped: lamprog not settled after           3 passes"), 1);
}

TEST_F(PhaseFixture, SummariesOfTimeUseAndTaxes) {
    income_loop_phase(s);
    const auto ls = lines();
    const int k = find(" time in the market, time at home");
    ASSERT_GE(k, 0);
    const incproc& ip = s.inc;
    // These are sums weighted by pir and piu over the 11 levels, for market time and for effective
    // labour in the market and at home, the latter scaled by xzptsr.
    double lr = 0, pr = 0, lu = 0, pu = 0, emr = 0, ehr = 0;
    for (int i = 1; i <= 11; ++i) {
        lr += ip.lmr(i) * ip.pir(i);
        pr += ip.pir(i);
        lu += ip.lmu(i) * ip.piu(i);
        pu += ip.piu(i);
        emr += ip.lmr(i) * ip.pir(i) * ip.xzptsr(i);
        ehr += (1.0 - ip.lmr(i)) * ip.xzptsr(i) * ip.pir(i);
    }
    // The label of each summary line takes 6 columns.
    const auto rural = numbers(ls[k + 1], 6);
    ASSERT_EQ(rural.size(), 2u);
    EXPECT_NEAR(rural[0], lr / pr, 1e-14);
    EXPECT_NEAR(rural[1], 1.0 - lr / pr, 1e-14);
    const auto urban = numbers(ls[k + 2], 6);
    EXPECT_NEAR(urban[0], lu / pu, 1e-14);
    // Line k + 5 sits between the effective-labour line and the urban tax heading and is not
    // checked.
    EXPECT_EQ(ls[k + 3], " labor in the market, labor at home");
    const auto eff = numbers(ls[k + 4], 6);
    EXPECT_NEAR(eff[0], emr / pr, 1e-13);
    EXPECT_NEAR(eff[1], ehr / pr, 1e-13);
    EXPECT_EQ(ls[k + 6], " average tax by skill level Urban");
    // 11 average rates, three to a line.
    std::vector<double> avu;
    // Lines k + 7 to k + 10 hold 3, 3, 3 and 2 rates, 11 in all.
    for (int j = 7; j <= 10; ++j) {
        for (double x : numbers(ls[k + j], 0)) avu.push_back(x);
    }
    ASSERT_EQ(avu.size(), 11u);
    for (int i = 1; i <= 11; ++i) EXPECT_NEAR(avu[i - 1], s.sinc.avtaxu(i), 1e-15);
    EXPECT_EQ(ls[k + 11], " average tax by skill level Rural");
    // The rural rates fill lines k + 12 to k + 15, so the nonhom record, matched as printed, comes
    // at k + 16.
    EXPECT_EQ(find(" the valuye of nonhom has to be zero"), k + 16);
}

TEST_F(PhaseFixture, FlatTaxPrintsTheFlatRateAsAverageTax) {
    s.par.tax.progtax = 0;
    income_loop_phase(s);
    for (int i = 1; i <= 11; ++i) {
        // Under the flat tax every level's average rate is the economy's 0.1.
        EXPECT_EQ(s.sinc.avtaxu(i), 0.1);
        EXPECT_EQ(s.sinc.avtaxr(i), 0.1);
    }
}

TEST_F(PhaseFixture, ClosedFormUtilityBuildsNoTable) {
    s.par.nonhom = 1;
    income_loop_phase(s);
    const auto ls = lines();
    const int k = find(" the valuye of nonhom");
    ASSERT_GE(k, 0);
    // The long text wraps; the switch ends the record.
    const std::string tail = ls.back();
    // The record ends with the switch 1 printed in 12 columns.
    EXPECT_EQ(tail.substr(tail.size() - 12), "           1");
    EXPECT_EQ(find(" TOPGRID"), -1);
    EXPECT_EQ(find(" just ran the dpchim"), -1);
    // No table is built and ytotr and ytotu stay empty, but the other arrays the phase fills still
    // take their sizes.
    EXPECT_EQ(s.utab.utab_e.size(), 0);
    EXPECT_EQ(s.sinc.ytotr.size(), 0);
    EXPECT_EQ(s.sinc.ytotu.size(), 0);
    EXPECT_EQ(s.sinc.ymktu.size(), 11);
    EXPECT_EQ(s.urb.optvu.rows(), 24);
    EXPECT_EQ(s.urb.kprimeuold.cols(), 11);
}

TEST_F(PhaseFixture, UtilityTableInvertsExpenditure) {
    income_loop_phase(s);
    const utiltab& u = s.utab;
    EXPECT_EQ(s.sinc.ytotr.size(), 0);
    double kmax = 0.0;
    for (int i = 1; i <= 11; ++i) {
        // topgrid_k is the largest total of other and market income over both types and all 11
        // levels.
        kmax = std::max({kmax, s.sinc.yothr(i) + s.sinc.ymktr(i), s.sinc.yothu(i) + s.sinc.ymktu(i)});
    }
    EXPECT_EQ(u.topgrid_k, kmax);
    EXPECT_NEAR(topgrid_fn(s, u.topexp), 0.0, 1e-6);
    EXPECT_GT(u.topexp, 1.0);
    ASSERT_EQ(u.utab_e.size(), 200);
    EXPECT_EQ(u.utab_e(1), 0.0);
    EXPECT_EQ(u.cx_pts(1), 0.0);
    EXPECT_EQ(u.utab_d(1), 0.0);  // sigut > 1
    // The levels are topexp^((i - 1) / 199) - 1, running evenly in log(1 + e) from 0 at i = 1 to
    // topexp - 1 at i = 200.
    EXPECT_NEAR(u.utab_e(200), u.topexp - 1.0, 1e-12 * u.topexp);
    const double pac = 0.9 * 1.05, sig = 1.5;
    // x(e) is the total the table pairs with level e; pac uses the economy's 0.9 and 1.05, and sig
    // is sigut.
    auto x = [&](double e) { return std::pow(pac, (sig - 1.0) / sig) * std::pow(e, 1.0 / sig) + 0.7 * e; };
    for (int i = 2; i <= 200; ++i) {
        EXPECT_LT(u.utab_e(i - 1), u.utab_e(i));
        EXPECT_LT(u.cx_pts(i - 1), u.cx_pts(i));
        const double e = u.utab_e(i);
        EXPECT_NEAR(u.cx_pts(i), x(e), 1e-12 * x(e));
        const double h = 1e-6 * e;
        // utab_d is the slope of e against x, checked by a central difference with step 1e-6 * e.
        EXPECT_NEAR(u.utab_d(i), 2 * h / (x(e + h) - x(e - h)), 1e-6 * u.utab_d(i));
        EXPECT_NEAR(std::log1p(u.utab_e(i)), std::log(u.topexp) / 199 * (i - 1), 1e-12);
    }
    const int k = find(" TOPGRID,BOTGRID");
    ASSERT_GE(k, 0);
    const auto ls = lines();
    // The label takes 16 columns; the numbers are 0 and topexp, and the first is printed in E
    // format.
    const auto v17 = numbers(ls[k], 16);
    ASSERT_EQ(v17.size(), 2u);
    EXPECT_EQ(v17[0], 0.0);
    EXPECT_NEAR(v17[1], u.topexp, 1e-13 * u.topexp);
    EXPECT_EQ(ls[k].substr(16, 24), "  0.000000000000000E+000");
    EXPECT_EQ(ls[k + 1].rfind(" TOPGRID, BOTGRID:", 0), 0u);
    EXPECT_EQ(ls[k + 2].rfind(" TOPC   , BOTC   :", 0), 0u);
    EXPECT_EQ(ls[k + 3], " just ran the dpchim on nk2pts and cx_pts");
}

TEST_F(PhaseFixture, FirstSlopeDependsOnCurvature) {
    struct Case {
        double sigut, expected;
    };
    for (const Case c : {Case{1.5, 0.0}, Case{1.0, 1.0 / (1.0 + 0.3 + 0.4)}, Case{0.8, 1.0 / (0.3 + 0.4)}}) {
        set_economy(s);
        s.par.sigut = c.sigut;
        // The largest total is 2 + 1 = 3, beating the rural 1.5.
        s.sinc.yothu.assign(11, 2.0);
        s.sinc.ymktu.assign(11, 1.0);
        s.sinc.yothr.assign(11, 1.0);
        s.sinc.ymktr.assign(11, 0.5);
        build_utility_table(s);
        EXPECT_EQ(s.utab.topgrid_k, 3.0);
        // At e = 0 the e^(1/sig) term has infinite slope when sigut > 1, giving 0; at sigut 1 the
        // slope of x is 1 + 0.7; below 1 it is 0.7 alone.
        EXPECT_DOUBLE_EQ(s.utab.utab_d(1), c.expected) << c.sigut;
    }
}

TEST_F(PhaseFixture, IncomeThatIsNotANumberIsPassedOver) {
    s.sinc.yothu.assign(11, 0.5);
    s.sinc.ymktu.assign(11, 1.0);
    s.sinc.yothr.assign(11, 0.2);
    s.sinc.ymktr.assign(11, 0.3);
    s.sinc.ymktu(4) = 2.0;
    // NaN totals are passed over, so the maximum is urban level 4 at 0.5 + 2 = 2.5 rather than
    // NaN.
    s.sinc.ymktu(7) = std::nan("");
    s.sinc.yothr(1) = std::nan("");
    build_utility_table(s);
    EXPECT_EQ(s.utab.topgrid_k, 2.5);
}

TEST_F(PhaseFixture, TopLevelAtOrBelowOneStillBuildsTheFormulas) {
    // Incomes so small that the top level is below 1: the levels fall from 0,
    // the food quantity is undefined at them, and nothing stops.
    s.sinc.yothu.assign(11, 0.05);
    s.sinc.ymktu.assign(11, 0.0);
    s.sinc.yothr.assign(11, 0.05);
    s.sinc.ymktr.assign(11, 0.0);
    // Here the largest total is 0.05, and the searched topexp lies between 0 and 1.
    build_utility_table(s);
    const utiltab& u = s.utab;
    EXPECT_LT(u.topexp, 1.0);
    EXPECT_GT(u.topexp, 0.0);
    EXPECT_EQ(u.utab_e(1), 0.0);
    EXPECT_EQ(u.cx_pts(1), 0.0);
    EXPECT_NEAR(u.utab_e(200), u.topexp - 1.0, 1e-15);
    for (int i = 2; i <= 200; ++i) {
        // Since log(topexp) < 0, the levels fall below 0, and e^(1/sig) of a negative level is
        // NaN.
        EXPECT_LT(u.utab_e(i), u.utab_e(i - 1));
        EXPECT_TRUE(std::isnan(u.cx_pts(i)));
    }
    // The dpchim record is still printed, as the last console line.
    EXPECT_EQ(find(" just ran the dpchim on nk2pts and cx_pts"), static_cast<int>(lines().size()) - 1);
}

}  // namespace
}  // namespace oilgem
