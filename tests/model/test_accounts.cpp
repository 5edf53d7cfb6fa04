// The public enterprises' accounts and the national accounts with the
// government budget, on a small hand-set economy whose accounts are worked
// out by hand below.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/accounts.hpp"
#include "model_test_support.hpp"
#include "state/state.hpp"

namespace oilgem {
namespace {

using testing_model::console_lines;
using testing_model::rec;

std::vector<std::string> tokens(const std::string& line) {
    std::istringstream is(line);
    std::vector<std::string> v;
    for (std::string w; is >> w;) v.push_back(w);
    return v;
}

bool as_number(const std::string& tok, double& x) {
    char* end = nullptr;
    x = std::strtod(tok.c_str(), &end);
    return end != tok.c_str() && *end == '\0';
}

// Compares two transcripts line by line: same line widths, same texts, and
// numbers equal to a relative 1e-12 (the expected values are worked out in
// other arrangements than the code's, so the last printed digit may differ).
void expect_same_transcript(const std::string& got, const std::string& want) {
    const auto g = console_lines(got), w = console_lines(want);
    ASSERT_EQ(g.size(), w.size()) << got;
    for (std::size_t i = 0; i < g.size(); ++i) {
        EXPECT_EQ(g[i].size(), w[i].size()) << "line " << i + 1 << "\n" << g[i] << "\n" << w[i];
        const auto gt = tokens(g[i]), wt = tokens(w[i]);
        ASSERT_EQ(gt.size(), wt.size()) << "line " << i + 1 << "\n" << g[i] << "\n" << w[i];
        for (std::size_t k = 0; k < gt.size(); ++k) {
            double a, b;
            if (as_number(wt[k], b) && as_number(gt[k], a)) {
                if (std::isnan(b)) { EXPECT_TRUE(std::isnan(a)) << g[i]; continue; }
                if (std::isinf(b)) { EXPECT_EQ(a, b) << g[i]; continue; }
                EXPECT_NEAR(a, b, 1e-12 * std::fmax(1.0, std::fabs(b))) << "line " << i + 1 << "\n" << g[i] << "\n" << w[i];
            } else {
                EXPECT_EQ(gt[k], wt[k]) << "line " << i + 1;
            }
        }
    }
}

// A hand-set economy; the hand-worked accounts are in the tests.
struct Accounts : ::testing::Test {
    std::ostringstream oss;
    State s{oss};

    void SetUp() override {
        auto& p = s.par;
        p.muu = 0.5; p.mur = 0.4; p.muf = 0.1;
        s.pr.pa = 2.0; s.pr.ps = 1.5; s.pr.w = 1.2; s.pr.wf = 0.8; s.pr.re = 0.05;
        p.tax.taua = 0.1; p.tax.taum = 0.2; p.tax.tauw = 0.15; p.tax.taui = 0.25;
        p.tax.tau7 = 0.3; p.tax.tau8 = 0.05;
        p.tax.progtax = 0;
        p.GovdebtToGDP = 0.4;
        p.oil.oilgovshare = 0.6;
        p.oil.YSTARO = 0.5;
        p.educ_cost_r = 0.01; p.educ_cost_u = 0.02;
        p.pub.deltapub = 0.05; p.pub.deltapubm = 0.08;
        p.zm = 1.3;
        p.ifoodimp = 1; p.food_elast = 2.0; p.ivec75 = 1.0;
        s.cal.conds_alt.fill(0);
        s.cal.calidata.assign(37, 0.0);

        auto& a = s.agg;
        a.aggcau = 1.0; a.aggcsu = 0.5; a.aggcmu = 0.8; a.aggkpu = 2.0; a.aggwu = 1.5;
        a.aggcar = 0.9; a.aggcsr = 0.2; a.aggcmr = 0.4; a.aggkpr = 1.0; a.aggwr = 0.7;
        a.aggcaf = 1.5; a.aggcsf = 1.0; a.aggcmf = 2.0; a.aggkpf = 10.0; a.ycom_f = 0.3; a.aggtf = 0.4;
        s.stat.aggsvcu = 0.6; s.stat.aggeubar = 1.1; s.stat.aggerbar = 0.9;
        s.stat.progtaxu = 0.3; s.stat.progtaxr = 0.1;

        // As the household phase and the oil sector leave them:
        // pa*ya_total + ycom_f + ps*muu*aggsvcu + YSTARO = 2.4 + 0.3 + 0.45 + 0.5.
        s.pool.ya_total = 1.2;
        s.pool.commodity_exports = 0.3;
        s.pool.efftransfers = 0.05;
        s.pool.privoutput = 3.65;

        // The formal block's results.
        s.gov.SupplyGov = 0.4; s.gov.hpub_svc = 0.2; s.gov.kpub = 1.0;
        s.gov.ypub_manu = 0.3; s.gov.hpub_manu = 0.1; s.gov.kpubm = 0.5;
        s.nat.manufacture = 0.9; s.nat.agghm = 0.35; s.nat.aggkm = 0.6;
    }

