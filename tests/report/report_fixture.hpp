// A small economy for the statistics report: every record the report reads,
// set by hand, with pooled tables whose percentiles are known in closed form.
#pragma once

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "state/state.hpp"

namespace oilgem::testing_report {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Pooled tables: food value i, expenditure value 2i + 1, each row of mass
// 1/4096; capital value 10i, each row of mass 1/128. The running sums are
// exact, so the percentile at level p is 4096 p, 8192 p + 1 and 1280 p.
inline void set_pooled_tables(State& s) {
    s.pool.aggfca.assign(4401, 2, 0.0);
    s.pool.aggfc.assign(4401, 2, 0.0);
    s.pool.aggfk3.assign(201, 2, 0.0);
    for (int i = 1; i <= 4401; ++i) {
        s.pool.aggfca(i, 1) = i;
        s.pool.aggfca(i, 2) = 1.0 / 4096;
        s.pool.aggfc(i, 1) = 2.0 * i + 1;
        s.pool.aggfc(i, 2) = 1.0 / 4096;
    }
    for (int i = 1; i <= 201; ++i) {
        s.pool.aggfk3(i, 1) = 10.0 * i;
        s.pool.aggfk3(i, 2) = 1.0 / 128;
    }
}

// Income process: eleven states with uneven weights; the rural weights sum
// to 0.9 and leave state 11 without mass (it still counts for the minimum
// and maximum).
inline void set_income_process(State& s) {
    incproc& ip = s.inc;
    stateinc& si = s.sinc;
    for (Vec* v : {&ip.xzptsu, &ip.xzptsr, &ip.xzptsue, &ip.piu, &ip.pir, &ip.lmu, &ip.lmr})
        v->assign(11, 0.0);
    for (Vec* v : {&si.ymktu, &si.ymktr, &si.yothu, &si.yothr, &si.ytotu, &si.ytotr, &si.avtaxu, &si.avtaxr})
        v->assign(11, 0.0);
    const double wu[11] = {1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1};
    const double wr[11] = {1, 1, 2, 2, 3, 3, 2, 2, 1, 1, 0};
    for (int i = 1; i <= 11; ++i) {
        ip.piu(i) = wu[i - 1] / 36;
        ip.pir(i) = 0.05 * wr[i - 1];
        ip.lmu(i) = 0.3 + 0.05 * i;
        ip.lmr(i) = 0.6 - 0.03 * i;
        ip.xzptsu(i) = std::exp(0.1 * (i - 6));
        ip.xzptsue(i) = std::sqrt(ip.xzptsu(i));
        ip.xzptsr(i) = 0.5 + 0.1 * i;
        si.ymktu(i) = ip.xzptsu(i) * 1.2 * ip.lmu(i);
        si.ymktr(i) = ip.xzptsr(i) * 0.8 * ip.lmr(i);
        si.yothu(i) = 0.2 + 0.01 * i * i;
        si.yothr(i) = 0.3 - 0.01 * i;
        si.avtaxu(i) = 0.01 * i;
        si.avtaxr(i) = 0.02 * (12 - i);
    }
    ip.xzptsr(11) = 3.0;  // a state without mass holds the largest level
}

// Accounts, household aggregates and statistics. Output is 8 so that the
// shares are easy to derive by hand.
inline void set_economy(State& s) {
    s.par.muu = 0.5;
    s.par.mur = 0.375;
    s.par.muf = 0.125;
    s.pr.pa = 2.0;
    s.pr.ps = 1.5;
    s.pr.re = 0.04;
    s.pr.w = 1.2;
    s.pr.wf = 0.8;
    s.par.tax.taua = 0.1;
    s.par.tax.taum = 0.2;
    s.par.tax.taui = 0.25;
    s.par.zm = 1.3;
    s.par.pub.deltapub = 0.05;
    s.par.oil.oilgovshare = 0.5;
    s.par.oil.YSTARO = 0.6;
    s.par.povfrac = 0.3;

    natacc& n = s.nat;
    n.output = 8.0;
    n.gdp = 7.5;
    n.manufacture = 2.0;
    n.personal_cons = 5.0;
    n.capform = 1.0;
    n.aggca = 1.25;
    n.aggcm = 0.75;
    n.PrivateDemand = 0.5;
    n.food_imports = 0.25;
    n.aggkm = 4.0;
    n.agghm = 0.7;
    n.curacct = -0.4;

    govacc& g = s.gov;
    g.SupplyGov = 0.6;
    g.kpub = 3.0;
    g.govprofit = 0.2;
    g.govcons = 0.9;
    g.vattax0 = 0.4;
    g.personaltax = 0.3;
    g.businesstax = 0.1;
    g.aggtax = 1.2;

    s.pool.ya_total = 1.5;
    s.pool.commodity_exports = 0.8;
    s.pool.ginifoodu = 0.31;
    s.pool.ginifoodr = 0.27;

    hhagg& a = s.agg;
    a.ycom_f = 0.8;
    a.aggkpu = 2.0;
    a.aggkpr = 1.0;
    a.aggkpf = 6.0;
    a.aggcau = 1.1;
    a.aggcar = 1.3;
    a.aggcaf = 2.0;
    a.aggcmu = 0.7;
    a.aggcmr = 0.5;
    a.aggcmf = 1.5;
    a.aggtru = 0.05;
    a.aggtrr = 0.08;
    a.trfavg = 0.1;
    a.trfshare = 1.0;
    a.masstru = 0.4;
    a.masstrr = 0.6;

    hhstat& h = s.stat;
    h.aggsvcu = 0.9;
    h.ya_inf = 1.2;
    h.meanxu = 4.0;
    h.meanxr = 2.5;
    h.savmeanu = 0.21;
    h.savmeanr = 0.11;
    h.srateu_sd = 0.05;
    h.srater_sd = 0.04;
    h.corr_wealth_srate_u = 0.6;
    h.corr_wealth_srate_r = 0.5;
    h.srateu_min = 0.01;
    h.srateu_max = 0.4;
    h.srater_min = 0.02;
    h.srater_max = 0.3;
    h.progtaxu = 0.2;
    h.progtaxr = 0.1;
    h.humaidrur(1) = 0.2;
    h.humaidrur(2) = 0.05;
    h.humaidurb(1) = 0.1;
    h.humaidurb(2) = 0.02;
    for (int k = 1; k <= 3; ++k) {
        h.expshareu(k) = 0.1 * k;
        h.expsharer(k) = 0.5 - 0.1 * k;
    }
    h.corr_food_wealth_u = 0.7;
    h.corr_food_wealth_r = 0.8;

    s.ineq.GINIFOOD = 0.35;
    s.ineq.GINITOTCE = 0.4;
    s.ineq.povrate = 0.15;
    s.ineq.povdepth = 0.05;

    s.istats.MEANINC = 1.1;
    s.istats.meanytu = 1.4;
    s.istats.meanytr = 0.9;
    s.istats.meanyt = 1.2;
    s.istats.varyt = 0.25;

    for (int k = 1; k <= 5; ++k) s.rep.sectout(k) = 10.0 * k;

    // The moments the report reads, as the model evaluation leaves them
    // for this economy (output 8).
    Vec& m = s.cal.calimodel;
    m.assign(kNumSlots, 0.0);
    m(slot::manufacturing) = 0.25;             // 2 / 8
    m(slot::informal_services) = 0.084375;     // 1.5 * 0.5 * 0.9 / 8
    m(slot::public_services) = 0.1125;         // 1.5 * 0.6 / 8
    m(slot::personal_tax) = 0.0375;            // 0.3 / 8
    m(slot::commodity_exports) = 0.1;          // 0.8 / 8
    m(slot::food_imports) = 0.0625;            // 0.25 * 2 / 8
    m(slot::oil) = 0.075;                      // 0.6 / 8
    m(slot::food_vat) = 0.0321875;             // 0.1 * 2 * (0.55 + 0.4875 + 0.25) / 8
    m(slot::manufacturing_tax) = 0.0625;       // 0.25 * 2 / 8
}

inline void set_all(State& s) {
    set_pooled_tables(s);
    set_income_process(s);
    set_economy(s);
}

// A State on a string console with its files in a fresh temporary folder.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("oilgem_report_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        s.cal.outdir = dir.string() + "/";
        set_all(s);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::ostringstream console;
    State s{console};
    fs::path dir;
};

}  // namespace oilgem::testing_report
