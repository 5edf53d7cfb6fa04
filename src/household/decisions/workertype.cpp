/*
 * Describes each kind of worker household by binding references into the shared State records. The
 * income process and prices come from s.inc and s.pr, the decision rules from s.urb or s.rur, the
 * aggregates from s.agg, the tables from s.tabs and the statistics from s.stat. Because nearly
 * every field is a reference, whatever a routine writes through the returned description lands
 * straight in the State, so the description must not outlive s. The two helpers take the shared
 * flat rate tauw and return re, and pass them to the budget or income routine of the kind, which
 * keeps callers free of the two routines' different argument orders.
 */
#include "household/decisions/workertype.hpp"

#include "household/decisions/budget.hpp"

namespace oilgem {

// Only worker::urban is tested, so any other kind value falls through to the rural description.
worker_type worker_type_of(State& s, worker kind) {
    incproc& ip = s.inc;
    hhagg& a = s.agg;
    hhtables& t = s.tabs;
    hhstat& st = s.stat;
    // Urban choices: the corner is judged at a' = 0 and stop_on_value is false, so urban sweeps do
    // not also end when the value settles. The transfer schedule is read as household type 2.
    if (kind == worker::urban) {
        urbrules& r = s.urb;
        // Designated initialisers must follow the declaration order of worker_type, so a field
        // added to the struct has to be added here in the same position. Each reference member
        // must be bound, or the code will not compile.
        return worker_type{
            .kind = worker::urban,
            .chain = ip.Pu,
            .invariant = ip.piu,
            .productivity = ip.xzptsu,
            .market_time = ip.lmu,
            .wage = s.pr.w,
            .own_productivity = s.par.zs,
            .own_price = s.pr.ps,
            .transfer_household = 2,
            .population = s.par.muu,
            .value = r.optvu,
            .kprime = r.kprimeu,
            .food = r.optcau,
            .manufactures = r.optcmu,
            .services = r.optcsu,
            .market_work = r.optmwu,
            .ev = r.evu,
            .dev = r.devu,
            .value_old = r.vuold,
            .kprime_old = r.kprimeuold,
            .corner_point = 0.0,
            .stop_on_value = false,
            .agg_food = a.aggcau,
            .agg_services = a.aggcsu,
            .agg_manufactures = a.aggcmu,
            .agg_market_time = a.aggmktu,
            .agg_kprime = a.aggkpu,
            .agg_wage_income = a.aggwu,
            .agg_transfers = a.aggtru,
            .transfer_recipients = a.masstru,
            .expenditure_table = t.exppdfu,
            .food_table = t.foodpdfu,
            .capital_table = t.aggfk3u,
            .progressive_tax = st.progtaxu,
            .effective_labour = st.aggeubar,
            .humanitarian_aid = st.humaidurb,
            .mean_cash = st.meanxu,
            .cash_sd = st.cashu_sd,
            .mean_saving_rate = st.savmeanu,
            .saving_rate_sd = st.srateu_sd,
            .corr_wealth_saving_rate = st.corr_wealth_srate_u,
            .saving_rate_min = st.srateu_min,
            .saving_rate_max = st.srateu_max,
            .expenditure_shares = st.expshareu,
            .corr_food_wealth = st.corr_food_wealth_u,
            .tenth_percentile = st.tenthKu,
            .share_bottom_tenth = st.shrk10u,
            .ninetieth_percentile = st.nintyKu,
            .share_top_tenth = st.shrk90u,
            .mass_failure = "failed urban",
            .food_file = "pdf_foodcons_u.txt",
            .long_rules_file = "urban_decrules_long.txt",
            .bottom_level_label = "tenthKu auxlev",
            .top_level_label = "nintyKu auxlev",
            .capital_table_label = "WITH THE NEW SUBROUTINE in urban",
            .bottom_tenth_label = "PERCENTILE 10 AND SHARE",
            .top_tenth_label = "PERCENTILE 90 AND SHARE",
            .deallocating_label = "DEALLOCATING",
        };
    }
    // Rural choices: the corner is judged at a' = 1e-24 rather than 0, and stop_on_value lets the
    // sweeps also end once the value has settled. The transfer schedule is read as household type
    // 1.
    rurrules& r = s.rur;
    return worker_type{
        .kind = worker::rural,
        .chain = ip.Pr,
        .invariant = ip.pir,
        .productivity = ip.xzptsr,
        .market_time = ip.lmr,
        .wage = s.pr.wf,
        .own_productivity = s.par.za,
        .own_price = s.pr.pa,
        .transfer_household = 1,
        .population = s.par.mur,
        .value = r.vr,
        .kprime = r.kprimer,
        .food = r.car,
        .manufactures = r.cmr,
        .services = r.csr,
        .market_work = r.mktworkrr,
        .ev = r.evr,
        .dev = r.devr,
        .value_old = r.vrold,
        .kprime_old = r.kprimerold,
        .corner_point = 1e-24,
        .stop_on_value = true,
        .agg_food = a.aggcar,
        .agg_services = a.aggcsr,
        .agg_manufactures = a.aggcmr,
        .agg_market_time = a.aggmktr,
        .agg_kprime = a.aggkpr,
        .agg_wage_income = a.aggwr,
        .agg_transfers = a.aggtrr,
        .transfer_recipients = a.masstrr,
        .expenditure_table = t.exppdfr,
        .food_table = t.foodpdfr,
        .capital_table = t.aggfk3r,
        .progressive_tax = st.progtaxr,
        .effective_labour = st.aggerbar,
        .humanitarian_aid = st.humaidrur,
        .mean_cash = st.meanxr,
        .cash_sd = st.cashr_sd,
        .mean_saving_rate = st.savmeanr,
        .saving_rate_sd = st.srater_sd,
        .corr_wealth_saving_rate = st.corr_wealth_srate_r,
        .saving_rate_min = st.srater_min,
        .saving_rate_max = st.srater_max,
        .expenditure_shares = st.expsharer,
        .corr_food_wealth = st.corr_food_wealth_r,
        .tenth_percentile = st.tenthKr,
        .share_bottom_tenth = st.shr10r,
        .ninetieth_percentile = st.nintyKr,
        .share_top_tenth = st.shr90r,
        .mass_failure = "failed rural",
        .food_file = "pdf_foodcons_r.txt",
        .long_rules_file = "rural_decrules_long.txt",
        .bottom_level_label = "RUR: tenthKu auxlev",
        .top_level_label = "RUR: nintyKr auxlev",
        .capital_table_label = "WITH THE NEW SUBROUTINE rural",
        .bottom_tenth_label = "RUR: PERCENTILE 10 AND MEAN",
        .top_tenth_label = "RUR: PERCENTILE 90 AND SHARE",
        .deallocating_label = "RUR: DEALLOCATING",
    };
}

// The cash-on-hand and total-income routines of the two kinds keep their
// own argument orders; these helpers call the kind's routine with the
// shared flat rate, prices and constants.
cash_schedule cash_schedule_of(const State& s, const worker_type& w, int i) {
    // The tax rate and return on assets are the same for both kinds. Only the wage, the state's
    // productivity and market-time share, and the own-production price and productivity come from
    // w.
    const double tauw = s.par.tax.tauw;
    const double re = s.pr.re;
    // For the urban routine, productivity comes before the own price and market time comes after
    // it. The rural routine below takes market time right after the wage and has one more constant
    // argument, so arguments copied between the branches would be silently misplaced.
    if (w.kind == worker::urban)
        return budgetu_schedule(s, tauw, w.wage, w.productivity(i), w.own_price, w.market_time(i),
                                w.own_productivity, alphas, 1.0, re, i);
    return budgetr_schedule(s, tauw, w.wage, w.market_time(i), w.own_price, w.productivity(i),
                            w.own_productivity, 1.0, alphas, 1.0, re, i);
}

// Unlike cash_schedule_of, this uses the caller's market-time share l rather than
// w.market_time(i), so income can be evaluated at any share.
double total_income(const State& s, const worker_type& w, double l, int i) {
    const double tauw = s.par.tax.tauw;
    const double re = s.pr.re;
    // The income routines return their result through this reference argument, so y must be a
    // named variable that starts at zero.
    double y = 0.0;
    if (w.kind == worker::urban)
        incomeu(s, y, tauw, w.wage, w.productivity(i), w.own_price, l, w.own_productivity, alphas,
                1.0, re, i);
    else
        incomer(s, y, tauw, w.wage, l, w.own_price, w.productivity(i), w.own_productivity, 1.0,
                alphas, 1.0, re, i);
    return y;
}

}  // namespace oilgem
