// The narrative statistical report: its statements' console lines and the
// statistics they print, on a small hand-set economy whose every printed
// value is derived by hand below.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "report/narrative.hpp"
#include "report/narrative_stats.hpp"
#include "report/report_steps.hpp"
#include "state/state.hpp"

namespace oilgem {
namespace {

// A fixed-notation double as a free-form item: 19 columns, then 5 blanks.
std::string fx(const std::string& digits) { return std::string(19 - digits.size(), ' ') + digits + "     "; }
// A scientific-notation double (or NaN, Infinity): 24 columns.
std::string sc(const std::string& digits) { return std::string(24 - digits.size(), ' ') + digits; }
const std::string kZero = sc("0.000000000000000E+000");
// NaN takes the same 24 right-aligned columns as a scientific item. The rural aid statement and
// the NaN report check look for it in this form.
const std::string kNaN = sc("NaN");

// Builds a 1-based Vec whose size is the number of items, so vec({a, b}) gives v(1) = a and v(2) =
// b.
Vec vec(std::initializer_list<double> xs) {
    Vec v(static_cast<int>(xs.size()));
    int i = 1;
    for (double x : xs) v(i++) = x;
    return v;
}

// The economy of the tests. Rural masses sit on states 1-3 and sum to 2,
// urban masses on states 2-4 and sum to 1, so a statistic that takes the
// wrong distribution, or forgets to divide by its sum, prints another value.
struct Narrative : ::testing::Test {
    // Each statement's console lines land in this stream. statement() empties it so that one call
    // returns only that statement's text.
    std::ostringstream oss;
    State s{oss};

