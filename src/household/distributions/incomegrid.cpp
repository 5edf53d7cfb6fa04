// Income grid and income masses of one worker type, and the driver of the
// last phase of a distribution pass.
#include "household/distributions/incomegrid.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "household/decisions/budget.hpp"
#include "household/decisions/transfer.hpp"
#include "household/distributions/lottery.hpp"

namespace oilgem {

namespace {

constexpr int nk = kDistAssets;  // points of the long asset grid and of the income grid
constexpr int nz = kDistStates;  // productivity states

// Net labour income as the income grid measures it: the progressive
// schedule with its zero-tax zone when progtax = 1, the flat rate tauw
// under every other setting.
double net_income_for_grid(const State& s, double y, double z, double wage, double sh, double ybar) {
    const taxset& t = s.par.tax;
    if (t.progtax == 1) {
        if (y > ybar) return progressive_upper(s, y, ybar);
        return y;
    }
    return (1.0 - t.tauw) * z * wage * sh;
}

// The console diagnostics of an urban point whose lottery weight is
// undefined (a degenerate income grid).
void report_undefined_weight(State& s, const longgrid& g, int i, int st, double wgt, double toty, int jk) {
    const Vec& xy = s.tabs.xy2pts;
    s.out.line() << "wgt is popoo" << wgt;
    s.out.line() << "wgt: one,toty,xy2pts(jk)),xy2pts(jk+1),xy2pts(jk)" << 1.0 << toty << xy(jk) << xy(jk + 1)
                 << xy(jk);
    s.out.line() << "tauw,xzptsu(j),w,sh(i,j),ps,xzptsue(j),zs,sh(i,j),alphas,pm,re,xk2pts(i),tu"
                 << s.par.tax.tauw << s.inc.xzptsu(st) << s.pr.w << g.sh(i, st) << s.pr.ps << s.inc.xzptsue(st)
                 << s.par.zs << g.sh(i, st) << alphas << 1.0 << s.pr.re << s.grids.xk2pts(i) << s.par.trf.tu;
}

// Total income of every (asset point, state) placed on the income grid by
// a two-point lottery between the bracketing grid points; the masses add
// up in ydisth (cleared when the pass began). The rural pass also sums its
// own-farm food output.
void place_incomes(State& s, const longgrid& g, const worker_type& w) {
    const bool urban = w.kind == worker::urban;
    const Vec& xy = s.tabs.xy2pts;
    Vec& ydisth = s.tabs.ydisth;
    const double wage = w.wage;
    const double own_exp = 1.0 - alphas;
    const double rate = s.par.trf.transfer_rate;
    const double re = s.pr.re;

    if (!urban) s.stat.ya_inf = 0.0;
    for (int st = 1; st <= nz; ++st) {
        const double z = w.productivity(st);
        int jk = 1;
        for (int i = 1; i <= nk; ++i) {
            const double sh = g.sh(i, st);
            const double k = s.grids.xk2pts(i);
            const double m = g.dist2(i, st);
            const double y = z * wage * sh;
            const double net = net_income_for_grid(s, y, z, wage, sh, g.ybar);

            // The period's income: asset income is re * k, not cash on hand.
            double toty;
            if (urban)
                toty = net + s.pr.ps * std::pow(s.par.zs * s.inc.xzptsue(st) * (1.0 - sh), own_exp) + re * k
                       + transfer_amount(s, st, w.transfer_household, rate, y);
            else
                toty = net + re * k + transfer_amount(s, st, w.transfer_household, rate, y)
                       + s.pr.pa * std::pow(s.par.za * z * (1.0 - sh), own_exp);

            // The next search starts from the point the mass went to.
            const grid_lottery lot = place_on_grid(xy, nk, toty, jk);
            jk = lot.lo;
            const double wgt = lot.w;

            if (urban) {
                if (std::isnan(wgt)) report_undefined_weight(s, g, i, st, wgt, toty, jk);
                if (std::isnan(m))
                    s.out.line() << "f2 is popooo" << std::int32_t{i} << std::int32_t{st} << g.dist2.raw();
            }

            ydisth(jk) += wgt * m;
            ydisth(jk + 1) += (1.0 - wgt) * m;

            if (!urban) s.stat.ya_inf += std::pow(s.par.za * z * (1.0 - sh), own_exp) * m;
        }
    }
}

// Economy-wide income and asset masses: the urban pass replaces them by its
// population-weighted masses, the rural pass adds its own.
void fold_economy_masses(State& s, const worker_type& w) {
    hhtables& t = s.tabs;
    const double mu = w.population;
    if (w.kind == worker::urban) {
        t.ydist.assign(t.ydisth.size(), 0.0);
        t.kdist.assign(t.kmargh.size(), 0.0);
        for (int k = 1; k <= t.ydisth.size(); ++k) t.ydist(k) = mu * t.ydisth(k);
        for (int k = 1; k <= t.kmargh.size(); ++k) t.kdist(k) = mu * t.kmargh(k);
    } else {
        for (int k = 1; k <= nk; ++k) {
            t.ydist(k) = t.ydist(k) + mu * t.ydisth(k);
            t.kdist(k) = t.kdist(k) + mu * t.kmargh(k);
        }
    }
}

}  // namespace

void build_income_grid(State& s) {
    // The largest urban productivity and the larger wage; each maximum only
    // takes a value strictly larger than the one held, so an undefined
    // value is never taken.
    double zmax = -std::numeric_limits<double>::infinity();
    for (int j = 1; j <= nz; ++j)
        if (s.inc.xzptsu(j) > zmax) zmax = s.inc.xzptsu(j);
    double wmax = -std::numeric_limits<double>::infinity();
    if (s.pr.w > wmax) wmax = s.pr.w;
    if (s.pr.wf > wmax) wmax = s.pr.wf;
    const double ymax = zmax * wmax;

    const double top = std::log(1.0 + ymax);
    Vec& xy = s.tabs.xy2pts;
    xy.assign(nk, 0.0);
    for (int i = 1; i <= nk; ++i) xy(i) = std::exp((top * static_cast<double>(i - 1)) / 199.0) - 1.0;
}

void income_and_wealth_statistics(State& s, const longgrid& g, const worker_type& w) {
    place_incomes(s, g, w);
    fold_economy_masses(s, w);
    wealth_percentiles(s, g, w);
    s.out.line() << w.deallocating_label;
    write_long_decision_rules(s, g, w);
}

}  // namespace oilgem
