// The household phase of a model evaluation: the pooled consumption, food
// and capital tables with their files, and one whole phase on a small
// hand-set economy (programmes, distributions, Ginis, large farm,
// transfers, output).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "household/decisions/dp_fixture.hpp"
#include "household/distributions/text_files.hpp"
#include "model/household_phase.hpp"
#include "numerics/tables.hpp"
#include "state/state.hpp"

namespace oilgem {
namespace {

constexpr int NROWS = 2200;

using testing::crlf_lines;

struct HouseholdPhase : ::testing::Test {
    std::ostringstream oss;
    State s{oss};

    void SetUp() override {
        s.cal.outdir = testing::scratch_dir(
            std::string("phase_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        s.par.muu = 0.5;
        s.par.mur = 0.375;
        s.par.muf = 0.125;
        s.pr.pa = 0.9;
        s.pr.ps = 1.1;
        s.par.tax.taua = 0.1;
        s.par.tax.taum = 0.15;
    }
    std::string path(const char* name) const { return s.cal.outdir + name; }

    // Sorted per-type tables with values spread over [lo, lo + 1) and equal
    // masses; capital tables on a common grid.
    void set_type_tables(double lo_u, double lo_r) {
        hhtables& t = s.tabs;
        for (Mat* m : {&t.exppdfu, &t.exppdfr, &t.foodpdfu, &t.foodpdfr}) m->assign(NROWS, 2, 0.0);
        for (int n = 1; n <= NROWS; ++n) {
            t.exppdfu(n, 1) = lo_u + (n - 1) / 2200.0;
            t.exppdfr(n, 1) = lo_r + (n - 1) / 2200.0;
            t.foodpdfu(n, 1) = 0.5 * t.exppdfu(n, 1);
            t.foodpdfr(n, 1) = 0.5 * t.exppdfr(n, 1);
            for (Mat* m : {&t.exppdfu, &t.exppdfr, &t.foodpdfu, &t.foodpdfr}) (*m)(n, 2) = 1.0 / 2200;
        }
        t.aggfk3u.assign(200, 2, 0.0);
        t.aggfk3r.assign(200, 2, 0.0);
        for (int i = 1; i <= 200; ++i) {
            t.aggfk3u(i, 1) = t.aggfk3r(i, 1) = 0.1 * (i - 1);
            t.aggfk3u(i, 2) = (i <= 100 ? 1.0 : 0.0) / 100;
            t.aggfk3r(i, 2) = 1.0 / 200;
        }
    }
};

TEST_F(HouseholdPhase, PooledTablesWeightEachTypeByItsShare) {
    set_type_tables(1.0, 3.0);
    s.agg.aggcaf = 2.0;
    s.agg.aggcsf = 1.0;
    s.agg.aggcmf = 0.5;
    s.agg.aggkpf = 7.0;
    pool_consumption_tables(s);
    pool_capital_table(s);
    const pooledtabs& p = s.pool;
    ASSERT_EQ(p.aggfc.rows(), 4401);
    ASSERT_EQ(p.aggfca.rows(), 4401);
    ASSERT_EQ(p.aggfk3.rows(), 201);
    for (int r = 1; r <= NROWS; ++r) {
        EXPECT_EQ(p.aggfc(r, 1), s.tabs.exppdfu(r, 1));
        EXPECT_EQ(p.aggfc(r, 2), 0.5 * s.tabs.exppdfu(r, 2));
        EXPECT_EQ(p.aggfca(NROWS + r, 1), s.tabs.foodpdfr(r, 1));
        EXPECT_EQ(p.aggfca(NROWS + r, 2), 0.375 * s.tabs.foodpdfr(r, 2));
    }
    EXPECT_DOUBLE_EQ(p.aggfc(4401, 1), 0.9 * 1.1 * 2.0 + 1.1 * 1.0 + 1.15 * 0.5);
    EXPECT_EQ(p.aggfc(4401, 2), 0.125);
    EXPECT_EQ(p.aggfca(4401, 1), 2.0);
    EXPECT_EQ(p.aggfk3(201, 1), 7.0);
    EXPECT_EQ(p.aggfk3(201, 2), 0.125);
    for (const Mat* m : {&p.aggfc, &p.aggfca, &p.aggfk3}) {
        double mass = 0.0;
        for (int r = 1; r <= m->rows(); ++r) mass += (*m)(r, 2);
        EXPECT_NEAR(mass, 1.0, 1e-12);
    }
    for (int j = 1; j <= 200; ++j) {
        EXPECT_EQ(p.aggfk3(j, 1), 0.1 * (j - 1));
        EXPECT_EQ(p.aggfk3(j, 2), 0.5 * s.tabs.aggfk3u(j, 2) + 0.375 * s.tabs.aggfk3r(j, 2));
    }
}

// Equal values keep the order urban, rural, large farms; a farm capital
// below the grid becomes record 1, one equal to a grid level follows it.
TEST_F(HouseholdPhase, SortingKeepsTiesInPoolingOrder) {
    set_type_tables(1.0, 1.0);  // urban and rural rows tie value for value
    s.tabs.foodpdfr(7, 2) = 2.0 / 2200;  // tell the tying rural row apart by its mass
    s.agg.aggcaf = s.tabs.foodpdfu(7, 1);
    s.agg.aggkpf = -1.0;
    pool_consumption_tables(s);
    pool_capital_table(s);
    sort2col(4401, s.pool.aggfca);
    sort2col(201, s.pool.aggfk3);
    const Mat& f = s.pool.aggfca;
    // Rows 7 of both types and the farm share one value: urban, rural, farm.
    int at = 0;
    while (f(at + 1, 1) < s.tabs.foodpdfu(7, 1)) ++at;
    EXPECT_EQ(f(at + 1, 2), 0.5 / 2200);
    EXPECT_EQ(f(at + 2, 2), 0.375 * 2.0 / 2200);
    EXPECT_EQ(f(at + 3, 2), 0.125);
    EXPECT_EQ(s.pool.aggfk3(1, 1), -1.0);
    EXPECT_EQ(s.pool.aggfk3(2, 1), 0.0);

    s.agg.aggkpf = 0.1 * 5;  // the level of grid point 6
    pool_capital_table(s);
    sort2col(201, s.pool.aggfk3);
    EXPECT_EQ(s.pool.aggfk3(6, 1), 0.5);
    EXPECT_EQ(s.pool.aggfk3(7, 1), 0.5);
    EXPECT_EQ(s.pool.aggfk3(7, 2), 0.125);
}

TEST_F(HouseholdPhase, PooledFilesHaveTheirLayout) {
    set_type_tables(1.0, 3.0);
    s.par.muf = 0.0;  // the farms' rows are still written
    s.agg.aggcaf = 1e5;
    s.agg.aggkpf = 2e13;  // too wide for its field
    pool_consumption_tables(s);
    pool_capital_table(s);
    write_pdf_foodcons(s);
    write_pdf_oddcapital(s);

    const auto food = crlf_lines(path("pdf_foodcons.txt"));
    ASSERT_EQ(food.size(), 4402u);
    EXPECT_EQ(food[0], "  iz" + std::string(36, ' ') + "CONS" + std::string(36, ' ') + "PROB");
    for (std::size_t r = 1; r < food.size(); ++r) {
        ASSERT_EQ(food[r].size(), 84u) << r;
        EXPECT_EQ(std::stoi(food[r].substr(0, 4)), static_cast<int>(r));
    }
    char buf[128];
    std::snprintf(buf, sizeof buf, "%4d%40.18f%40.18f", 4401, 1e5, 0.0);
    EXPECT_EQ(food[4401], buf);

    const auto cap = crlf_lines(path("pdf_oddcapital.txt"));
    ASSERT_EQ(cap.size(), 202u);
    EXPECT_EQ(cap[0], "  iz" + std::string(14, ' ') + "kprime" + std::string(16, ' ') + "PROB");
    for (std::size_t r = 1; r < cap.size(); ++r) ASSERT_EQ(cap[r].size(), 44u) << r;
    EXPECT_EQ(cap[201].substr(4, 20), std::string(20, '*'));
    std::snprintf(buf, sizeof buf, "%4d%20.6f%20.6f", 3, 0.2, 0.5 / 100 + 0.375 / 200);
    EXPECT_EQ(cap[3], buf);
}

// ---- one whole phase ------------------------------------------------------------

// A small economy on which both programmes and distributions run: the
// dynamic programmes' baseline (flat tax, universal transfers, persistent
// symmetric chains, so uniform invariant distributions) with log-spaced
// grids sharing their end points.
void set_economy(State& s) {
    dpfix::set_baseline_parameters(s);
    dpfix::set_baseline_income_process(s);
    modparams& p = s.par;
    p.z = 1.3;
    p.tax.tau3 = 0.2;
    p.tax.tau4 = 0.25;
    p.tax.lamprog = 0.95;
    p.tax.tauprog = 0.1;

    incproc& in = s.inc;
    in.piu.assign(11, 1.0 / 11);
    in.pir.assign(11, 1.0 / 11);

    const double top = 20.0;
    s.grids.agrid24.assign(24, 0.0);
    s.grids.xk2pts.assign(200, 0.0);
    for (int j = 1; j <= 24; ++j) s.grids.agrid24(j) = std::exp(std::log(1e-8) + (j - 1) * std::log(top / 1e-8) / 23);
    for (int i = 1; i <= 200; ++i) s.grids.xk2pts(i) = std::exp(std::log(1e-8) + (i - 1) * std::log(top / 1e-8) / 199);
    s.grids.agrid24(24) = s.grids.xk2pts(200) = top;
    s.grids.agrid24(1) = s.grids.xk2pts(1) = 1e-8;
}

bool appears_in_order(const std::string& text, const std::vector<std::string>& lines) {
    std::size_t pos = 0;
    for (const auto& l : lines) {
        pos = text.find("\r\n " + l, pos);
        if (pos == std::string::npos) return false;
        ++pos;
    }
    return true;
}

TEST_F(HouseholdPhase, WholePhaseLeavesConsistentResults) {
    set_economy(s);
    s.par.muu = 0.5;
    s.par.mur = 0.375;
    s.par.muf = 0.125;
    household_phase(s);
    const std::string out = "\r\n" + oss.str();

    EXPECT_TRUE(appears_in_order(out, {"ABOUT TO ENTER URBAN SOLVER OF DP", "FIRST 5 OF EACH GRID. LONG",
                                       "minimum value of consumption ca optcau", "DEALLOCATING", "DONE",
                                       "GETTING RURAL GINI", "done GETTING RURAL GINI, NOW FAMRS",
                                       "EFFECTIVE TRANSFERS", "NOW STATS",
                                       "XYZ checking weird aggfc: pa ps pm taua taum",
                                       "SHUFFLES done now write", "done write now debt oil govt \r\n"}))
        << out;
    EXPECT_EQ(out.find("failed urban"), std::string::npos);
    EXPECT_EQ(out.find("failed rural"), std::string::npos);

    // Food Ginis of the tables as the phase left them.
    const pooledtabs& p = s.pool;
    double g = 0.0;
    gini(&s.tabs.foodpdfu(1, 2), &s.tabs.foodpdfu(1, 1), NROWS, g);
    EXPECT_EQ(p.ginifoodu, g);
    gini(&s.tabs.foodpdfr(1, 2), &s.tabs.foodpdfr(1, 1), NROWS, g);
    EXPECT_EQ(p.ginifoodr, g);
    for (double gi : {p.ginifoodu, p.ginifoodr, p.giniyu, p.giniyr}) {
        EXPECT_GT(gi, 0.0);
        EXPECT_LT(gi, 1.0);
    }

    // Transfers of the economy and the farm's transfer (universal tu, index 1 cut).
    EXPECT_DOUBLE_EQ(s.agg.trfavg, 0.04 * 0.5);
    EXPECT_EQ(p.efftransfers, 0.375 * s.agg.aggtrr + 0.5 * s.agg.aggtru + 0.125 * s.agg.trfavg);
    // Every rural household receives tr, cut by half at the odd asset points.
    EXPECT_GT(s.agg.aggtrr, 0.025);
    EXPECT_LT(s.agg.aggtrr, 0.05);
    EXPECT_NEAR(s.agg.masstrr, 1.0, 1e-9);

    // Pooled tables: ascending, masses adding to the population.
    for (const Mat* m : {&p.aggfc, &p.aggfca, &p.aggfk3}) {
        double mass = 0.0;
        for (int r = 1; r <= m->rows(); ++r) {
            if (r > 1) {
                EXPECT_LE((*m)(r - 1, 1), (*m)(r, 1));
            }
            mass += (*m)(r, 2);
        }
        EXPECT_NEAR(mass, 1.0, 3e-9);
    }
    EXPECT_EQ(crlf_lines(path("pdf_foodcons.txt")).size(), 4402u);
    EXPECT_EQ(crlf_lines(path("pdf_oddcapital.txt")).size(), 202u);
    for (const char* f : {"urban_decrules.txt", "pdf_foodcons_u.txt", "urban_decrules_long.txt",
                          "rural_decrules.txt", "rural_decrules_long.txt", "pdf_foodcons_r.txt"})
        EXPECT_TRUE(std::filesystem::exists(path(f))) << f;

    // Output of the household sector.
    EXPECT_EQ(p.commodity_exports, s.agg.ycom_f);
    EXPECT_DOUBLE_EQ(p.ya_total, 0.375 * s.stat.ya_inf + 0.125 * std::pow(s.agg.agglaf, 0.63));
    EXPECT_DOUBLE_EQ(p.privoutput, 0.9 * p.ya_total + s.agg.ycom_f + 0.5 * s.stat.aggsvcu);

    // The programmes' rules are released; the shared tables stay.
    EXPECT_EQ(s.urb.kprimeu.rows(), 0);
    EXPECT_EQ(s.rur.kprimer.rows(), 0);
    EXPECT_EQ(s.tabs.ydisth.size(), 0);
    EXPECT_EQ(s.tabs.xy2pts.size(), 200);
}

}  // namespace
}  // namespace oilgem
