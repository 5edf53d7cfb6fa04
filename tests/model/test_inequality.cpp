// Inequality, poverty and humanitarian aid: the three functions of a food
// line on a small hand-computed table, each step of the phase, the two
// inner line searches and one whole phase on tables of the program's size.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "model/inequality.hpp"
#include "model/inequality_steps.hpp"
#include "model_test_support.hpp"
#include "state/state.hpp"

namespace oilgem {
namespace {

using testing_model::rec;

// The console cut into records: a record starts with a line whose first
// item is text (one blank, then the text); the lines that follow it with
// numbers (blanks, then a digit or a signed digit) continue it.
std::vector<std::string> split_records(const std::string& text) {
    std::vector<std::string> v;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t e = text.find("\r\n", pos);
        if (e == std::string::npos) break;
        const std::string line = text.substr(pos, e + 2 - pos);
        auto digit = [&line](std::size_t i) { return std::isdigit(static_cast<unsigned char>(line[i])) != 0; };
        const bool starts_number = line[1] == ' ' || digit(1) || ((line[1] == '-' || line[1] == '+') && digit(2));
        const bool starts_text = line.size() > 3 && line[0] == ' ' && !starts_number;
        if (starts_text || v.empty()) {
            v.push_back(line);
        } else {
            v.back() += line;
        }
        pos = e + 2;
    }
    return v;
}

// The first number after the label text of a free-form line.
double first_number(const std::string& line) {
    const std::size_t colon = line.find(':');
    return std::stod(line.substr(colon + 1));
}

Mat table(const std::vector<double>& x, const std::vector<double>& m) {
    Mat t(static_cast<int>(x.size()), 2);
    for (int i = 1; i <= t.rows(); ++i) {
        t(i, 1) = x[static_cast<std::size_t>(i - 1)];
        t(i, 2) = m[static_cast<std::size_t>(i - 1)];
    }
    return t;
}

// Food table of the hand computations: values 1, 2, 4, 5, 8 with masses
// 0.1, 0.2, 0.3, 0.25, 0.15.
const std::vector<double> kFoodX{1, 2, 4, 5, 8};
const std::vector<double> kFoodM{0.1, 0.2, 0.3, 0.25, 0.15};

struct Inequality : ::testing::Test {
    std::ostringstream oss;
    State s{oss};

    void SetUp() override {
        s.cal.calidata.assign(37, 0.0);
        s.cal.conds_alt.assign(37, 0);
        s.pool.aggfca = table(kFoodX, kFoodM);
        s.nat.output = 2.0;
    }
    std::string console() {
        s.out.flush();
        return oss.str();
    }
    void clear_console() {
        s.out.flush();
        oss.str("");
    }
};

// ---------------------------------------------------------------- povratef

struct RateCase {
    double z;
    double rate;
};

TEST_F(Inequality, PovertyRateInterpolatesWithinTheCutRow) {
    // Below the table, at its first value (strict test), inside rows 1, 2
    // and 4, at a table value and above every value.
    const RateCase cases[] = {
        {0.5, 0.0}, {1.0, 0.0}, {1.5, 0.05}, {2.0, 0.1}, {3.0, 0.2},
        {4.0, 0.3}, {6.5, 0.85 - 0.125}, {8.0, 0.85}, {9.0, 1.0},
    };
    s.ineq.povrate_targ = 0.3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        clear_console();
        const double r = povratef(s, c.z);
        EXPECT_NEAR(s.ineq.povrate, c.rate, 1e-15);
        EXPECT_EQ(r, s.ineq.povrate - 0.3);
        EXPECT_EQ(console(), rec("poverty calculation line rate targ:", c.z, s.ineq.povrate, 0.3));
    }
}

TEST_F(Inequality, PovertyRateIgnoresRowsThatAreNotNumbers) {
    // A NaN row (kept in place by the sort) never counts as below.
    s.pool.aggfca = table({1, 2, std::nan(""), 4}, {0.25, 0.25, 0.25, 0.25});
    povratef(s, 1.5);
    EXPECT_DOUBLE_EQ(s.ineq.povrate, 0.125);
    // Above every number: three rows count, not all four, so the NaN row
    // is taken as the cut row and the rate is not a number (not 1.0).
    povratef(s, 5.0);
    EXPECT_TRUE(std::isnan(s.ineq.povrate));
    // A line that is not a number has no row below it.
    povratef(s, std::nan(""));
    EXPECT_EQ(s.ineq.povrate, 0.0);
}

