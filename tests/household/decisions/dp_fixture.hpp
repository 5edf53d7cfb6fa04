// Hand-set states for the period utility and the dynamic programmes: a
// baseline-like economy (prices, preferences, flat tax, universal transfer),
// persistent 11-state productivity chains, the 24-point asset grid and, for
// the numerical utility, a utility table built from its known inverse; a
// small economy for the income process; and a scratch folder for the rural
// decision-rule file.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "state/state.hpp"

namespace oilgem::dpfix {

// Preferences, taxes, transfers and prices of a small open economy.
inline void set_baseline_parameters(State& s) {
    modparams& p = s.par;
    p.nonhom = 1;
    p.abar = 0.05;
    p.gammas = 0.3;
    p.gammam = 0.4;
    p.sigut = 1.5;
    p.beta = 0.96;
    p.za = 1.0;
    p.zs = 1.0;
    p.povfrac = 0.5;
    p.tax.taua = 0.1;
    p.tax.taum = 0.15;
    p.tax.tauw = 0.1;
    p.tax.progtax = 0;
    p.trf.tr_type = 1;
    p.trf.tr = 0.05;
    p.trf.tu = 0.04;
    p.trf.transfer_rate = 0.5;
    s.pr.ps = 1.0;
    s.pr.pa = 0.9;
    s.pr.w = 1.0;
    s.pr.wf = 0.8;
    s.pr.re = 0.02;
    s.hhs.tol = 1e-4;
}

// A small economy for the income process: persistent shocks for both
// worker types, own production, the flat tax, a universal transfer and
// prices. Callers add their Gini targets (calidata(4), calidata(5)), tax
// schedule and transfer levels.
inline void set_income_economy(State& s) {
    s.cal.calidata.assign(37, 0.0);
    modparams& p = s.par;
    p.rho_u = 0.9;
    p.rho_r = 0.85;
    p.sigmau = 0.3;
    p.sigmar = 0.25;
    p.muu = 0.4;
    p.mur = 0.5;
    p.zs = 0.6;
    p.za = 0.5;
    p.povfrac = 1.0;
    p.tax.tauw = 0.1;
    p.trf.tr_type = 1;
    p.trf.tr_phaseout = 1.0;
    s.pr.ps = 1.1;
    s.pr.pa = 0.9;
    s.pr.w = 1.0;
    s.pr.wf = 0.8;
    s.pr.re = 0.03;
}

// A persistent chain on 11 states: stay with probability 0.9, move to each
// neighbour with 0.05 (the end states keep the missing neighbour's mass).
inline Mat persistent_chain() {
    Mat P(11, 11, 0.0);
    for (int i = 1; i <= 11; ++i) {
        P(i, i) = 0.9;
        if (i > 1) P(i, i - 1) = 0.05; else P(i, i) += 0.05;
        if (i < 11) P(i, i + 1) = 0.05; else P(i, i) += 0.05;
    }
    return P;
}

// Productivities exp(-1 ... 1) (urban) and exp(-0.8 ... 0.8) (rural),
// market-time shares rising with productivity, and the log-spaced asset grid
// from 1e-8 to the top that the income process would set.
inline void set_baseline_income_process(State& s) {
    incproc& in = s.inc;
    in.xzptsu.assign(11);
    in.xzptsr.assign(11);
    in.lmu.assign(11);
    in.lmr.assign(11);
    for (int i = 1; i <= 11; ++i) {
        const double lz = -1.0 + 0.2 * (i - 1);
        in.xzptsu(i) = std::exp(lz);
        in.xzptsr(i) = std::exp(0.8 * lz);
        in.lmu(i) = 0.5 + 0.04 * (i - 1);
        in.lmr(i) = 0.3 + 0.05 * (i - 1);
    }
    in.xzptsue = in.xzptsu;
    in.Pu = persistent_chain();
    in.Pr = persistent_chain();

    assetgrids& g = s.grids;
    const double topgrid =
        in.xzptsu(11) * (s.pr.w + s.pr.wf) * 0.5 * std::pow(1.0 - (s.pr.re + 1.0) * 0.4, -1.0);
    g.botgrid = 1e-8;
    g.topgrid = topgrid;
    g.agrid24.assign(24);
    for (int i = 1; i <= 24; ++i)
        g.agrid24(i) = std::exp(std::log(g.botgrid) + (i - 1) * std::log(topgrid / 1e-8) / 23);
    g.agrid24(24) = topgrid;
}

inline void set_baseline(State& s) {
    set_baseline_parameters(s);
    set_baseline_income_process(s);
    s.urb.allocate();
    s.rur.allocate();
}

// Total expenditure at consumer prices that buys the bundle of level e under
// the numerical utility (food from the CRRA condition, services and
// manufactures in proportion to e), and its derivative in e.
inline double table_expenditure(const State& s, double e) {
    const double pa_c = (s.par.tax.taua + 1.0) * s.pr.pa;
    return pa_c * std::pow(e / pa_c, 1.0 / s.par.sigut) + (s.par.gammas + s.par.gammam) * e;
}
inline double table_expenditure_slope(const State& s, double e) {
    const double pa_c = (s.par.tax.taua + 1.0) * s.pr.pa;
    return std::pow(e / pa_c, 1.0 / s.par.sigut - 1.0) / s.par.sigut + s.par.gammas + s.par.gammam;
}

// The 200-level utility table from level 0 up to top_level: expenditure at
// each level, the level, and the level's slope in expenditure.
inline void build_utility_table(State& s, double top_level) {
    utiltab& t = s.utab;
    t.cx_pts.assign(200);
    t.utab_e.assign(200);
    t.utab_d.assign(200);
    for (int k = 1; k <= 200; ++k) {
        // Levels crowd towards 0, where the food term is most curved.
        const double q = (k - 1) / 199.0;
        const double e = top_level * q * q;
        t.utab_e(k) = e;
        t.cx_pts(k) = table_expenditure(s, e);
        t.utab_d(k) = 1.0 / table_expenditure_slope(s, e);  // 0 at e = 0 when sigut > 1
    }
    t.topexp = top_level;
}

// A scratch folder of its own for each object, removed with it (a short
// name: the path prefix counts only up to 100 characters).
class ScratchDir {
public:
    ScratchDir() {
        static int count = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("oilgem_vfi_" + std::to_string(::getpid()) + "_" + std::to_string(++count));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string prefix() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

// The baseline ready for either dynamic programme under the utility form
// nonhom (1 Stone-Geary; otherwise the table up to level 8), its files
// going to dir.
inline void set_programme(State& s, const ScratchDir& dir, int nonhom) {
    set_baseline(s);
    s.cal.outdir = dir.prefix();
    s.par.nonhom = nonhom;
    if (nonhom != 1) build_utility_table(s, 8.0);
}

}  // namespace oilgem::dpfix
