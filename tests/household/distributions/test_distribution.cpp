// Stationary distributions of the worker households: the carry of the rules
// to the 200-point grid, the sweep's stop rule and mass check, the
// aggregates and tables, and the files of a whole pass, on a small
// hand-set economy whose invariant distributions are known in closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "household/distributions/distribution.hpp"
#include "household/distributions/text_files.hpp"
#include "state/state.hpp"

namespace oilgem {
namespace {

constexpr int NA = 200;
constexpr int NS = 11;
constexpr int NSH = 24;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Birth-death chain with exact binary probabilities: up with `up`, down
// with `down`, stay otherwise; its invariant distribution is geometric with
// ratio up/down.
Mat birth_death_chain(double up, double down) {
    Mat P(NS, NS, 0.0);
    for (int s = 1; s <= NS; ++s) {
        double stay = 1.0;
        if (s < NS) { P(s, s + 1) = up; stay -= up; }
        if (s > 1) { P(s, s - 1) = down; stay -= down; }
        P(s, s) = stay;
    }
    return P;
}

// pi(s) proportional to ratio^(s-1).
Vec geometric(double ratio) {
    Vec pi(NS);
    double total = 0.0, r = 1.0;
    for (int s = 1; s <= NS; ++s) { pi(s) = r; total += r; r *= ratio; }
    for (int s = 1; s <= NS; ++s) pi(s) /= total;
    return pi;
}

Mat identity_chain() {
    Mat P(NS, NS, 0.0);
    for (int s = 1; s <= NS; ++s) P(s, s) = 1.0;
    return P;
}

int count_lines_equal(const std::string& text, const std::string& line) {
    int n = 0;
    std::size_t pos = 0;
    const std::string want = line + "\r\n";
    while ((pos = text.find(want, pos)) != std::string::npos) {
        if (pos == 0 || text[pos - 1] == '\n') ++n;
        pos += want.size();
    }
    return n;
}

// A small economy: quadratic asset grids on [0, 10] sharing both end
// points, chains with known invariant distributions (urban mass drifts up
// the states, rural mass down), rules linear in assets.
struct DistFixture : ::testing::Test {
    std::ostringstream oss;
    State s{oss};

