// Tax, saving and expenditure statistics of one worker type.
//
// From the type's stationary distribution on the long grid: the
// progressive labour-income tax, effective labour and (urban) own-services
// output per household, the asset mass at each grid point, and the moments
// of cash on hand, of the saving rate (next-period assets over cash on hand)
// and of expenditure. The urban pass opens with the income grid, which the
// last phase of both passes places incomes on.
#include "household/distributions/statistics.hpp"

#include <cmath>
#include <limits>

#include "household/decisions/budget.hpp"
#include "household/decisions/workertype.hpp"
#include "household/distributions/incomegrid.hpp"

namespace oilgem {

namespace {

constexpr int nk = kDistAssets;  // points of the long asset grid
constexpr int nz = kDistStates;  // productivity states

// Tax that the progressive schedule levies on gross labour income y above
// the zero-tax threshold ybar; ybar_scaled = ybar^(1 - tauprog), the same
// for every household, is formed once by the caller.
double progressive_tax(const taxset& t, double y, double ybar, double ybar_scaled) {
    return (y - ybar) - t.lamprog * (std::pow(y, 1.0 - t.tauprog) - ybar_scaled);
}

// Mass-weighted sum of term(i, j, m) in storage order (i fastest). Grid
// points without households are left out, so that a value that is infinite
// or undefined where nobody lives (a zero cash on hand, say) cannot spoil a
// statistic of the households that exist.
template <class Term>
double mass_sum(const Mat& dist, Term term) {
    double acc = 0.0;
    for (int j = 1; j <= nz; ++j)
        for (int i = 1; i <= nk; ++i) {
            const double m = dist(i, j);
            if (m == 0.0) continue;
            acc += term(i, j, m);
        }
    return acc;
}

// Mass-weighted mean and standard deviation of value(i, j) over the M
// households of the distribution.
struct mean_sd {
    double mean;
    double sd;
};

template <class Value>
mean_sd mass_mean_sd(const Mat& dist, double M, Value value) {
    const double mean = mass_sum(dist, [&](int i, int j, double mij) { return value(i, j) * mij; }) / M;
    const double sd = std::sqrt(mass_sum(dist, [&](int i, int j, double mij) {
                                    const double d = value(i, j) - mean;
                                    return d * d * mij;
                                }) / M);
    return {mean, sd};
}

// Mass-weighted correlation of a(i, j) with b(i, j), given their means and
// standard deviations.
template <class A, class B>
double mass_correlation(const Mat& dist, A a, const mean_sd& am, B b, const mean_sd& bm) {
    return mass_sum(dist, [&](int i, int j, double mij) { return (a(i, j) - am.mean) * (b(i, j) - bm.mean) * mij; })
           / mass_sum(dist, [&](int, int, double mij) { return mij * bm.sd * am.sd; });
}

}  // namespace

void tax_saving_statistics(State& s, const longgrid& g, const worker_type& w) {
    const bool urban = w.kind == worker::urban;
    const Mat& m = g.dist2;
    hhtables& tabs = s.tabs;

    if (urban) build_income_grid(s);

    // Income and asset masses of this type start from zero, whatever the
    // arrays held before the pass.
    tabs.ydisth.assign(nk, 0.0);
    tabs.kmargh.assign(nk, 0.0);

    w.progressive_tax = 0.0;
    w.effective_labour = 0.0;
    if (urban) s.stat.aggsvcu = 0.0;
    w.humanitarian_aid.assign(2, 0.0);

    Mat cash(nk, nz);  // cash on hand x(i, j)
    Mat expend(nk, nz);  // consumption expenditure at consumer prices e(i, j)

    const double wage = w.wage;
    const double own_exp = 1.0 - alphas;  // exponent of own services
    const double ybar = g.ybar;
    const double ybar_scaled = std::pow(ybar, 1.0 - s.par.tax.tauprog);
    const double pa = s.pr.pa, ps = s.pr.ps;
    const double taua = s.par.tax.taua, taum = s.par.tax.taum;

    for (int j = 1; j <= nz; ++j) {
        const double z = w.productivity(j);
        const cash_schedule cash_in_state = cash_schedule_of(s, w, j);
        for (int i = 1; i <= nk; ++i) {
            const double mij = m(i, j);
            const double sh = g.sh(i, j);
            cash(i, j) = cash_in_state.at(s.grids.xk2pts(i));

            const double y = z * wage * sh;
            if (y > ybar) w.progressive_tax += progressive_tax(s.par.tax, y, ybar, ybar_scaled) * mij;

            if (urban) s.stat.aggsvcu += std::pow(s.par.zs * z * (1.0 - sh), own_exp) * mij;

            w.effective_labour += z * sh * mij;

            expend(i, j) = pa * (1.0 + taua) * g.ca2(i, j) + ps * g.cs2(i, j) + (1.0 + taum) * g.cm2(i, j);

            tabs.kmargh(i) += mij;
        }
    }

    const double M = mass_sum(m, [](int, int, double mij) { return mij; });
    auto cash_at = [&](int i, int j) { return cash(i, j); };
    auto srate = [&](int i, int j) { return g.kprime2(i, j) / cash(i, j); };
    auto food = [&](int i, int j) { return pa * g.ca2(i, j); };

    // Cash on hand.
    const mean_sd cash_stats = mass_mean_sd(m, M, cash_at);
    w.mean_cash = cash_stats.mean;
    w.cash_sd = cash_stats.sd;

    // Saving rate.
    const mean_sd saving = mass_mean_sd(m, M, srate);
    w.mean_saving_rate = saving.mean;
    w.saving_rate_sd = saving.sd;
    w.corr_wealth_saving_rate = mass_correlation(m, srate, saving, cash_at, cash_stats);

    // Smallest and largest saving rate over the whole grid; undefined rates
    // are passed over.
    double smin = std::numeric_limits<double>::infinity();
    double smax = -std::numeric_limits<double>::infinity();
    for (int j = 1; j <= nz; ++j)
        for (int i = 1; i <= nk; ++i) {
            const double sr = srate(i, j);
            if (sr < smin) smin = sr;
            if (sr > smax) smax = sr;
        }
    w.saving_rate_min = smin;
    w.saving_rate_max = smax;

    // Expenditure shares: spending before value-added tax over expenditure
    // at consumer prices.
    w.expenditure_shares(1) = mass_sum(m, [&](int i, int j, double mij) { return food(i, j) * mij / expend(i, j); });
    w.expenditure_shares(2) = mass_sum(m, [&](int i, int j, double mij) { return ps * g.cs2(i, j) * mij / expend(i, j); });
    w.expenditure_shares(3) = mass_sum(m, [&](int i, int j, double mij) { return g.cm2(i, j) * mij / expend(i, j); });

    // Food spending and its correlation with cash on hand.
    w.corr_food_wealth = mass_correlation(m, food, mass_mean_sd(m, M, food), cash_at, cash_stats);
}

}  // namespace oilgem