    // Only the fields the narrative reads are set. The values are picked so that each printed
    // figure can be traced to one or two of them.
    void SetUp() override {
        modparams& p = s.par;
        p.muu = 0.5;
        p.mur = 0.375;
        p.muf = 0.125;
        p.povfrac = 0.7;
        p.humanline = 0.6;
        p.tax.taua = 0.1;
        p.tax.taum = 0.15;
        p.tax.taui = 0.25;
        p.pub.zetapub = 0.05;
        // Statement 33 prints 0.9, 1.0 and 1.1 for agriculture, manufacturing and services, so pa,
        // erate and ps in that order.
        s.pr = prices{1.1, 0.9, 1.2, 0.8, 0.04, 1.0};  // ps, pa, w, wf, re, erate

        incproc& c = s.inc;
        c.pir = vec({0.5, 1.0, 0.5, 0, 0, 0, 0, 0, 0, 0, 0});
        // Rural productivity levels: the mass-weighted mean is (0.5*1 + 1*2 + 0.5*3)/2 = 2 and the
        // variance is (0.5*1 + 0 + 0.5*1)/2 = 0.5. States 4-11 have no mass but still set the
        // maximum 11.
        c.xzptsr = vec({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
        // States 4-11 carry 0.1 but no mass, so only the first three entries reach the market-time
        // mean and spread.
        c.lmr = vec({0.25, 0.5, 0.75, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1});
        c.piu = vec({0, 0.25, 0.5, 0.25, 0, 0, 0, 0, 0, 0, 0});
        // Urban levels at masses 1/4, 1/2, 1/4 are 1, 3, 5, which gives mean 3 and variance 0.25*4
        // + 0.25*4 = 2. The massless ends 0.5 and 13 are the printed minimum and maximum.
        c.xzptsu = vec({0.5, 1, 3, 5, 7, 8, 9, 10, 11, 12, 13});
        // Service shocks 2, 1, 4 have mean 2 and variance 0.5*1 + 0.25*4 = 1.5. Their covariance
        // with the levels is 0.25*0 + 0.25*2*2 = 1, so the correlation is 1/sqrt(1.5*2) =
        // 1/sqrt(3).
        c.xzptsue = vec({0, 2, 1, 4, 0, 0, 0, 0, 0, 0, 0});
        c.lmu = vec({0, 0.5, 0.25, 0.75, 0, 0, 0, 0, 0, 0, 0});

        stateinc& y = s.sinc;
        // Rural total income ymktr + yothr on the massed states is 2, 3, 5. The urban totals
        // (ymktu + yothu) are 5, 5, 9.
        y.ymktr = vec({1, 2, 4, 9, 9, 9, 9, 9, 9, 9, 9});
        y.yothr = vec({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        y.ymktu = vec({0, 2, 4, 8, 0, 0, 0, 0, 0, 0, 0});
        y.yothu = vec({0, 3, 1, 1, 0, 0, 0, 0, 0, 0, 0});
        // Statement 53 prints these eleven rates in order, three to a line. The leading 0.05 takes
        // scientific form and the rest take fixed form.
        y.avtaxu = vec({0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5, 0.55});
        // The negative entries and the exact zero check the sign and zero layouts of statement 55,
        // which statements 57 and 59 repeat.
        y.avtaxr = vec({-0.5, -0.25, 0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1});
        // Statement 4 prints meanyt as given and the square root of varyt, 1.5, without
        // recomputing them from the state arrays.
        s.istats.meanyt = 5.5;
        s.istats.varyt = 2.25;

        // Statement 72 scales the capital holdings by the type shares: 2*0.5 = 1, 1.5*0.375 =
        // 0.5625 and 4*0.125 = 0.5.
        hhagg& a = s.agg;
        a.aggcau = 2, a.aggcar = 1.5, a.aggcaf = 3;
        a.aggcmu = 1.2, a.aggcmr = 0.8, a.aggcmf = 2.4;
        a.aggkpu = 2, a.aggkpr = 1.5, a.aggkpf = 4;
        // Statement 63 prints the transfers per type times its share, over output: trfavg*muf =
        // 0.05, aggtrr*mur = 0.075 and aggtru*muu = 0.05, each divided by 4.
        a.aggtru = 0.1, a.aggtrr = 0.2, a.trfavg = 0.4;
        a.aggtf = 0.8, a.ycom_f = 0.3, a.aggmktr = 0.6;

        hhstat& h = s.stat;
        h.meanxu = 5, h.meanxr = 6;
        h.savmeanr = 0.11, h.srater_sd = 0.12, h.corr_wealth_srate_r = 0.13;
        h.savmeanu = 0.21, h.srateu_sd = 0.22, h.corr_wealth_srate_u = 0.23;
        h.srater_min = -0.31, h.srater_max = 0.32, h.srateu_min = -0.41, h.srateu_max = 0.42;
        h.humaidrur = vec({0, 0});
        h.humaidurb = vec({0.2, 0.05});
        h.expsharer = vec({0.5, 0.3, 0.2});
        h.expshareu = vec({0.4, 0.35, 0.25});
        h.corr_food_wealth_r = 0.51, h.corr_food_wealth_u = 0.52;
        h.progtaxr = 0.4, h.progtaxu = 0.6;
        // Own services enter value added in statement 70 as aggsvcu*ps*muu = 0.6*1.1*0.5 = 0.33.
        // Public services enter as SupplyGov*ps = 0.44.
        h.aggsvcu = 0.6;

        // Statement 44 splits the revenue as vattax0 + personaltax = 0.8 from households and
        // businesstax = 0.45 from firms, each over output 4.
        s.gov.vattax0 = 0.5, s.gov.personaltax = 0.3, s.gov.businesstax = 0.45;  // revenue 1.25
        s.gov.hpub_svc = 0.5, s.gov.SupplyGov = 0.4, s.gov.kpub = 1.7;
        // Output 4 divides every share of output the narrative prints. aggkm is printed as private
        // capital and kpub as public capital.
        s.nat.output = 4, s.nat.gdp = 3.8, s.nat.manufacture = 1.5, s.nat.aggkm = 2.5;
        // Food enters value added in statement 70 as ya_total*pa = 0.9, next to ycom_f = 0.3 for
        // commodities.
        s.pool.ya_total = 1.0;
        s.pool.giniyr = 0.31, s.pool.giniyu = 0.42;
        // povrate is printed by both statements 28 and 32, and povdepth is printed by the last
        // statement.
        s.ineq.povrate = 0.3, s.ineq.povdepth = 0.15;
        s.ineq.GINIFOOD = 0.33, s.ineq.GINITOTCE = 0.37;
        // The two moments the narrative prints: food VAT, 0.1 * 0.9 *
        // (1 + 0.5625 + 0.375) over output 4, and the manufacturing business
        // tax 0.25 * 1.5 / 4.
        s.cal.calimodel.assign(kNumSlots, 0.0);
        // Here 0.09 = taua*pa, and 1.9375 = 2*0.5 + 1.5*0.375 + 3*0.125 sums the food consumption
        // by type. Statement 47 prints this moment first.
        s.cal.calimodel(slot::food_vat) = 0.09 * 1.9375 / 4;
        // Statement 48 prints this moment third, as 0.09375 in scientific form, after the 0.025
        // and the uncomputed -1.
        s.cal.calimodel(slot::manufacturing_tax) = 0.375 / 4;
    }

    // The narrative reads the statistics vector as the report fills it,
    // before the clean-up.
    void fill_vectors() {
        // Economy entries first, then the household entries. The narrative reads both.
        report::fill_allstats_economy(s);
        report::fill_allstats_households(s);
    }
    void print_report() {
        fill_vectors();
        narrative_report(s);
    }
    // The stream is emptied after the vectors are filled, so the returned text holds only what
    // narrative_statement writes.
    std::string statement(int n) {
        fill_vectors();
        oss.str("");
        narrative_statement(s, n);
        return oss.str();
    }

    // The values of a statement, in order (texts hold no digits).
    std::vector<double> values(int n) {
        const std::string text = statement(n);
        // An item must start a line or follow a blank or newline, and must be followed by a blank
        // or CR. It is an integer such as -1, a decimal with an optional three-digit exponent, NaN
        // or a signed Infinity. This works because the texts hold no digits.
        static const std::regex number(R"((?:^|[ \n])(-?[0-9]+(?:\.[0-9]+(?:E[+-][0-9]{3})?)?|NaN|-?Infinity)(?=[ \r]))");
        std::vector<double> v;
        for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it) {
            const std::string item = (*it)[1];
            // NaN and the infinities cannot come from std::stod on their printed words, so they
            // are mapped to the matching double values by hand.
            if (item == "NaN") v.push_back(std::numeric_limits<double>::quiet_NaN());
            else if (item == "Infinity") v.push_back(std::numeric_limits<double>::infinity());
            else if (item == "-Infinity") v.push_back(-std::numeric_limits<double>::infinity());
            else v.push_back(std::stod(item));
        }
        // The values are returned in printed order, and that order is what the value cases compare
        // item by item.
        return v;
    }
};

// Each line, the last included, ends in CR LF, as the console lines do.
std::string lines(std::initializer_list<std::string> ls) {
    std::string out;
    for (const auto& l : ls) out += l + "\r\n";
    return out;
}

// ---------------------------------------------------------------------------
// Console lines, character for character.

TEST_F(Narrative, OpeningStatementBreaksItsTextsAtEightyColumns) {
    // Long texts are cut into lines of one blank plus 79 characters, with no regard for word
    // boundaries ("fi" / "rms"). The text is printed exactly as it stands.
    EXPECT_EQ(statement(1),
              lines({" To understand the functioning of our economy and how the policies affect it we ",
                     " will build from the micro to the macro.",
                     " The micro decision makers in this economy are the households and the firms. The",
                     "  decisions about occupation and saving are taken by households.",
                     " The decisions of hiring labor, renting machines and producing goods taken by fi",
                     " rms.We assume there are three different types of households.",
                     " First, worker households (workhoulds) in rural areas who can decide how to spli",
                     " t their time working informally or working for a large farmer.",
                     " Workhoulds then decide how to use their labor and interest income to save and c",
                     " onsume.",
                     " The operation of the farm consists of how many employees and machines to employ",
                     "  to produce food and to produce export rural s.",
                     " Second, farmtrepreneurs who operate large farms. Farmtrepreneurs decide how to ",
                     " operate their farm and then how much to consume and save out of their income.",
                     " Third, urban workhoulds that decide how to split their time between providing s",
                     " ervices and working as hourly workers for manufacturing companies.",
                     " Rural workhoulds, farmtrepreneurs and urban workhoulds comprise",
                     // rural, large-farm and urban shares in the order of the text
                     fx("0.375000000000000") + fx("0.125000000000000") + "and" + fx("0.500000000000000"),
                     " of the total household population, respectively."}));
}

// One statement number and its exact console output.
struct LayoutCase {
    int statement;
    std::string expected;
};

// Integers from uncomputed values print in 20 columns in statement 10 but in 10 columns in
// statements 40 and 48. A value that starts a line has no leading blank.
TEST_F(Narrative, StatementLayouts) {
    const LayoutCase cases[] = {
        {2, lines({" In this scenario, rural and urban workhoulds work an average of",
                   fx("0.500000000000000") + " " + fx("0.437500000000000"),
                   "  percent of their time in the market, respectively"})},
        // Two 64-bit -1 for the autocorrelation that is not computed.
        {10, lines({" The min, max, mean, SD and autocorrelation of the smallfarming shocks faced by ",
                    " rural workhoulds is" + fx("1.00000000000000") + fx("11.0000000000000"),
                    fx("2.00000000000000") + fx("0.707106781186548") + std::string(20, ' ') + "-1",
                    std::string(20, ' ') + "-1"})},
        // Text then three doubles: the first exactly fills the line.
        {34, lines({" The average expenditure shares for rural workhoulds are" + fx("0.500000000000000"),
                    fx("0.300000000000000") + fx("0.200000000000000")})},
        {40, lines({" The average tax burden of rural and urban workholds, as a share of their end-of",
                    " -period wealth, is" + std::string(10, ' ') + "-1"})},
        {48, lines({" The breakdown of public revenue from firms consists of corporate revenue taxes ",
                    " and can be broken down by sector: LargeFarmsFood, LargeFarmExports, Manufacturi",
                    " ng" + sc("2.500000000000000E-002") + std::string(10, ' ') + "-1" +
                        sc("9.375000000000000E-002")})},
        // A statement that starts with a number has no leading blank.
        {53, lines({sc("5.000000000000000E-002") + fx("0.100000000000000") + fx("0.150000000000000"),
                    fx("0.200000000000000") + fx("0.250000000000000") + fx("0.300000000000000"),
                    fx("0.350000000000000") + fx("0.400000000000000") + fx("0.450000000000000"),
                    fx("0.500000000000000") + fx("0.550000000000000")})},
        {55, lines({fx("-0.500000000000000") + fx("-0.250000000000000") + kZero,
                    fx("0.125000000000000") + fx("0.250000000000000") + fx("0.375000000000000"),
                    fx("0.500000000000000") + fx("0.625000000000000") + fx("0.750000000000000"),
                    fx("0.875000000000000") + fx("1.00000000000000")})},
        {64, lines({" Spending in rural and urban infrastructure investment as a share of GDP equals"})},
        {67, lines({" III"})},
        {74, lines({" public  capital" + fx("1.70000000000000")})},
        {75, lines({" infra investment as a share of output" + kZero})},
    };
    // The streamed statement number names the failing case, because the loop shares one test.
    for (const auto& c : cases) EXPECT_EQ(statement(c.statement), c.expected) << "statement " << c.statement;
}

// Both rural aid entries are zero, so the share and the total cost print as zero and the cost per
// household is 0/0. The urban pair gives 0.2, 0.05*0.5 = 0.025 and 0.05/0.2 = 0.25.
TEST_F(Narrative, RuralAidPairAtZeroPrintsNaNCostPerHousehold) {
    EXPECT_EQ(statement(30), lines({" Among rural households, a share " + kZero,
                                    "  receives humanitarian aid, with total cost " + kZero + " and cost ",
                                    kNaN + " per household."}));
}

// The rural average table differs from the urban one. Both marginal tables print the same lines as
// the rural average table, while their headings stay distinct.
TEST_F(Narrative, MarginalTaxTablesRepeatTheRuralAverageRates) {
    const std::string rural = statement(55);
    EXPECT_NE(statement(53), rural);
    EXPECT_EQ(statement(57), rural);
    EXPECT_EQ(statement(59), rural);
    EXPECT_EQ(statement(52), lines({" average tax by skill level Urban"}));
    EXPECT_EQ(statement(54), lines({" average tax by skill level Rural"}));
    EXPECT_EQ(statement(56), lines({" Marginal tax by skill level Urban"}));
    EXPECT_EQ(statement(58), lines({" Marginal tax by skill level Rural"}));
}

// Each statement opens with its own text (the first 79 characters of it
// when the text is longer than a line), so no statement is printed in the
// place of another.
TEST_F(Narrative, StatementsOpenWithTheirTexts) {
    // Statements 53, 55, 57 and 59 are left out because they open with numbers, not text.
    const std::pair<int, std::string> openings[] = {
        {1, "To understand the functioning of our economy and how the policies affect it we will build from the micro to the macro."},
        {2, "In this scenario, rural and urban workhoulds work an average of"},
        {3, "The standard deviation of market time for these households is"},
        {4, "The avg and sd of total income across all workholds is"},
        {5, "The avg and sd of nonmarket income across all workholds is"},
        {6, "The avg and sd of market income across all workholds is"},
        {7, "The avg income of rural and urban workhoulds in smallfarming and smallservices (plus transfers)"},
        {8, "The avg income of rural and urban workhoulds from market work is"},
        {9, "For rural workhoulds, ownfarming productivity varies over time because of shocks while their productivity for hourly work is fixed"},
        {10, "The min, max, mean, SD and autocorrelation of the smallfarming shocks faced by rural workhoulds is"},
        {11, "The correlation of the smallfarming shocks and the total income of rural workhoulds is"},
        {12, "For urban workhoulds, productivity in smallservices and market work are both affected by shocks."},
        {13, "The urban workhoulds min max avg and sd of the shocks to urban market productivity are"},
        {14, "The correlation of smallservice and market shocks is"},
        {15, "This follows from the fact that the shocks are assumed to be monotone functions of an underlying random variable."},
        {16, "Fur urban workholds correlation of shocks to smallservice and total income is"},
        {17, "For urban workholds correlation of shocks to marketwork and total income is"},
        {18, "Workholds and farmtrepreneurs save out of their after-tax incomes to finance future consumption and investment"},
        {19, "Both of these types of households can save with a return rate of"},
        {20, "The aggregate saving rate for rural and urban worhkholds are"},
        {21, "The average and sd of individual saving rate for rural workholds is"},
        {22, "The correlation of end of period wealth and saving rate for rural workholds is"},
        {23, "The average and sd of individual saving rate for urban workholds is"},
        {24, "The correlation of end of period wealth and saving rate for urban workholds is"},
        {25, "The minimum and maximum saving rates for rural workholds are"},
        {26, "The minimum and maximum saving rates for urban workholds are"},
        {27, "The poverty rate is defined as the share of households with consumption below "},
        {28, "The combined poverty rate is "},
        {29, "Humanitarian aid is provided to bring every workhoulds total consumption up to "},
        {30, "Among rural households, a share "},
        {31, "Among urban households, a share "},
        {32, "povrateab in the allstats"},
        {33, "The prices of agriculture manufacturing and services are"},
        {34, "The average expenditure shares for rural workhoulds are"},
        {35, "The average expenditure shares for urban workhoulds are"},
        {36, "The correlation between food consumption and end-of-period wealth for rural workhoulds is"},
        {37, "The correlation between food consumption and end-of-period wealth for urban workhoulds is"},
        {38, "The share of fiscal revenue paid by workholds is"},
        {39, "The tax revenue paid by rural and urban workholds is"},
        {40, "The average tax burden of rural and urban workholds, as a share of their end-of-period wealth, is"},
        {41, "To understand the government sector we first look at its budgetary constraint and then look at its economic functions: provision of enterprise services and building infrastructure."},
        {42, "We now look at the efficiency with which the taxes are collected. This follows from the parameterization chosen:"},
        {43, "Under these instruments, total government revenue as a share of GDP is equal to"},
        {44, "The breakdown of revenue by households and firms is"},
        {45, "VAT revenue as a share of GDP is"},
        {46, "The breakdown of public revenue from households can be broken down by urban, rural VAT"},
        {47, "The breakdown of public revenue from households can be broken down by agricultural and manufacturing VAT"},
        {48, "The breakdown of public revenue from firms consists of corporate revenue taxes and can be broken down by sector: LargeFarmsFood, LargeFarmExports, Manufacturing"},
        {49, "labor in the market, labor at home"},
        {50, "rural"},
        {51, "urban"},
        {52, "average tax by skill level Urban"},
        {54, "average tax by skill level Rural"},
        {56, "Marginal tax by skill level Urban"},
        {58, "Marginal tax by skill level Rural"},
        {60, "GINIFOOD GINITOTCE"},
        {61, "From the expenditure side, total government expenditures as a share of gdp is"},
        {62, "The expenditures are broken down by source as follows:"},
        {63, "Transfers to farmtrepreneurs, rural workholds and urban workholds, as a share of GDP, equal"},
        {64, "Spending in rural and urban infrastructure investment as a share of GDP equals"},
        {65, "Spending in enterprise capital as a share of GPD equals"},
        {66, "Spending in enterprise wagebill as a share of GDP equals"},
        {67, "III"},
        {68, "IIIIncome gini rural and urban"},
        {69, "III"},
        {70, "gdp gdpva output"},
        {71, "factorpay"},
        {72, "savings"},
        {73, "private capital"},
        {74, "public  capital"},
        {75, "infra investment as a share of output"},
        {76, "the value of popdepth is"},
    };
    // Only the first line is checked, up to the length of the expected opening. So the numbers
    // after a short text, and the wrapped rest of a long one, do not matter here.
    for (const auto& [n, text] : openings) {
        const std::string out = statement(n);
        const std::string first_line = out.substr(0, out.find("\r\n"));
        // The expected opening is one leading blank and then at most 79 characters of text. This
        // matches the line-breaking rule checked for statement 1.
        std::string opening(1, ' ');
        opening.append(text, 0, 79);
        EXPECT_EQ(first_line.substr(0, opening.size()), opening) << "statement " << n;
    }
}

// ---------------------------------------------------------------------------
// The printed values, derived by hand from the economy above.

struct ValueCase {
    int statement;
    std::vector<double> expected;
};

TEST_F(Narrative, PrintedValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Statement 5 divides by 0.875 = muu + mur, the workhold share: 0.5*1.5 + 0.375*1 = 1.125 for
    // the mean. The farmtrepreneurs are left out.
    const ValueCase cases[] = {
        {1, {0.375, 0.125, 0.5}},
        // Rural market time: (0.125 + 0.5 + 0.375)/2; urban: 0.125 + 0.125 + 0.1875.
        {2, {0.5, 0.4375}},
        // Rural deviations -0.25, 0, 0.25 at masses 0.5, 1, 0.5 over 2;
        // urban deviations 1/16, -3/16, 5/16 at masses 1/4, 1/2, 1/4.
        {3, {std::sqrt(0.03125), std::sqrt(0.04296875)}},
        {4, {5.5, 1.5}},
        // Non-market income: urban mean 1.5, rural 1; spread only urban:
        // 0.5 * (0.25*2.25 + 0.5*0.25 + 0.25*0.25) = 0.375.
        {5, {1.125 / 0.875, std::sqrt(0.375 / 0.875)}},
        // Market income: urban mean 4.5, rural 2.25; the rural masses (sum 2)
        // enter the spread undivided: 0.5*4.75 + 0.375*2.375.
        {6, {(2.25 + 0.84375) / 0.875, std::sqrt((2.375 + 0.890625) / 0.875)}},
        {7, {1.0, 1.5, 1.5}},
        {8, {2.25, 4.5, 2.0}},
        // Min and max over all states, whatever their mass.
        {10, {1, 11, 2, std::sqrt(0.5), -1, -1}},
        // Total income 2, 3, 5 (mean 3.25, variance 1.1875); covariance 1.5/2.
        {11, {0.75 / std::sqrt(0.5 * 1.1875)}},
        {13, {0.5, 13, 3, std::sqrt(2.0)}},
        {14, {1 / std::sqrt(3.0)}},
        // Urban total income 5, 5, 9 (mean 6, variance 3).
        {16, {2 / std::sqrt(1.5 * 3)}},
        {17, {2 / std::sqrt(2.0 * 3)}},
        {19, {0.04}},
        {20, {0.25, 0.4}},
        {21, {0.11, 0.12}},
        {22, {0.13}},
        {23, {0.21, 0.22}},
        {24, {0.23}},
        {25, {-0.31, 0.32}},
        {26, {-0.41, 0.42}},
        {27, {0.7}},
        {28, {0.3}},
        {29, {0.6}},
        {30, {0, 0, nan}},
        {31, {0.2, 0.025, 0.25}},
        {32, {0.3}},
        {33, {0.9, 1.0, 1.1}},
        {34, {0.5, 0.3, 0.2}},
        {35, {0.4, 0.35, 0.25}},
        {36, {0.51}},
        {37, {0.52}},
        // Worker VAT 0.09*1.5625 + 0.15*0.9, plus the labour tax, over 1.25.
        {38, {(0.140625 + 0.135 + 0.3) / 1.25}},
        {39, {0.15 / 1.25, 0.3 / 1.25}},
        {40, {-1}},
        {43, {1.25 / 4}},
        {44, {0.8 / 4, 0.45 / 4}},
        {45, {0.5 / 4}},
        {46, {(0.09 + 0.045 + 0.045 + 0.03375) / 4, (0.050625 + 0.09) / 4}},
        {47, {0.09 * 1.9375 / 4, 0.18 / 4}},
        {48, {0.1 / 4, -1, 0.375 / 4}},
        // Effective labour: rural (0.125 + 1 + 1.125)/2 and (0.375 + 1 + 0.375)/2;
        // urban 0.125 + 0.375 + 0.9375 and 0.125 + 1.125 + 0.3125.
        {50, {1.125, 0.875}},
        {51, {1.4375, 1.5625}},
        {60, {0.33, 0.37}},
        {61, {0.6 / 4 + 0.05}},
        {63, {0.05 / 4, 0.075 / 4, 0.05 / 4}},
        {65, {0.05}},
        {66, {0.6 / 4}},
        {68, {0.31, 0.42}},
        // Food 0.9, commodity 0.3, own services 0.33, manufacturing 1.5,
        // public services 0.44.
        {70, {3.8, 3.47, 4}},
        {71, {0.6 + 0.1 + 0.18}},
        {72, {1 + 0.5625 + 0.5}},
        {73, {2.5}},
        {74, {1.7}},
        {75, {0}},
        {76, {0.15}},
    };
    // An item count mismatch is an ASSERT, so it ends the whole test and leaves the later cases
    // unchecked.
    for (const auto& c : cases) {
        const std::vector<double> got = values(c.statement);
        ASSERT_EQ(got.size(), c.expected.size()) << "statement " << c.statement;
        for (std::size_t k = 0; k < got.size(); ++k) {
            // A NaN expectation can only be matched with isnan, because NaN compares unequal to
            // everything, itself included.
            if (std::isnan(c.expected[k])) {
                EXPECT_TRUE(std::isnan(got[k])) << "statement " << c.statement << " item " << k + 1;
            } else {
                // The tolerance is 1e-13 absolute for values up to 1 and relative above that. So
                // 3.8 may differ by about 3.8e-13.
                EXPECT_NEAR(got[k], c.expected[k], 1e-13 * std::max(1.0, std::fabs(c.expected[k])))
                    << "statement " << c.statement << " item " << k + 1;
            }
        }
    }
}

TEST_F(Narrative, TextOnlyStatementsPrintNoValue) {
    // These statements must yield no value at all, which also shows that the item pattern never
    // picks numbers out of their texts.
    for (int n : {9, 12, 15, 18, 41, 42, 49, 52, 54, 56, 58, 62, 64, 67, 69})
        EXPECT_TRUE(values(n).empty()) << "statement " << n;
}

// ---------------------------------------------------------------------------
// The whole narrative.

TEST_F(Narrative, ReportPrintsEveryStatementInOrder) {
    std::string each;
    // Statements run from 1 to kNarrativeStatements, and each one must print something.
    for (int n = 1; n <= kNarrativeStatements; ++n) {
        const std::string one = statement(n);
        EXPECT_FALSE(one.empty()) << "statement " << n;
        each += one;
    }
    // Numbers outside that range print nothing and do not fail.
    EXPECT_TRUE(statement(0).empty());
    EXPECT_TRUE(statement(kNarrativeStatements + 1).empty());

    oss.str("");
    print_report();
    const std::string all = oss.str();
    // The full report must equal the statements printed one by one, in order, with nothing in
    // between.
    EXPECT_EQ(all, each);
    // Every line ends CR LF and holds at most 80 columns.
    std::size_t pos = 0, count = 0;
    while (pos < all.size()) {
        const std::size_t e = all.find("\r\n", pos);
        // A trailing fragment without CR LF stops the scan here, since there would be no line end
        // to find.
        ASSERT_NE(e, std::string::npos);
        EXPECT_LE(e - pos, 80u);
        // A bare CR inside a line would also break the line layout, so none may appear before the
        // terminator.
        EXPECT_EQ(all.substr(pos, e - pos).find('\r'), std::string::npos);
        pos = e + 2;
        ++count;
    }
    // Wrapped and multi-line statements make the line count larger than the statement count.
    EXPECT_GT(count, static_cast<std::size_t>(kNarrativeStatements));
    // Milestones in order: first, a middle and the last statement.
    const std::size_t first = all.find(" To understand the functioning");
    const std::size_t middle = all.find(" labor in the market, labor at home\r\n");
    const std::size_t last = all.find(" the value of popdepth is");
    EXPECT_EQ(first, 0u);
    EXPECT_LT(first, middle);
    EXPECT_LT(middle, last);
    // The report ends exactly with the last statement and its one value.
    EXPECT_EQ(all.substr(last), " the value of popdepth is" + fx("0.150000000000000") + "\r\n");
}

TEST_F(Narrative, ReportChangesNothingItPrints) {
    // The copies are taken after filling, so they hold what the narrative will read.
    fill_vectors();
    const Vec allstats = s.rep.allstats;
    const Vec moments = s.cal.calimodel;
    const Vec summary = s.rep.summary;
    narrative_report(s);
    const std::string first = oss.str();
    oss.str("");
    narrative_report(s);
    // A second run must print the same text, so the first run left nothing behind that changes the
    // output.
    EXPECT_EQ(oss.str(), first);
    // The vectors it reads are not the narrative's to touch.
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    for (int i = 1; i <= 200; ++i) EXPECT_TRUE(same(s.rep.allstats(i), allstats(i))) << "allstats " << i;
    for (int i = 1; i <= kNumSlots; ++i) EXPECT_TRUE(same(s.cal.calimodel(i), moments(i))) << "moment " << i;
    for (int i = 1; i <= 20; ++i) EXPECT_TRUE(same(s.rep.summary(i), summary(i))) << "summary " << i;
}

TEST_F(Narrative, NaNValuesPrintAndTheNarrativeGoesOn) {
    // A NaN productivity level at a state without mass: minimum and maximum
    // skip it, the mean and spread take it (0 * NaN).
    s.inc.xzptsr(5) = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> v = values(10);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 11.0);
    EXPECT_TRUE(std::isnan(v[2]));
    EXPECT_TRUE(std::isnan(v[3]));

    // A NaN output spreads to every share of output, for example vattax0/output in statement 45.
    // The report must still reach its last statement.
    s.nat.output = std::numeric_limits<double>::quiet_NaN();
    oss.str("");
    print_report();
    const std::string all = oss.str();
    EXPECT_NE(all.find(" VAT revenue as a share of GDP is" + kNaN + "\r\n"), std::string::npos);
    EXPECT_NE(all.find(" the value of popdepth is"), std::string::npos);
}

TEST_F(Narrative, AllNaNLevelsGiveInfiniteExtremes) {
    // Every urban level is NaN. The expected minimum is +Infinity and the maximum is -Infinity,
    // which is what is left when no entry is ever taken.
    for (int i = 1; i <= 11; ++i) s.inc.xzptsu(i) = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> v = values(13);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0], std::numeric_limits<double>::infinity());
    EXPECT_EQ(v[1], -std::numeric_limits<double>::infinity());
    // Both infinities take 24 right-aligned columns, like scientific items.
    EXPECT_NE(statement(13).find(sc("Infinity") + sc("-Infinity")), std::string::npos);
}

TEST_F(Narrative, IdenticalShockArraysAreFullyCorrelated) {
    // Identical arrays must correlate exactly, and the two income correlations then coincide. The
    // covariance of levels (devs -2, 0, 2) with total income (devs -1, -1, 3) is 0.25*2 + 0.25*6 =
    // 2, and 2/sqrt(2*3) follows.
    s.inc.xzptsue = s.inc.xzptsu;
    EXPECT_NEAR(values(14).at(0), 1.0, 1e-14);
    EXPECT_NEAR(values(16).at(0), values(17).at(0), 1e-14);
    EXPECT_NEAR(values(17).at(0), 2 / std::sqrt(6.0), 1e-14);
}

// ---------------------------------------------------------------------------
// The state statistics on their own.

TEST(NarrativeStats, WeightedByTheDistributionAndItsSum) {
    // Masses 1, 2, 1 (sum 4) on values 2, 4, 10: mean 5, variance
    // (9 + 2*1 + 25)/4 = 9.
    Vec p = vec({1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    // The -7 and 100 sit at zero mass. They set the minimum and maximum but leave the mean and
    // variance untouched.
    Vec v = vec({2, 4, 10, -7, 0, 0, 0, 0, 0, 0, 100});
    EXPECT_DOUBLE_EQ(narrative::state_mean(v, p), 5.0);
    EXPECT_DOUBLE_EQ(narrative::state_var(v, p), 9.0);
    EXPECT_DOUBLE_EQ(narrative::state_sd(v, p), 3.0);
    EXPECT_EQ(narrative::state_min(v), -7.0);
    EXPECT_EQ(narrative::state_max(v), 100.0);
    // A mirrored array is perfectly anti-correlated.
    Vec w = vec({-2, -4, -10, 0, 0, 0, 0, 0, 0, 0, 0});
    // w is -v on the massed states, so the covariance is -9 against variances 9 and 9, giving -1.
    EXPECT_DOUBLE_EQ(narrative::state_corr(v, w, p), -1.0);
    // Without mass the statistics are not numbers.
    Vec none(11, 0.0);
    // With zero total mass the division by the mass sum is 0/0.
    EXPECT_TRUE(std::isnan(narrative::state_mean(v, none)));
}

TEST(NarrativeStats, PooledSpreadTakesEachTypesOwnMean) {
    // Urban 1 and 3 (mean 2), rural 10 and 14 (mean 12), each type with
    // masses 1/2, shares 0.25 and 0.75: deviations are from the own means.
    Vec piu = vec({0.5, 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Vec vu = vec({1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Vec vr = vec({10, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // 0.25*2 + 0.75*12 = 9.5, the share-weighted mean of each type's own mass-weighted mean.
    EXPECT_DOUBLE_EQ(narrative::pooled_mean(vu, piu, 0.25, vr, piu, 0.75), 0.25 * 2 + 0.75 * 12);
    // Each type's variance is taken around its own mean (urban 1, rural 4) and then weighted by
    // share: 0.25 + 3 = 3.25. Deviations from the pooled 9.5 would give a much larger figure.
    EXPECT_DOUBLE_EQ(narrative::pooled_sd(vu, piu, 0.25, vr, piu, 0.75), std::sqrt(0.25 * 1 + 0.75 * 4));
}

}  // namespace
}  // namespace oilgem
