/*
 * Computes worker households' cash on hand and income from labour, own production, asset returns
 * and transfers. Labour income is taxed at the flat rate tau when progtax is 0 and by the
 * progressive schedule otherwise. The *_schedule functions gather the terms that do not depend on
 * assets into a cash_schedule. budgetu and budgetr evaluate it at one asset level, and incomeu and
 * incomer add the same terms without the asset part.
 */
#include "household/decisions/budget.hpp"

#include <cmath>

#include "household/decisions/transfer.hpp"

namespace oilgem {

double zero_tax_threshold(const State& s) {
    const taxset& t = s.par.tax;
    // ybar is where the upper branch's slope lamprog (1 - tauprog) y^-tauprog equals 1; for
    // example, tauprog 0.5 and lamprog 0.8 give 0.4^2 = 0.16.
    return std::pow((1.0 - t.tauprog) * t.lamprog, 1.0 / t.tauprog);
}

double progressive_upper(const State& s, double y, double ybar) {
    const taxset& t = s.par.tax;
    // At y = ybar this returns ybar, so the schedule is continuous at the threshold.
    return ybar + t.lamprog * (std::pow(y, 1.0 - t.tauprog) - std::pow(ybar, 1.0 - t.tauprog));
}

namespace {

// Net labour income under the progressive schedule (progtax != 0): no tax up
// to the threshold for progtax = 1, the upper branch everywhere otherwise.
double progressive_net(const State& s, double y) {
    const double ybar = zero_tax_threshold(s);
    // Any progtax other than 0 or 1 takes the upper branch even below ybar.
    if (s.par.tax.progtax == 1 && y <= ybar) return y;
    return progressive_upper(s, y, ybar);
}

}  // namespace

double net_labour_income(const State& s, double y, double tau) {
    if (s.par.tax.progtax == 0) return (1.0 - tau) * y;
    return progressive_net(s, y);
}

cash_schedule budgetu_schedule(const State& s, double tau, double w, double z, double ps, double sh,
                               double zs, double alph, double pm, double r, int iz) {
    const double y = z * w * sh;
    cash_schedule c;
    // The progressive branch ignores tau entirely.
    c.net = s.par.tax.progtax == 0 ? (1.0 - tau) * z * w * sh : progressive_net(s, y);
    c.asset_return = pm * (1.0 + r);
    c.own = ps * std::pow(zs * z * (1.0 - sh), 1.0 - alph);
    // The transfer is assessed on gross labour income y and not on own production.
    c.transfer = transfer_amount(s, iz, 2, s.par.trf.transfer_rate, y);
    return c;
}

cash_schedule budgetr_schedule(const State& s, double tau, double wf, double l, double pa, double zr,
                               double za, double kfarm, double alpha, double one, double re, int i) {
    const double y = zr * wf * l;
    const double net = s.par.tax.progtax == 0 ? zr * (1.0 - tau) * wf * l : progressive_net(s, y);
    cash_schedule c;
    // Own farm output is folded into net, so own stays 0 and at(k) adds only net, the asset term
    // and the transfer.
    c.farm_first = true;
    c.net = net + pa * std::pow(kfarm, alpha) * std::pow(za * zr * (1.0 - l), 1.0 - alpha);
    c.asset_return = one * (1.0 + re);
    c.transfer = transfer_amount(s, i, 1, s.par.trf.transfer_rate, y);
    return c;
}

void budgetu(const State& s, double& inc, double tau, double w, double z, double ps, double sh,
             double zs, double alph, double pm, double r, double k, double /*tulevel*/, int iz) {
    // tulevel is not used.
    inc = budgetu_schedule(s, tau, w, z, ps, sh, zs, alph, pm, r, iz).at(k);
}

void budgetr(const State& s, double& x, double tau, double wf, double l, double pa, double zr,
             double za, double kfarm, double alpha, double one, double re, double k,
             double /*trlevel*/, int i) {
    x = budgetr_schedule(s, tau, wf, l, pa, zr, za, kfarm, alpha, one, re, i).at(k);
}

void incomeu(const State& s, double& inc, double tau, double w, double z, double ps, double sh,
             double zs, double alph, double /*pm*/, double /*r*/, int iz) {
    const double y = z * w * sh;
    const double net = s.par.tax.progtax == 0 ? (1.0 - tau) * z * w * sh : progressive_net(s, y);
    // The asset return pm (1 + r) is left out, so pm and r are not used.
    inc = net + ps * std::pow(zs * z * (1.0 - sh), 1.0 - alph)
          + transfer_amount(s, iz, 2, s.par.trf.transfer_rate, y);
}

void incomer(const State& s, double& inc, double tau, double wf, double l, double pa, double zr,
             double za, double kfarm, double alpha, double /*one*/, double /*re*/, int i) {
    const double y = zr * wf * l;
    const double net = s.par.tax.progtax == 0 ? zr * (1.0 - tau) * wf * l : progressive_net(s, y);
    inc = net + pa * std::pow(kfarm, alpha) * std::pow(za * zr * (1.0 - l), 1.0 - alpha)
          + transfer_amount(s, i, 1, s.par.trf.transfer_rate, y);
}

}  // namespace oilgem
