// The production side of a model evaluation: the oil firm, the public
// enterprises' closed forms, the formal urban block, the manufacturing-share
// loop on zm and the phase's console lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "model/sectors.hpp"
#include "model_test_support.hpp"
#include "state/state.hpp"

namespace oilgem {
namespace {

using testing_model::kNaN;
using testing_model::rec;

// Splits console output into its physical lines, each with its CR LF.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t e = text.find("\r\n", pos);
        if (e == std::string::npos) { out.push_back(text.substr(pos)); break; }
        out.push_back(text.substr(pos, e + 2 - pos));
        pos = e + 2;
    }
    return out;
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

bool near_rel(double a, double b, double tol = 1e-12) {
    return std::fabs(a - b) <= tol * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

struct Sectors : ::testing::Test {
    std::ostringstream oss;
    State s{oss};

    void SetUp() override {
        s.cal.calidata.assign(37, 0.0);
        s.cal.conds_alt.assign(37, 0);
        s.par.muu = 0.5;
        s.stat.aggeubar = 6.0;
        s.par.zm = 1.3;
        s.par.tax.taum = 0.1;
        s.pr.ps = 1.1;
        s.pr.w = 0.8;
        s.pr.wf = 0.6;
        s.pr.re = 0.04;
        pubset& p = s.par.pub;
        p.ipub = 1;
        p.apub = 0.9;
        p.alppub = 0.3;
        p.zetapub = 0.02;
        p.deltapub = 0.05;
        p.ipubm = 1;
        p.apubm = 1.1;
        p.alppubm = 0.35;
        p.zetapubm = 0.01;
        p.deltapubm = 0.07;
        s.pool.privoutput = 2.0;
    }
    std::string console() const { return oss.str(); }
};

// ---------------------------------------------------------------- oil firm

struct OilCase {
    double KSHO, RSO, og, APO, wf, OPO;
};

TEST_F(Sectors, OilFirmMeetsItsFirstOrderConditions) {
    const OilCase cases[] = {
        {0.5, 0.5, 0.5, 16.0, 1.0, 1.0},
        {0.3, 0.8, 0.25, 3.7, 0.6, 0.11},
        {0.65, 0.9, 0.0, 0.4, 1.3, 0.09},
        {0.2, 0.3, 0.9, 120.0, 0.05, 2.5},
    };
    for (const OilCase& c : cases) {
        oilset& o = s.par.oil;
        o.KSHO = c.KSHO;
        o.RSO = c.RSO;
        o.oilgovshare = c.og;
        o.APO = c.APO;
        o.OPO = c.OPO;
        s.pr.wf = c.wf;
        s.pool.privoutput = 2.0;
        oil_sector(s);
        const double L = o.LSTARO, K = o.KSTARO, Y = o.YSTARO;
        ASSERT_GT(L, 0.0);
        // The technology, and the marginal products of the value the firm
        // keeps equal to the factor prices.
        EXPECT_TRUE(near_rel(Y, c.APO * std::pow(std::pow(K, c.KSHO) * std::pow(L, 1 - c.KSHO), c.RSO)));
        const double kept = (1 - c.og) * Y;
        EXPECT_TRUE(near_rel((1 - c.KSHO) * c.RSO * kept / L, c.wf, 1e-10)) << c.KSHO << " " << c.RSO;
        EXPECT_TRUE(near_rel(c.KSHO * c.RSO * kept / K, c.OPO, 1e-10)) << c.KSHO << " " << c.RSO;
        EXPECT_DOUBLE_EQ(s.pool.privoutput, 2.0 + Y);
    }
}

TEST_F(Sectors, OilLinesOfAHandComputedFirm) {
    // KSHO = RSO = 1/2, half to the government, APO 16 at unit factor
    // prices: capital-labour ratio 1, L = (0.125 * 16)^2 = 4 = K, and
    // Y = 16 * (4^0.5 * 4^0.5)^0.5 = 32.
    oilset& o = s.par.oil;
    o.KSHO = 0.5;
    o.RSO = 0.5;
    o.oilgovshare = 0.5;
    o.APO = 16.0;
    o.OPO = 1.0;
    o.PRO = 2.0;
    s.pr.wf = 1.0;
    oil_sector(s);
    EXPECT_DOUBLE_EQ(o.LSTARO, 4.0);
    EXPECT_DOUBLE_EQ(o.KSTARO, 4.0);
    EXPECT_DOUBLE_EQ(o.YSTARO, 32.0);
    EXPECT_DOUBLE_EQ(s.pool.privoutput, 34.0);
    // profits = 0.5 * PRO * 32 - 4 - 4 = 24 (PRO scales the value again).
    const std::string expected = rec("ENTERING OIL PRODUCTION PROBLEM. APO", 16.0) +
                                 rec("output of the OIL SECTOR: L K Y ", 4.0, 4.0, 32.0) +
                                 rec("payment to capital", 4.0) + rec("payment to labor", 4.0) +
                                 rec("profits", 24.0) + rec("output", 32.0);
    EXPECT_EQ(console(), expected);
    // The label keeps its trailing blank before the first value.
    EXPECT_NE(console().find(" output of the OIL SECTOR: L K Y    4.00000000000000"), std::string::npos);
}

TEST_F(Sectors, NoOilProductivityMeansNoOilSector) {
    for (double apo : {0.0, -3.0, kNaN}) {
        oss.str("");
        oilset& o = s.par.oil;
        o.KSHO = 0.4;
        o.RSO = 0.7;
        o.OPO = 0.1;
        o.PRO = 1.5;
        o.APO = apo;
        o.LSTARO = o.KSTARO = o.YSTARO = 9.0;  // last evaluation's values
        s.pool.privoutput = 2.0;
        oil_sector(s);
        EXPECT_EQ(o.LSTARO, 0.0);
        EXPECT_EQ(o.KSTARO, 0.0);
        EXPECT_EQ(o.YSTARO, 0.0);
        EXPECT_EQ(s.pool.privoutput, 2.0);
        const std::string expected = rec("ENTERING OIL PRODUCTION PROBLEM. APO", apo) +
                                     rec("output of the OIL SECTOR: L K Y ", 0.0, 0.0, 0.0) +
                                     rec("payment to capital", 0.0) + rec("payment to labor", 0.0) +
                                     rec("profits", 0.0) + rec("output", 0.0);
        EXPECT_EQ(console(), expected) << apo;
    }
}

// ------------------------------------------------- public enterprises

// Value added of the block when its labour cap does not bind: the public
// sectors' capital is savi/(pri(3)*depi) per unit of the block's output.
double block_output(const State& s) {
    const formalblk& b = s.fb;
    return b.Ki(1) * b.pri(3) * b.depi(1) / b.savi(1);
}

void run_single_block(State& s) {
    s.cal.conds_alt(16) = 0;
    formal_urban_block(s);
}

TEST_F(Sectors, PublicServiceProductivityHitsItsOutputShare) {
    s.cal.conds_alt(18) = 1;
    s.cal.calidata(18) = 0.12;
    const double zeta = s.par.pub.zetapub;
    oil_and_public_sectors(s);
    EXPECT_EQ(s.par.pub.zetapub, zeta);  // slot 19 is not solved here
    run_single_block(s);
    const double yagg = block_output(s);
    // The block's output is the rest of the economy plus its three sectors.
    EXPECT_TRUE(near_rel(yagg, s.fb.Y0 + s.pr.ps * s.fb.Yi(1) + s.fb.Yi(2) + s.fb.Yi(3)));
    EXPECT_TRUE(near_rel(s.pr.ps * s.fb.Yi(1), 0.12 * yagg, 1e-10));
    EXPECT_NE(console().find(rec("calidata(18) Kp_output_ratio apub pm", 0.12, 0.02 / 0.05, s.par.pub.apub, 1.0)),
              std::string::npos);
}

TEST_F(Sectors, PublicServiceInvestmentShareHitsItsOutputShare) {
    s.cal.conds_alt(19) = 1;
    s.cal.calidata(19) = 0.07;
    const double apub = s.par.pub.apub;
    oil_and_public_sectors(s);
    EXPECT_EQ(s.par.pub.apub, apub);
    EXPECT_EQ(console().find("calidata(18)"), std::string::npos);
    run_single_block(s);
    EXPECT_TRUE(near_rel(s.pr.ps * s.fb.Yi(1), 0.07 * block_output(s), 1e-10));
}

TEST_F(Sectors, BothPublicServiceFormsUseTheOldProductivityInTheLabourTerm) {
    s.cal.conds_alt(18) = 1;
    s.cal.conds_alt(19) = 1;
    s.cal.calidata(18) = 0.12;
    s.cal.calidata(19) = 0.07;
    const pubset p0 = s.par.pub;
    oil_and_public_sectors(s);
    const pubset& p = s.par.pub;
    // apub from slot 18, in the form ps*apub = c18^a * (w/(1-a))^(1-a) / (zeta/delta)^a.
    const double a = p0.alppub;
    const double apub_new =
        std::pow(0.12, a) * std::pow(s.pr.w / (1 - a), 1 - a) / std::pow(p0.zetapub / p0.deltapub, a) / s.pr.ps;
    EXPECT_TRUE(near_rel(p.apub, apub_new));
    // Labour per unit of capital from the old apub, the output from the new.
    const double labour_old = std::pow((1 - a) * s.pr.ps * p0.apub / s.pr.w, 1 / a);
    const double zeta_expected = 0.07 * p0.deltapub / (s.pr.ps * apub_new * std::pow(labour_old, 1 - a));
    EXPECT_TRUE(near_rel(p.zetapub, zeta_expected, 1e-12));
}

TEST_F(Sectors, PublicManufacturingFormsHitOutputAndWageShares) {
    s.cal.conds_alt(20) = 1;
    s.cal.conds_alt(21) = 1;
    s.cal.calidata(20) = 0.05;
    s.cal.calidata(21) = 0.02;
    oil_and_public_sectors(s);
    EXPECT_DOUBLE_EQ(s.par.pub.alppubm, 1.0 - 0.02 / 0.05);
    run_single_block(s);
    EXPECT_TRUE(near_rel(s.fb.Yi(2), 0.05 * block_output(s), 1e-10));
    // Its wage bill is c21/c20 of its own output.
    EXPECT_TRUE(near_rel(s.pr.w * s.fb.Li(2), 0.4 * s.fb.Yi(2), 1e-10));
}

TEST_F(Sectors, InactiveEnterprisesKeepTheirParameters) {
    for (int flag = 18; flag <= 21; ++flag) s.cal.conds_alt(flag) = 1;
    s.cal.calidata(18) = 0.12;
    s.cal.calidata(19) = 0.07;
    s.cal.calidata(20) = 0.05;
    s.cal.calidata(21) = 0.02;
    s.par.pub.ipub = 2;
    s.par.pub.ipubm = 0;
    const pubset p0 = s.par.pub;
    oil_and_public_sectors(s);
    EXPECT_EQ(s.par.pub.apub, p0.apub);
    EXPECT_EQ(s.par.pub.zetapub, p0.zetapub);
    EXPECT_EQ(s.par.pub.apubm, p0.apubm);
    EXPECT_EQ(s.par.pub.alppubm, p0.alppubm);
    EXPECT_EQ(console().find("calidata(18)"), std::string::npos);
}

TEST_F(Sectors, PublicCapitalProfitIsTheBestUseOfOneUnitOfCapital) {
    s.cal.calidata(19) = 0.03;
    const double alpin = 0.3;
    const pubset p0 = s.par.pub;
    const double r1 = pubkprofit(s, alpin);
    const double r2 = pubkprofit(s, alpin);
    EXPECT_EQ(r1, r2);
    // Profit of unit capital at labour L: ps*apub*L^(1-a) - w*L - delta.
    auto profit = [&](double L) {
        return s.pr.ps * p0.apub * std::pow(L, 1 - alpin) - s.pr.w * L - p0.deltapub;
    };
    const double Lstar = std::pow((1 - alpin) * s.pr.ps * p0.apub / s.pr.w, 1 / alpin);
    EXPECT_TRUE(near_rel(r1, 0.03 - profit(Lstar)));
    EXPECT_LT(profit(0.99 * Lstar), profit(Lstar));
    EXPECT_LT(profit(1.01 * Lstar), profit(Lstar));
    EXPECT_EQ(s.par.pub.apub, p0.apub);
    EXPECT_EQ(s.par.pub.deltapub, p0.deltapub);
    const std::string line = rec("calidata(19),profit_k,alpin,auxb,deltapub,ps,apub", 0.03, 0.03 - r1, alpin,
                                 (1 - alpin) * s.pr.ps * p0.apub / s.pr.w, p0.deltapub, s.pr.ps, p0.apub);
    EXPECT_EQ(console(), line + line);
}

// ------------------------------------------------------ the formal block

struct Block {
    double Y0 = 1.0, L1 = 3.0;
    Vec Ai{3}, ALPi{3}, pri{3}, savi{2}, depi{2};
    double taum = 0.0, ur = 1.0, uw = 1.0;
    Vec Yi{3}, Li{3}, Ki{3};
    IVec sector{2};
    double Wstar = 0.0;

    void run(textio::Console& out) {
        formal_urban(Y0, L1, Ai, ALPi, pri, savi, depi, taum, ur, uw, Yi, Li, Ki, sector, Wstar, out);
    }
};

// Private manufacturing with capital share 1/2, productivity 2 at unit
// prices and user cost: capital-labour ratio 1, break-even wage 1, output 2
// per unit of labour. Public services with share 1/2, productivity 1 and a
// capital of 1 per unit of the block's output (savi = depi = 0.1).
Block hand_block() {
    Block b;
    b.Ai(1) = 1.0; b.Ai(2) = 1.0; b.Ai(3) = 2.0;
    b.ALPi(1) = 0.5; b.ALPi(2) = 0.5; b.ALPi(3) = 0.5;
    b.pri(1) = 1.0; b.pri(2) = 1.0; b.pri(3) = 1.0;
    b.savi(1) = 0.1; b.savi(2) = 0.1;
    b.depi(1) = 0.1; b.depi(2) = 0.1;
    b.sector(1) = 0; b.sector(2) = 0;
    return b;
}

TEST(FormalUrban, HandComputedBlocks) {
    std::ostringstream o;
    textio::Console out(o);
    {
        // No public sector: output Y0 + 2*L1 = 7, all labour private.
        Block b = hand_block();
        b.run(out);
        EXPECT_DOUBLE_EQ(b.Wstar, 1.0);
        EXPECT_DOUBLE_EQ(b.Li(3), 3.0);
        EXPECT_DOUBLE_EQ(b.Ki(3), 3.0);
        EXPECT_DOUBLE_EQ(b.Yi(3), 6.0);
        for (int i = 1; i <= 2; ++i) EXPECT_EQ(b.Yi(i) + b.Li(i) + b.Ki(i), 0.0);
    }
    {
        // Public services on: per unit of output K = 1, L = 0.25, Y = 0.5,
        // so yagg = (1 + 6)/(1 - 0.5 + 0.5) = 7, K1 = 7, L1 = 1.75,
        // Y1 = 3.5; private: L = 1.25, K = 1.25, Y = 2.5.
        Block b = hand_block();
        b.sector(1) = 1;
        b.run(out);
        EXPECT_DOUBLE_EQ(b.Ki(1), 7.0);
        EXPECT_DOUBLE_EQ(b.Li(1), 1.75);
        EXPECT_DOUBLE_EQ(b.Yi(1), 3.5);
        EXPECT_DOUBLE_EQ(b.Li(3), 1.25);
        EXPECT_DOUBLE_EQ(b.Ki(3), 1.25);
        EXPECT_DOUBLE_EQ(b.Yi(3), 2.5);
    }
    {
        // L1 = 0.5: yagg = 2, public labour 0.5 > 0.475 binds the cap:
        // private labour 0.95 * 0.25 / 0.5 = 0.475, public 0.025 with its
        // capital 2 unchanged.
        Block b = hand_block();
        b.sector(1) = 1;
        b.L1 = 0.5;
        b.run(out);
        EXPECT_DOUBLE_EQ(b.Li(3), 0.475);
        EXPECT_NEAR(b.Li(1), 0.025, 1e-15);
        EXPECT_DOUBLE_EQ(b.Ki(1), 2.0);
        EXPECT_NEAR(b.Yi(1), std::sqrt(2.0 * 0.025), 1e-15);
        EXPECT_DOUBLE_EQ(b.Yi(3), 0.95);
    }
}

TEST(FormalUrban, ConsoleLinesAndPreviousPrivateOutput) {
    std::ostringstream o;
    textio::Console out(o);
    Block b = hand_block();
    b.sector(1) = 1;
    b.taum = 0.0;
    b.run(out);
    const std::string first = rec("KLRATIO, WSTAR", 1.0, 1.0) +
                              rec("alpi(3),pri(3),Ai(3),(um-utau),rI", 0.5, 1.0, 2.0, 1.0, 1.0) +
                              rec("yagg pri(3) yi(3) yi(1:2)", 7.0, 1.0, 0.0, 0.5, 0.0);
    EXPECT_EQ(o.str(), first);
    // The second call shows the first call's private output (2.5).
    o.str("");
    b.run(out);
    EXPECT_EQ(o.str(), rec("KLRATIO, WSTAR", 1.0, 1.0) +
                           rec("alpi(3),pri(3),Ai(3),(um-utau),rI", 0.5, 1.0, 2.0, 1.0, 1.0) +
                           rec("yagg pri(3) yi(3) yi(1:2)", 7.0, 1.0, 2.5, 0.5, 0.0));
}

struct BlockCase {
    double Y0, L1, taum, ur, uw, a1, a2, a3, z1, z2, z3, p1;
    int s1, s2;
};

// Cases where the labour cap does not bind: labour adds up to L1, output is Y0 plus the three
// sectors' values, private manufacturing pays ur for capital and Wstar for
// labour and makes no profit at its net price, the public sectors pay uw
// at their marginal product of labour.
TEST(FormalUrban, EquilibriumPropertiesWithoutTheCap) {
    const BlockCase cases[] = {
        {2.0, 3.0, 0.1, 0.10, 0.8, 0.3, 0.35, 0.37, 0.9, 1.1, 1.3, 1.1, 1, 1},
        {0.5, 4.0, 0.0, 0.07, 1.4, 0.45, 0.2, 0.37, 1.6, 0.7, 0.8, 0.9, 1, 0},
        {1.2, 2.5, 0.25, 0.12, 0.5, 0.3, 0.3, 0.5, 1.0, 1.0, 2.0, 1.3, 0, 1},
        {3.0, 5.0, 0.05, 0.09, 1.0, 0.3, 0.4, 0.37, 1.0, 1.0, 1.5, 1.0, 2, -1},
    };
    std::ostringstream o;
    textio::Console out(o);
    for (const BlockCase& c : cases) {
        Block b;
        b.Y0 = c.Y0;
        b.L1 = c.L1;
        b.taum = c.taum;
        b.ur = c.ur;
        b.uw = c.uw;
        b.ALPi(1) = c.a1; b.ALPi(2) = c.a2; b.ALPi(3) = c.a3;
        b.Ai(1) = c.z1; b.Ai(2) = c.z2; b.Ai(3) = c.z3;
        b.pri(1) = c.p1; b.pri(2) = 1.0; b.pri(3) = 1.0;
        b.savi(1) = 0.02; b.savi(2) = 0.01;
        b.depi(1) = 0.05; b.depi(2) = 0.07;
        b.sector(1) = c.s1;
        b.sector(2) = c.s2;
        b.run(out);
        EXPECT_TRUE(near_rel(b.Li(1) + b.Li(2) + b.Li(3), c.L1));
        const double net = b.pri(3) * (1 - c.taum);
        EXPECT_TRUE(near_rel(c.a3 * net * b.Yi(3) / b.Ki(3), c.ur, 1e-10));
        EXPECT_TRUE(near_rel((1 - c.a3) * net * b.Yi(3) / b.Li(3), b.Wstar, 1e-10));
        EXPECT_TRUE(near_rel(net * b.Yi(3), c.ur * b.Ki(3) + b.Wstar * b.Li(3), 1e-10));
        double yagg = 0.0;
        for (int i = 1; i <= 2; ++i) {
            if ((i == 1 ? c.s1 : c.s2) != 1) {
                EXPECT_EQ(b.Yi(i), 0.0);
                EXPECT_EQ(b.Li(i), 0.0);
                EXPECT_EQ(b.Ki(i), 0.0);
                continue;
            }
            EXPECT_TRUE(near_rel((1 - b.ALPi(i)) * b.pri(i) * b.Yi(i) / b.Li(i), c.uw, 1e-10));
            yagg = b.Ki(i) * b.pri(3) * b.depi(i) / b.savi(i);
        }
        if (yagg > 0.0) {
            EXPECT_TRUE(near_rel(yagg, c.Y0 + b.pri(1) * b.Yi(1) + b.pri(2) * b.Yi(2) + b.pri(3) * b.Yi(3), 1e-10));
        }
    }
}

TEST(FormalUrban, LabourCapAroundItsThreshold) {
    std::ostringstream o;
    textio::Console out(o);
    // Public services on at the hand block: yagg = Y0 + 2*L1 and public
    // labour 0.25*yagg; the cap binds when 0.25*(1 + 2*L1) > 0.95*L1,
    // i.e. L1 < 0.25/0.45.
    const double threshold = 0.25 / 0.45;
    {
        Block b = hand_block();
        b.sector(1) = 1;
        b.L1 = threshold * (1 + 1e-9);
        b.run(out);
        const double s = 0.25 * (1 + 2 * b.L1);
        EXPECT_TRUE(near_rel(b.Li(3), b.L1 - s));
        EXPECT_NEAR(b.Li(3) / b.L1, 0.05, 1e-8);
    }
    {
        Block b = hand_block();
        b.sector(1) = 1;
        b.L1 = threshold * (1 - 1e-9);
        b.run(out);
        const double s = 0.25 * (1 + 2 * b.L1);
        EXPECT_TRUE(near_rel(b.Li(3), 0.95 * b.L1 * b.L1 / s));
        EXPECT_NEAR(b.Li(3) / b.L1, 1.0, 1e-8);  // nearly all of L1
    }
    {
        // Both public sectors over the cap share the remainder in
        // proportion to their demands, at unchanged capital.
        Block b = hand_block();
        b.sector(1) = 1;
        b.sector(2) = 1;
        b.savi(2) = 0.3;  // manufacturing capital 3 per unit of output
        b.L1 = 0.2;
        b.run(out);
        // Per unit of output: L = 0.25 and 0.75, Y = 0.5 and 1.5; yagg =
        // (1 + 0.4)/(1 - 2 + 2) = 1.4; demands 0.35 and 1.05, s = 1.4.
        const double s = 1.4;
        EXPECT_TRUE(near_rel(b.Li(3), 0.95 * 0.04 / s));
        const double rest = 0.2 - b.Li(3);
        EXPECT_TRUE(near_rel(b.Li(1), 0.35 / s * rest));
        EXPECT_TRUE(near_rel(b.Li(2), 1.05 / s * rest));
        EXPECT_TRUE(near_rel(b.Ki(1), 1.4));
        EXPECT_TRUE(near_rel(b.Ki(2), 4.2));
        EXPECT_TRUE(near_rel(b.Yi(2), std::sqrt(4.2 * b.Li(2))));
    }
}

// ------------------------------------------------------- the phase

TEST_F(Sectors, SingleCallPhaseLinesAndCopies) {
    s.cal.calidata(16) = 0.15;
    formal_urban_block(s);
    const formalblk& b = s.fb;
    EXPECT_EQ(b.Y0, 2.0);
    EXPECT_DOUBLE_EQ(b.L1, 3.0);
    EXPECT_EQ(b.L1target, b.L1);
    EXPECT_EQ(b.Ai(3), 1.3);
    EXPECT_EQ(b.ALPi(3), 0.37);
    EXPECT_EQ(b.pri(1), 1.1);
    EXPECT_EQ(b.ur, 0.04 + 0.06);
    EXPECT_EQ(b.uw, 0.8);
    EXPECT_EQ(s.par.zm, 1.3);
    EXPECT_EQ(s.pr.w, 0.8);
    const std::vector<std::string> lines = lines_of(console());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], rec("conds alt 16", std::int32_t{0}, 0.15));
    EXPECT_EQ(lines[1], rec("input formal urban subroutine"));
    const std::string inputs =
        rec("Y0,L1,Ai,ALPi,pri,savi,depi,taum,ur,uw,sector,Wstar1", 2.0, b.L1, 0.9, 1.1, 1.3, 0.3, 0.35, 0.37,
            1.1, 1.0, 1.0, 0.02, 0.01, 0.05, 0.07, 0.1, b.ur, 0.8, std::int32_t{1}, std::int32_t{1});
    EXPECT_EQ(console().find(inputs), lines[0].size() + lines[1].size());
    const std::string outputs = rec("output of the formal urban subroutine K", b.Ki(1), b.Ki(2), b.Ki(3)) +
                                rec("output of the formal urban subroutine L", b.Li(1), b.Li(2), b.Li(3)) +
                                rec("output of the formal urban subroutine Y", b.Yi(1), b.Yi(2), b.Yi(3));
    ASSERT_GE(console().size(), outputs.size());
    EXPECT_EQ(console().substr(console().size() - outputs.size()), outputs);
    EXPECT_EQ(count_of(console(), "KLRATIO, WSTAR"), 1);
    // Results into the accounts.
    EXPECT_EQ(s.gov.kpub, b.Ki(1));
    EXPECT_EQ(s.gov.hpub_svc, b.Li(1));
    EXPECT_EQ(s.gov.SupplyGov, b.Yi(1));
    EXPECT_EQ(s.gov.kpubm, b.Ki(2));
    EXPECT_EQ(s.gov.hpub_manu, b.Li(2));
    EXPECT_EQ(s.gov.ypub_manu, b.Yi(2));
    EXPECT_EQ(s.nat.aggkm, b.Ki(3));
    EXPECT_EQ(s.nat.agghm, b.Li(3));
    EXPECT_EQ(s.nat.manufacture, b.Yi(3));
    EXPECT_GT(b.Yi(3), 0.0);
}

