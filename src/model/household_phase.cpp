#include "model/household_phase.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "household/decisions/farm.hpp"
#include "household/decisions/vfi.hpp"
#include "household/distributions/distribution.hpp"
#include "numerics/tables.hpp"
#include "textio/files.hpp"
#include "textio/fixed.hpp"

namespace oilgem {

namespace {

constexpr int kPooledRows = 2 * kDistRows + 1;  // urban, rural, large farms
constexpr int kPooledCapital = kDistAssets + 1; // grid points, large farms

// Gini of a (value, mass) table whose values ascend.
double table_gini(const Mat& table) {
    double g = 0.0;
    gini(table.data() + table.rows(), table.data(), table.rows(), g);
    return g;
}

// Gini of masses on an ascending grid.
double grid_gini(const Vec& mass, const Vec& grid) {
    double g = 0.0;
    gini(mass.data(), grid.data(), grid.size(), g);
    return g;
}

}  // namespace

void pool_consumption_tables(State& s) {
    const hhtables& t = s.tabs;
    const hhagg& a = s.agg;
    const double muu = s.par.muu, mur = s.par.mur, muf = s.par.muf;
    Mat& fc = s.pool.aggfc;
    Mat& fca = s.pool.aggfca;
    fc.assign(kPooledRows, 2, 0.0);
    fca.assign(kPooledRows, 2, 0.0);
    for (int r = 1; r <= kDistRows; ++r) {
        fc(r, 1) = t.exppdfu(r, 1);
        fc(r, 2) = muu * t.exppdfu(r, 2);
        fca(r, 1) = t.foodpdfu(r, 1);
        fca(r, 2) = muu * t.foodpdfu(r, 2);
        fc(kDistRows + r, 1) = t.exppdfr(r, 1);
        fc(kDistRows + r, 2) = mur * t.exppdfr(r, 2);
        fca(kDistRows + r, 1) = t.foodpdfr(r, 1);
        fca(kDistRows + r, 2) = mur * t.foodpdfr(r, 2);
    }
    // The large farms: one row each, expenditure at consumer prices.
    fc(kPooledRows, 1) = s.pr.pa * (1.0 + s.par.tax.taua) * a.aggcaf + s.pr.ps * a.aggcsf
                         + (1.0 + s.par.tax.taum) * a.aggcmf;
    fc(kPooledRows, 2) = muf;
    fca(kPooledRows, 1) = a.aggcaf;
    fca(kPooledRows, 2) = muf;
}

void pool_capital_table(State& s) {
    const hhtables& t = s.tabs;
    Mat& k = s.pool.aggfk3;
    k.assign(kPooledCapital, 2, 0.0);
    // Both capital tables hold the same asset grid in column 1, so urban
    // and rural mass at a grid point merge into one row.
    for (int j = 1; j <= kDistAssets; ++j) {
        k(j, 1) = t.aggfk3u(j, 1);
        k(j, 2) = s.par.muu * t.aggfk3u(j, 2) + s.par.mur * t.aggfk3r(j, 2);
    }
    k(kPooledCapital, 1) = s.agg.aggkpf;
    k(kPooledCapital, 2) = s.par.muf;
}

void write_pdf_foodcons(const State& s) {
    using namespace textio;
    const Mat& fca = s.pool.aggfca;
    OutputFile f(file_name(s.cal.outdir, "pdf_foodcons.txt"));
    f.write({texts(1, 4), texts(2, 40)}, {std::string("iz"), std::string("CONS"), std::string("PROB")});
    const Layout row{ints(1, 4), reals(2, 40, 18)};
    for (int i = 1; i <= fca.rows(); ++i) f.write(row, {std::int64_t{i}, fca(i, 1), fca(i, 2)});
    f.close();
}

void write_pdf_oddcapital(const State& s) {
    using namespace textio;
    const Mat& k = s.pool.aggfk3;
    OutputFile f(file_name(s.cal.outdir, "pdf_oddcapital.txt"));
    f.write({texts(1, 4), texts(2, 20)}, {std::string("iz"), std::string("kprime"), std::string("PROB")});
    const Layout row{ints(1, 4), reals(2, 20, 6)};
    for (int i = 1; i <= k.rows(); ++i) f.write(row, {std::int64_t{i}, k(i, 1), k(i, 2)});
    f.close();
}

void household_phase(State& s) {
    hhtables& t = s.tabs;
    hhagg& a = s.agg;
    pooledtabs& pool = s.pool;
    const double muu = s.par.muu, mur = s.par.mur, muf = s.par.muf;

    // Urban worker households.
    s.out.line() << "ABOUT TO ENTER URBAN SOLVER OF DP";
    s.urb.allocate();
    urbanvfi(s);
    urbandist(s);
    pool.ginifoodu = table_gini(t.foodpdfu);
    pool.giniyu = grid_gini(t.ydisth, t.xy2pts);
    t.ydisth.clear();
    s.urb.release();

    // Rural worker households, on the income grid of the urban pass.
    s.rur.allocate();
    ruralvfi(s);
    ruraldist(s);
    s.out.line() << "GETTING RURAL GINI";
    pool.ginifoodr = table_gini(t.foodpdfr);
    pool.giniyr = grid_gini(t.ydisth, t.xy2pts);
    t.ydisth.clear();
    s.rur.release();
    // Both programmes are done with the utility table.
    if (s.par.nonhom == 0) {
        s.utab.cx_pts.clear();
        s.utab.utab_e.clear();
        s.utab.utab_d.clear();
    }

    // The large farms.
    s.out.line() << "done GETTING RURAL GINI, NOW FAMRS";
    farm_problem(s, a.aggcaf, a.aggcsf, a.aggcmf, a.agglaf, a.agglcf, a.aggkpf, a.ycom_f, a.aggtf,
                 pool.tax1, pool.tax2);

    // Transfers per household of the economy: each type's average transfer
    // weighted by its population share.
    pool.efftransfers = mur * a.aggtrr + muu * a.aggtru + muf * a.trfavg;
    s.out.line() << "EFFECTIVE TRANSFERS" << pool.efftransfers;

    // Pooled distributions of the whole economy.
    s.out.line() << "NOW STATS";
    pool_consumption_tables(s);
    s.out.line() << "XYZ checking weird aggfc: pa ps pm taua taum" << s.pr.pa << s.pr.ps << 1.0
                 << s.par.tax.taua << s.par.tax.taum;
    pool_capital_table(s);
    sort2col(pool.aggfc.rows(), pool.aggfc);
    sort2col(pool.aggfca.rows(), pool.aggfca);
    sort2col(pool.aggfk3.rows(), pool.aggfk3);
    s.out.line() << "SHUFFLES done now write";
    write_pdf_foodcons(s);
    s.out.line() << "done write now debt oil govt ";
    write_pdf_oddcapital(s);

    // Food output: the rural workers' own farms and the large farms' food
    // technology; private output before the oil sector adds its own.
    pool.commodity_exports = a.ycom_f;
    pool.ya_total = mur * s.stat.ya_inf + muf * s.par.za * std::pow(a.agglaf, farm_labour_share);
    pool.privoutput = s.pr.pa * pool.ya_total + a.ycom_f + s.pr.ps * muu * s.stat.aggsvcu;
}

}  // namespace oilgem
