// The statistics report: percentiles of the pooled tables, the two
// distribution files, the statistics and summary vectors and their clean-up.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "report/narrative.hpp"
#include "report/report_steps.hpp"
#include "report/writestats.hpp"
#include "report_fixture.hpp"

namespace oilgem {
namespace {

using namespace testing_report;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The tolerance is absolute (1e-11) while |want| is at most 1 and relative above it: want 2048
// allows about 2.05e-8. The element number is streamed so a failure inside a loop names its index.
void expect_close(double got, double want, int element) {
    EXPECT_NEAR(got, want, 1e-11 * std::max(1.0, std::fabs(want))) << "element " << element;
}

// ---------------------------------------------------------------------------
// Reference statistics over the states, arranged differently from the
// report: weights normalised first, variance as E[v^2] - E[v]^2.

double mass(const Vec& p) {
    double tot = 0.0;
    // Sums the 11 state weights with 1-based indexing; the reference helpers divide by this mass,
    // so weight vectors that do not sum to one still give averages.
    for (int i = 1; i <= 11; ++i) tot += p(i);
    return tot;
}

double ref_mean(const Vec& v, const Vec& p) {
    const double tot = mass(p);
    double m = 0.0;
    // Dividing each weight by the total before multiplying is the order that makes this differ
    // from the report's arithmetic, so agreement within the tolerance is a numeric check, not a
    // copy of its steps.
    for (int i = 1; i <= 11; ++i) m += (p(i) / tot) * v(i);
    return m;
}

double ref_var(const Vec& v, const Vec& p) {
    const double tot = mass(p);
    double m2 = 0.0;
    for (int i = 1; i <= 11; ++i) m2 += (p(i) / tot) * v(i) * v(i);
    // ref_mean computes the mass again, so the mean and the second moment share one normalisation.
    const double m = ref_mean(v, p);
    return m2 - m * m;
}

double ref_corr(const Vec& a, const Vec& b, const Vec& p) {
    const double tot = mass(p);
    double ab = 0.0;
    for (int i = 1; i <= 11; ++i) ab += (p(i) / tot) * a(i) * b(i);
    // Weighted covariance E[ab] - E[a]E[b] over the product of the two standard deviations, all
    // under the same weights p.
    return (ab - ref_mean(a, p) * ref_mean(b, p)) / std::sqrt(ref_var(a, p) * ref_var(b, p));
}

// Pooled over both worker types with the population shares.
double ref_pmean(const State& s, const Vec& vu, const Vec& vr) {
    // Each type's mean is normalised by its own state mass, so only the population shares muu and
    // mur weight the two types: a type whose states sum to 0.5 counts as much as one summing to 1.
    return (s.par.muu * ref_mean(vu, s.inc.piu) + s.par.mur * ref_mean(vr, s.inc.pir)) / (s.par.muu + s.par.mur);
}

// Unlike the pooled mean, each type's variance is scaled by its share and its state mass, and
// there is no term for the gap between the two type means: only within-type spread enters the
// root.
double ref_psd(const State& s, const Vec& vu, const Vec& vr) {
    const double su = s.par.muu * mass(s.inc.piu) * ref_var(vu, s.inc.piu);
    const double sr = s.par.mur * mass(s.inc.pir) * ref_var(vr, s.inc.pir);
    return std::sqrt((su + sr) / (s.par.muu + s.par.mur));
}

// Element-wise helpers over the 11 states that build reference arguments, such as total income or
// a labour share times productivity.
Vec sum_of(const Vec& a, const Vec& b) {
    Vec c(11);
    for (int i = 1; i <= 11; ++i) c(i) = a(i) + b(i);
    return c;
}

Vec product_of(const Vec& a, const Vec& b) {
    Vec c(11);
    for (int i = 1; i <= 11; ++i) c(i) = a(i) * b(i);
    return c;
}

Vec one_minus(const Vec& a) {
    Vec c(11);
    for (int i = 1; i <= 11; ++i) c(i) = 1.0 - a(i);
    return c;
}

// ---------------------------------------------------------------------------
// Percentiles

const double kLevels[5] = {0.01, 0.1, 0.5, 0.9, 0.99};

// The fixture makes each percentile linear in the level: food 4096 p, the second table 8192 p + 1,
// the third 1280 p. Level 0.9 gives 3686.4, 7373.8 and 1152.
TEST_F(ReportTest, PercentilesOfThePooledTablesAtTheFiveLevels) {
    writestats(s);
    for (int i = 1; i <= 5; ++i) {
        const double p = kLevels[i - 1];
        // pctl_p stores the levels themselves, so they must match the constants bit for bit.
        EXPECT_EQ(s.rep.pctl_p(i), p);
        expect_close(s.rep.pctl_a(i), 4096 * p, i);
        expect_close(s.rep.pctl_b(i), 8192 * p + 1, i);
        expect_close(s.rep.pctl_c(i), 1280 * p, i);
        // Where the vectors show them.
        EXPECT_EQ(s.rep.summary(3 + i), s.rep.pctl_a(i));
        // The copies are exact, hence EXPECT_EQ. With i from 1 to 5 the summary uses elements
        // 4..8, 9..13 and 16..20, and allstats uses 46..50, 51..55 and 122..126.
        EXPECT_EQ(s.rep.summary(8 + i), s.rep.pctl_b(i));
        EXPECT_EQ(s.rep.summary(15 + i), s.rep.pctl_c(i));
        EXPECT_EQ(s.rep.allstats(45 + i), s.rep.pctl_a(i));
        EXPECT_EQ(s.rep.allstats(50 + i), s.rep.pctl_b(i));
        EXPECT_EQ(s.rep.allstats(121 + i), s.rep.pctl_c(i));
    }
    EXPECT_EQ(s.rep.pctl_a(3), 2048.0);  // the level is a running sum exactly
    EXPECT_EQ(s.rep.pctl_c(3), 640.0);
}

// One edge case for the food table's mass column across its 4401 rows. The first and last rows are
// set apart from the middle rows.
struct PercentileCase {
    const char* name;
    double first_mass;  // mass of row 1
    double other_mass;  // mass of rows 2 .. n-1
    double last_mass;   // mass of the last row (the large farms)
    double want[5];     // food percentiles (value i at row i)
};

// Names the case in the test list instead of printing its bytes.
void PrintTo(const PercentileCase& c, std::ostream* os) { *os << c.name; }

// Each instantiated test gets a fresh ReportTest state plus one PercentileCase.
class PooledPercentileEdges : public ReportTest, public ::testing::WithParamInterface<PercentileCase> {};

TEST_P(PooledPercentileEdges, FoodTable) {
    const PercentileCase& c = GetParam();
    Mat& f = s.pool.aggfca;
    // The middle value is written to every row first, and rows 1 and 4401 are then overwritten, so
    // the loop's value on those two rows never counts.
    for (int i = 1; i <= 4401; ++i) f(i, 2) = c.other_mass;
    f(1, 2) = c.first_mass;
    f(4401, 2) = c.last_mass;
    // Only the percentile step runs, not writestats.
    report::pooled_percentiles(s);
    for (int i = 1; i <= 5; ++i) expect_close(s.rep.pctl_a(i), c.want[i - 1], i);
}

// Worked numbers: with mass 2 on row 1 (value 1), level 0.9 gives 1 * 0.9 / 2 = 0.45. A total mass
// of 0.005 is below even level 0.01, so every percentile is 4401. With mass 1 on the last row,
// level 0.9 lands 0.9 of the way from 4400 to 4401.
INSTANTIATE_TEST_SUITE_P(
    Report, PooledPercentileEdges,
    ::testing::Values(
        // The first running sum reaches every level: the first value scaled
        // by the level over that mass.
        PercentileCase{"first_row_reaches", 2.0, 0.0, 0.0, {0.005, 0.05, 0.25, 0.45, 0.495}},
        // No running sum reaches a level: the table's last value.
        PercentileCase{"mass_never_reaches", 0.0, 0.0, 0.005, {4401, 4401, 4401, 4401, 4401}},
        // All the mass in the large farms' row, the last of the 4401: the
        // level is reached inside it, interpolating from row 4400.
        PercentileCase{"last_row_holds_all", 0.0, 0.0, 1.0, {4400.01, 4400.1, 4400.5, 4400.9, 4400.99}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Distribution files

int count_lines(const std::string& t) {
    int n = 0;
    // Counts CR LF pairs only, so an unterminated last line is not counted. The index steps past
    // both bytes after each match.
    for (std::size_t at = 0; (at = t.find("\r\n", at)) != std::string::npos; at += 2) ++n;
    return n;
}

std::string line_of(const std::string& t, int n) {
    std::size_t at = 0;
    // 1-based: skips n - 1 CR LF pairs and returns the text up to the next pair, without it.
    for (int i = 1; i < n; ++i) at = t.find("\r\n", at) + 2;
    return t.substr(at, t.find("\r\n", at) - at);
}

// Right-justifies in 35 columns, one field of a distribution file; "1.0000000000" gets 23 leading
// blanks.
std::string field(const std::string& text) { return std::string(35 - text.size(), ' ') + text; }

TEST_F(ReportTest, DistributionFilesHaveFixedLengthsAndNoHeader) {
    writestats(s);
    const std::string ca = slurp(dir / "DistCa.txt");
    const std::string c = slurp(dir / "DistC.txt");
    // DistCa.txt holds every row of the food table, while DistC.txt ends at row 2200.
    EXPECT_EQ(count_lines(ca), 4401);
    EXPECT_EQ(count_lines(c), 2200);
    EXPECT_EQ(ca.size(), 4401u * 72u);  // two 35-column fields and CR LF
    EXPECT_EQ(c.size(), 2200u * 72u);
    // Row by row, no header: row 1 on line 1, the large farms' row last;
    // DistC.txt stops at row 2200 of the expenditure table.
    EXPECT_EQ(line_of(ca, 1), field("1.0000000000") + field("0.0002441406"));
    EXPECT_EQ(line_of(ca, 4401), field("4401.0000000000") + field("0.0002441406"));
    EXPECT_EQ(line_of(c, 1), field("3.0000000000") + field("0.0002441406"));
    EXPECT_EQ(line_of(c, 2200), field("4401.0000000000") + field("0.0002441406"));
}

// In the value column, NaN, +infinity and anything above 1e11 print as 1e11 with ten decimals,
// while -infinity prints as -Infinity. The mass column is printed unchanged, including NaN and
// 7e12.
TEST_F(ReportTest, DistributionFilesCapTheValueColumnOnly) {
    struct Row {
        double value, mass;
        std::string line;
    };
    // 99999999999.5 lies just under the cap and prints as is; 0.123456789012 shows rounding to ten
    // decimals.
    const std::vector<Row> rows = {
        {kNaN, 0.25, field("100000000000.0000000000") + field("0.2500000000")},
        {1e11, 0.5, field("100000000000.0000000000") + field("0.5000000000")},
        {3.5e12, 0.125, field("100000000000.0000000000") + field("0.1250000000")},
        {kInf, 0.0, field("100000000000.0000000000") + field("0.0000000000")},
        {99999999999.5, 1.0, field("99999999999.5000000000") + field("1.0000000000")},
        {0.123456789012, kNaN, field("0.1234567890") + field("NaN")},
        {-2.5, 7e12, field("-2.5000000000") + field("7000000000000.0000000000")},
        {-kInf, 0.0, field("-Infinity") + field("0.0000000000")},
    };
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int r = static_cast<int>(k) + 1;
        // Both tables get the same value and mass in rows 1 to 8, so both files must show
        // identical lines there; later rows keep the fixture's values.
        s.pool.aggfca(r, 1) = s.pool.aggfc(r, 1) = rows[k].value;
        s.pool.aggfca(r, 2) = s.pool.aggfc(r, 2) = rows[k].mass;
    }
    // Only the file writer runs, so no percentile or statistic is computed first.
    report::write_distribution_files(s);
    const std::string ca = slurp(dir / "DistCa.txt");
    const std::string c = slurp(dir / "DistC.txt");
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int r = static_cast<int>(k) + 1;
        EXPECT_EQ(line_of(ca, r), rows[k].line) << "row " << r;
        EXPECT_EQ(line_of(c, r), rows[k].line) << "row " << r;
    }
    // The tables themselves are not changed by the cap.
    EXPECT_TRUE(std::isnan(s.pool.aggfca(1, 1)));
    EXPECT_EQ(s.pool.aggfca(3, 1), 3.5e12);
}

TEST_F(ReportTest, DistributionFilesAreReplacedByEachReport) {
    writestats(s);
    // A second report with every food value set to 0.5 must replace the file, not append to it:
    // still 4401 lines, and the last one shows 0.5.
    for (int i = 1; i <= 4401; ++i) s.pool.aggfca(i, 1) = 0.5;
    writestats(s);
    const std::string ca = slurp(dir / "DistCa.txt");
    EXPECT_EQ(count_lines(ca), 4401);
    EXPECT_EQ(line_of(ca, 4401), field("0.5000000000") + field("0.0002441406"));
}

// ---------------------------------------------------------------------------
// Statistics and summary vectors

struct ElementCase {
    // Element is a 1-based index into allstats; want is compared with the relative tolerance.
    int element;
    double want;
};

// Shares of output 8 and the other hand-derived elements of the fixture.
const std::vector<ElementCase> kHandElements = {
    {1, 8.0}, {2, 7.5}, {3, 0.25},
    {4, 0.084375},    // 1.5 * 0.5 * 0.9 / 8
    {5, 0.1125},      // 1.5 * 0.6 / 8
    {6, 0.1}, {7, 0.375},
    {8, 0.2625},      // 2 * (1.5 - 0.375 * 1.2) / 8
    {9, 0.1125},      // 2 * 0.375 * 1.2 / 8
    {12, 0.625}, {13, 0.125}, {14, 0.3125}, {15, 0.09375}, {16, 0.09375},
    {17, 0.01875},    // 3 * 0.05 / 8
    {18, 0.0159375},  // 0.06 * (1 + 0.375 + 0.75) / 8
    {19, 0.0125}, {20, 0.0375}, {21, 0.05}, {22, 0.25}, {23, 0.09375}, {24, 0.125},
    {25, 0.03125},    // 0.25 - 0.09375 - 0.125
    {26, 0.1}, {27, -0.05}, {28, 0.15}, {29, 0.0}, {30, 0.05}, {31, 0.0375},
    {32, 0.0375},     // 0.5 * 0.6 / 8
    {33, 0.025}, {34, 0.01875},
    {35, 0.19375},    // 0.025 + 0.15 + 0.01875
    {36, 0.5}, {37, 0.375}, {38, 0.0}, {39, 0.5}, {41, 0.1125},
    {42, 1.05},       // 0.5 * 0.9 + 0.6
    {43, 0.5}, {44, 0.27}, {45, 0.31},
    {56, -1.0}, {59, 1.2}, {60, 0.5},
    {70, 0.6}, {71, 3.0},  // the largest level sits in a state without mass
    {75, std::exp(-0.5)}, {76, std::exp(0.5)},
    {81, 0.4}, {82, 0.5}, {83, 0.11}, {84, 0.04}, {85, 0.5}, {86, 0.21}, {87, 0.05}, {88, 0.6},
    {89, 0.02}, {90, 0.3}, {91, 0.01}, {92, 0.4}, {93, 0.3}, {94, 0.15},
    {95, 0.0625},     // 0.25 * 2 / 8
    {96, 0.2}, {97, -9.0}, {98, 0.25}, {99, 0.2}, {100, 1.1}, {101, 0.25},
    {102, 0.4}, {103, 0.3}, {104, 0.2}, {105, 0.1}, {106, 0.2}, {107, 0.3}, {108, 0.8}, {109, 0.7},
    {110, 0.76875},   // (0.2 * 1.0375 + 0.2 * 0.5375 + 0.3) / 0.8
    {111, 0.046875},  // 0.375 * 0.1 / 0.8
    {112, 0.125},     // 0.5 * 0.2 / 0.8
    {113, 0.0875}, {114, 0.0125},
    {115, 0.029375},  // (0.11 + 0.0375 + 0.0375 + 0.05) / 8
    {116, 0.0209375}, // (0.0975 + 0.07) / 8
    {117, 0.0209375},
    {118, 0.0321875}, // 0.2 * (0.55 + 0.4875 + 0.25) / 8
    {119, 0.018125},  // 0.2 * (0.35 + 0.1875 + 0.1875) / 8
    {120, 0.35}, {121, 0.4}, {127, 1.4}, {128, 0.9}, {129, 0.05},
    {130, 0.075}, {131, 10.0}, {132, 20.0}, {133, 30.0}, {134, 40.0}, {135, 50.0},
    {141, 0.22}, {142, 0.02}, {144, 0.11}, {145, 0.01},
    {146, 0.0015625}, {147, 0.00375}, {148, 0.003125}, {149, 0.125}, {150, 0.225}, {151, 0.2},
};

TEST_F(ReportTest, HandDerivedElements) {
    writestats(s);
    // Output is 8 in the fixture (allstats(1)), which is why most expected shares are an amount
    // divided by 8.
    for (const auto& c : kHandElements) expect_close(s.rep.allstats(c.element), c.want, c.element);
}

TEST_F(ReportTest, BreakEvenManufacturingCapitalToOutput) {
    // (1 - taui) zm 0.37 (agghm / K)^0.63 = re + 0.06 solved for K.
    writestats(s);
    // Solving gives K = agghm ((1 - taui) zm 0.37 / (re + 0.06))^(1/0.63), with the fixture's
    // values in the formula's order. The inner ratio is 0.36075 / 0.1 = 3.6075, and the element is
    // K over output 8.
    const double k = 0.7 * std::pow(0.75 * 1.3 * 0.37 / (0.04 + 0.06), 1 / 0.63);
    expect_close(s.rep.allstats(40), k / 8, 40);
}

TEST_F(ReportTest, StateStatisticElements) {
    writestats(s);
    const incproc& ip = s.inc;
    const stateinc& si = s.sinc;
    // Total income per state, market plus other, is what the productivity correlations in elements
    // 74, 79 and 80 use.
    const Vec ytu = sum_of(si.ymktu, si.yothu);
    const Vec ytr = sum_of(si.ymktr, si.yothr);
    // Elements 10 and 57, and likewise 11 and 58, hold the same labour means. Element 67 is a
    // ratio of two type means.
    const std::vector<ElementCase> cases = {
        {10, ref_mean(ip.lmr, ip.pir)},
        {11, ref_mean(ip.lmu, ip.piu)},
        {57, ref_mean(ip.lmr, ip.pir)},
        {58, ref_mean(ip.lmu, ip.piu)},
        {61, ref_pmean(s, si.yothu, si.yothr)},
        {62, ref_psd(s, si.yothu, si.yothr)},
        {63, ref_pmean(s, si.ymktu, si.ymktr)},
        {64, ref_psd(s, si.ymktu, si.ymktr)},
        {65, ref_mean(si.yothu, ip.piu)},
        {66, ref_mean(si.yothr, ip.pir)},
        {67, ref_mean(si.ymktr, ip.pir) / ref_mean(si.ymktu, ip.piu)},
        {68, ref_mean(si.ymktu, ip.piu)},
        {69, ref_mean(si.ymktr, ip.pir)},
        {72, ref_mean(ip.xzptsr, ip.pir)},
        {73, std::sqrt(ref_var(ip.xzptsr, ip.pir))},
        {74, ref_corr(ip.xzptsr, ytr, ip.pir)},
        {77, ref_mean(ip.xzptsu, ip.piu)},
        {78, std::sqrt(ref_var(ip.xzptsu, ip.piu))},
        {79, ref_corr(ip.xzptsue, ytu, ip.piu)},
        {80, ref_corr(ip.xzptsu, ytu, ip.piu)},
        {136, ref_mean(product_of(ip.lmr, ip.xzptsr), ip.pir)},
        {137, ref_mean(product_of(one_minus(ip.lmr), ip.xzptsr), ip.pir)},
        {138, ref_mean(product_of(ip.lmu, ip.xzptsu), ip.piu)},
        {139, ref_mean(product_of(one_minus(ip.lmu), ip.xzptsu), ip.piu)},
        {140, ref_mean(si.avtaxr, ip.pir)},
        {143, ref_mean(si.avtaxu, ip.piu)},
    };
    for (const auto& c : cases) expect_close(s.rep.allstats(c.element), c.want, c.element);
    // The two productivity correlations differ in this fixture.
    EXPECT_GT(std::fabs(s.rep.allstats(79) - s.rep.allstats(80)), 1e-6);
}

TEST_F(ReportTest, SummaryVector) {
    // Element 14 is preset to 0 so that the check below shows writestats left it alone.
    s.rep.summary(14) = 0.0;
    writestats(s);
    const Vec& sm = s.rep.summary;
    EXPECT_EQ(sm(1), 8.0);
    EXPECT_EQ(sm(2), 0.15);
    EXPECT_EQ(sm(3), 0.025);
    EXPECT_EQ(sm(14), 0.0);
    // Rural over urban mean market income, as allstats(67).
    EXPECT_EQ(sm(15), s.rep.allstats(67));
    // Checked twice: bit-equal to allstats(67), and close to the ratio from the reference means.
    expect_close(sm(15), ref_mean(s.sinc.ymktr, s.inc.pir) / ref_mean(s.sinc.ymktu, s.inc.piu), 15);
}

TEST_F(ReportTest, SummaryElementFourteenIsNeverWritten) {
    s.rep.summary(14) = 42.0;  // whatever it holds stays
    writestats(s);
    EXPECT_EQ(s.rep.summary(14), 42.0);
}

TEST_F(ReportTest, EveryReportRewritesElementsOneTo151Only) {
    // 123.25 is a value no element of the fixture produces, so any element still holding it was
    // not written.
    s.rep.allstats.fill(123.25);
    writestats(s);
    for (int i = 1; i <= 151; ++i) EXPECT_NE(s.rep.allstats(i), 123.25) << "element " << i;
    for (int i = 152; i <= 200; ++i) EXPECT_EQ(s.rep.allstats(i), 123.25) << "element " << i;
}

TEST_F(ReportTest, FreshVectorsKeepTheirStartValuesBeyondTheReport) {
    writestats(s);
    // Elements 152..200 of a fresh vector start at -1.0, the same value the clean-up gives NaN.
    for (int i = 152; i <= 200; ++i) EXPECT_EQ(s.rep.allstats(i), -1.0);
}

// ---------------------------------------------------------------------------
// Degenerate inputs and the clean-up

TEST_F(ReportTest, NoDepreciationOfPublicCapital) {
    // With zero depreciation the four elements end at -1.0, the clean-up's value for NaN.
    s.par.pub.deltapub = 0.0;
    writestats(s);
    for (int e : {17, 34, 35, 38}) EXPECT_EQ(s.rep.allstats(e), -1.0) << "element " << e;
    EXPECT_EQ(s.rep.allstats(37), 0.375);  // kpub / output is unaffected
}

TEST_F(ReportTest, InfrastructureInvestmentEntersThePublicInvestmentShare) {
    s.par.infra.infra_inv = 0.02;  // a share of output
    writestats(s);
    // Infrastructure investment 0.02 times output 8 adds 0.16 to the base amount 0.15. Element 38
    // becomes 0.02 / 0.05 = 0.4.
    expect_close(s.rep.allstats(17), (0.15 + 0.16) / 8, 17);
    expect_close(s.rep.allstats(34), (0.15 + 0.16) / 8, 34);
    expect_close(s.rep.allstats(38), 0.02 / 0.05, 38);  // capital over output
}

TEST_F(ReportTest, NoRuralAid) {
    s.stat.humaidrur(1) = 0.0;
    s.stat.humaidrur(2) = 0.0;
    writestats(s);
    // The aid shares become exactly 0, while 98 and 101 end at -1.0, the value the clean-up gives
    // NaN.
    EXPECT_EQ(s.rep.allstats(96), 0.0);
    EXPECT_EQ(s.rep.allstats(99), 0.0);
    EXPECT_EQ(s.rep.allstats(98), -1.0);
    EXPECT_EQ(s.rep.allstats(101), -1.0);
}

TEST_F(ReportTest, NaNAndAllNaNStateArrays) {
    s.inc.xzptsr(3) = kNaN;  // a NaN level: skipped by min and max, spoils the mean
    s.sinc.avtaxr.fill(kNaN);
    writestats(s);
    const Vec& a = s.rep.allstats;
    // The minimum and maximum levels 0.6 and 3.0 are unchanged by the NaN in state 3.
    EXPECT_EQ(a(70), 0.6);
    EXPECT_EQ(a(71), 3.0);
    EXPECT_EQ(a(72), -1.0);
    EXPECT_EQ(a(140), -1.0);
    EXPECT_EQ(a(141), -kInf);  // the maximum of nothing stays -infinity
    EXPECT_EQ(a(142), -1.1);   // the minimum of nothing is +infinity
}

TEST_F(ReportTest, ZeroOutputKeepsNonFiniteValuesInTheSummary) {
    s.nat.output = 0.0;
    writestats(s);
    EXPECT_EQ(s.rep.allstats(1), 0.0);
    // Only allstats is cleaned: +infinity becomes -1.1, -infinity stays and 0/0 becomes -1.0,
    // while summary(2) keeps +infinity.
    EXPECT_EQ(s.rep.allstats(16), -1.1);  // 0.75 / 0 = +infinity
    EXPECT_EQ(s.rep.allstats(27), -kInf); // -0.4 / 0 stays
    EXPECT_EQ(s.rep.allstats(29), -1.0);  // 0 / 0
    EXPECT_EQ(s.rep.summary(2), kInf);
    // With aggtax also 0, summary(2) turns into 0/0 and stays NaN.
    s.gov.aggtax = 0.0;
    writestats(s);
    EXPECT_TRUE(std::isnan(s.rep.summary(2)));
}

// clean_allstats turns NaN into -1.0 and anything above the limit, +infinity included, into -1.1.
// It keeps -infinity and every other value, and examines only elements 1..151.
TEST(CleanAllstats, NaNAndOverflowMarks) {
    struct Case {
        double in, out;
    };
    // The largest value still kept; the next double above it is already marked.
    const double limit = 9999999827968.0;
    const std::vector<Case> cases = {
        {kNaN, -1.0},
        {limit, limit},
        {std::nextafter(limit, kInf), -1.1},
        {1e13, -1.1},
        {kInf, -1.1},
        {-kInf, -kInf},
        {5e12, 5e12},  // above the file cap, kept here
        {-1e300, -1e300},
        {0.5, 0.5},
    };
    // Elements not set by a case start at -1.0. Element 151 is the last one examined, and 152 and
    // 200 lie outside that range.
    Vec a(200, -1.0);
    for (std::size_t k = 0; k < cases.size(); ++k) a(static_cast<int>(k) + 1) = cases[k].in;
    a(151) = kNaN;
    a(152) = kNaN;  // beyond the report's elements: not examined
    a(200) = kInf;
    report::clean_allstats(a);
    for (std::size_t k = 0; k < cases.size(); ++k) EXPECT_EQ(a(static_cast<int>(k) + 1), cases[k].out) << k;
    EXPECT_EQ(a(151), -1.0);
    EXPECT_TRUE(std::isnan(a(152)));
    EXPECT_EQ(a(200), kInf);
}

TEST_F(ReportTest, HugeOutputIsMarkedInAllstatsOnly) {
    // 1e13 exceeds the clean-up limit, so allstats(1) is marked -1.1 while summary(1) keeps the
    // raw output. At exactly the limit the value survives.
    s.nat.output = 1e13;
    writestats(s);
    EXPECT_EQ(s.rep.allstats(1), -1.1);
    EXPECT_EQ(s.rep.summary(1), 1e13);
    s.nat.output = 9999999827968.0;
    writestats(s);
    EXPECT_EQ(s.rep.allstats(1), 9999999827968.0);
}

// ---------------------------------------------------------------------------
// Console and preconditions

TEST_F(ReportTest, ConsoleHoldsTheNarrativeAlone) {
    writestats(s);
    // Flushing pushes any pending record into the console stream before it is read.
    s.out.flush();

    // The narrative alone, on the vectors as the report fills them.
    std::ostringstream alone;
    // A second state with its own stream runs only the percentile and fill steps and then the
    // narrative. Identical text means writestats prints nothing beyond the narrative.
    State t{alone};
    set_all(t);
    report::pooled_percentiles(t);
    report::fill_allstats_economy(t);
    report::fill_allstats_households(t);
    narrative_report(t);
    t.out.flush();
    EXPECT_FALSE(alone.str().empty());
    EXPECT_EQ(console.str(), alone.str());
}

TEST_F(ReportTest, NarrativePrintsTheValuesBeforeTheCleanUp) {
    // A NaN element prints as NaN in the narrative (statement 30's cost per
    // household) while allstats(98) holds -1.0 afterwards.
    s.stat.humaidrur(1) = 0.0;
    s.stat.humaidrur(2) = 0.0;
    writestats(s);
    s.out.flush();
    // A free-form NaN is 21 blanks followed by NaN, so finding that text shows the narrative
    // printed the value before the clean-up replaced it.
    EXPECT_NE(console.str().find(std::string(21, ' ') + "NaN"), std::string::npos);
    EXPECT_EQ(s.rep.allstats(98), -1.0);
}

TEST_F(ReportTest, MissingTablesAreAProgrammingErrorNotAReadPastTheirEnd) {
    struct Breaker {
        const char* name;
        void (*apply)(State&);
    };
    const std::vector<Breaker> breakers = {
        {"no pooled food table", [](State& t) { t.pool.aggfca.clear(); }},
        {"short expenditure table", [](State& t) { t.pool.aggfc.assign(2200, 2, 1.0); }},
        {"no capital table", [](State& t) { t.pool.aggfk3.clear(); }},
        {"no per-state incomes", [](State& t) { t.sinc = stateinc{}; }},
        {"no income process", [](State& t) { t.inc.pir.clear(); }},
        {"no model moments", [](State& t) { t.cal.calimodel.clear(); }},
    };
    // Each breaker damages one input of a fresh state. writestats must throw logic_error before
    // printing anything, writing DistCa.txt or changing allstats(1) from its start value -1.0.
    for (const auto& b : breakers) {
        std::ostringstream con;
        State t{con};
        set_all(t);
        // Sharing the fixture's output directory lets the check for DistCa.txt see a file the
        // broken run might have written.
        t.cal.outdir = s.cal.outdir;
        b.apply(t);
        EXPECT_THROW(writestats(t), std::logic_error) << b.name;
        t.out.flush();
        EXPECT_TRUE(con.str().empty()) << b.name;
        EXPECT_FALSE(fs::exists(dir / "DistCa.txt")) << b.name;
        EXPECT_EQ(t.rep.allstats(1), -1.0) << b.name;
    }
}

TEST_F(ReportTest, FilesGoUnderThePathPrefix) {
    s.cal.outdir = (dir / "run7_").string() + "   ";  // trailing blanks are dropped
    writestats(s);
    // The prefix is joined to the file name directly, with no separator.
    EXPECT_TRUE(fs::exists(dir / "run7_DistCa.txt"));
    EXPECT_TRUE(fs::exists(dir / "run7_DistC.txt"));
}

}  // namespace
}  // namespace oilgem
