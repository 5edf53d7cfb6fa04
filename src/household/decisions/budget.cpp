#include "household/decisions/budget.hpp"

#include <cmath>

#include "household/decisions/transfer.hpp"

namespace oilgem {

double zero_tax_threshold(const State& s) {
    const taxset& t = s.par.tax;
    return std::pow((1.0 - t.tauprog) * t.lamprog, 1.0 / t.tauprog);
}

double progressive_upper(const State& s, double y, double ybar) {
    const taxset& t = s.par.tax;
    return ybar + t.lamprog * (std::pow(y, 1.0 - t.tauprog) - std::pow(ybar, 1.0 - t.tauprog));
}

namespace {

// Net labour income under the progressive schedule (progtax != 0): no tax up
// to the threshold for progtax = 1, the upper branch everywhere otherwise.
double progressive_net(const State& s, double y) {
    const double ybar = zero_tax_threshold(s);
    if (s.par.tax.progtax == 1 && y <= ybar) return y;
    return progressive_upper(s, y, ybar);
}

}  // namespace

double net_labour_income(const State& s, double y, double tau) {
    if (s.par.tax.progtax == 0) return (1.0 - tau) * y;
    return progressive_net(s, y);
}

void budgetu(const State& s, double& inc, double tau, double w, double z, double ps, double sh,
             double zs, double alph, double pm, double r, double k, double /*tulevel*/, int iz) {
    const double y = z * w * sh;
    const double net = s.par.tax.progtax == 0 ? (1.0 - tau) * z * w * sh : progressive_net(s, y);
    inc = net + pm * (1.0 + r) * k + ps * std::pow(zs * z * (1.0 - sh), 1.0 - alph)
          + transfer_amount(s, iz, 2, s.par.trf.transfer_rate, y);
}

void budgetr(const State& s, double& x, double tau, double wf, double l, double pa, double zr,
             double za, double kfarm, double alpha, double one, double re, double k,
             double /*trlevel*/, int i) {
    const double y = zr * wf * l;
    const double net = s.par.tax.progtax == 0 ? zr * (1.0 - tau) * wf * l : progressive_net(s, y);
    x = net + pa * std::pow(kfarm, alpha) * std::pow(za * zr * (1.0 - l), 1.0 - alpha)
        + one * (1.0 + re) * k + transfer_amount(s, i, 1, s.par.trf.transfer_rate, y);
}

void incomeu(const State& s, double& inc, double tau, double w, double z, double ps, double sh,
             double zs, double alph, double /*pm*/, double /*r*/, int iz) {
    const double y = z * w * sh;
    const double net = s.par.tax.progtax == 0 ? (1.0 - tau) * z * w * sh : progressive_net(s, y);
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