// ----------------------------------------------------------------- humaidf

struct AidCase {
    double h;
    double amount;
    double recipients;
};

TEST_F(Inequality, AidAmountAndRecipientsAtTheLine) {
    const AidCase cases[] = {
        {0.5, 0.0, 0.0},
        {1.0, 0.0, 0.0},        // equal to the lowest value: nobody below
        {1.5, 0.05, 0.05},      // first row: whole mass gets the gap, recipients w*m1
        {1.8, 0.08, 0.08},
        {3.0, 0.3, 0.2},        // 0.1*2 + 0.5*0.2*1; 0.1 + 0.5*0.2
        {4.5, 0.925, 0.45},     // 0.1*3.5 + 0.2*2.5 + 0.5*0.3*0.5; 0.3 + 0.15
        {9.0, 4.85, 1.0},       // every row below: full gap, recipients 1
    };
    s.cal.calidata(23) = 0.1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        const double r = humaidf(s, c.h);
        EXPECT_NEAR(s.stat.humaidurb(1), c.amount, 1e-14);
        EXPECT_NEAR(s.stat.humaidurb(2), c.recipients, 1e-15);
        EXPECT_EQ(r, s.stat.humaidurb(1) / 2.0 - 0.1);
    }
    EXPECT_EQ(console(), "");
    EXPECT_EQ(s.stat.humaidrur(1), 0.0);
}

TEST_F(Inequality, AidOnTheLowestRowCountsItsWholeMass) {
    // Line at 1.5 between the lowest values 1 and 2: the gap 0.5 is paid to
    // the whole mass 0.4 of the row, the recipients are only the half below.
    s.pool.aggfca = table({1, 2, 3}, {0.4, 0.4, 0.2});
    humaidf(s, 1.5);
    EXPECT_DOUBLE_EQ(s.stat.humaidurb(1), 0.2);
    EXPECT_DOUBLE_EQ(s.stat.humaidurb(2), 0.2);
}

TEST_F(Inequality, EveryRowBelowCountsAsTheWholePopulation) {
    // Masses summing to 0.8 (population shares that do not add up to 1):
    // with every row below the line the rate and the recipients are 1.0,
    // not the table's total mass, while the aid is the mass-weighted gap.
    s.pool.aggfca = table({1, 2, 4}, {0.2, 0.3, 0.3});
    povratef(s, 5.0);
    EXPECT_EQ(s.ineq.povrate, 1.0);
    humaidf(s, 5.0);
    EXPECT_EQ(s.stat.humaidurb(2), 1.0);
    EXPECT_NEAR(s.stat.humaidurb(1), 0.2 * 4 + 0.3 * 3 + 0.3 * 1, 1e-15);
    // Inside the table the interpolated sum holds: row 1 whole and half of
    // row 2.
    povratef(s, 3.0);
    EXPECT_NEAR(s.ineq.povrate, 0.2 + 0.5 * 0.3, 1e-15);
}

// --------------------------------------------------------------- povdepthf

struct DepthCase {
    double z;
    double E;  // mean food of the households below z, by hand
};