    void run_both() {
        public_enterprise_accounts(s);
        national_accounts(s);
    }

    // Budget identity: receipts equal spending plus the closing item.
    void expect_budget_closes() const {
        const auto& g = s.gov;
        const double receipts = g.govprofit + g.govprofit_manu + g.aggtax + g.tradetar;
        const double spending = g.govex + g.govinv + g.govcons;
        EXPECT_NEAR(receipts, spending, 1e-12 * std::fmax(1.0, std::fabs(receipts)));
    }
};

constexpr double kTol = 1e-12;

TEST_F(Accounts, PublicEnterprisesOutputAndDebt) {
    public_enterprise_accounts(s);
    // (1.5*0.4 - 1.2*0.2 - 0.05*1) + (0.3 - 1.2*0.1 - 0.08*0.5) = 0.31 + 0.14
    EXPECT_NEAR(s.gov.govprofit, 0.45, kTol);
    EXPECT_NEAR(s.pool.privoutput, 4.55, kTol);  // manufacturing added
    EXPECT_NEAR(s.nat.output, 5.45, kTol);       // + 1.5*0.4 + 0.3
    EXPECT_NEAR(s.gov.govdebt, 2.18, kTol);
    EXPECT_TRUE(oss.str().empty());
}

TEST_F(Accounts, HandWorkedAccountsOfTheFlatTaxEconomy) {
    run_both();
    const auto& n = s.nat;
    const auto& g = s.gov;
    const double fi = (2.0 / 1.3) * (2.0 / 1.3);  // (pa/(ivec75 (1 + tau7)))^2

    EXPECT_NEAR(n.food_imports, fi, kTol);
    EXPECT_EQ(n.food_exports, 0.0);
    EXPECT_EQ(s.par.ivec75, 1.0);

    const std::vector<double> sectout{1.2, 0.7, 1.2, 0.5, 0.3};
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(s.rep.sectout(i), sectout[i - 1], kTol) << i;

    EXPECT_NEAR(n.aggca, 1.01, kTol);
    EXPECT_NEAR(n.aggcm, 0.76, kTol);
    EXPECT_NEAR(n.PrivateDemand, 0.43, kTol);
    EXPECT_NEAR(n.pconsu, 3.91, kTol);
    EXPECT_NEAR(n.pconsr, 2.76, kTol);
    EXPECT_NEAR(n.pconsf, 7.2, kTol);
    EXPECT_NEAR(n.personal_cons, 3.779, kTol);

    EXPECT_NEAR(g.govinv, 0.09, kTol);
    EXPECT_NEAR(n.capform, 0.234, kTol);  // 0.06*(1 + 0.4 + 1) + 0.09

    EXPECT_NEAR(g.personaltax, 0.1545, kTol);  // 0.15*(0.75 + 0.28)
    EXPECT_NEAR(s.stat.progtaxu, 0.225, kTol);
    EXPECT_NEAR(s.stat.progtaxr, 0.105, kTol);

    EXPECT_NEAR(g.vattax0, 0.354, kTol);      // 0.1*2*1.01 + 0.2*0.76
    EXPECT_NEAR(g.businesstax, 0.265, kTol);  // 0.1*0.4 + 0.25*0.9
    EXPECT_NEAR(g.tradetar, 0.3 * fi, kTol);
    EXPECT_NEAR(g.aggtax, 1.0735, kTol);      // + 0.1545 + 0.6*0.5
    EXPECT_NEAR(g.govex, 0.189, kTol);        // 0.05 + 5.45*0.4*0.05 + 0.03
    EXPECT_NEAR(g.govcons, 0.45 + 1.0735 + 0.3 * fi - 0.189 - 0.09, kTol);
    EXPECT_EQ(g.govprofit_manu, 0.0);
    EXPECT_EQ(g.govother, 0.0);

    const double netexp = 0.9 + 0.3 - 0.76 + 0.3 - 2.0 * fi - g.govcons;
    EXPECT_NEAR(n.netexp, netexp, kTol);
    EXPECT_NEAR(n.gdp, 3.779 + 0.234 + 1.0735 - 0.189 + netexp, kTol);
    expect_budget_closes();
}

// Relations that must hold between the accounts whatever the numbers, on
// inputs without round values: the world food price solved for the import
// share hits it, debt is its ratio to output, consumption and VAT are the
// economy-wide quantities valued at consumer prices, output is the sum of
// the sectors' values and the budget closes.
TEST_F(Accounts, IdentitiesOfAnEconomyWithoutRoundNumbers) {
    auto& p = s.par;
    auto& a = s.agg;
    p.muu = 0.61; p.mur = 0.29; p.muf = 0.1;
    s.pr.pa = 1.22; s.pr.ps = 1.14; s.pr.w = 1.18; s.pr.re = 0.06;
    p.tax.taua = 0.06; p.tax.taum = 0.11; p.tax.tauw = 0.15; p.tax.tau7 = 0.28; p.tax.tau8 = 0.07;
    p.GovdebtToGDP = 0.21;
    p.infra.infrainv(1) = 0.013; p.infra.infrainv(2) = 0.029; p.infra.infrainv(3) = 0.031;
    a.aggcau = 1.74; a.aggcar = 1.31; a.aggcaf = 0.52; a.aggcmu = 0.32; a.aggcmr = 1.93; a.aggcmf = 1.81;
    a.aggcsu = 0.35; a.aggcsr = 0.22; a.aggcsf = 0.48;
    a.aggkpu = 2.21; a.aggkpr = 1.23; a.aggkpf = 8.9; a.aggwu = 1.43; a.aggwr = 1.95;
    s.pool.privoutput = s.pr.pa * s.pool.ya_total + a.ycom_f + s.pr.ps * p.muu * s.stat.aggsvcu + p.oil.YSTARO;
    s.cal.conds_alt(slot::food_imports) = 1;
    s.cal.calidata(slot::food_imports) = 0.07;
    p.food_elast = 1.8;
    run_both();

    const auto& n = s.nat;
    const auto& g = s.gov;
    const double pa = s.pr.pa, ps = s.pr.ps, taua = p.tax.taua, taum = p.tax.taum;
    const auto near = [](double got, double want) {
        EXPECT_NEAR(got, want, 1e-13 * std::fmax(1.0, std::fabs(want)));
    };
    near(pa * n.food_imports / n.output, 0.07);
    near(g.govdebt / n.output, 0.21);
    near(n.personal_cons, pa * (1 + taua) * n.aggca + (1 + taum) * n.aggcm + ps * n.PrivateDemand);
    near(g.vattax0, taua * pa * n.aggca + taum * n.aggcm);
    const auto& out = s.rep.sectout;
    near(n.output, pa * out(1) + ps * out(2) + out(3) + out(4) + out(5));
    near(g.govinv, 0.05 + 0.04 + 0.013 + 0.029 + 0.031);
    near(n.capform - g.govinv, 0.06 * (0.61 * 2.21 + 0.29 * 1.23 + 0.1 * 8.9));
    expect_budget_closes();
}

// The whole console transcript of the two steps, flat and progressive.
TEST_F(Accounts, ConsoleTranscript) {
    for (int progtax : {0, 1}) {
        SCOPED_TRACE(progtax);
        SetUp();
        oss.str("");
        s.par.tax.progtax = progtax;
        run_both();

        const double fi = (2.0 / 1.3) * (2.0 / 1.3);
        const double output = 5.45;
        const double kratio = 0.35 / 0.6;
        const double rnow = 0.75 * 1.3 * 0.37 * std::pow(kratio, 0.63);
        const double rstar =
            0.37 * std::pow(0.75 * 1.3, 1 / 0.37) * std::pow(0.63 / 1.2, 0.63 / 0.37) - 0.06;
        const double personaltax = progtax == 0 ? 0.1545 : 0.19;  // 0.5*0.3 + 0.4*0.1
        const double aggtax = 0.354 + personaltax + 0.265 + 0.3;
        const double govcons = 0.45 + aggtax + 0.3 * fi - 0.189 - 0.09;
        const std::string d19(19, '-'), d106(106, '-');

        std::string want;
        want += rec("GovdebtToGDP, govdebt, govdebt/output aggkm rnow,rstar", 0.4, 2.18, 0.4, 0.6, rnow, rstar);
        want += rec("taui,pm,zm,alpham,agghm/aggkm,w,delta", 0.25, 1.0, 1.3, 0.37, kratio, 1.2, 0.06);
        for (int i = 0; i < 3; ++i) want += rec(d19);
        want += rec("output and output and output");
        want += rec(output);
        want += rec(output, output);
        for (int i = 0; i < 4; ++i) want += rec(d19);
        if (progtax == 0) {
            want += rec("personaltax, muu,tauw,aggwu,aggwr:", 0.1545, 0.5, 0.15, 1.5, 0.4, 0.7);
            want += rec("personaltax2 w muu aggeubar wf mur aggerbar", 0.15 * (0.66 + 0.288));
            want += rec("aggwu, w*aggeubar", 1.5, 1.32);
            want += rec("aggwr, wf*aggerbar", 0.7, 0.72);
        }
        want += rec("personaltax", personaltax);
        want += rec("progtax", std::int32_t{progtax});
        want += rec("tauw", 0.15);
        want += rec("aggwu w", 1.5, 1.2);
        want += rec("aggwr wf", 0.7, 0.8);
        want += rec("muu mur", 0.5, 0.4);
        for (int i = 0; i < 4; ++i) want += rec(d106);
        want += rec("govprofit,aggtax,tradetar,-govex,-govinv");
        want += rec(0.45, aggtax, 0.3 * fi, -0.189, -0.09);
        for (int i = 0; i < 4; ++i) want += rec(d106);
        want += rec("progtax,muu,mur,aggwu,aggwr,tauw", std::int32_t{progtax}, 0.5, 0.4, 1.5, 0.7, 0.15);
        want += rec("aggtf,manufacture,taui,pm", 0.4, 0.9, 0.25, 1.0);
        want += rec("aggtax = vattax0 + personaltax + businesstax", 0.354, personaltax, 0.265);
        want += rec("govprofit,aggtax,tradetar,-govinv", 0.45, aggtax, 0.3 * fi, -0.09);
        want += rec("government consumption to gdp", govcons * 1.2 / output);

        expect_same_transcript(oss.str(), want);
    }
}

// A few lines written out character by character.
TEST_F(Accounts, LiteralLines) {
    run_both();
    const std::string t = oss.str();
    const std::string d19(19, '-');
    EXPECT_NE(t.find(" " + d19 + "\r\n " + d19 + "\r\n " + d19 + "\r\n output and output and output\r\n"),
              std::string::npos);
    // A 106-hyphen text breaks into 79 and 27 hyphens, each line with its blank.
    const std::string hy = " " + std::string(79, '-') + "\r\n " + std::string(27, '-') + "\r\n";
    EXPECT_NE(t.find(hy + hy + hy + hy + " govprofit,aggtax,tradetar,-govex,-govinv\r\n"), std::string::npos);
    EXPECT_NE(t.find(" progtax           0\r\n tauw  0.150000000000000     \r\n"), std::string::npos);
    EXPECT_NE(t.find(" muu mur  0.500000000000000       0.400000000000000     \r\n"), std::string::npos);
}

TEST_F(Accounts, ProgressiveRegimeKeepsTheDistributionsTax) {
    for (int progtax : {1, 2, -1}) {
        SetUp();
        oss.str("");
        s.par.tax.progtax = progtax;
        run_both();
        EXPECT_NEAR(s.gov.personaltax, 0.19, kTol) << progtax;
        EXPECT_EQ(s.stat.progtaxu, 0.3);
        EXPECT_EQ(s.stat.progtaxr, 0.1);
        EXPECT_EQ(oss.str().find("personaltax, muu"), std::string::npos);
        EXPECT_EQ(oss.str().find("aggwu, w*aggeubar"), std::string::npos);
        expect_budget_closes();
    }
}

struct FoodCase {
    int ifoodimp;
    int conds25;
    double food_elast;
    double ivec75_after;     // NaN: the closed form sets it
    double imports;          // NaN: checked through the import share
};

TEST_F(Accounts, FoodTrade) {
    const double nan = std::nan("");
    const std::vector<FoodCase> cases{
        {0, 1, 2.0, 1.0, 0.0},                              // no trade, price left alone
        {2, 1, 2.0, 1.0, 0.0},
        {1, 0, 2.0, 1.0, (2.0 / 1.3) * (2.0 / 1.3)},        // import demand
        {1, 0, 0.5, 1.0, std::sqrt(2.0 / 1.3)},
        {1, 1, 2.0, nan, nan},                              // world price in closed form
        {1, 1, 0.7, nan, nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ifoodimp << " " << c.conds25 << " " << c.food_elast);
        SetUp();
        s.par.ifoodimp = c.ifoodimp;
        s.cal.conds_alt(25) = c.conds25;
        s.cal.calidata(25) = 0.08;
        s.par.food_elast = c.food_elast;
        run_both();
        EXPECT_EQ(s.nat.food_exports, 0.0);
        if (!std::isnan(c.imports)) {
            EXPECT_NEAR(s.nat.food_imports, c.imports, kTol);
            EXPECT_NEAR(s.gov.tradetar, s.par.ivec75 * 0.3 * c.imports, kTol);
        } else {
            // The value of imports is the targeted share of output.
            EXPECT_NEAR(s.pr.pa * s.nat.food_imports / s.nat.output, 0.08, kTol);
            EXPECT_NEAR(s.gov.tradetar, s.par.ivec75 * 0.3 * s.nat.food_imports, kTol);
        }
        if (!std::isnan(c.ivec75_after)) {
            EXPECT_EQ(s.par.ivec75, c.ivec75_after);
        } else {
            // pa/(ivec75 (1 + tau7)) = (0.08 output / pa)^(1/food_elast)
            const double ratio = std::pow(0.08 * 5.45 / 2.0, 1 / c.food_elast);
            EXPECT_NEAR(s.par.ivec75, 2.0 / (ratio * 1.3), 1e-12 * s.par.ivec75);
        }
        expect_budget_closes();
    }
}

// Identities that hold whatever the inputs: the budget closes on
// government consumption (which may be negative), and GDP, once
// government consumption is substituted out of net exports, is household
// consumption plus capital formation plus net trade, less the public
// enterprises' surplus and the trade taxes, plus government investment.
TEST_F(Accounts, IdentitiesHoldAcrossEconomies) {
    struct Case { double efftransfers, educ, infra1, infra3, ystaro; int progtax; };
    const std::vector<Case> cases{
        {0.05, 0.01, 0.0, 0.0, 0.5, 0},
        {3.0, 0.2, 0.0, 0.0, 0.0, 1},    // heavy transfers: government consumption negative
        {0.5, 0.0, 0.04, 0.02, 2.0, 0},  // infrastructure investment
    };
    for (const auto& c : cases) {
        SetUp();
        s.pool.efftransfers = c.efftransfers;
        s.par.educ_cost_r = c.educ;
        s.par.infra.infrainv(1) = c.infra1;
        s.par.infra.infrainv(3) = c.infra3;
        s.pool.privoutput += c.ystaro - s.par.oil.YSTARO;
        s.par.oil.YSTARO = c.ystaro;
        s.par.tax.progtax = c.progtax;
        run_both();
        expect_budget_closes();

        const auto& n = s.nat;
        const auto& g = s.gov;
        EXPECT_NEAR(g.govinv, 0.05 + 0.04 + c.infra1 + c.infra3, kTol);
        const double trade = n.manufacture + g.ypub_manu - n.aggcm + s.pool.commodity_exports -
                             s.pr.pa * n.food_imports;
        const double gdp = n.personal_cons + n.capform + trade - g.govprofit - g.tradetar + g.govinv;
        EXPECT_NEAR(n.gdp, gdp, 1e-12 * std::fmax(1.0, std::fabs(gdp)));
        EXPECT_NEAR(n.output, 4.55 - 0.5 + c.ystaro + 0.9, kTol);
        EXPECT_NEAR(s.rep.sectout(4), c.ystaro, kTol);
        if (c.efftransfers == 3.0) {
            EXPECT_LT(g.govcons, 0.0);
        }
    }
}

// No private manufacturing capital: the printed returns are infinite or
// undefined, and no account changes.
TEST_F(Accounts, NoManufacturingCapital) {
    run_both();
    const natacc n0 = s.nat;
    const govacc g0 = s.gov;

    for (double agghm : {0.35, 0.0}) {
        SetUp();
        oss.str("");
        s.nat.aggkm = 0.0;
        s.nat.agghm = agghm;
        run_both();
        const auto lines = console_lines(oss.str());
        ASSERT_GE(lines.size(), 6u);
        const std::string first = lines[0] + lines[1] + lines[2];  // the first record
        const std::string bad = agghm > 0 ? "Infinity" : "NaN";
        EXPECT_NE(first.find(bad), std::string::npos) << first;
        EXPECT_EQ(s.nat.gdp, n0.gdp);
        EXPECT_EQ(s.nat.output, n0.output);
        EXPECT_EQ(s.gov.govcons, g0.govcons);
        EXPECT_EQ(s.nat.capform, n0.capform);
    }
}

// An evaluation recomputes every account from its inputs: running the
// steps a second time on the same inputs gives the same accounts.
TEST_F(Accounts, RecomputedAtEveryEvaluation) {
    run_both();
    const natacc n0 = s.nat;
    const govacc g0 = s.gov;
    const double progtaxu = s.stat.progtaxu;
    s.pool.privoutput = 3.65;  // the household phase and the oil sector set it anew
    run_both();
    EXPECT_EQ(s.nat.gdp, n0.gdp);
    EXPECT_EQ(s.nat.output, n0.output);
    EXPECT_EQ(s.gov.govcons, g0.govcons);
    EXPECT_EQ(s.gov.personaltax, g0.personaltax);
    EXPECT_EQ(s.stat.progtaxu, progtaxu);
}

}  // namespace
}  // namespace oilgem