TEST_F(Sectors, WageFollowsTheBreakEvenWageAfterTheBlock) {
    s.cal.conds_alt(29) = 1;
    formal_urban_block(s);
    EXPECT_EQ(s.fb.uw, 0.8);  // the block ran at the previous wage
    // Break-even wage of private manufacturing at its net price and user cost.
    const double a = 0.37, net = 1.3 * (1 - 0.1), ur = 0.1;
    const double wstar = (1 - a) * net * std::pow(a * net / ur, a / (1 - a));
    EXPECT_TRUE(near_rel(s.fb.Wstar1, wstar, 1e-12));
    EXPECT_EQ(s.pr.w, s.fb.Wstar1);
}

TEST_F(Sectors, LoopSwitchedOffByTooLittleUrbanLabour) {
    s.cal.conds_alt(16) = 1;
    s.cal.calidata(16) = 0.15;
    s.stat.aggeubar = 0.002;  // L1 = 0.001
    formal_urban_block(s);
    EXPECT_EQ(s.par.zm, 1.3);
    EXPECT_EQ(count_of(console(), "input formal urban subroutine"), 1);
    EXPECT_EQ(count_of(console(), "KLRATIO, WSTAR"), 1);
    EXPECT_EQ(count_of(console(), "projected GDP"), 0);
}