    void SetUp() override {
        s.cal.outdir = testing::scratch_dir(
            std::string("dist_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());

        s.grids.agrid24.assign(NSH);
        for (int j = 1; j <= NSH; ++j) {
            const double q = (j - 1) / 23.0;
            s.grids.agrid24(j) = 10.0 * q * q;
        }
        s.grids.xk2pts.assign(NA);
        for (int i = 1; i <= NA; ++i) {
            const double q = (i - 1) / 199.0;
            s.grids.xk2pts(i) = 10.0 * q * q;
        }

        incproc& in = s.inc;
        in.Pu = birth_death_chain(0.25, 0.125);
        in.piu = geometric(2.0);
        in.Pr = birth_death_chain(0.125, 0.25);
        in.pir = geometric(0.5);
        for (Vec* v : {&in.xzptsu, &in.xzptsr, &in.xzptsue, &in.lmu, &in.lmr}) v->assign(NS, 0.0);
        for (int st = 1; st <= NS; ++st) {
            in.xzptsu(st) = 0.5 + 0.1 * (st - 1);
            in.xzptsue(st) = in.xzptsu(st);
            in.xzptsr(st) = 0.4 + 0.08 * (st - 1);
            in.lmu(st) = 0.6;
            in.lmr(st) = 0.5;
        }

        s.urb.allocate();
        s.rur.allocate();
        for (int st = 1; st <= NS; ++st) {
            for (int j = 1; j <= NSH; ++j) {
                const double a = s.grids.agrid24(j);
                s.urb.kprimeu(j, st) = 0.85 * a + 0.3 * in.xzptsu(st);
                s.urb.optcau(j, st) = 0.5 + 0.05 * a + 0.1 * st;
                s.urb.optcsu(j, st) = 0.3 + 0.02 * a;
                s.urb.optcmu(j, st) = 0.4 + 0.03 * a + 0.01 * st;
                s.urb.optmwu(j, st) = 0.5 + 0.02 * st;
                s.urb.optvu(j, st) = -10.0 + a;
                s.rur.kprimer(j, st) = 0.8 * a + 0.2 * in.xzptsr(st);
                s.rur.car(j, st) = 0.6 + 0.04 * a + 0.05 * st;
                s.rur.csr(j, st) = 0.2 + 0.01 * a;
                s.rur.cmr(j, st) = 0.3 + 0.02 * a;
                s.rur.mktworkrr(j, st) = 0.4 + 0.03 * st;
                s.rur.vr(j, st) = -12.0 + a;
            }
        }

        s.pr.pa = 1.2;
        s.pr.ps = 0.9;
        s.pr.w = 1.0;
        s.pr.wf = 0.8;
        s.pr.re = 0.03;
        s.par.zs = 1.0;
        s.par.za = 1.0;
        s.par.muu = 0.5;
        s.par.mur = 0.4;
        s.par.muf = 0.1;
        s.par.tax.taua = 0.1;
        s.par.tax.taum = 0.05;
        s.par.tax.tauw = 0.1;
        s.par.tax.progtax = 1;
        s.par.tax.lamprog = 0.9;
        s.par.tax.tauprog = 0.1;
        s.par.trf.tr_type = 1;
        s.par.trf.tu = 0.2;
        s.par.trf.tr = 0.15;
        s.par.trf.transfer_rate = 0.5;
        s.hhs.tol = 1e-4;

        // What the model evaluation provides before the urban pass.
        hhtables& t = s.tabs;
        for (Vec* v : {&t.xy2pts, &t.ydist, &t.kdist, &t.ydisth, &t.kmargh}) v->assign(NA, 0.0);
    }

    std::string path(const char* name) const { return s.cal.outdir + name; }

    // The long-grid tables and stationary distribution as the pass builds them.
    longgrid solved(worker kind) {
        std::ostringstream quiet;
        State copy = s;
        copy.out = textio::Console(quiet);
        longgrid g = carry_rules_to_long_grid(copy, worker_type_of(copy, kind));
        stationary_distribution(copy, g, worker_type_of(copy, kind));
        return g;
    }
};

// ---- carry of the rules --------------------------------------------------

TEST_F(DistFixture, CarryKeepsEndRowsExactlyAndInterpolatesLinearly) {
    // Move one long point onto an interior short point (the grid stays ascending).
    const double a12 = s.grids.agrid24(12);
    int hit = 1;
    while (s.grids.xk2pts(hit + 1) <= a12) ++hit;
    s.grids.xk2pts(hit) = a12;

    longgrid g = carry_rules_to_long_grid(s, worker_type_of(s, worker::urban));
    for (int st = 1; st <= NS; ++st) {
        EXPECT_EQ(g.kprime2(1, st), s.urb.kprimeu(1, st));
        EXPECT_EQ(g.ca2(1, st), s.urb.optcau(1, st));
        EXPECT_EQ(g.value2(1, st), s.urb.optvu(1, st));
        EXPECT_EQ(g.kprime2(NA, st), s.urb.kprimeu(NSH, st));
        EXPECT_EQ(g.cs2(NA, st), s.urb.optcsu(NSH, st));
        EXPECT_EQ(g.cm2(NA, st), s.urb.optcmu(NSH, st));
        EXPECT_EQ(g.sh(NA, st), s.urb.optmwu(NSH, st));
        EXPECT_EQ(g.kprime2(hit, st), s.urb.kprimeu(12, st));
        EXPECT_EQ(g.ca2(hit, st), s.urb.optcau(12, st));
        // Rules linear in assets are reproduced at every long point.
        for (int i = 1; i <= NA; ++i) {
            const double x = s.grids.xk2pts(i);
            EXPECT_NEAR(g.kprime2(i, st), 0.85 * x + 0.3 * s.inc.xzptsu(st), 1e-12);
            EXPECT_NEAR(g.cs2(i, st), 0.3 + 0.02 * x, 1e-12);
            EXPECT_NEAR(g.value2(i, st), -10.0 + x, 1e-12);
        }
    }
    EXPECT_DOUBLE_EQ(g.ybar, std::pow((1.0 - 0.1) * 0.9, 1.0 / 0.1));
}

TEST_F(DistFixture, RuralCarryUsesRuralRules) {
    longgrid g = carry_rules_to_long_grid(s, worker_type_of(s, worker::rural));
    for (int st = 1; st <= NS; ++st) {
        EXPECT_EQ(g.kprime2(NA, st), s.rur.kprimer(NSH, st));
        EXPECT_EQ(g.ca2(1, st), s.rur.car(1, st));
        EXPECT_EQ(g.cs2(1, st), s.rur.csr(1, st));
        EXPECT_EQ(g.cm2(1, st), s.rur.cmr(1, st));
        EXPECT_EQ(g.sh(1, st), s.rur.mktworkrr(1, st));
        EXPECT_EQ(g.value2(1, st), s.rur.vr(1, st));
    }
    // Only the urban pass prints the grid lines.
    EXPECT_EQ(oss.str(), "");
}

TEST_F(DistFixture, UrbanCarryPrintsTheFirstGridPoints) {
    carry_rules_to_long_grid(s, worker_type_of(s, worker::urban));
    const auto lines = testing::split_crlf(oss.str());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind(" FIRST 5 OF EACH GRID. LONG", 0), 0u);
    EXPECT_EQ(lines[2].rfind(" FIRST 5 OF EACH GRID. SHRT", 0), 0u);
    // Text and two values, then the other three values.
    EXPECT_EQ(lines[0].size(), 27u + 48u);
    EXPECT_EQ(lines[1].size(), 72u);
}

// A grid point that is not a number gives results that are not numbers, and
// no read outside the short grid's table.
TEST_F(DistFixture, NaNGridPointsGiveNaNRules) {
    s.grids.xk2pts(50) = kNaN;
    longgrid g = carry_rules_to_long_grid(s, worker_type_of(s, worker::urban));
    for (int st = 1; st <= NS; ++st) {
        for (const Mat* m : {&g.kprime2, &g.ca2, &g.cs2, &g.cm2, &g.sh, &g.value2}) {
            EXPECT_TRUE(std::isnan((*m)(50, st)));
            EXPECT_FALSE(std::isnan((*m)(49, st)));
            EXPECT_FALSE(std::isnan((*m)(51, st)));
        }
    }
    s.grids.agrid24.fill(kNaN);
    longgrid h = carry_rules_to_long_grid(s, worker_type_of(s, worker::rural));
    for (double v : h.kprime2.raw()) EXPECT_TRUE(std::isnan(v));
    for (double v : h.value2.raw()) EXPECT_TRUE(std::isnan(v));
}

// ---- the stationary distribution -------------------------------------------

// One more step of the distribution, computed here from scratch: the mass
// of (i, s) moves to next-period assets kprime2(i, s), split between the
// neighbouring grid points, and to the next states by the chain.
Mat forward(const Mat& dist, const Mat& kprime, const Vec& xk, const Mat& P) {
    Mat next(NA, NS, 0.0);
    for (int st = 1; st <= NS; ++st)
        for (int i = 1; i <= NA; ++i) {
            const double k = kprime(i, st);
            int j = 1;
            double w = 1.0;
            if (k >= xk(NA)) { j = NA - 1; w = 0.0; }
            else if (k > xk(1)) {
                while (xk(j + 1) <= k) ++j;
                w = (xk(j + 1) - k) / (xk(j + 1) - xk(j));
            }
            for (int to = 1; to <= NS; ++to) {
                next(j, to) += P(st, to) * w * dist(i, st);
                next(j + 1, to) += P(st, to) * (1.0 - w) * dist(i, st);
            }
        }
    return next;
}

TEST_F(DistFixture, StationaryDistributionHasUnitMassInvariantStateMassesAndIsStable) {
    struct Case { worker kind; const Mat* P; const Vec* pi; };
    for (const Case& c : {Case{worker::urban, &s.inc.Pu, &s.inc.piu}, Case{worker::rural, &s.inc.Pr, &s.inc.pir}}) {
        longgrid g = carry_rules_to_long_grid(s, worker_type_of(s, c.kind));
        stationary_distribution(s, g, worker_type_of(s, c.kind));
        double total = 0.0;
        for (int st = 1; st <= NS; ++st) {
            double state_mass = 0.0;
            for (int i = 1; i <= NA; ++i) {
                EXPECT_GE(g.dist2(i, st), 0.0);
                state_mass += g.dist2(i, st);
            }
            EXPECT_NEAR(state_mass, (*c.pi)(st), 1e-13) << "state " << st;
            total += state_mass;
        }
        EXPECT_NEAR(total, 1.0, 1e-9);
        // The mass has left the even start: the rules pull assets below 8.95.
        EXPECT_EQ(g.dist2(NA, 6), 0.0);
        // Stable within the stop rule: one more step moves no cell by more.
        const Mat next = forward(g.dist2, g.kprime2, s.grids.xk2pts, *c.P);
        double change = 0.0;
        for (int st = 1; st <= NS; ++st)
            for (int i = 1; i <= NA; ++i) change = std::max(change, std::fabs(next(i, st) - g.dist2(i, st)));
        EXPECT_LE(change, 1e-4);
    }
    EXPECT_EQ(oss.str().find("failed"), std::string::npos);
}

// With an identity chain every household keeps its state; with all choices
// at one level k the whole mass of each state ends on k's lottery.
TEST_F(DistFixture, LotteriesPlaceTheMassOfEveryChoice) {
    const Vec& xk = s.grids.xk2pts;
    const double mid = 0.25 * xk(37) + 0.75 * xk(38);
    const double w_mid = 1.0 - (mid - xk(37)) / (xk(38) - xk(37));
    struct Case { double k; int lo; double w; };
    const Case cases[] = {
        {kNaN, 1, 1.0},       // not a number: first point
        {-1.0, 1, 1.0},       // below the grid: first point
        {xk(1), 1, 1.0},
        {1e9, NA - 1, 0.0},   // above the grid: last point
        {xk(NA), NA - 1, 0.0},// at the top: last point
        {xk(37), 37, 1.0},    // on a grid point: all of it there
        {mid, 37, w_mid},
    };
    for (const Case& c : cases) {
        s.inc.Pu = identity_chain();
        longgrid g = carry_rules_to_long_grid(s, worker_type_of(s, worker::urban));
        g.kprime2.fill(c.k);
        stationary_distribution(s, g, worker_type_of(s, worker::urban));
        for (int st = 1; st <= NS; ++st) {
            const double pi = s.inc.piu(st);
            for (int i = 1; i <= NA; ++i) {
                double want = 0.0;
                if (i == c.lo) want += c.w * pi;
                if (i == c.lo + 1) want += (1.0 - c.w) * pi;
                EXPECT_NEAR(g.dist2(i, st), want, 1e-14) << "k=" << c.k << " i=" << i;
            }
        }
    }
}

TEST_F(DistFixture, StayingPutKeepsTheEvenSpreadAfterOneSweep) {
    s.inc.Pr = identity_chain();
    longgrid g = carry_rules_to_long_grid(s, worker_type_of(s, worker::rural));
    for (int st = 1; st <= NS; ++st)
        for (int i = 1; i <= NA; ++i) g.kprime2(i, st) = s.grids.xk2pts(i);
    stationary_distribution(s, g, worker_type_of(s, worker::rural));
    for (int st = 1; st <= NS; ++st)
        for (int i = 1; i <= NA; ++i) EXPECT_EQ(g.dist2(i, st), s.inc.pir(st) / 200);
}

// The mass check reports every sweep whose total is off by more than 1e-9,
// also a total that is not a number; a setting of nofailcheck silences it.
TEST_F(DistFixture, MassCheckReportsDriftAndUndefinedTotals) {
    struct Case { double first_pi; int nofailcheck; int expected; };
    // Identity chain and one common choice: two sweeps (the second changes nothing).
    const Case cases[] = {{0.5, 0, 2}, {kNaN, 0, 2}, {0.5, 1, 0}};
    for (const Case& c : cases) {
        oss.str("");
        s.inc.Pr = identity_chain();
        s.inc.pir = geometric(0.5);
        s.inc.pir(1) += c.first_pi;
        s.hhs.nofailcheck = c.nofailcheck;
        longgrid g = carry_rules_to_long_grid(s, worker_type_of(s, worker::rural));
        g.kprime2.fill(3.0);
        stationary_distribution(s, g, worker_type_of(s, worker::rural));
        EXPECT_EQ(count_lines_equal(oss.str(), " failed rural"), c.expected) << c.first_pi;
        EXPECT_EQ(oss.str().find("failed urban"), std::string::npos);
    }
}

// A largest change of exactly the tolerance ends the iteration; one just
// above it makes another sweep. Sweeps are counted through the mass check
// (the total mass here is not 1, so every sweep reports).
TEST_F(DistFixture, ChangeEqualToTheToleranceStops) {
    const double cell = std::ldexp(1.0, -10);  // exact mass per asset point
    for (const auto& [tol, sweeps] : {std::pair{cell, 1}, std::pair{std::nextafter(cell, 0.0), 2}}) {
        oss.str("");
        s.inc.Pu = identity_chain();
        s.inc.piu.fill(0.0);
        s.inc.piu(NS) = 200 * cell;
        s.hhs.tol = tol;
        longgrid g = carry_rules_to_long_grid(s, worker_type_of(s, worker::urban));
        for (int st = 1; st <= NS; ++st)
            for (int i = 1; i <= NA; ++i) g.kprime2(i, st) = s.grids.xk2pts(i);
        // Point 2 moves to point 1: both cells change by exactly one cell's mass.
        g.kprime2(2, NS) = s.grids.xk2pts(1);
        stationary_distribution(s, g, worker_type_of(s, worker::urban));
        EXPECT_EQ(count_lines_equal(oss.str(), " failed urban"), sweeps) << tol;
        EXPECT_EQ(g.dist2(1, NS), 2 * cell);
        EXPECT_EQ(g.dist2(2, NS), 0.0);
    }
}

// ---- whole passes ------------------------------------------------------------

double storage_sum(const Mat& rule, const Mat& dist) {
    double sum = 0.0;
    for (int j = 1; j <= NS; ++j)
        for (int i = 1; i <= NA; ++i) sum += rule(i, j) * dist(i, j);
    return sum;
}

TEST_F(DistFixture, UrbanPassAggregatesEqualTheirTables) {
    const longgrid g = solved(worker::urban);
    urbandist(s);
    const hhagg& a = s.agg;
    EXPECT_EQ(a.aggcau, storage_sum(g.ca2, g.dist2));
    EXPECT_EQ(a.aggcsu, storage_sum(g.cs2, g.dist2));
    EXPECT_EQ(a.aggcmu, storage_sum(g.cm2, g.dist2));
    EXPECT_EQ(a.aggmktu, storage_sum(g.sh, g.dist2));
    EXPECT_EQ(a.aggkpu, storage_sum(g.kprime2, g.dist2));

    double wage_income = 0.0, transfers = 0.0, recipients = 0.0;
    for (int i = 1; i <= NA; ++i)
        for (int j = 1; j <= NS; ++j) {
            wage_income += s.inc.xzptsu(j) * s.pr.w * g.sh(i, j) * g.dist2(i, j);
            // Universal level tu, cut by half at the odd asset points.
            const double t = (i % 2 == 1) ? 0.2 * (1.0 - 0.5) : 0.2;
            transfers += t * g.dist2(i, j);
            recipients += g.dist2(i, j);
        }
    EXPECT_NEAR(a.aggwu, wage_income, 1e-14);
    EXPECT_NEAR(a.aggtru, transfers, 1e-15);
    EXPECT_NEAR(a.masstru, recipients, 1e-15);

    // Expenditure and food tables: sorted, and the same mass-weighted sums.
    const hhtables& t = s.tabs;
    double exp_sum = 0.0, food_sum = 0.0, mass = 0.0, want_exp = 0.0;
    for (int n = 1; n <= 2200; ++n) {
        if (n > 1) {
            EXPECT_LE(t.exppdfu(n - 1, 1), t.exppdfu(n, 1));
            EXPECT_LE(t.foodpdfu(n - 1, 1), t.foodpdfu(n, 1));
        }
        exp_sum += t.exppdfu(n, 1) * t.exppdfu(n, 2);
        food_sum += t.foodpdfu(n, 1) * t.foodpdfu(n, 2);
        mass += t.foodpdfu(n, 2);
    }
    for (int j = 1; j <= NS; ++j)
        for (int i = 1; i <= NA; ++i)
            want_exp += (1.2 * 1.1 * g.ca2(i, j) + 0.9 * g.cs2(i, j) + 1.05 * g.cm2(i, j)) * g.dist2(i, j);
    EXPECT_NEAR(exp_sum, want_exp, 1e-12);
    EXPECT_NEAR(food_sum, a.aggcau, 1e-12);
    EXPECT_NEAR(mass, 1.0, 1e-9);

    // Capital table: the asset grid and the mass at each point.
    double cap_mass = 0.0;
    for (int i = 1; i <= NA; ++i) {
        EXPECT_EQ(t.aggfk3u(i, 1), s.grids.xk2pts(i));
        double point = 0.0;
        for (int j = 1; j <= NS; ++j) point += g.dist2(i, j);
        EXPECT_NEAR(t.aggfk3u(i, 2), point, 1e-16);
        cap_mass += t.aggfk3u(i, 2);
    }
    EXPECT_NEAR(cap_mass, 1.0, 1e-9);
}

TEST_F(DistFixture, RecipientsCountOnlyTransfersAboveTheFloor) {
    // The cut level L(1 - r) is below 1e-4: only the even asset points count.
    s.par.trf.tr = 1.5e-4;
    s.par.trf.transfer_rate = 0.5;
    const longgrid g = solved(worker::rural);
    s.tabs.ydist.assign(NA, 0.0);
    ruraldist(s);
    double even = 0.0, transfers = 0.0;
    for (int i = 1; i <= NA; ++i)
        for (int j = 1; j <= NS; ++j) {
            if (i % 2 == 0) even += g.dist2(i, j);
            transfers += (i % 2 == 1 ? 0.75e-4 : 1.5e-4) * g.dist2(i, j);
        }
    EXPECT_NEAR(s.agg.masstrr, even, 1e-15);
    EXPECT_NEAR(s.agg.aggtrr, transfers, 1e-18);
    EXPECT_EQ(s.agg.aggcar, storage_sum(g.ca2, g.dist2));
    EXPECT_EQ(s.agg.aggkpr, storage_sum(g.kprime2, g.dist2));
}

TEST_F(DistFixture, UrbanPassWritesItsFilesAndConsoleLines) {
    s.urb.optcau(3, 4) = 0.01;  // the smallest food value of the short grid
    const longgrid g = solved(worker::urban);
    urbandist(s);

    const auto rules = testing::crlf_lines(path("urban_decrules.txt"));
    ASSERT_EQ(rules.size(), 266u);
    EXPECT_EQ(rules[0].size(), 288u);
    EXPECT_EQ(rules[0].substr(0, 8), "  iz  ik");
    EXPECT_EQ(rules[0].substr(248), std::string(33, ' ') + "mktwork");
    EXPECT_EQ(rules[1], "mass");
    for (std::size_t r = 2; r < rules.size(); ++r) ASSERT_EQ(rules[r].size(), 288u) << r;
    // Row of state 2, asset point 5: the short grid's values with 18 decimals.
    const std::string& row = rules[2 + 24 + 4];
    EXPECT_EQ(row.substr(0, 8), "   2   5");
    char buf[128];
    std::snprintf(buf, sizeof buf, "%40.18f", s.urb.kprimeu(5, 2));
    EXPECT_EQ(row.substr(48, 40), buf);

    const auto food = testing::crlf_lines(path("pdf_foodcons_u.txt"));
    ASSERT_EQ(food.size(), 2201u);
    EXPECT_EQ(food[0], "  iz" + std::string(36, ' ') + "CONS" + std::string(36, ' ') + "PROB");
    for (std::size_t r = 1; r < food.size(); ++r) ASSERT_EQ(food[r].size(), 86u) << r;
    // Grid order: row 12 is asset point 2, state 1.
    std::snprintf(buf, sizeof buf, "%6d%40.18f%40.18f", 12, g.ca2(2, 1), g.dist2(2, 1));
    EXPECT_EQ(food[12], buf);

    const std::string out = oss.str();
    const std::size_t minima = out.find(" minimum value of consumption ca optcau");
    ASSERT_NE(minima, std::string::npos);
    double lo = std::numeric_limits<double>::infinity();
    for (double v : g.ca2.raw()) lo = std::min(lo, v);
    std::ostringstream probe;
    State p(probe);
    p.out.line() << "minimum value of consumption ca optcau" << lo << 0.01;
    p.out.flush();
    EXPECT_NE(out.find(probe.str()), std::string::npos);
    EXPECT_LT(out.find("FIRST 5 OF EACH GRID. LONG"), minima);
    EXPECT_EQ(out.find("failed urban"), std::string::npos);
    EXPECT_EQ(out.find("DONE"), std::string::npos);
}

TEST_F(DistFixture, MinimaPassOverNaNAndShowInfinityWhenAllAreNaN) {
    s.urb.optcau.fill(kNaN);
    urbandist(s);
    std::ostringstream probe;
    State p(probe);
    p.out.line() << "minimum value of consumption ca optcau" << std::numeric_limits<double>::infinity()
                 << std::numeric_limits<double>::infinity();
    p.out.flush();
    EXPECT_NE(oss.str().find(probe.str()), std::string::npos);
}

// Food values and masses are capped at 1e11 (a NaN becomes the cap) in the
// file and in the table; the rural file lists the sorted table.
TEST_F(DistFixture, RuralPassCapsItsFoodTableAndEndsWithDone) {
    // Food of 4e11 at the top of the short grid (so near the top of the long
    // grid food lies above the cap) and undefined there in state 3.
    for (int st = 1; st <= NS; ++st) s.rur.car(NSH, st) = 4e11;
    s.rur.car(NSH, 3) = kNaN;
    const longgrid g = solved(worker::rural);
    int undefined = 0, above = 0;
    for (double v : g.ca2.raw()) {
        if (std::isnan(v)) ++undefined;
        else if (v >= 1e11) ++above;
    }
    ASSERT_GT(undefined, 0);
    ASSERT_GT(above, 0);
    ruraldist(s);

    const Mat& food = s.tabs.foodpdfr;
    int capped = 0;
    for (int n = 1; n <= 2200; ++n) {
        EXPECT_FALSE(std::isnan(food(n, 1)));
        EXPECT_LE(food(n, 1), 1e11);
        if (food(n, 1) == 1e11) ++capped;
    }
    EXPECT_EQ(capped, undefined + above);

    const auto lines = testing::crlf_lines(path("pdf_foodcons_r.txt"));
    ASSERT_EQ(lines.size(), 2201u);
    double prev = -1.0;
    int nan_rows = 0;
    for (std::size_t r = 1; r < lines.size(); ++r) {
        ASSERT_EQ(lines[r].size(), 86u);
        EXPECT_EQ(std::stoi(lines[r].substr(0, 6)), static_cast<int>(r));
        const double v = std::stod(lines[r].substr(6, 40));
        if (v < prev) ++nan_rows;  // only where the NaN barrier sat
        prev = v;
        EXPECT_EQ(v, food(static_cast<int>(r), 1));
    }
    // Each undefined row stayed where it was in the sort, then became the
    // cap: the rows after it ascend again from below.
    EXPECT_LE(nan_rows, undefined);
    const std::string cap_field = std::string(9, ' ') + "100000000000.000000000000000000";
    int cap_lines = 0;
    for (const auto& l : lines)
        if (l.substr(6, 40) == cap_field) ++cap_lines;
    EXPECT_EQ(cap_lines, undefined + above);

    const std::string out = oss.str();
    ASSERT_GE(out.size(), 7u);
    EXPECT_EQ(out.substr(out.size() - 7), " DONE\r\n");
    EXPECT_EQ(out.find("minimum value"), std::string::npos);
    EXPECT_EQ(out.find("FIRST 5"), std::string::npos);
}

TEST_F(DistFixture, UnitPricesMakeExpenditureTheSumOfTheGoods) {
    s.pr.pa = 1.0;
    s.pr.ps = 1.0;
    s.par.tax.taua = 0.0;
    s.par.tax.taum = 0.0;
    // Rules that grow in assets and state give distinct values per point.
    const longgrid g = solved(worker::urban);
    urbandist(s);
    std::vector<double> want;
    for (int i = 1; i <= NA; ++i)
        for (int j = 1; j <= NS; ++j) want.push_back(g.ca2(i, j) + g.cs2(i, j) + g.cm2(i, j));
    std::stable_sort(want.begin(), want.end());
    for (int n = 1; n <= 2200; ++n) EXPECT_EQ(s.tabs.exppdfu(n, 1), want[static_cast<std::size_t>(n - 1)]);
}

}  // namespace
}  // namespace oilgem