TEST_F(Inequality, PovertyDepthInsideTheTable) {
    const DepthCase cases[] = {
        // j = 1: the 0.05 of row 1 that lies below 1.5, at the mid-point 1.25.
        {1.5, 1.25},
        // j = 2: row 1 at 1.5 (0.1), half of row 2 at 2.5 (0.1).
        {3.0, 2.0},
        // j = 4: rows 1-3 at 1.5, 3, 4.5; 0.125 of row 4 at 5.75.
        {6.5, (0.15 + 0.6 + 1.35 + 0.125 * 5.75) / 0.725},
        // At a table value (strict test): j = 2, all of row 2 below 4.
        {4.0, (0.15 + 0.6) / 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        clear_console();
        const double d = povdepthf(s, c.z);
        EXPECT_NEAR(d, (c.z - c.E) / c.z, 1e-14);
        EXPECT_EQ(split_records(console()).size(), 7u);
    }
}

TEST_F(Inequality, PovertyDepthPrintedValues) {
    // Line 3.0 (j = 2): every printed value exactly as hand-computed.
    const double d = povdepthf(s, 3.0);
    const double w = (3.0 - 2.0) / (4.0 - 2.0) * 0.2;
    const double S = 0.5 * w * (3.0 + 2.0);
    const double W = w + 0.1;
    const double E = (S + 0.5 * ((1.0 + 2.0) * 0.1)) / W;
    const double total = (((0.1 + 0.2) + 0.3) + 0.25) + 0.15;
    EXPECT_EQ(console(), rec("J, THE POVLINE AND THE JTH POINT ARE", std::int32_t{2}, 3.0, 2.0) +
                             rec("THE FIRST WEIGHT", w, "SHOULD BE LESS THAN", 0.2) +
                             rec("AND THIS SHOULD ADD UP TO 1", total) +
                             rec("THE NUMBER OF POINTS UNDER IS J=", std::int32_t{2}) +
                             rec("INITIAL VALUE OF POVDEPTHF", S) +
                             rec("THE TOTAL OF THE WEIGHTS IS", W) +
                             rec("THE conditional expected value of X is", E));
    EXPECT_NEAR(E, 2.0, 1e-15);
    EXPECT_NEAR(d, 1.0 / 3.0, 1e-15);
}

TEST_F(Inequality, PovertyDepthIsZeroAndSilentWithNobodyBelow) {
    EXPECT_EQ(povdepthf(s, 0.5), 0.0);
    EXPECT_EQ(povdepthf(s, 1.0), 0.0);
    EXPECT_EQ(console(), "");
}

TEST_F(Inequality, PovertyDepthWithEveryRowBelowTreatsTheLastRowAsAPoint) {
    // Line 10 above every value: the last row's mass sits at 8, the others
    // at their mid-points, so E is the table mean 4.925, not a NaN.
    const double d = povdepthf(s, 10.0);
    const double mean = 0.5 * (3 * 0.1 + 6 * 0.2 + 9 * 0.3 + 13 * 0.25) + 8 * 0.15;
    EXPECT_NEAR(mean, 4.925, 1e-14);
    EXPECT_NEAR(d, (10.0 - 4.925) / 10.0, 1e-14);
    EXPECT_NE(console().find(rec("THE FIRST WEIGHT", 0.15, "SHOULD BE LESS THAN", 0.15)), std::string::npos);
    EXPECT_NE(console().find(rec("INITIAL VALUE OF POVDEPTHF", 0.15 * 8.0)), std::string::npos);
}

// ----------------------------------------------------------- the steps

TEST_F(Inequality, PoorestFifthAndAverageConsumption) {
    s.pr.pa = 0.9;
    s.par.tax.taua = 0.1;
    // Expenditure: the lowest fifth is row 1 (0.1 at 1..2) and half of
    // row 2 (0.1 spread from 2 to 3): mean (0.15 + 0.25) / 0.2 = 2.
    s.pool.aggfc = table(kFoodX, kFoodM);
    // Food: the lowest row alone holds 0.3 > 0.2, so its fifth is at 0.5.
    s.pool.aggfca = table({0.5, 1, 1.5, 3, 6}, {0.3, 0.2, 0.2, 0.2, 0.1});
    poorest_fifth_consumption(s);
    EXPECT_NEAR(s.ineq.meanca, 2.0, 1e-14);
    EXPECT_NEAR(s.ineq.lowca, 1.1 * 0.9 * 0.5, 1e-15);
    EXPECT_NEAR(s.ineq.consXab, 4.925, 1e-14);
    // Food mean 0.5*(1.5*0.3 + 2.5*0.2 + 4.5*0.2 + 9*0.2) + 6*0.1 = 2.425.
    EXPECT_NEAR(s.ineq.foodXconsab, 0.9 * 1.1 * 2.425, 1e-14);
    EXPECT_EQ(console(), "");
}

// Capital: values 1..201, mass 1/16 on each of the 16 lowest points.
struct CapitalShares : Inequality {
    void SetUp() override {
        Inequality::SetUp();
        s.pool.aggfk3.assign(201, 2, 0.0);
        for (int i = 1; i <= 201; ++i) {
            s.pool.aggfk3(i, 1) = i;
            s.pool.aggfk3(i, 2) = i <= 16 ? 0.0625 : 0.0;
        }
        s.tabs.aggfk3u.assign(200, 2, 0.0);
        s.tabs.aggfk3r.assign(200, 2, 0.0);
        for (int i = 1; i <= 200; ++i) {
            s.tabs.aggfk3u(i, 1) = 0.5 * i;
            s.tabs.aggfk3u(i, 2) = 1.0 / 200;
            s.tabs.aggfk3r(i, 1) = 0.25 * i;
            s.tabs.aggfk3r(i, 2) = i == 1 ? 1.0 : 0.0;
        }
    }
};

std::vector<double> first20(const Mat& t) {
    std::vector<double> v;
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 20; ++i) v.push_back(t(i, j));
    return v;
}