// Share of the target for which the block at zm already meets it:
// c = Y3/(P + Y3) makes the gap c - Y3*(1 - c)/P zero.
TEST_F(Sectors, LoopMakesTwoPassesWhenTheFirstGapIsMet) {
    set_formal_inputs(s);
    formal_urban(s.fb.Y0, s.fb.L1, s.fb.Ai, s.fb.ALPi, s.fb.pri, s.fb.savi, s.fb.depi, s.par.tax.taum, s.fb.ur,
                 s.fb.uw, s.fb.Yi, s.fb.Li, s.fb.Ki, s.fb.sector, s.fb.Wstar1, s.out);
    const formalblk single = s.fb;
    const double c = single.Yi(3) / (2.0 + single.Yi(3));
    s.cal.conds_alt(16) = 1;
    s.cal.calidata(16) = c;
    oss.str("");
    formal_urban_block(s);
    EXPECT_EQ(s.fb.iterzm, 2);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(s.fb.Yi(i), single.Yi(i));
        EXPECT_EQ(s.fb.Li(i), single.Li(i));
        EXPECT_EQ(s.fb.Ki(i), single.Ki(i));
    }
    EXPECT_EQ(s.fb.Wstar1, single.Wstar1);
    EXPECT_NEAR(s.par.zm, 1.3, 1e-13);
    EXPECT_EQ(count_of(console(), "KLRATIO, WSTAR"), 2);
    EXPECT_EQ(count_of(console(), "ManuToGDP ZM L1 target"), 2);
    EXPECT_EQ(count_of(console(), "input formal urban subroutine"), 0);
    EXPECT_EQ(count_of(console(), "output of the formal urban subroutine"), 0);
    // The pass's lines.
    const double ManuToGDP = single.Yi(3) / (2.0 + 1.1 * single.Yi(1) + single.Yi(2) + single.Yi(3));
    EXPECT_NE(console().find(rec("privoutput", 2.0) + rec("projected GDP", 2.0 / (1 - c))), std::string::npos);
    EXPECT_NE(console().find(rec("ManuToGDP ZM L1 target", ManuToGDP, s.par.zm, 3.0)), std::string::npos);
    EXPECT_EQ(s.nat.manufacture, single.Yi(3));
}

