// The 37 model moments of one evaluation. Moments 1 to 26 are the model's
// counterparts of the calibration targets (shares, ratios to output,
// inequality and poverty); moments 27 to 37 are equilibrium conditions,
// each written as a residual that vanishes at equilibrium: the services,
// food, formal-labour, rural-labour and capital markets, the current
// account, and the aid and fiscal ratios against their baselines.
#include "model/moments.hpp"

#include <cmath>

#include "model/sectors.hpp"

namespace oilgem {

namespace {

// min(0, v) and max(0, v), where a value that is not a number counts as 0.
double negative_part(double v) { return v < 0 ? v : 0.0; }
double positive_part(double v) { return v > 0 ? v : 0.0; }

// Services supplied and demanded outside the households' own purchases:
// the government buys the share gshare_svc of output as services; urban
// households supply their own services.
double government_service_demand(const State& s) { return s.nat.output * s.par.gshare_svc / s.pr.ps; }
double informal_service_supply(const State& s) { return s.par.muu * s.stat.aggsvcu; }

// Shares of consumer spending, inequality, capital shares and the ratios of
// taxes and sector outputs to output (moments 1 to 26), with the services
// and food markets (27, 28).
void target_moments(State& s) {
    Vec& m = s.cal.calimodel;
    const auto& p = s.par;
    const auto& t = p.tax;
    const auto& pr = s.pr;
    const auto& n = s.nat;
    const auto& g = s.gov;
    const auto& a = s.agg;
    const auto& st = s.stat;
    const auto& in = s.ineq;
    const double output = n.output;

    m(1) = (in.lowca / in.meanca) / (in.foodXconsab / in.consXab);
    m(2) = pr.ps * n.PrivateDemand / n.personal_cons;
    m(3) = (1 + t.taum) * n.aggcm / n.personal_cons;
    m(4) = p.targagggini == 1 ? in.GINITOTCE : s.pool.giniyr;
    m(5) = p.targagggini == 1 ? in.GINITOTCE : s.pool.giniyu;
    m(6) = p.targaggkshr == 1 ? in.SHRK90 : st.shr90r;
    m(7) = p.targaggkshr == 1 ? in.SHRK90 : st.shrk90u;
    m(8) = (n.capform - g.govinv) / output;
    m(9) = t.taua * pr.pa * (p.muu * a.aggcau + p.mur * a.aggcar + p.muf * a.aggcaf) / output;
    m(10) = t.taum * (p.muu * a.aggcmu + p.mur * a.aggcmr + p.muf * a.aggcmf + g.govcons) / output;
    m(11) = p.muf * s.pool.tax1 / output;
    m(12) = p.muf * s.pool.tax2 / output;
    m(13) = t.taui * n.manufacture / output;
    m(14) = g.personaltax / output;
    m(15) = pr.ps * p.muu * st.aggsvcu / output;
    m(16) = n.manufacture / output;
    m(17) = s.pool.commodity_exports / output;
    m(18) = pr.ps * g.SupplyGov / output;
    m(19) = pubkprofit(s, p.pub.alppub);
    m(20) = g.ypub_manu / output;
    m(21) = pr.w * g.hpub_manu / output;
    m(22) = p.oil.YSTARO / output;
    m(23) = st.humaidurb(1) / output;
    m(24) = in.povrate;
    s.out.line() << "povrateaab in the calimodel" << in.povrate;
    m(25) = n.food_imports * pr.pa / output;
    m(26) = n.food_exports * pr.pa / output;

    const double demand_govt = government_service_demand(s);
    const double supply_informal = informal_service_supply(s);
    const double demand = n.PrivateDemand + demand_govt;
    const double supply = supply_informal + g.SupplyGov;
    m(27) = (demand - supply) / (demand + supply);
    s.out.line() << "service market";
    s.out.line() << "PrivateDemand,DemandGovt,SupplyInformal,SupplyGov";
    s.out.line() << n.PrivateDemand << demand_govt << supply_informal << g.SupplyGov;

    const double food_demand = n.aggca + n.food_exports;
    m(28) = (food_demand - s.pool.ya_total - n.food_imports) /
            (food_demand + s.pool.ya_total + n.food_imports);
}

// The formal wage gap (29), the rural labour market (30) and the capital
// market (31, 32).
void factor_market_moments(State& s) {
    Vec& m = s.cal.calimodel;
    const auto& p = s.par;
    const auto& oil = p.oil;
    const auto& n = s.nat;
    const auto& a = s.agg;

    if (p.ivec_int85 == 1) {
        m(29) = -1.0;
    } else {
        s.out.line() << "formal labor supply and demand components";
        s.out.line() << "agghm (manufacturing)" << n.agghm;
        s.out.line() << "hpub (public service)" << s.gov.hpub_svc;
        s.out.line() << "hpub (public manufacture)" << s.gov.hpub_manu;
        s.out.line() << "muu*aggeubar" << p.muu * s.stat.aggeubar;
        m(29) = (s.pr.w - s.fb.Wstar1) / s.fb.Wstar1;
    }

    // Rural labour: demand of the large farms' two activities and of oil
    // against the effective labour of rural worker households; d > 0 is
    // excess demand.
    const double farm_labour = p.muf * (a.agglaf + a.agglcf);
    const double rural_supply = p.mur * s.stat.aggerbar;
    const double d = (farm_labour + oil.LSTARO - rural_supply) / (farm_labour + oil.LSTARO + rural_supply);
    if (p.ivec_int85 == 1) {
        // Wage-floor form: excess supply is not penalised as such, but a
        // rural wage more than the fraction ivec86 below wimplied is.
        s.nat.exsuplr = positive_part(-d);
        m(30) = d + s.nat.exsuplr + oil.LSTARO - 10000 * positive_part(p.wimplied * (1 - p.ivec86) - s.pr.wf);
    } else {
        m(30) = d;
    }

    // Capital: private manufacturing capital and the government debt
    // against the worker households' assets.
    const double govdebt = s.gov.govdebt;
    const double owned = p.muu * a.aggkpu;
    const double capital =
        (n.aggkm + govdebt - owned - p.mur * a.aggkpr) / (n.aggkm + govdebt + owned + p.mur * a.aggkpr);
    m(31) = p.semiopen_economy == 0 ? capital : 0.0;
    m(32) = capital;
}

// The trade table: the balance of importable and exportable items, each
// at the value the economy pays or receives; its total is the current
// account (moment 33 over output).
void current_account(State& s) {
    const auto& p = s.par;
    const auto& oil = p.oil;
    const auto& pr = s.pr;
    const auto& n = s.nat;
    const auto& a = s.agg;
    const double govdebt = s.gov.govdebt;

    // Net exports of manufactures at consumer prices, and the rent on the
    // manufacturing capital that worker households do not own.
    const double manu = (n.manufacture + s.gov.ypub_manu - n.aggcm - s.gov.govcons) * (1 + p.tax.taum);
    const double rent = (n.aggkm - p.muu * a.aggkpu - p.mur * a.aggkpr) * pr.re;

    const double imports = -n.food_imports * pr.pa * (1 + p.tax.taua) + negative_part(manu) + negative_part(rent) -
                           pr.wf * oil.LSTARO - oil.OPO * oil.KSTARO - govdebt * pr.re;
    const double food_exports = n.food_exports * pr.pa * (1 + p.tax.taua);
    const double exports = food_exports + positive_part(manu) + positive_part(rent) + oil.YSTARO;

    s.out.line() << "importable goods";
    s.out.line() << "food         :" << -n.food_imports * pr.pa * (1 + p.tax.taua) / pr.erate;
    s.out.line() << "manufacturing:" << negative_part(manu);
    s.out.line() << "capserv manu :" << negative_part(rent);
    s.out.line() << "capserv oil  :" << -pr.wf * oil.LSTARO - oil.OPO * oil.KSTARO;
    s.out.line() << "capserv govt :" << -govdebt * pr.re;
    s.out.line() << "sub-total    :" << imports;
    s.out.line() << "----------------";
    s.out.line() << "food         :" << food_exports;
    s.out.line() << "manufacturing:" << positive_part(manu);
    s.out.line() << "capserv manu :" << positive_part(rent);
    s.out.line() << "oil          :" << oil.YSTARO;
    s.out.line() << "----------------";
    s.out.line() << "sub-total    :" << exports;
    s.out.line() << "total        :" << imports + exports;

    s.nat.curacct = imports + exports;
    s.cal.calimodel(33) = s.nat.curacct / n.output;
}

// Aid and the chosen fiscal ratio against their baselines (34 to 37).
void baseline_moments(State& s) {
    Vec& m = s.cal.calimodel;
    const auto& p = s.par;
    const double output = s.nat.output;
    m(34) = s.stat.humaidurb(1) / output - p.humaid0;
    m(35) = s.stat.humaidurb(2) / output - p.humaid0;

    // The fiscal ratio that targettype names; any other value leaves both
    // moments as they were.
    double ratio;
    if (p.targettype == 1.0) {
        ratio = s.pool.efftransfers / output - p.govsurp0;
    } else if (p.targettype == 2.0) {
        ratio = s.gov.govcons / output - p.govsurp0;
    } else if (p.targettype == 3.0) {
        ratio = p.trf.tu / output - p.govsurp0;
    } else if (p.targettype == 4.0) {
        ratio = p.trf.tu / p.povfrac - p.govsurp0;
    } else {
        return;
    }
    m(36) = ratio;
    m(37) = ratio;
}

}  // namespace

void model_moments(State& s) {
    const auto& in = s.ineq;
    s.out.line() << "wheres nan";
    s.out.line() << "lowca, meanca, foodXconsab, consXab" << in.lowca << in.meanca << in.foodXconsab << in.consXab;
    if (std::isnan(in.meanca)) s.out.line() << "meanca does not make sense";

    target_moments(s);
    factor_market_moments(s);
    current_account(s);
    baseline_moments(s);
}

}  // namespace oilgem