TEST_F(CapitalShares, BottomAndTopDecileShares) {
    capital_shares(s);
    // Mean capital 0.0625 * (1.5 + ... + 16.5) = 9. Bottom tenth: row 1 and
    // 0.6 of row 2 (up to 2.6), mean 1.8. Top tenth from above: row 16
    // spread down to 15 and 0.6 of row 15 (down to 14.4), mean 15.2.
    const double kbar = 9.0;
    EXPECT_NEAR(s.ineq.SHRK10, 0.1 * 1.8 / kbar, 1e-14);
    EXPECT_NEAR(s.ineq.SHRK90, 0.1 * 15.2 / kbar, 1e-13);

    const std::string dashes(65, '-');
    std::string expect = rec(dashes) + rec("WITH THE NEW SUBROUTINE in TOTAL") +
                         rec("aggfk3", first20(s.pool.aggfk3)) + rec("aggfk3u", first20(s.tabs.aggfk3u)) +
                         rec("aggfk3r", first20(s.tabs.aggfk3r));
    EXPECT_EQ(console().substr(0, expect.size()), expect);
    // The percentile lines, with kpct10 = 2.6 and kpct90 = 14.4.
    const std::string rest = console().substr(expect.size());
    EXPECT_EQ(rest, rec("PERCENTILE 10 AND SHARE TOTAL", 2.6, s.ineq.SHRK10, kbar) +
                        rec("PERCENTILE 90 AND SHARE TOTAL", 14.4, s.ineq.SHRK90) +
                        rec("SHRK10 SHRK90", s.ineq.SHRK10, s.ineq.SHRK90) + rec(dashes));
}

TEST_F(Inequality, GinisOfFoodAndOfConsumption) {
    // Food: values 1, 2, 3 with masses 0.5, 0.25, 0.25: total 1.75,
    // g = 2*(0.5*(0.5 - 2/7) + 0.25*(0.75 - 4/7)) = 17/56.
    s.pool.aggfca = table({1, 2, 3}, {0.5, 0.25, 0.25});
    // Consumption: 2 and 4 with equal masses: g = 2*0.5*(0.5 - 1/3) = 1/6.
    s.pool.aggfc = table({2, 4}, {0.5, 0.5});
    consumption_ginis(s);
    EXPECT_NEAR(s.ineq.GINIFOOD, 17.0 / 56.0, 1e-15);
    EXPECT_NEAR(s.ineq.GINITOTCE, 1.0 / 6.0, 1e-15);
}

// ------------------------------------------------ aid and poverty lines

// A table of the program's 4401 rows: values step*i, equal masses.
Mat uniform_table(double step) {
    Mat t(4401, 2);
    for (int i = 1; i <= 4401; ++i) {
        t(i, 1) = step * i;
        t(i, 2) = 1.0 / 4401;
    }
    return t;
}

struct BigFood : Inequality {
    // A food table of the program's size, so that the ten-row prints read
    // real rows: values 0.01*i, equal masses.
    void SetUp() override {
        Inequality::SetUp();
        s.pool.aggfca = uniform_table(0.01);
    }
};

TEST_F(BigFood, AidLinePrintsWithGivenLine) {
    s.par.humanline = 0.055;
    humanitarian_aid(s);
    EXPECT_EQ(s.par.humanline, 0.055);  // the given line is kept
    std::vector<double> v1, v2;
    for (int i = 1; i <= 10; ++i) {
        v1.push_back(s.pool.aggfca(i, 1));
        v2.push_back(s.pool.aggfca(i, 2));
    }
    EXPECT_EQ(console(), rec("conds_alt(23)", std::int32_t{0}) + rec("HUMANLINE", 0.055) + rec("aggfca1", v1) +
                             rec("aggfca2", v2) +
                             rec("humanline j humaidurb", 0.055, std::int32_t{0}, s.stat.humaidurb(1),
                                 s.stat.humaidurb(2)));
    // Rows 1-4 whole (gaps 0.045 .. 0.015) and half of row 5 at gap 0.005.
    const double m = 1.0 / 4401;
    EXPECT_NEAR(s.stat.humaidurb(1), m * (0.045 + 0.035 + 0.025 + 0.015) + 0.5 * m * 0.005, 1e-16);
    EXPECT_NEAR(s.stat.humaidurb(2), 4.5 * m, 1e-16);
}

