#include "model/income_loop.hpp"

#include <cmath>
#include <cstdint>

#include "household/decisions/incprocess.hpp"
#include "household/decisions/topgrid.hpp"
#include "numerics/roots.hpp"

namespace oilgem {

namespace {

constexpr int nz = kDpStates;  // productivity states per worker type
constexpr int nk2pts = 200;  // levels of the utility table

// Largest total income over the states of one type; a state whose income is
// not a number never replaces the maximum.
double largest_income(const Vec& yoth, const Vec& ymkt) {
    double m = std::nan("");
    for (int i = 1; i <= nz; ++i) {
        const double y = yoth(i) + ymkt(i);
        if (std::isnan(y)) continue;
        if (std::isnan(m) || y > m) m = y;
    }
    return m;
}

double larger(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return b > a ? b : a;
}

}  // namespace

void set_transfer_levels(State& s) {
    trfset& t = s.par.trf;
    if (t.tr_type == 2 && s.par.targettype == 4.0) {
        t.UTRANSF = (s.pr.pa * s.par.povfrac) * s.par.govsurp0;
    }
    t.tr = t.UTRANSF;
    t.tu = t.UTRANSF;
    t.tf = t.UTRANSF;
}

int progressive_tax_loop(State& s, int max_passes) {
    taxset& t = s.par.tax;
    // The single-precision stopping threshold 1e-6, compared in double.
    const double tol = static_cast<double>(1e-6f);
    const bool searches = s.cal.conds_alt(slot::rural_gini) + s.cal.conds_alt(slot::urban_gini) > 0;
    auto gini_gap = [&s](double sig) { return incprocess(s, sig); };

    int pass = 0;
    for (;;) {
        ++pass;
        // Every pass rebuilds the income process at the current urban sd.
        s.inc.sigcal_flag = 0;
        incprocess(s, s.par.sigmau);
        if (searches) {
            s.inc.sigcal_flag = 0;
            s.par.sigmau = zbrentnr(gini_gap, 0.01, 10.0, 1e-5, s.out);
            s.inc.sigcal_flag = 1;
            s.par.sigmar = zbrentnr(gini_gap, 0.01, 10.0, 1e-5, s.out);
        }
        if (!(t.adjust_progtax == 1 && t.progtax == 1)) break;

        // Damp the level toward the one that keeps the schedule's mean tax
        // base in line with mean market income.
        t.oldlamprog = t.lamprog;
        s.out.line() << "oldlamprog,LAMPROG0,ProgTaxMean,MEANINC,TAUPROG";
        s.out.line() << t.oldlamprog << t.lamprog0 << t.ProgTaxMean << s.istats.MEANINC << t.tauprog;
        const double q = t.ProgTaxMean / s.istats.MEANINC;
        const double lamprog_targ = t.lamprog0 * std::pow(q, -t.tauprog);
        s.out.line() << "lamprog and lamprog_targ" << t.oldlamprog << lamprog_targ;
        t.lamprog = 0.7 * t.lamprog + (0.3 * t.lamprog0) * std::pow(q, -t.tauprog);

        const double change = std::fabs(t.oldlamprog - t.lamprog);
        if (!std::isfinite(change)) {
            s.out.line() << "progressive-tax loop stopped: the change of lamprog is not a finite number";
            break;
        }
        if (change < tol) break;
        if (pass >= max_passes) {
            s.out.line() << "progressive-tax loop stopped: lamprog not settled after" << static_cast<std::int32_t>(pass)
                         << " passes";
            break;
        }
    }
    return pass;
}

void time_use_summaries(State& s) {
    const incproc& ip = s.inc;
    double lr = 0.0, pr = 0.0, lu = 0.0, pu = 0.0;
    for (int i = 1; i <= nz; ++i) {
        lr += ip.lmr(i) * ip.pir(i);
        pr += ip.pir(i);
        lu += ip.lmu(i) * ip.piu(i);
        pu += ip.piu(i);
    }
    const double sharer = lr / pr;
    const double shareu = lu / pu;

    // Market and home time weighted by productivity.
    double effmr = 0.0, effhr = 0.0, effmu = 0.0, effhu = 0.0;
    for (int i = 1; i <= nz; ++i) {
        effmr += ip.lmr(i) * ip.pir(i) * ip.xzptsr(i);
        effhr += (1.0 - ip.lmr(i)) * ip.xzptsr(i) * ip.pir(i);
        effmu += ip.lmu(i) * ip.piu(i) * ip.xzptsu(i);
        effhu += (1.0 - ip.lmu(i)) * ip.xzptsu(i) * ip.piu(i);
    }

    s.out.line() << "time in the market, time at home";
    s.out.line() << "rural" << sharer << 1.0 - sharer;
    s.out.line() << "urban" << shareu << 1.0 - shareu;
    s.out.line() << "labor in the market, labor at home";
    s.out.line() << "rural" << effmr / pr << effhr / pr;
    s.out.line() << "urban" << effmu / pu << effhu / pu;
    s.out.line() << "average tax by skill level Urban";
    s.out.line() << s.sinc.avtaxu.raw();
    s.out.line() << "average tax by skill level Rural";
    s.out.line() << s.sinc.avtaxr.raw();
    s.out.line() << "the valuye of nonhom has to be zero to enter the numerical utility function, this is it"
                 << static_cast<std::int32_t>(s.par.nonhom);
}

void build_utility_table(State& s) {
    const modparams& p = s.par;
    const prices& pr = s.pr;
    utiltab& u = s.utab;
    u.cx_pts.assign(nk2pts);
    u.utab_e.assign(nk2pts);
    u.utab_d.assign(nk2pts);

    u.topgrid_k = larger(largest_income(s.sinc.yothr, s.sinc.ymktr), largest_income(s.sinc.yothu, s.sinc.ymktu));

    // Bracket of the top level: consumer price of food, tax included.
    const double sigut = p.sigut;
    const double pac = pr.pa * (1.0 + p.tax.taua);
    const double lo = u.topgrid_k / (std::pow(pac, (sigut - 1.0) / sigut) + p.gammas + p.gammam);
    const double hi = std::pow(u.topgrid_k, sigut) * std::pow(pac, sigut - 1.0);
    u.topexp = zbrentnr([&s](double x) { return topgrid_fn(s, x); }, lo, hi, 1e-7, s.out);
    s.out.line() << "TOPGRID,BOTGRID" << 0.0 << u.topexp;

    // 1 + level runs geometrically from 1 to topexp. A top level of 1 or
    // less gives levels that do not increase (not a usable table); they are
    // computed all the same and flow on unchanged.
    const double step = std::log(u.topexp) / 199;
    const double taum1 = 1.0 + p.tax.taum;
    for (int i = 1; i <= nk2pts; ++i) {
        const double e = std::exp(step * (i - 1)) - 1.0;
        u.utab_e(i) = e;
        const double food = std::pow(e, 1.0 / sigut) * std::pow(1.0 / pac, 1.0 / sigut);
        const double svc = (e * p.gammas) / pr.ps;
        const double mfg = (e * p.gammam) / taum1;
        u.cx_pts(i) = (pac * food + pr.ps * svc) + taum1 * mfg;
        // de/dx: the reciprocal of the expenditure's slope in the level.
        u.utab_d(i) = 1.0 / (std::pow(pac, (sigut - 1.0) / sigut) * std::pow(e, (1.0 - sigut) / sigut) / sigut
                             + p.gammas + p.gammam);
    }
    s.out.line() << "TOPGRID, BOTGRID:" << u.utab_e(1) << u.utab_e(nk2pts);
    s.out.line() << "TOPC   , BOTC   :" << u.cx_pts(1) << u.cx_pts(nk2pts);
    s.out.line() << "just ran the dpchim on nk2pts and cx_pts";
}

void income_loop_phase(State& s) {
    set_transfer_levels(s);

    // Schedule of this evaluation, always re-derived from its read-in values.
    taxset& t = s.par.tax;
    t.tauprog = t.tauprog0 * (1.0 - t.ptgap);
    t.lamprog = t.lamprog0 * (1.0 - t.ptgap) + t.ptgap;
    s.out.line() << "tauprog0 lamprog0 ptgap" << t.tauprog0 << t.lamprog0 << t.ptgap;
    s.out.line() << "tauprog  lamprog  ptgap" << t.tauprog << t.lamprog << t.ptgap;
    s.inc.sigcal_flag = 0;

    // The income process sizes the per-state incomes and its work matrix.
    progressive_tax_loop(s);
    time_use_summaries(s);
    if (s.par.nonhom == 0) build_utility_table(s);

    // Total incomes served only the state-income Ginis; the urban dynamic
    // programme comes next.
    s.sinc.ytotr.clear();
    s.sinc.ytotu.clear();
    s.urb.allocate();
}

}  // namespace oilgem