TEST_F(Sectors, LoopReachesTheManufacturingShare) {
    struct Case { double c16; int f18; double c18; int f20; double c20; int ipub; };
    const Case cases[] = {
        {0.15, 0, 0.0, 0, 0.0, 1},
        {0.30, 0, 0.0, 0, 0.0, 1},
        {0.05, 0, 0.0, 0, 0.0, 1},
        {0.15, 1, 0.12, 1, 0.05, 1},
        {0.15, 1, 0.12, 0, 0.0, 0},  // the public target counts even with the enterprise off
    };
    for (const Case& c : cases) {
        s.par.zm = 1.3;
        s.par.pub.ipub = c.ipub;
        s.cal.conds_alt.fill(0);
        s.cal.conds_alt(16) = 1;
        s.cal.conds_alt(18) = c.f18;
        s.cal.conds_alt(20) = c.f20;
        s.cal.calidata(16) = c.c16;
        s.cal.calidata(18) = c.c18;
        s.cal.calidata(20) = c.c20;
        formal_urban_block(s);
        EXPECT_GT(s.fb.iterzm, 2);
        EXPECT_LT(s.fb.iterzm, 1001);
        // Private manufacturing output against its target share of the
        // projected output privoutput/(1 - shrformal).
        const double projected = 2.0 / (1.0 - c.c16 - c.f18 * c.c18 - c.f20 * c.c20);
        EXPECT_NEAR(s.fb.Yi(3) / projected, c.c16, 2e-5) << c.c16 << " " << c.f18;
        EXPECT_EQ(count_of(console(), "ManuToGDP ZM L1 target"), s.fb.iterzm);
        oss.str("");
    }
}