TEST_F(Inequality, AidLineSolvedInsideTheModel) {
    // Aid over output 0.15 is met at the line 3 (aid 0.3, output 2). The aid
    // step prints the table's first ten rows, so the hand table gains five
    // rows above its values with no mass: they add exactly nothing to the
    // aid at any line.
    s.pool.aggfca = table({1, 2, 4, 5, 8, 9, 10, 11, 12, 13}, {0.1, 0.2, 0.3, 0.25, 0.15, 0, 0, 0, 0, 0});
    s.cal.conds_alt(23) = 1;
    s.cal.calidata(23) = 0.15;
    s.par.humanline = 7.0;
    humanitarian_aid(s);
    EXPECT_NEAR(s.par.humanline, 3.0, 1e-6);
    // The aid record holds the search's last trial, close to the line found.
    EXPECT_NEAR(s.stat.humaidurb(1) / s.nat.output, 0.15, 1e-6);
    const std::string out = console();
    EXPECT_EQ(out.find("root must be bracketed"), std::string::npos);
    EXPECT_EQ(out.substr(0, rec("conds_alt(23)", std::int32_t{1}).size()), rec("conds_alt(23)", std::int32_t{1}));
    EXPECT_NE(out.find(rec("HUMANLINE", 7.0)), std::string::npos);
    const std::string last = rec("humanline j humaidurb", s.par.humanline, std::int32_t{0}, s.stat.humaidurb(1),
                                 s.stat.humaidurb(2));
    ASSERT_GE(out.size(), last.size());
    EXPECT_EQ(out.substr(out.size() - last.size()), last);
}

TEST_F(Inequality, GivenPovertyLineMeasuresTheRateWithoutTarget) {
    s.par.povfrac = 3.0;
    s.ineq.povrate_targ = 0.7;  // left over: the given line has no target
    poverty_line(s);
    EXPECT_EQ(s.par.povfrac, 3.0);
    EXPECT_EQ(s.ineq.povrate_targ, 0.0);
    EXPECT_NEAR(s.ineq.povrate, 0.2, 1e-15);
    EXPECT_EQ(console(), rec("the conds alt 24 are", std::int32_t{0}) +
                             rec("poverty calculation line rate targ:", 3.0, s.ineq.povrate, 0.0));
}

TEST_F(Inequality, PovertyLineSolvedByTwoSearches) {
    // The rate 0.2 is met at the line 3.
    s.cal.conds_alt(24) = 1;
    s.cal.calidata(24) = 0.2;
    s.par.povfrac = 0.7;
    poverty_line(s);
    EXPECT_EQ(s.ineq.povrate_targ, 0.2);
    EXPECT_NEAR(s.par.povfrac, 3.0, 1e-14);
    EXPECT_NEAR(s.ineq.povrate, 0.2, 1e-15);

    const auto recs = split_records(console());
    ASSERT_GE(recs.size(), 8u);
    EXPECT_EQ(recs[0], rec("the conds alt 24 are", std::int32_t{1}));
    EXPECT_EQ(recs[1], rec("calidata 24 are", 0.2));
    // The first search starts from [0, 10000] whatever the line was.
    EXPECT_EQ(recs[2], rec("poverty calculation line rate targ:", 0.0, 0.0, 0.2));
    EXPECT_EQ(recs[3], rec("poverty calculation line rate targ:", 10000.0, 1.0, 0.2));

    // After the first search: its root evaluated, then the labelled line;
    // the second search brackets [0.1 p, 2 p] around that root p.
    std::size_t k = 0;
    while (k < recs.size() && recs[k].find("povrate after cali") == std::string::npos) ++k;
    ASSERT_LT(k + 3, recs.size());
    ASSERT_GE(k, 1u);
    const std::string root_line = recs[k - 1];
    EXPECT_EQ(root_line.substr(0, 36), rec("poverty calculation line rate targ:").substr(0, 36));
    // The root p of the first search, as printed (15 significant digits).
    const double p = first_number(root_line);
    EXPECT_NEAR(first_number(recs[k + 1]), 0.1 * p, 1e-13);
    EXPECT_NEAR(first_number(recs[k + 2]), p + p, 1e-13);
    EXPECT_EQ(recs[k].substr(0, rec("povrate after cali").size() - 2),
              rec("povrate after cali").substr(0, rec("povrate after cali").size() - 2));
    // Last two recs: the final evaluation and the second labelled line.
    const std::size_t n = recs.size();
    EXPECT_EQ(recs[n - 2], rec("poverty calculation line rate targ:", s.par.povfrac, s.ineq.povrate, 0.2));
    EXPECT_EQ(recs[n - 1], rec("povrate after cali2", s.ineq.povrate - 0.2));
    EXPECT_EQ(console().find("root must be bracketed"), std::string::npos);
}

