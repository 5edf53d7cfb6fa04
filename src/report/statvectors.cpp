#include <cmath>

#include "report/narrative_stats.hpp"
#include "report/report_steps.hpp"

namespace oilgem::report {

using narrative::own_labour;
using narrative::pooled_mean;
using narrative::pooled_sd;
using narrative::revenue_without_oil;
using narrative::rural_market_labour;
using narrative::state_corr;
using narrative::state_max;
using narrative::state_mean;
using narrative::state_min;
using narrative::state_sd;
using narrative::total_income;
using narrative::urban_market_labour;

namespace {

// Public investment over output: replacement of public-service capital plus
// infrastructure investment (infra_inv is a share of output, turned into a
// capital stock and back by deltapub as the accounts write it).
double public_investment_share(const State& s) {
    const double out = s.nat.output;
    const double dpub = s.par.pub.deltapub;
    const double infra_inv = s.par.infra.infra_inv;
    return (s.gov.kpub * dpub + infra_inv * out * dpub / dpub) / out;
}

// Private manufacturing capital at which the after-tax marginal product of
// capital equals re + delta, given its labour agghm:
// (1 - taui) zm alpham K^(-0.63) agghm^0.63 = re + delta, solved for K,
// 0.63 being the labour share 1 - alpham (the exponent -1/0.63 is the
// double -1.5873015873015872).
double break_even_manufacturing_capital(const State& s) {
    static_assert(-1 / labour_share_m == -1.5873015873015872);
    const double lhs = (s.pr.re + delta) * std::pow(s.nat.agghm, -labour_share_m);
    const double mpk = (1 - s.par.tax.taui) * s.par.zm * alpham;
    return std::pow(lhs / mpk, -1 / labour_share_m);
}

// Rural over urban mean market income.
double rural_urban_market_income(const State& s) {
    return state_mean(s.sinc.ymktr, s.inc.pir) / state_mean(s.sinc.ymktu, s.inc.piu);
}

}  // namespace

void fill_summary(State& s) {
    Vec& sm = s.rep.summary;
    const double out = s.nat.output;
    sm(1) = out;
    sm(2) = s.gov.aggtax / out;
    sm(3) = s.gov.govprofit / out;
    for (int i = 1; i <= 5; ++i) {
        sm(3 + i) = s.rep.pctl_a(i);
        sm(8 + i) = s.rep.pctl_b(i);
        sm(15 + i) = s.rep.pctl_c(i);
    }
}

void fill_allstats_economy(State& s) {
    Vec& a = s.rep.allstats;
    const natacc& n = s.nat;
    const govacc& g = s.gov;
    const modparams& par = s.par;
    const prices& pr = s.pr;
    const double out = n.output;
    const double muu = par.muu, mur = par.mur, muf = par.muf;

    // Output and its composition; the shares that are model moments are
    // read from them.
    const Vec& m = s.cal.calimodel;
    a(1) = out;
    a(2) = n.gdp;
    a(3) = m(slot::manufacturing);
    a(4) = m(slot::informal_services);
    a(5) = m(slot::public_services);
    a(6) = s.agg.ycom_f / out;
    a(7) = pr.pa * s.pool.ya_total / out;
    a(8) = pr.pa * (s.pool.ya_total - mur * s.stat.ya_inf) / out;
    a(9) = pr.pa * mur * s.stat.ya_inf / out;
    a(10) = state_mean(s.inc.lmr, s.inc.pir);
    a(11) = state_mean(s.inc.lmu, s.inc.piu);

    // Uses of output.
    a(12) = n.personal_cons / out;
    a(13) = n.capform / out;
    a(14) = pr.pa * n.aggca / out;
    a(15) = pr.ps * n.PrivateDemand / out;
    a(16) = n.aggcm / out;
    a(17) = public_investment_share(s);
    a(18) = delta * (muu * s.agg.aggkpu + mur * s.agg.aggkpr + muf * s.agg.aggkpf) / out;

    // Taxes.
    a(19) = g.businesstax / out;
    a(20) = m(slot::personal_tax);
    a(21) = g.vattax0 / out;

    // Manufactures: output, consumption, capital formation, the rest.
    a(22) = a(3);
    a(23) = a(16);
    a(24) = a(13);
    a(25) = a(22) - a(23) - a(24);
    a(26) = m(slot::commodity_exports);
    a(27) = n.curacct / out;

    // Government receipts and public investment.
    a(28) = g.aggtax / out;
    a(29) = g.govother / out;
    a(30) = a(21);
    a(31) = a(20);
    a(32) = par.oil.oilgovshare * par.oil.YSTARO / out;
    a(33) = g.govprofit / out;
    a(34) = a(17);
    a(35) = a(33) + a(28) + a(34);

    // Capital to output.
    a(36) = n.aggkm / out;
    a(37) = g.kpub / out;
    a(38) = par.infra.infra_inv * out / par.pub.deltapub / out;
    a(39) = a(36);
    a(40) = break_even_manufacturing_capital(s) / out;
    a(41) = g.govcons / out;

    // Services (levels), food Ginis and the pooled percentiles.
    a(42) = muu * s.stat.aggsvcu + g.SupplyGov;
    a(43) = n.PrivateDemand;
    a(44) = s.pool.ginifoodr;
    a(45) = s.pool.ginifoodu;
    for (int i = 1; i <= 5; ++i) {
        a(45 + i) = s.rep.pctl_a(i);
        a(50 + i) = s.rep.pctl_b(i);
    }
}

void fill_allstats_households(State& s) {
    Vec& a = s.rep.allstats;
    const incproc& ip = s.inc;
    const stateinc& si = s.sinc;
    const incstats& is = s.istats;
    const hhagg& ag = s.agg;
    const hhstat& st = s.stat;
    const natacc& n = s.nat;
    const govacc& g = s.gov;
    const modparams& par = s.par;
    const double out = n.output;
    const double muu = par.muu, mur = par.mur, muf = par.muf;
    const double taua = par.tax.taua, taum = par.tax.taum, pa = s.pr.pa;
    const Vec ytot_u = total_income(si.ymktu, si.yothu);
    const Vec ytot_r = total_income(si.ymktr, si.yothr);

    // Market time and incomes of worker households.
    a(56) = -1.0;
    a(57) = a(10);
    a(58) = a(11);
    a(59) = is.meanyt;
    a(60) = std::sqrt(is.varyt);
    a(61) = pooled_mean(si.yothu, ip.piu, muu, si.yothr, ip.pir, mur);
    a(62) = pooled_sd(si.yothu, ip.piu, muu, si.yothr, ip.pir, mur);
    a(63) = pooled_mean(si.ymktu, ip.piu, muu, si.ymktr, ip.pir, mur);
    a(64) = pooled_sd(si.ymktu, ip.piu, muu, si.ymktr, ip.pir, mur);
    a(65) = state_mean(si.yothu, ip.piu);
    a(66) = state_mean(si.yothr, ip.pir);
    a(67) = rural_urban_market_income(s);
    s.rep.summary(15) = a(67);
    a(68) = state_mean(si.ymktu, ip.piu);
    a(69) = state_mean(si.ymktr, ip.pir);

    // Productivity levels and their link with total income.
    a(70) = state_min(ip.xzptsr);
    a(71) = state_max(ip.xzptsr);
    a(72) = state_mean(ip.xzptsr, ip.pir);
    a(73) = state_sd(ip.xzptsr, ip.pir);
    a(74) = state_corr(ip.xzptsr, ytot_r, ip.pir);
    a(75) = state_min(ip.xzptsu);
    a(76) = state_max(ip.xzptsu);
    a(77) = state_mean(ip.xzptsu, ip.piu);
    a(78) = state_sd(ip.xzptsu, ip.piu);
    a(79) = state_corr(ip.xzptsue, ytot_u, ip.piu);
    a(80) = state_corr(ip.xzptsu, ytot_u, ip.piu);

    // Saving.
    a(81) = ag.aggkpr / st.meanxr;
    a(82) = ag.aggkpu / st.meanxu;
    a(83) = st.savmeanr;
    a(84) = st.srater_sd;
    a(85) = st.corr_wealth_srate_r;
    a(86) = st.savmeanu;
    a(87) = st.srateu_sd;
    a(88) = st.corr_wealth_srate_u;
    a(89) = st.srater_min;
    a(90) = st.srater_max;
    a(91) = st.srateu_min;
    a(92) = st.srateu_max;

    // Poverty, food imports and rural aid.
    a(93) = par.povfrac;
    a(94) = s.ineq.povrate;
    a(95) = s.cal.calimodel(slot::food_imports);
    a(96) = st.humaidrur(1);
    a(97) = -9.0;
    a(98) = st.humaidrur(2) / st.humaidrur(1);
    a(99) = a(96);
    a(100) = is.MEANINC;
    a(101) = a(98);

    // Expenditure shares and food against wealth.
    for (int k = 1; k <= 3; ++k) {
        a(101 + k) = st.expsharer(k);
        a(104 + k) = st.expshareu(k);
    }
    a(108) = st.corr_food_wealth_r;
    a(109) = st.corr_food_wealth_u;

    // Who pays the taxes.
    const double rev = revenue_without_oil(g);
    a(110) = (taua * pa * (muu * ag.aggcau + mur * ag.aggcar) + taum * (muu * ag.aggcmu + mur * ag.aggcmr) +
              g.personaltax) /
             rev;
    a(111) = mur * st.progtaxr / rev;
    a(112) = muu * st.progtaxu / rev;
    a(113) = (g.vattax0 + g.personaltax) / out;
    a(114) = g.businesstax / out;
    a(115) = (taua * pa * muu * ag.aggcau + taum * mur * ag.aggcmr + taum * muf * ag.aggcmf +
              taua * pa * muf * ag.aggcaf) /
             out;
    a(116) = (taua * pa * mur * ag.aggcar + taum * muu * ag.aggcmu) / out;
    a(117) = a(116);
    // VAT on food over output is the model's moment of the food-VAT slot.
    a(118) = s.cal.calimodel(slot::food_vat);
    a(119) = taum * (muu * ag.aggcmu + mur * ag.aggcmr + muf * ag.aggcmf) / out;

    // Economy-wide Ginis, capital percentiles, mean incomes, poverty depth.
    a(120) = s.ineq.GINIFOOD;
    a(121) = s.ineq.GINITOTCE;
    for (int i = 1; i <= 5; ++i) a(121 + i) = s.rep.pctl_c(i);
    a(127) = is.meanytu;
    a(128) = is.meanytr;
    a(129) = s.ineq.povdepth;

    // Oil and the five sector outputs.
    a(130) = s.cal.calimodel(slot::oil);
    for (int k = 1; k <= 5; ++k) a(130 + k) = s.rep.sectout(k);

    // Effective labour per worker in the market and in own production.
    a(136) = rural_market_labour(ip);
    a(137) = own_labour(ip.lmr, ip.xzptsr, ip.pir);
    a(138) = urban_market_labour(ip);
    a(139) = own_labour(ip.lmu, ip.xzptsu, ip.piu);

    // Average tax rates by state (maximum before minimum).
    a(140) = state_mean(si.avtaxr, ip.pir);
    a(141) = state_max(si.avtaxr);
    a(142) = state_min(si.avtaxr);
    a(143) = state_mean(si.avtaxu, ip.piu);
    a(144) = state_max(si.avtaxu);
    a(145) = state_min(si.avtaxu);

    // Transfers: amounts over output and recipients' population shares.
    a(146) = muf * ag.trfavg / out;
    a(147) = mur * ag.aggtrr / out;
    a(148) = muu * ag.aggtru / out;
    a(149) = muf * ag.trfshare;
    a(150) = mur * ag.masstrr;
    a(151) = muu * ag.masstru;
}

void clean_allstats(Vec& allstats) {
    // Values above the single-precision value of 1e13 mark an overflowing
    // statistic; elements 152 and beyond are never filled.
    constexpr double kTooLarge = 9999999827968.0;
    for (int i = 1; i <= kStatsFilled; ++i) {
        if (std::isnan(allstats(i))) allstats(i) = -1.0;
        if (allstats(i) > kTooLarge) allstats(i) = -1.1;
    }
}

}  // namespace oilgem::report
