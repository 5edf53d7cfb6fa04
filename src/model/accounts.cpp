// National accounts and the government budget of one model evaluation:
// straight-line arithmetic over the household aggregates, the oil sector and
// the formal urban block, with the console lines that trace it.
#include "model/accounts.hpp"

#include <cmath>
#include <cstdint>
#include <string>

namespace oilgem {

namespace {

const std::string kDashes19(19, '-');
const std::string kDashes106(106, '-');

// The after-tax return on private manufacturing capital at the current
// labour-capital ratio (before depreciation), and the net return at which
// private manufacturing breaks even at the wage w; printed only.
void print_return_on_capital(State& s) {
    const auto& p = s.par;
    const auto& n = s.nat;
    const auto& g = s.gov;
    const double taui = p.tax.taui;
    const double w = s.pr.w;

    const double rnow = (1 - taui) * p.zm * alpham * std::pow(n.agghm / n.aggkm, labour_share_m);
    // The break-even net return alpham ((1 - taui) zm)^(1/alpham)
    // ((1 - alpham)/w)^((1 - alpham)/alpham) - delta, with the powers of
    // alpham spread over both factors. The exponents 1/alpham and
    // (1 - alpham)/alpham, formed in doubles, are 2.7027027027027026 and
    // 1.7027027027027026 bit for bit.
    static_assert(1 / alpham == 2.7027027027027026 && labour_share_m / alpham == 1.7027027027027026);
    const double labour_per_capital = labour_share_m / alpham;
    const double rstar = std::pow((1 - taui) * p.zm * alpham, 1 / alpham) *
                             std::pow(labour_per_capital / w, labour_per_capital) -
                         delta;

    s.out.line() << "GovdebtToGDP, govdebt, govdebt/output aggkm rnow,rstar" << p.GovdebtToGDP << g.govdebt
                 << g.govdebt / n.output << n.aggkm << rnow << rstar;
    s.out.line() << "taui,pm,zm,alpham,agghm/aggkm,w,delta" << taui << pm << p.zm << alpham << n.agghm / n.aggkm << w
                 << delta;
}

// Food trade: imports at the domestic food price relative to the
// tariff-inclusive world price; no food is exported. When the import share
// of output is solved inside the model, the world food price is set in
// closed form so that the value of imports is that share of output.
void food_trade(State& s) {
    auto& p = s.par;
    auto& n = s.nat;
    const double pa = s.pr.pa;
    const double tau7 = p.tax.tau7;

    if (s.cal.conds_alt(slot::food_imports) == 1 && p.ifoodimp == 1) {
        p.ivec75 = std::pow(pa, (p.food_elast + 1) / p.food_elast) *
                   std::pow(s.cal.calidata(slot::food_imports) * n.output, -1 / p.food_elast) / (1 + tau7);
    }
    n.food_exports = 0;
    if (p.ifoodimp == 1) {
        n.food_imports = std::pow(pa / (p.ivec75 * (1 + tau7)), p.food_elast);
    } else {
        n.food_imports = 0;
    }
}

// Output summed by sector in two orders, and the output of the accounts.
void print_output_three_ways(State& s) {
    const auto& n = s.nat;
    const auto& g = s.gov;
    const double pa = s.pr.pa, ps = s.pr.ps;
    const double muu = s.par.muu;
    const double aggsvcu = s.stat.aggsvcu;
    const double ya_total = s.pool.ya_total;
    const double ycom_f = s.agg.ycom_f;
    const double YSTARO = s.par.oil.YSTARO;

    for (int i = 0; i < 3; ++i) s.out.line() << kDashes19;
    s.out.line() << "output and output and output";
    s.out.line() << pa * ya_total + ps * (muu * aggsvcu + g.SupplyGov) + (n.manufacture + g.ypub_manu) + YSTARO + ycom_f;
    s.out.line() << YSTARO + pa * ya_total + ycom_f + ps * muu * aggsvcu + n.manufacture + ps * g.SupplyGov +
                        g.ypub_manu
                 << n.output;
    for (int i = 0; i < 4; ++i) s.out.line() << kDashes19;
}

// Outputs of the five sectors, each a quantity of its own good.
void fill_sector_outputs(State& s) {
    Vec& so = s.rep.sectout;
    so(1) = s.pool.ya_total;
    so(2) = s.par.muu * s.stat.aggsvcu + s.gov.SupplyGov;
    so(3) = s.nat.manufacture + s.gov.ypub_manu;
    so(4) = s.par.oil.YSTARO;
    so(5) = s.agg.ycom_f;
}

// Demand for each good and consumption at consumer prices: food and
// manufactures carry the value-added tax, services do not.
void demand_and_consumption(State& s) {
    auto& n = s.nat;
    const auto& a = s.agg;
    const double muu = s.par.muu, mur = s.par.mur, muf = s.par.muf;
    const double pa = s.pr.pa, ps = s.pr.ps;
    const double taua = s.par.tax.taua, taum = s.par.tax.taum;

    n.aggca = muu * a.aggcau + mur * a.aggcar + muf * a.aggcaf;
    n.aggcm = muu * a.aggcmu + mur * a.aggcmr + muf * a.aggcmf;
    n.PrivateDemand = muu * a.aggcsu + mur * a.aggcsr + muf * a.aggcsf;
    n.pconsu = pa * (1 + taua) * a.aggcau + (1 + taum) * a.aggcmu + ps * a.aggcsu;
    n.pconsr = pa * (1 + taua) * a.aggcar + (1 + taum) * a.aggcmr + ps * a.aggcsr;
    n.pconsf = pa * (1 + taua) * a.aggcaf + (1 + taum) * a.aggcmf + ps * a.aggcsf;
    n.personal_cons = muu * n.pconsu + mur * n.pconsr + muf * n.pconsf;
}

// Government investment replaces the public enterprises' capital and adds
// infrastructure investment; capital formation adds the replacement of
// private assets.
void investment(State& s) {
    auto& g = s.gov;
    auto& n = s.nat;
    const auto& p = s.par;
    const auto& a = s.agg;
    const Vec& inv = p.infra.infrainv;

    const double infra = inv(1) + inv(2) + inv(3);
    g.govinv = g.kpub * p.pub.deltapub + g.kpubm * p.pub.deltapubm + infra;
    n.capform = delta * (p.muu * a.aggkpu + p.mur * a.aggkpr + p.muf * a.aggkpf) + g.govinv;
}

// Labour-income tax revenue of the worker households (large farms pay
// none): the flat rate on market labour income, or the progressive tax as
// the distributions summed it. Under the flat rate the per-household tax is
// rewritten as the flat tax actually paid.
void labour_income_tax(State& s) {
    auto& g = s.gov;
    auto& st = s.stat;
    const auto& p = s.par;
    const auto& a = s.agg;
    const double tauw = p.tax.tauw;
    const double w = s.pr.w, wf = s.pr.wf;

    if (p.tax.progtax == 0) {
        g.personaltax = tauw * (p.muu * a.aggwu + p.mur * a.aggwr);
        s.out.line() << "personaltax, muu,tauw,aggwu,aggwr:" << g.personaltax << p.muu << tauw << a.aggwu << p.mur
                     << a.aggwr;
        s.out.line() << "personaltax2 w muu aggeubar wf mur aggerbar"
                     << tauw * (w * p.muu * st.aggeubar + wf * p.mur * st.aggerbar);
        s.out.line() << "aggwu, w*aggeubar" << a.aggwu << w * st.aggeubar;
        s.out.line() << "aggwr, wf*aggerbar" << a.aggwr << wf * st.aggerbar;
        st.progtaxu = tauw * a.aggwu;
        st.progtaxr = tauw * a.aggwr;
    } else {
        g.personaltax = p.muu * st.progtaxu + p.mur * st.progtaxr;
    }

    s.out.line() << "personaltax" << g.personaltax;
    s.out.line() << "progtax" << std::int32_t{p.tax.progtax};
    s.out.line() << "tauw" << tauw;
    s.out.line() << "aggwu w" << a.aggwu << w;
    s.out.line() << "aggwr wf" << a.aggwr << wf;
    s.out.line() << "muu mur" << p.muu << p.mur;
}

// Taxes, current spending and government consumption, the residual that
// closes the budget: the debt only costs interest.
void government_budget(State& s) {
    auto& g = s.gov;
    const auto& n = s.nat;
    const auto& p = s.par;
    const auto& a = s.agg;
    const auto& t = p.tax;
    const double pa = s.pr.pa;

    g.vattax0 = t.taua * pa * (p.muu * a.aggcau + p.mur * a.aggcar + p.muf * a.aggcaf + n.food_exports) +
                t.taum * (p.muu * a.aggcmu + p.mur * a.aggcmr + p.muf * a.aggcmf);
    g.businesstax = p.muf * a.aggtf + t.taui * n.manufacture;
    g.tradetar = p.ivec75 * (t.tau8 * n.food_exports + t.tau7 * n.food_imports);
    g.aggtax = g.vattax0 + g.personaltax + g.businesstax + p.oil.oilgovshare * p.oil.YSTARO;
    g.govex = s.pool.efftransfers + n.output * p.GovdebtToGDP * s.pr.re + p.educ_cost_r + p.educ_cost_u;
    g.govcons = g.govprofit + g.govprofit_manu + g.aggtax + g.tradetar - g.govex - g.govinv;
}

void print_budget_lines(State& s) {
    const auto& g = s.gov;
    for (int i = 0; i < 4; ++i) s.out.line() << kDashes106;
    s.out.line() << "govprofit,aggtax,tradetar,-govex,-govinv";
    s.out.line() << g.govprofit << g.aggtax << g.tradetar << -g.govex << -g.govinv;
    for (int i = 0; i < 4; ++i) s.out.line() << kDashes106;
}

// Net exports count government consumption as manufactures absorbed at home.
void net_exports_and_gdp(State& s) {
    auto& n = s.nat;
    const auto& g = s.gov;
    const double pa = s.pr.pa;

    n.netexp = n.manufacture + g.ypub_manu - n.aggcm + s.pool.commodity_exports - pa * n.food_imports +
               pa * n.food_exports - g.govcons;
    n.gdp = n.personal_cons + n.capform + g.aggtax - g.govex + n.netexp;
}

void print_closing_lines(State& s) {
    const auto& p = s.par;
    const auto& a = s.agg;
    const auto& g = s.gov;
    const auto& n = s.nat;
    const auto& t = p.tax;

    s.out.line() << "progtax,muu,mur,aggwu,aggwr,tauw" << std::int32_t{t.progtax} << p.muu << p.mur << a.aggwu
                 << a.aggwr << t.tauw;
    s.out.line() << "aggtf,manufacture,taui,pm" << a.aggtf << n.manufacture << t.taui << pm;
    s.out.line() << "aggtax = vattax0 + personaltax + businesstax" << g.vattax0 << g.personaltax << g.businesstax;
    s.out.line() << "govprofit,aggtax,tradetar,-govinv" << g.govprofit << g.aggtax << g.tradetar << -g.govinv;
    s.out.line() << "government consumption to gdp" << g.govcons * (1 + t.taum) / n.output;
}

}  // namespace

void public_enterprise_accounts(State& s) {
    auto& g = s.gov;
    auto& n = s.nat;
    const auto& pub = s.par.pub;
    const double ps = s.pr.ps, w = s.pr.w;

    // Surplus of each enterprise after its wage bill and the replacement of
    // its capital.
    g.govprofit = (ps * g.SupplyGov - w * g.hpub_svc - pub.deltapub * g.kpub) +
                  (g.ypub_manu - w * g.hpub_manu - pub.deltapubm * g.kpubm);
    s.pool.privoutput = s.pool.privoutput + n.manufacture;
    n.output = s.pool.privoutput + ps * g.SupplyGov + g.ypub_manu;
    g.govdebt = s.par.GovdebtToGDP * n.output;
}

void national_accounts(State& s) {
    print_return_on_capital(s);
    food_trade(s);
    print_output_three_ways(s);
    fill_sector_outputs(s);
    demand_and_consumption(s);
    investment(s);
    labour_income_tax(s);
    government_budget(s);
    print_budget_lines(s);
    net_exports_and_gdp(s);
    print_closing_lines(s);
}

}  // namespace oilgem