// ------------------------------------------------------- the whole phase

TEST_F(CapitalShares, WholePhaseWithBothLinesSolvedInside) {
    // Food uniform on the program's 4401 rows: values 0.01 i, equal masses,
    // so that under the mass-spreading reading the share below z is
    // (z - 0.01) / 44.01 and the mean below z is (0.01 + z) / 2.
    s.pool.aggfca = uniform_table(0.01);
    s.pool.aggfc = uniform_table(0.02);
    s.pr.pa = 1.25;
    s.par.tax.taua = 0.2;
    s.cal.conds_alt(23) = 1;
    s.cal.calidata(23) = 0.01;
    s.cal.conds_alt(24) = 1;
    s.cal.calidata(24) = 0.25;
    s.par.humanline = 0.3;
    s.par.povfrac = 0.4;

    inequality_poverty_aid(s);

    const double z = 0.01 + 0.25 * 44.01;
    EXPECT_NEAR(s.par.povfrac, z, 1e-9);
    EXPECT_NEAR(s.ineq.povrate, 0.25, 1e-13);
    EXPECT_NEAR(s.ineq.povdepth, (z - 0.5 * (0.01 + z)) / z, 1e-9);
    EXPECT_NEAR(s.stat.humaidurb(1) / s.nat.output, 0.01, 1e-7);
    EXPECT_NEAR(s.ineq.SHRK10, 0.02, 1e-14);
    EXPECT_GT(s.ineq.GINIFOOD, 0.3);
    EXPECT_LT(s.ineq.GINIFOOD, 0.34);
    EXPECT_NEAR(s.ineq.GINITOTCE, s.ineq.GINIFOOD, 1e-12);  // doubled values, same Gini
    // Fifths: expenditure 0.02 i up to the level, food 0.01 i likewise.
    EXPECT_NEAR(s.ineq.meanca, 2.0 * s.ineq.lowca / (1.25 * 1.2), 1e-12);
    EXPECT_NEAR(s.ineq.consXab, 2.0 * s.ineq.foodXconsab / (1.25 * 1.2), 1e-12);

    // The records in order, without the trial lines of the poverty search.
    std::vector<std::string> labels;
    for (const auto& r : split_records(console())) {
        if (r.find("poverty calculation line") != std::string::npos) continue;
        const std::size_t end = r.find_first_of("\r", 1);
        std::string head = r.substr(1, end - 1);
        const std::size_t num = head.find("  ");
        labels.push_back(num == std::string::npos ? head : head.substr(0, num));
    }
    const std::string dashes(65, '-');
    const std::vector<std::string> expect{
        dashes, "WITH THE NEW SUBROUTINE in TOTAL", "aggfk3", "aggfk3u", "aggfk3r",
        "PERCENTILE 10 AND SHARE TOTAL", "PERCENTILE 90 AND SHARE TOTAL", "SHRK10 SHRK90", dashes,
        "conds_alt(23)", "HUMANLINE", "aggfca1", "aggfca2", "humanline j humaidurb",
        "the conds alt 24 are", "calidata 24 are", "povrate after cali", "povrate after cali2",
        "J, THE POVLINE AND THE JTH POINT ARE", "THE FIRST WEIGHT", "AND THIS SHOULD ADD UP TO 1",
        "THE NUMBER OF POINTS UNDER IS J=", "INITIAL VALUE OF POVDEPTHF", "THE TOTAL OF THE WEIGHTS IS",
        "THE conditional expected value of X is", "POVERTY RATE AND POVERTY DEPTH"};
    EXPECT_EQ(labels, expect);
    const std::string last = rec("POVERTY RATE AND POVERTY DEPTH", s.ineq.povrate, s.ineq.povdepth);
    EXPECT_EQ(console().substr(console().size() - last.size()), last);
}

}  // namespace
}  // namespace oilgem
