#include "household/decisions/incprocess.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "household/decisions/budget.hpp"
#include "household/decisions/transfer.hpp"
#include "household/decisions/workertype.hpp"
#include "numerics/roots.hpp"
#include "numerics/tables.hpp"
#include "numerics/tauchen.hpp"
#include "textio/fixed.hpp"

namespace oilgem {

namespace {

constexpr int nz = kDpStates;  // productivity states per worker type

// x^10 by the addition chain x^2, x^3 = x^2 x, x^5 = x^3 x^2, x^10 = x^5 x^5.
double pow10i(double x) {
    const double x2 = x * x;
    const double x3 = x2 * x;
    const double x5 = x3 * x2;
    return x5 * x5;
}

// Market-time share under the progressive schedule, from the first-order
// condition solved by safeguarded Newton steps on [0, 0.9999].
double progressive_share(State& s, double z, double wage, double zown, double p) {
    const taxset& t = s.par.tax;
    Vec& par = s.inc.focpar;
    par.assign(6);
    par(1) = t.lamprog * (1.0 - t.tauprog) * std::pow(z * wage, 1.0 - t.tauprog);
    par(2) = p * (1.0 - alphas) * std::pow(zown * z, 1.0 - alphas);
    par(3) = t.tauprog;
    par(4) = alphas;
    par(5) = z * wage;
    par(6) = (1.0 - t.tauprog) * t.lamprog;
    return rtsafe([](double l, double& f, double& df, const Vec& pr) { timefoc(l, f, df, pr); },
                  0.0, 0.9999, 1e-8, par, s.out);
}

// Market-time share of state i of a worker type under the current tax.
double market_time_share(State& s, const worker_type& w, int i) {
    if (s.par.tax.progtax == 0)
        return flat_tax_share(w.productivity(i), w.wage, w.own_productivity, w.own_price, s.par.tax.tauw);
    return progressive_share(s, w.productivity(i), w.wage, w.own_productivity, w.own_price);
}

// Under the means-tested transfer a household gives up market time down to
// the share that keeps its gross market income at the cap, when that pays
// more in total income.
double capped_share(const State& s, const worker_type& w, int i, double l) {
    const double lcap = s.par.trf.tr_phaseout * s.par.povfrac / (w.productivity(i) * w.wage);
    if (lcap < l && total_income(s, w, l, i) < total_income(s, w, lcap, i)) return lcap;
    return l;
}

// Net market income for the average tax rate: untaxed up to the threshold
// for every progressive setting.
double net_for_average_tax(const State& s, double g, double ybar) {
    if (g <= ybar) return g;
    return progressive_upper(s, g, ybar);
}

// Average labour-income tax rate of state i of a worker type under the
// progressive schedule, into avtax(i), with its console line: invariant
// mass, average rate, net and gross market income. Returns the gross.
double average_tax_rate(State& s, const worker_type& w, Vec& avtax, int i, double ybar) {
    const double gross = w.productivity(i) * w.wage * w.market_time(i);
    const double net = net_for_average_tax(s, gross, ybar);
    avtax(i) = (gross - net) / std::max(gross, 1e-5);
    s.out.write_raw(
        textio::format_fixed({textio::reals(4, 24, 10)}, {w.invariant(i), avtax(i), net, gross}));
    return gross;
}

void ensure_size(Vec& v) {
    if (v.size() != nz) v.assign(nz);
}

// Gini of the per-state total incomes with the invariant masses as weights;
// the (income, mass) pairs are put in ascending order of income first,
// because a means-tested transfer can make a lower state richer.
double state_income_gini(const Vec& pi, const Vec& ytot) {
    Mat tab(nz, 2);
    for (int i = 1; i <= nz; ++i) {
        tab(i, 1) = ytot(i);
        tab(i, 2) = pi(i);
    }
    sort2col(nz, tab);
    double g = 0.0;
    gini(&tab(1, 2), &tab(1, 1), nz, g);
    return g;
}

// Income statistics over both worker types.
void income_statistics(State& s) {
    const stateinc& si = s.sinc;
    const incproc& ip = s.inc;
    const double muu = s.par.muu, mur = s.par.mur;
    incstats& st = s.istats;

    // Mean gross market income of earners (gross market income above 1e-8).
    double numu = 0.0, numr = 0.0, denu = 0.0, denr = 0.0;
    for (int i = 1; i <= nz; ++i) {
        if (si.ymktu(i) > 1e-8) {
            numu += si.ymktu(i) * ip.piu(i) * muu;
            denu += ip.piu(i) * muu;
        }
    }
    for (int i = 1; i <= nz; ++i) {
        if (si.ymktr(i) > 1e-8) {
            numr += si.ymktr(i) * ip.pir(i) * mur;
            denr += ip.pir(i) * mur;
        }
    }
    st.MEANINC = (numu + numr) / (denu + denr);

    double su = 0.0, pu = 0.0, sr = 0.0, pr = 0.0;
    for (int i = 1; i <= nz; ++i) {
        su += (si.yothu(i) + si.ymktu(i)) * ip.piu(i);
        pu += ip.piu(i);
    }
    for (int i = 1; i <= nz; ++i) {
        sr += (si.yothr(i) + si.ymktr(i)) * ip.pir(i);
        pr += ip.pir(i);
    }
    st.meanytu = su / pu;
    st.meanytr = sr / pr;
    st.meanyt = (muu * st.meanytu + mur * st.meanytr) / (muu + mur);

    double vr = 0.0, vu = 0.0;
    for (int i = 1; i <= nz; ++i) {
        const double d = si.yothr(i) + si.ymktr(i) - st.meanyt;
        vr += d * d * ip.pir(i);
    }
    for (int i = 1; i <= nz; ++i) {
        const double d = si.yothu(i) + si.ymktu(i) - st.meanyt;
        vu += d * d * ip.piu(i);
    }
    st.varyt = (mur * vr / pr + muu * vu / pu) / (mur + muu);
}

}  // namespace

Vec invariant_distribution(const Mat& p) {
    // Row 1 of A B is row 1 of A times B, so the first row of P^502 is
    // carried alone: first row 1 of P P, then 500 times that row times P,
    // each element summed over the middle index ascending as in the full
    // product of the matrices.
    std::array<double, nz> row{};
    std::array<double, nz> next{};
    for (int j = 1; j <= nz; ++j) {
        double sum = 0.0;
        for (int k = 1; k <= nz; ++k) sum += p(1, k) * p(k, j);
        row[static_cast<std::size_t>(j - 1)] = sum;
    }
    for (int it = 1; it <= 500; ++it) {
        for (int j = 1; j <= nz; ++j) {
            double sum = 0.0;
            for (int k = 1; k <= nz; ++k) sum += row[static_cast<std::size_t>(k - 1)] * p(k, j);
            next[static_cast<std::size_t>(j - 1)] = sum;
        }
        row = next;
    }
    Vec pi(nz);
    for (int j = 1; j <= nz; ++j) pi(j) = row[static_cast<std::size_t>(j - 1)];
    return pi;
}

void timefoc(double l, double& f, double& df, const Vec& par) {
    const double p1 = par(1), p2 = par(2), p3 = par(3), p4 = par(4), p5 = par(5), p6 = par(6);
    if (l > std::pow(p6, 1.0 / p3) / p5) {
        // Market income above the zero-tax threshold: taxed margin.
        f = p1 * std::pow(l, -p3) - p2 * std::pow(1.0 - l, -p4);
        df = -p3 * p1 * std::pow(l, -p3 - 1.0) - p4 * p2 * std::pow(1.0 - l, -p4 - 1.0);
    } else {
        // Untaxed margin: the gross wage per unit of time.
        f = p5 - p2 * std::pow(1.0 - l, -p4);
        df = -p4 * p2 * std::pow(1.0 - l, -p4 - 1.0);
    }
}

double flat_tax_share(double z, double wage, double zown, double p, double tauw) {
    // Marginal value of own production relative to the net wage.
    const double own = std::pow((zown * p * (1.0 - alphas)) / ((1.0 - tauw) * wage), 1.0 / alphas);
    double l;
    if (own == 0.0) {
        // Own production is worth nothing at the margin: all time would go
        // to the market (the closed form would be 0 times infinity).
        l = 0.999;
    } else {
        l = 1.0 - own * (1.0 / (zown * z));
    }
    if (l < 0.0) l = 1e-4;
    return std::min(l, 0.999);
}

void stateincomes(State& s, int i) {
    const incproc& ip = s.inc;
    stateinc& si = s.sinc;
    const prices& pr = s.pr;
    const double rate = s.par.trf.transfer_rate;
    si.ymktr(i) = ip.xzptsr(i) * pr.wf * ip.lmr(i);
    si.ymktu(i) = ip.xzptsu(i) * pr.w * ip.lmu(i);
    si.yothr(i) = transfer_amount(s, i, 1, rate, si.ymktr(i))
                  + pr.pa * std::pow(1.0, alphas) * std::pow(s.par.za * ip.xzptsr(i) * (1.0 - ip.lmr(i)), 1.0 - alphas);
    si.yothu(i) = transfer_amount(s, i, 2, rate, si.ymktu(i))
                  + pr.ps * std::pow(s.par.zs * ip.xzptsu(i) * (1.0 - ip.lmu(i)), 1.0 - alphas);
}

double incprocess(State& s, double sigma) {
    modparams& par = s.par;
    incproc& ip = s.inc;
    stateinc& si = s.sinc;
    const prices& pr = s.pr;

    // 1. The standard deviation being searched.
    if (ip.sigcal_flag == 0) {
        par.sigmau = sigma;
    } else {
        par.sigmar = sigma;
    }

    for (Vec* v : {&si.ymktu, &si.ymktr, &si.yothu, &si.yothr, &si.ytotu, &si.ytotr, &si.avtaxu, &si.avtaxr})
        ensure_size(*v);

    // 2. Urban productivity chain, with the low-state cut, the top state
    // scaled with persistence, and the education policy's uniform gain.
    tauchen(nz, 0.0, par.rho_u, par.sigmau, 3.0, ip.lzgrid, ip.Pu);
    ip.xzptsu.assign(nz);
    for (int i = 1; i <= nz; ++i) ip.xzptsu(i) = std::exp(ip.lzgrid(i));
    for (int i = 1; i <= 5; ++i) ip.xzptsu(i) = ip.xzptsu(i) * (1.0 - par.lowz_cut);
    ip.xzptsu(11) = std::max(ip.xzptsu(10) + 1e-24, ip.xzptsu(11) * pow10i(par.rho_u / 0.75));
    for (int i = 1; i <= nz; ++i) ip.xzptsu(i) = ip.xzptsu(i) + par.edupol_u;
    ip.xzptsue = ip.xzptsu;

    // 3. Rural productivity chain (no low-state cut).
    tauchen(nz, 0.0, par.rho_r, par.sigmar, 2.5, ip.lzgrid, ip.Pr);
    ip.xzptsr.assign(nz);
    for (int i = 1; i <= nz; ++i) ip.xzptsr(i) = std::exp(ip.lzgrid(i));
    ip.xzptsr(11) = std::max(ip.xzptsr(10) + 1e-24, ip.xzptsr(11) * pow10i(par.rho_r / 0.75));
    for (int i = 1; i <= nz; ++i) ip.xzptsr(i) = ip.xzptsr(i) + par.edupol_r;

    // 4. Invariant distributions (not normalised).
    ip.piu = invariant_distribution(ip.Pu);
    ip.pir = invariant_distribution(ip.Pr);

    // 5. Asset grids, log-spaced from the bottom to the top, both ending
    // exactly at the top.
    assetgrids& g = s.grids;
    double zmax = ip.xzptsu(1);
    for (int i = 2; i <= nz; ++i) zmax = std::max(zmax, ip.xzptsu(i));
    g.topgrid = zmax * (pr.w + pr.wf) * 0.5 * std::pow(1.0 - (pr.re + 1.0) * 0.4, -1.0);
    g.botgrid = 1e-8;
    g.agrid24.assign(24);
    for (int i = 1; i <= 24; ++i) {
        g.agrid24(i) = std::exp(std::log(g.botgrid) + (i - 1) * std::log(g.topgrid / 1e-8) / 23);
    }
    g.xk2pts.assign(200);
    for (int i = 1; i <= 200; ++i) {
        g.xk2pts(i) = std::exp(std::log(g.botgrid) + (i - 1) * std::log(g.topgrid / g.botgrid) / 199);
    }
    g.agrid24(24) = g.topgrid;
    g.xk2pts(200) = g.agrid24(24);

    // 6. Market-time shares, average tax rates and per-state incomes.
    ip.lmu.assign(nz);
    ip.lmr.assign(nz);
    const worker_type urban = worker_type_of(s, worker::urban);
    const worker_type rural = worker_type_of(s, worker::rural);
    const taxset& t = par.tax;
    const auto progtax = static_cast<std::int32_t>(t.progtax);
    for (int i = 1; i <= nz; ++i) {
        double lu = market_time_share(s, urban, i);
        double lr = market_time_share(s, rural, i);
        if (par.trf.tr_type == 2) {
            lu = capped_share(s, urban, i, lu);
            lr = capped_share(s, rural, i, lr);
        }
        ip.lmu(i) = lu;
        ip.lmr(i) = lr;

        s.out.line() << "!------------------------------------------------------------------------------";
        s.out.line() << "progtax is" << progtax;
        if (t.progtax != 0) {
            const double ybar = zero_tax_threshold(s);
            average_tax_rate(s, rural, si.avtaxr, i, ybar);
            const double gu = average_tax_rate(s, urban, si.avtaxu, i, ybar);
            s.out.line() << "progtax, aux_ybar, aux_gross" << progtax << ybar << gu;
        } else {
            // Under the flat tax every state pays the flat rate on its market income.
            si.avtaxr(i) = t.tauw;
            si.avtaxu(i) = t.tauw;
        }

        stateincomes(s, i);
    }

    // 8. State-income Ginis.
    for (int i = 1; i <= nz; ++i) si.ytotr(i) = si.yothr(i) + si.ymktr(i);
    s.istats.ginir = state_income_gini(ip.pir, si.ytotr);
    for (int i = 1; i <= nz; ++i) si.ytotu(i) = si.yothu(i) + si.ymktu(i);
    s.istats.giniu = state_income_gini(ip.piu, si.ytotu);

    // 10. Income statistics.
    income_statistics(s);

    // 9. Gap of the searched type's Gini to its target.
    if (ip.sigcal_flag == 0) return s.istats.giniu - s.cal.calidata(slot::urban_gini);
    return s.istats.ginir - s.cal.calidata(slot::rural_gini);
}

}  // namespace oilgem