TEST_F(Sectors, LoopStopsAfter1001PassesAtItsClamp) {
    // A private output that is not a number makes every gap NaN: each pass
    // takes the upper clamp and raises zm by 15%.
    s.pool.privoutput = kNaN;
    s.cal.conds_alt(16) = 1;
    s.cal.calidata(16) = 0.15;
    formal_urban_block(s);
    EXPECT_EQ(s.fb.iterzm, 1001);
    double zm = 1.3;
    for (int k = 0; k < 1001; ++k) zm = 0.7 * zm + 0.3 * 1.5 * zm;
    EXPECT_DOUBLE_EQ(s.par.zm, zm);
    // The block lags the updates: the last call ran at zm after 999
    // updates, and the productivity it leaves for the next call is zm
    // after 1000 updates.
    double zm999 = 1.3;
    for (int k = 0; k < 999; ++k) zm999 = 0.7 * zm999 + 0.3 * 1.5 * zm999;
    const double zm1000 = 0.7 * zm999 + 0.3 * 1.5 * zm999;
    EXPECT_EQ(s.fb.Ai(3), zm1000);
    const double a = 0.37, net = zm999 * (1 - 0.1), ur = 0.1;
    EXPECT_TRUE(near_rel(s.fb.Wstar1, (1 - a) * net * std::pow(a * net / ur, a / (1 - a)), 1e-11));
    EXPECT_EQ(count_of(console(), "rate of change"), 1001);
    EXPECT_NE(console().find(rec("rate of change", 0.5)), std::string::npos);
}

