// GDP by value added, by factor income and by expenditure: the three
// totals, the national-accounts vector, which inputs reach which of its
// elements, and the console tables.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/gdp.hpp"
#include "model_test_support.hpp"

namespace oilgem {
namespace {

using testing_model::console_lines;
using testing_model::Draws;
using testing_model::halve_the_unit_of_account;
using testing_model::kNaN;
using testing_model::num;

// A small economy whose accounts are set by hand; the hand-derived values
// of every item are in the tests below.
void set_economy(State& s) {
    // Most inputs are powers of two or short binary fractions, so the hand sums in the tests are
    // exact or off only in the last bits.
    auto& p = s.par;
    p.muu = 0.5;
    p.mur = 0.25;
    p.muf = 0.25;
    p.za = 2;
    p.tax.taua = 0.125;
    p.tax.taum = 0.25;
    p.tax.taui = 0.5;
    p.oil.oilgovshare = 0.25;
    p.oil.YSTARO = 8;
    p.oil.LSTARO = 2;
    p.oil.KSTARO = 4;
    p.oil.OPO = 0.5;
    p.pub.deltapub = 0.125;
    p.pub.deltapubm = 0.25;
    s.pr.pa = 2;
    s.pr.ps = 1.5;
    s.pr.w = 2;
    s.pr.wf = 1;
    s.pr.re = 0.125;
    s.pr.erate = 2;

    s.stat.ya_inf = 4;
    s.stat.aggsvcu = 2;
    s.agg.agglaf = 1;
    s.agg.agglcf = 3;
    s.agg.aggkpu = 8;
    s.agg.aggkpr = 4;
    s.agg.aggkpf = 16;
    s.pool.commodity_exports = 8;

    // These are the results the accounts phases leave. output 50 reaches only the infrastructure
    // element and the printed output line.
    auto& n = s.nat;
    n.manufacture = 16;
    n.agghm = 4;
    n.aggkm = 32;
    n.output = 50;
    n.pconsf = 10;
    n.personal_cons = 20;
    n.aggcm = 6;
    n.food_imports = 1;
    n.food_exports = 0;

    auto& g = s.gov;
    g.SupplyGov = 4;
    g.ypub_manu = 2;
    g.kpub = 8;
    g.kpubm = 4;
    g.govdebt = 4;
    g.govprofit = 1.5;
    g.govprofit_manu = 0;
    g.vattax0 = 3;
    g.businesstax = 1;
    g.tradetar = 0.5;
    g.govcons = 2;
}

// run computes the three ways, flushes s.out and returns the console split into lines.
struct Gdp : ::testing::Test {
    std::ostringstream oss;
    State s{oss};

    void SetUp() override { set_economy(s); }

