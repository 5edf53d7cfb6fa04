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

    m(slot::poor_food_share) = (in.lowca / in.meanca) / (in.foodXconsab / in.consXab);
    m(slot::services_share) = pr.ps * n.PrivateDemand / n.personal_cons;
    m(slot::manufactures_share) = (1 + t.taum) * n.aggcm / n.personal_cons;
    m(slot::rural_gini) = p.targagggini == 1 ? in.GINITOTCE : s.pool.giniyr;
    m(slot::urban_gini) = p.targagggini == 1 ? in.GINITOTCE : s.pool.giniyu;
    m(slot::rural_capital_share) = p.targaggkshr == 1 ? in.SHRK90 : st.shr90r;
    m(slot::urban_capital_share) = p.targaggkshr == 1 ? in.SHRK90 : st.shrk90u;
    m(slot::private_investment) = (n.capform - g.govinv) / output;
    m(slot::food_vat) = t.taua * pr.pa * (p.muu * a.aggcau + p.mur * a.aggcar + p.muf * a.aggcaf) / output;
    m(slot::manufactures_vat) =
        t.taum * (p.muu * a.aggcmu + p.mur * a.aggcmr + p.muf * a.aggcmf + g.govcons) / output;
    m(slot::farm_food_tax) = p.muf * s.pool.tax1 / output;
    m(slot::farm_export_tax) = p.muf * s.pool.tax2 / output;
    m(slot::manufacturing_tax) = t.taui * n.manufacture / output;
    m(slot::personal_tax) = g.personaltax / output;
    m(slot::informal_services) = pr.ps * p.muu * st.aggsvcu / output;
    m(slot::manufacturing) = n.manufacture / output;
    m(slot::commodity_exports) = s.pool.commodity_exports / output;
    m(slot::public_services) = pr.ps * g.SupplyGov / output;
    m(slot::public_capital_profit) = pubkprofit(s, p.pub.alppub);
    m(slot::public_manufacturing) = g.ypub_manu / output;
    m(slot::public_manufacturing_wages) = pr.w * g.hpub_manu / output;
    m(slot::oil) = p.oil.YSTARO / output;
    m(slot::aid) = st.humaidurb(1) / output;
    m(slot::poverty_rate) = in.povrate;
    s.out.line() << "povrateaab in the calimodel" << in.povrate;
    m(slot::food_imports) = n.food_imports * pr.pa / output;
    m(slot::food_exports) = n.food_exports * pr.pa / output;

    const double demand_govt = government_service_demand(s);
    const double supply_informal = informal_service_supply(s);
    const double demand = n.PrivateDemand + demand_govt;
    const double supply = supply_informal + g.SupplyGov;
    m(slot::services_market) = (demand - supply) / (demand + supply);
    s.out.line() << "service market";
    s.out.line() << "PrivateDemand,DemandGovt,SupplyInformal,SupplyGov";
    s.out.line() << n.PrivateDemand << demand_govt << supply_informal << g.SupplyGov;

    const double food_demand = n.aggca + n.food_exports;
    m(slot::food_market) =
        (food_demand - s.pool.ya_total - n.food_imports) / (food_demand + s.pool.ya_total + n.food_imports);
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
        m(slot::formal_wage) = -1.0;
    } else {
        s.out.line() << "formal labor supply and demand components";
        s.out.line() << "agghm (manufacturing)" << n.agghm;
        s.out.line() << "hpub (public service)" << s.gov.hpub_svc;
        s.out.line() << "hpub (public manufacture)" << s.gov.hpub_manu;
        s.out.line() << "muu*aggeubar" << p.muu * s.stat.aggeubar;
        m(slot::formal_wage) = (s.pr.w - s.fb.Wstar1) / s.fb.Wstar1;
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
        m(slot::rural_labour_market) =
            d + s.nat.exsuplr + oil.LSTARO - 10000 * positive_part(p.wimplied * (1 - p.ivec86) - s.pr.wf);
    } else {
        m(slot::rural_labour_market) = d;
    }

    // Capital: private manufacturing capital and the government debt
    // against the worker households' assets.
    const double govdebt = s.gov.govdebt;
    const double owned = p.muu * a.aggkpu;
    const double capital =
        (n.aggkm + govdebt - owned - p.mur * a.aggkpr) / (n.aggkm + govdebt + owned + p.mur * a.aggkpr);
    m(slot::closed_capital_market) = p.semiopen_economy == 0 ? capital : 0.0;
    m(slot::capital_market) = capital;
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
    s.cal.calimodel(slot::current_account) = s.nat.curacct / n.output;
}

// Aid and the chosen fiscal ratio against their baselines (34 to 37).
void baseline_moments(State& s) {
    Vec& m = s.cal.calimodel;
    const auto& p = s.par;
    const double output = s.nat.output;
    m(slot::aid_baseline) = s.stat.humaidurb(1) / output - p.humaid0;
    m(slot::aid_recipients_baseline) = s.stat.humaidurb(2) / output - p.humaid0;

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
    m(slot::fiscal_ratio) = ratio;
    m(slot::fiscal_ratio_twin) = ratio;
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