TEST_F(Sectors, LoopMeasuresATinyPrivateOutputAgainstItsFloor) {
    // Almost no private manufacturing (tiny zm): the gap is measured
    // against 1e-5, and zm below 1e-9 grows from 1e-9.
    s.par.zm = 1e-12;
    s.cal.conds_alt(16) = 1;
    s.cal.calidata(16) = 0.15;
    formal_urban_block(s);
    // First pass: manugap = (0.15*P/(1-0.15) - 1e-5)/(P/(1-0.15)) with P = 2.
    const double gap = (0.15 * 2.0 / (1 - 0.15) - 1e-5) / (2.0 / (1 - 0.15));
    const double zm1 = 0.7 * 1e-12 + 0.3 * (1 + gap) * 1e-9;  // max(zm, 1e-9) = 1e-9
    EXPECT_NE(console().find(rec("current and implied zm", zm1, gap)), std::string::npos);
}

TEST_F(Sectors, OilSummaryAfterManufacturing) {
    s.par.oil.LSTARO = 0.2;
    s.par.oil.KSTARO = 3.0;
    s.par.oil.YSTARO = 0.5;
    s.pool.privoutput = 4.0;
    oil_summary_lines(s);
    EXPECT_EQ(console(), rec("OIL SECTOR") + rec("LSTARO, KSTARO, YSTARO") + rec(0.2, 3.0, 0.5) +
                             rec("LSTARO, KSTARO, YSTARO/Y") + rec(0.125));
}

}  // namespace
}  // namespace oilgem
