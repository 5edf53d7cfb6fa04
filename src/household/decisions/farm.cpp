#include "household/decisions/farm.hpp"

#include <cmath>

#include "household/decisions/transfer.hpp"
#include "numerics/tables.hpp"

namespace oilgem {

namespace {

// Technology of both activities: labour share farm_labour_share; the
// commodity activity also uses capital with the exponent 0.815 - 0.63
// (formed in doubles). The rest of the labour share is 0.37 exactly.
constexpr double kLabourShare = farm_labour_share;
constexpr double kLabourRest = 1 - farm_labour_share;
static_assert(kLabourRest == 0.37);
constexpr double kDepreciation = 0.06;
constexpr double kUndepreciated = 0.94;

}  // namespace

void farm_problem(State& s, double& ca, double& cs, double& cm, double& lab_food, double& lab_comm,
                  double& kfarm, double& yexp, double& taxtot, double& tax1, double& tax2) {
    const modparams& p = s.par;
    const taxset& tx = p.tax;
    const double z = p.z, za = p.za;
    const double wf = s.pr.wf, pa = s.pr.pa, ps = s.pr.ps;
    const double tau3 = tx.tau3, tau4 = tx.tau4;
    const double alpha = 0.815 - kLabourShare;                 // capital exponent of the commodity
    const double labour_power = 1.0 / kLabourRest;             // exponent of the labour demands
    const double capital_in_labour = alpha / (1.0 - kLabourShare);  // capital's exponent in L_c

    // Commodity labour demand per unit of capital, and its output factor.
    const double l0 = std::pow((kLabourShare * z) / wf, labour_power);
    const double g = std::pow(l0, kLabourShare);

    // Capital from its first-order condition: the after-tax marginal product
    // equals the user cost 1/beta - 1 + 0.06 (1 - tau4) (depreciation is
    // deductible). The rule is a square, so K stays positive whatever the
    // user cost's sign.
    const double usercost = (1.0 / p.beta - kUndepreciated) - kDepreciation * tau4;
    const double root = (((alpha * (1.0 - tau4)) * g) * z) / usercost;
    const double k = root * root;

    // Labour demands where the marginal product equals the rural wage.
    const double la = std::pow(((kLabourShare * pa) * za) / wf, labour_power);
    const double lc = l0 * std::pow(k, capital_in_labour);

    // Revenues and profits of the two activities.
    const double ya = (pa * za) * std::pow(la, kLabourShare);
    const double profit_a = ya - wf * la;
    const double yc = (z * std::pow(lc, kLabourShare)) * std::pow(k, alpha);
    const double profit_c = yc - wf * lc;

    // The transfer is assessed on the farm's revenue; index 1 applies the cut.
    const double revenue = ya + yc;
    const double transfer = transfer_amount(s, 1, 2, p.trf.transfer_rate, revenue);

    // Spending above the subsistence food: after-tax profits less
    // depreciation plus the transfer, less the cost of the subsistence food.
    const double budget = (1.0 - tau3) * profit_a + (1.0 - tau4) * profit_c
                          + (tau4 - 1.0) * kDepreciation * k + transfer
                          - ((tx.taua + 1.0) * pa) * p.abar;

    // Stone-Geary split of that budget between the three goods.
    const double t = p.gammas * budget / (((p.gammam + 1.0) + p.gammas) * ps);
    const double e = (t / p.gammas) * ps;
    ca = p.abar + e / (pa * (tx.taua + 1.0));
    cs = p.gammas * e / ps;
    cm = p.gammam * e / (tx.taum + 1.0);

    lab_food = la;
    lab_comm = lc;
    kfarm = k;
    yexp = p.muf * yc;

    // Business taxes: the commodity profit is taxed after a depreciation
    // allowance of 0.06 K.
    tax1 = tau3 * profit_a;
    tax2 = tau4 * profit_c - (tau4 * kDepreciation) * k;
    taxtot = (tau3 * profit_a + tau4 * profit_c) - (tau4 * kDepreciation) * k;

    // Cash on hand: after-tax profits, the undepreciated capital and the
    // transfer; it is the consumption expenditure plus K.
    const double cash = (1.0 - tau3) * profit_a + (1.0 - tau4) * profit_c
                        + (tau4 * kDepreciation) * k + kUndepreciated * k + transfer;

    // A farm income beyond the income grid raises the grid's top point; the
    // farms' own mass is not placed on the grid, so the top point's
    // economy-wide mass becomes 0.
    int j = 1;
    hunt(s.tabs.xy2pts.data(), kDistAssets, cash, j);
    if (j >= kDistAssets) {
        s.tabs.xy2pts(kDistAssets) = cash;
        s.tabs.ydist(kDistAssets) = 0.0;
    }

    s.agg.trfavg = transfer;
    s.agg.trfshare = transfer > 0.0 ? 1.0 : 0.0;
}

}  // namespace oilgem