    std::vector<std::string> run() {
        gdp_three_ways(s);
        s.out.flush();
        return console_lines(oss.str());
    }
};

// Hand-derived: compensation 2*4 + 1*0.25*4 = 9; public capital 1 + 1;
// private capital (0.125 + 0.06)*32 + 0.06*0.25*16 = 6.16; large farms
// 0.25*10; surplus 1.5 + 0; proprietors 1.5*0.5*2 + 2*0.25*4 = 3.5; taxes
// 3 + 1 + 0.5; foreign oil share less oil wages 0.75*8 - 2 = 4.
TEST_F(Gdp, FactorIncomeCountsOneWageBillAndTheOilCompaniesShare) {
    run();
    // The console prints 9 on each of the four compensation lines, yet this total counts the 9
    // only once.
    EXPECT_NEAR(s.nat.gdp_factor, 9 + 2 + 6.16 + 2.5 + 1.5 + 3.5 + 4.5 + 4, 1e-12);
}

// Expenditure: 20 + 2*1.25 + (8 - 1*2*1.125) + (1 + 1 + 1.92 + 0.24)
// + (16 + 2 - 6 - 2)*1.25.
TEST_F(Gdp, ExpenditureAddsTheFiveItems) {
    run();
    // The items are, in order, personal consumption, government consumption, net food trade,
    // capital formation and net manufacturing exports.
    EXPECT_NEAR(s.nat.gdp_expend, 20 + 2.5 + 5.75 + 4.16 + 12.5, 1e-12);
}

// Value added: industries 2.25 + 1.125 + 12 + 1.5 + 20 + 6 + 2 = 44.875;
// oil kept at home 1*2 + 0.25*8 = 4; rent abroad (32 + 4 - 4 - 1)*0.125;
// depreciation 4.16; net indirect taxes 4.
TEST_F(Gdp, ValueAddedNetsRentAbroadDepreciationAndIndirectTaxes) {
    run();
    EXPECT_NEAR(s.nat.gdp_va, 44.875 + 4 - 3.875 - 4.16 - 4, 1e-12);
}

// Layout: 1–12 are the value-added items, 13 their sum (gdp_va), 14 the taxes, 15 gdp_factor,
// 16–20 the expenditure items, and 21 their sum.
TEST_F(Gdp, AccountVectorHoldsTheItemsOfTheThreeMethods) {
    run();
    const std::vector<double> expected = {
        2.25,    // (1 + 0.125)*2*0.25*4
        1.125,   // (1 + 0.125)*2*0.25*2*1^0.63
        12,      // (1 + 0.5)*8: grossed up by taui
        1.5,     // 1.5*0.5*2
        20,      // 1.25*16
        6,       // 1.5*4
        2,       // public manufacturing
        4,       // oil wages 2 + government's oil share 2
        -3.875,  // rent abroad
        -4.16,   // depreciation
        0,       // infrastructure
        -4,      // net indirect taxes
        36.84,   // sum of 1-12
        4.5,     // 3 + 1 + 0.5
        33.16,   // gdp_factor
        20,      // personal consumption
        2.5,     // 2*1.25
        5.75,    // 8 + (0 - 1)*2*1.125
        4.16,    // capital formation
        12.5,    // (16 + 2 - 6 - 2)*1.25
        44.91};  // gdp_expend
    ASSERT_EQ(s.rep.gdp_account.size(), 21);
    for (int k = 1; k <= 21; ++k)
        EXPECT_NEAR(s.rep.gdp_account(k), expected[static_cast<std::size_t>(k - 1)], 1e-12) << "element " << k;
    // Element 13 need match gdp_va only to 1e-12, while 15 and 21 must be the very doubles stored
    // as the totals.
    EXPECT_NEAR(s.rep.gdp_account(13), s.nat.gdp_va, 1e-12);
    EXPECT_EQ(s.rep.gdp_account(15), s.nat.gdp_factor);
    EXPECT_EQ(s.rep.gdp_account(21), s.nat.gdp_expend);
    // The infrastructure element is a negated zero.
    EXPECT_TRUE(std::signbit(s.rep.gdp_account(11)));
}

TEST_F(Gdp, WithoutFoodTradeTheTradeElementIsTheCommodity) {
    s.nat.food_imports = 0;
    run();
    // With no food imports the trade term is just the commodity exports, 8, with no import value
    // subtracted.
    EXPECT_EQ(s.rep.gdp_account(18), 8.0);
}

// Which elements of the vector an input reaches: a NaN put into one input
// must show in exactly these elements.
struct Reach {
    // The input's name for failure messages, a setter that puts NaN into it, and the element
    // numbers that must turn NaN.
    const char* input;
    std::function<void(State&)> poison;
    std::set<int> elements;
};

// NaN carries through any arithmetic, so the NaN elements are exactly those whose formulas read
// the input. OPO and KSTARO reach none of the 21 elements. agglcf, agghm, pconsf, the two
// surpluses and w reach only gdp_factor, through items that have no element of their own.
TEST_F(Gdp, EachInputReachesExactlyItsElements) {
    const std::vector<Reach> cases = {
        {"ya_inf", [](State& t) { t.stat.ya_inf = kNaN; }, {1, 13, 15}},
        {"agglaf", [](State& t) { t.agg.agglaf = kNaN; }, {2, 13, 15}},
        {"agglcf", [](State& t) { t.agg.agglcf = kNaN; }, {15}},
        {"commodity_exports", [](State& t) { t.pool.commodity_exports = kNaN; }, {3, 13, 18, 21}},
        {"aggsvcu", [](State& t) { t.stat.aggsvcu = kNaN; }, {4, 13, 15}},
        {"manufacture", [](State& t) { t.nat.manufacture = kNaN; }, {5, 13, 20, 21}},
        {"SupplyGov", [](State& t) { t.gov.SupplyGov = kNaN; }, {6, 13}},
        {"ypub_manu", [](State& t) { t.gov.ypub_manu = kNaN; }, {7, 13, 20, 21}},
        {"LSTARO", [](State& t) { t.par.oil.LSTARO = kNaN; }, {8, 13, 15}},
        {"YSTARO", [](State& t) { t.par.oil.YSTARO = kNaN; }, {8, 13, 15}},
        {"OPO", [](State& t) { t.par.oil.OPO = kNaN; }, {}},
        {"KSTARO", [](State& t) { t.par.oil.KSTARO = kNaN; }, {}},
        {"govdebt", [](State& t) { t.gov.govdebt = kNaN; }, {9, 13}},
        {"aggkpu", [](State& t) { t.agg.aggkpu = kNaN; }, {9, 13}},
        {"re", [](State& t) { t.pr.re = kNaN; }, {9, 13, 15}},
        {"aggkm", [](State& t) { t.nat.aggkm = kNaN; }, {9, 10, 13, 15, 19, 21}},
        {"kpubm", [](State& t) { t.gov.kpubm = kNaN; }, {10, 13, 15, 19, 21}},
        {"aggkpf", [](State& t) { t.agg.aggkpf = kNaN; }, {10, 13, 15, 19, 21}},
        {"output", [](State& t) { t.nat.output = kNaN; }, {11, 13}},
        {"vattax0", [](State& t) { t.gov.vattax0 = kNaN; }, {12, 13, 14, 15}},
        {"tradetar", [](State& t) { t.gov.tradetar = kNaN; }, {14, 15}},
        {"agghm", [](State& t) { t.nat.agghm = kNaN; }, {15}},
        {"pconsf", [](State& t) { t.nat.pconsf = kNaN; }, {15}},
        {"govprofit", [](State& t) { t.gov.govprofit = kNaN; }, {15}},
        {"govprofit_manu", [](State& t) { t.gov.govprofit_manu = kNaN; }, {15}},
        {"w", [](State& t) { t.pr.w = kNaN; }, {15}},
        {"personal_cons", [](State& t) { t.nat.personal_cons = kNaN; }, {16, 21}},
        {"govcons", [](State& t) { t.gov.govcons = kNaN; }, {17, 20, 21}},
        {"food_imports", [](State& t) { t.nat.food_imports = kNaN; }, {18, 21}},
        {"aggcm", [](State& t) { t.nat.aggcm = kNaN; }, {20, 21}},
        {"taui", [](State& t) { t.par.tax.taui = kNaN; }, {3, 13}},
        {"taum", [](State& t) { t.par.tax.taum = kNaN; }, {5, 13, 17, 20, 21}},
        {"taua", [](State& t) { t.par.tax.taua = kNaN; }, {1, 2, 13, 18, 21}},
        {"pa", [](State& t) { t.pr.pa = kNaN; }, {1, 2, 13, 15, 18, 21}},
        {"ps", [](State& t) { t.pr.ps = kNaN; }, {4, 6, 13, 15}},
        {"oilgovshare", [](State& t) { t.par.oil.oilgovshare = kNaN; }, {8, 13, 15}},
    };
    // Each case builds a fresh State and console, so a NaN from one case cannot reach the next.
    for (const Reach& c : cases) {
        std::ostringstream o;
        State t{o};
        set_economy(t);
        c.poison(t);
        gdp_three_ways(t);
        for (int k = 1; k <= 21; ++k)
            EXPECT_EQ(std::isnan(t.rep.gdp_account(k)), c.elements.count(k) == 1)
                << c.input << " at element " << k;
    }
}

// The separator is a blank and 78 '=' signs. num(x) gives a number field, and a label follows it
// on the same line unless it is too long, as the comment inside the table says.
TEST_F(Gdp, ConsoleTablesInOrder) {
    const auto lines = run();
    const std::string sep = " " + std::string(78, '=');
    const std::vector<std::string> expected = {
        sep,
        " VALUE ADDED METHOD, INDUSTRIES UNDER CONTROL OF NATIONALS",
        sep,
        " GDP Via Value Added Method",
        sep,
        num(2.25) + "Gross informal agro sector revenue plus VAT",
        num(1.125) + "Gross large farm food revenue plus VAT",
        num(12) + "Gross large farm commodity export revenue",
        num(1.5) + "Informal service sector revenue",
        num(20) + "Private manufacturing output plus VAT",
        num(6) + "public service sector output",
        num(2) + "public manufacture sector output",
        num(8) + "oil output (in units of manu)",
        sep,
        // Labels longer than 56 characters start the next line; one longer
        // than a whole line is cut after 79 characters.
        num(-2),
        " +Net factor income from abroad(i.e. net profit of oil companies)",
        num(-2),
        " +Net factor income from abroad(i.e. minus payment to foreign oil capital)",
        num(-3.875),
        " +Net factor income from abroad (payment to foreign capital rental (includes int",
        " erest on GovDebt))",
        num(-2.16),
        " -Depreciation (capital of large farm, of govt enterprises, manufacturing firm)",
        num(-2) + "-Depreciation (govt svc, govt manufacturing firm)",
        num(-0.0) + "-Depreciation (public infrastructure)",
        num(-4),
        " -Net Indirect Taxes: (VAT, CRT and NOT trade tariffs (?) or Oil Royalties)",
        sep,
        " OUTPUT VALUE ADDED" + num(50) + num(36.84),
        sep,
        " GDP Factor Income",
        sep,
        num(9) + " compensation of rural farm employees",
        num(9) + " compensation of rural oil employees",
        num(9) + " compensation of urban formal private employees",
        num(9) + " compensation of urban formal public employees",
        num(2) + "govt. payment to capital",
        num(6.16) + "private payment to capital",
        num(2.5) + "private corp profits (large farms)",
        num(1.5) + "public svc. enterprise surplus",
        num(0) + "public manu. enterprise surplus",
        num(3.5) + "proprietors income",
        num(4.5) + "taxes, production, sales (VAT) and imports",
        " OUTPUT FACTOR INCO" + num(33.16),
        num(2) + "profit foreign oil",
        num(20) + "personal consumption",
        num(2.5) + "government consumption",
        num(5.75) + "net exports processed food and food",
        num(4.16) + "capital formation",
        num(12.5) + "net export manufacture",
        " OUTPUT EXPENDITURE" + num(44.91),
        sep,
        sep,
        sep,
    };
    // The sizes are checked first, so a missing or extra line fails before lines are compared
    // position by position.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

// Economies whose inputs are drawn with full mantissas and magnitudes
// from 0.01 to 1000 (shares and rates below 1).
void set_untidy_economy(State& s, Draws& r) {
    // Starts from the hand economy, then redraws every input. Rates are drawn for shares and
    // rates, amounts for the rest.
    set_economy(s);
    auto& p = s.par;
    auto& n = s.nat;
    auto& g = s.gov;
    r.rates({&p.muu, &p.mur, &p.muf});
    r.amounts({&p.za});
    r.rates({&p.tax.taua, &p.tax.taum, &p.tax.taui, &p.oil.oilgovshare});
    r.amounts({&p.oil.YSTARO, &p.oil.LSTARO, &p.oil.KSTARO});
    r.rates({&p.oil.OPO, &p.pub.deltapub, &p.pub.deltapubm});
    r.amounts({&s.pr.pa, &s.pr.ps, &s.pr.w, &s.pr.wf});
    r.rates({&s.pr.re});
    r.amounts({&s.stat.ya_inf, &s.stat.aggsvcu, &s.agg.agglaf, &s.agg.agglcf, &s.agg.aggkpu, &s.agg.aggkpr,
               &s.agg.aggkpf, &s.pool.commodity_exports});
    r.amounts({&n.manufacture, &n.agghm, &n.aggkm, &n.output, &n.pconsf, &n.personal_cons, &n.aggcm,
               &n.food_imports, &n.food_exports});
    r.amounts({&g.SupplyGov, &g.ypub_manu, &g.kpub, &g.kpubm, &g.govdebt, &g.govprofit, &g.govprofit_manu,
               &g.vattax0, &g.businesstax, &g.tradetar, &g.govcons});
}

// Every item of the three methods is a value in money, so halving the unit
// of account doubles every element of the vector and the three totals.
// Doubling is exact in floating point: an item that misses its price, or
// counts one twice, or adds a constant, does not double bit for bit.
TEST(GdpProperties, ValuesDoubleWhenTheUnitOfAccountIsHalved) {
    // A fixed seed makes the 100 draws repeat from run to run. The loop stops after the first
    // failing draw to keep the output short.
    Draws r{20240611};
    for (int draw = 1; draw <= 100 && !::testing::Test::HasFailure(); ++draw) {
        SCOPED_TRACE("economy drawn " + std::to_string(draw));
        std::ostringstream o;
        State s{o};
        set_untidy_economy(s, r);
        gdp_three_ways(s);
        // The vector is copied, because the second evaluation overwrites it.
        const Vec before = s.rep.gdp_account;
        const double va = s.nat.gdp_va, factor = s.nat.gdp_factor, expend = s.nat.gdp_expend;

        halve_the_unit_of_account(s);
        gdp_three_ways(s);
        // The check is exact equality: doubling a double is exact, so any item that is not a pure
        // money value breaks it.
        for (int k = 1; k <= 21; ++k) EXPECT_EQ(s.rep.gdp_account(k), 2 * before(k)) << "element " << k;
        EXPECT_EQ(s.nat.gdp_va, 2 * va);
        EXPECT_EQ(s.nat.gdp_factor, 2 * factor);
        EXPECT_EQ(s.nat.gdp_expend, 2 * expend);
    }
}

// The vector's totals are the sums of their items (up to rounding: each
// total adds its terms in its own order).
TEST(GdpProperties, TotalsAreTheSumsOfTheirItems) {
    // Its own seed keeps these draws independent of the doubling test. The tolerance is 1e-14
    // times the sum of the absolute values of the items, to allow for additions done in another
    // order.
    Draws r{20240613};
    for (int draw = 1; draw <= 20; ++draw) {
        std::ostringstream o;
        State s{o};
        set_untidy_economy(s, r);
        gdp_three_ways(s);
        const Vec& v = s.rep.gdp_account;
        double va = 0, expend = 0, scale = 0;
        // Only 13 and 21 are rebuilt here. The factor-income total also has items, such as
        // compensation, with no element of their own.
        for (int k = 1; k <= 12; ++k) va += v(k), scale += std::fabs(v(k));
        for (int k = 16; k <= 20; ++k) expend += v(k), scale += std::fabs(v(k));
        EXPECT_NEAR(v(13), va, 1e-14 * scale) << "draw " << draw;
        EXPECT_NEAR(s.nat.gdp_va, va, 1e-14 * scale) << "draw " << draw;
        EXPECT_NEAR(v(21), expend, 1e-14 * scale) << "draw " << draw;
    }
}

// A second call writes the vector anew from the changed inputs: element 16 becomes 30, the taxes 5
// + 1 + 0.5 = 6.5, and net indirect taxes -(5 + 1) = -6.
TEST_F(Gdp, ReplacesThePreviousEvaluationsVector) {
    run();
    s.nat.personal_cons = 30;
    s.gov.vattax0 = 5;
    gdp_three_ways(s);
    EXPECT_EQ(s.rep.gdp_account(16), 30.0);
    EXPECT_NEAR(s.rep.gdp_account(14), 6.5, 1e-15);
    EXPECT_NEAR(s.rep.gdp_account(12), -6, 1e-15);
}

}  // namespace
}  // namespace oilgem
