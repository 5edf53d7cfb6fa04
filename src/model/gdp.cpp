// GDP measured three ways: by the value added of the industries under the
// control of nationals, by the incomes of the factors, and by expenditure.
// Each measure is built from the national and government accounts of the
// same evaluation; they value some items differently and are not required
// to agree. The national-accounts vector gdp_account keeps the items of all
// three for the result file.
#include "model/gdp.hpp"

#include <cmath>
#include <string>

#include "household/decisions/farm.hpp"

namespace oilgem {

namespace {

const std::string kSeparator(78, '=');

// One item of a GDP table: the value first, then its label.
void print_item(State& s, double value, const char* label) { s.out.line() << value << label; }

void print_separator(State& s) { s.out.line() << kSeparator; }

// Rent on the manufacturing capital that the worker households do not own,
// paid abroad, together with the interest on the government debt.
double capital_rent_abroad(const State& s) {
    const auto& p = s.par;
    return (s.nat.aggkm + s.gov.govdebt - p.muu * s.agg.aggkpu - p.mur * s.agg.aggkpr) * s.pr.re;
}

// Replacement of depreciated capital: public services, public
// manufacturing, private manufacturing and the large farms.
double depreciation(const State& s) {
    const auto& pub = s.par.pub;
    return pub.deltapub * s.gov.kpub + pub.deltapubm * s.gov.kpubm + delta * s.nat.aggkm +
           delta * s.par.muf * s.agg.aggkpf;
}

// Depreciation of public infrastructure (its quantities are zero in every run).
double infrastructure_depreciation(const State& s) {
    const auto& in = s.par.infra;
    return in.infrak_y * s.nat.output * in.deltainfra + in.infrainv_y * s.nat.output;
}

// Net exports of manufactures, private and public output less household and
// government consumption, at consumer prices.
double net_export_manufactures(const State& s) {
    return (s.nat.manufacture + s.gov.ypub_manu - s.nat.aggcm - s.gov.govcons) * (1 + s.par.tax.taum);
}

// Net exports of the export commodity and of food (food at consumer prices).
double net_export_food_commodity(const State& s) {
    return s.pool.commodity_exports +
           (s.nat.food_exports - s.nat.food_imports) * s.pr.pa * (1 + s.par.tax.taua);
}

// Profit of the foreign oil companies: their share of oil output less the
// oil wages and the rent on oil capital.
double foreign_oil_profit(const State& s) {
    const auto& oil = s.par.oil;
    return (1 - oil.oilgovshare) * oil.YSTARO - s.pr.wf * oil.LSTARO - oil.OPO * oil.KSTARO;
}

// GDP by factor income: wages of private manufacturing and the large farms,
// payments to private and public capital, the large farms' consumption as
// their profit, the public enterprises' surplus, proprietors' income of
// own services and own food, taxes on production and trade, and the
// foreign oil companies' share of oil output less the oil wages.
double factor_income_gdp(const State& s) {
    const auto& p = s.par;
    const auto& a = s.agg;
    const auto& pr = s.pr;
    const auto& g = s.gov;
    return pr.w * s.nat.agghm + pr.wf * p.muf * (a.agglaf + a.agglcf) + (pr.re + delta) * s.nat.aggkm +
           p.pub.deltapub * g.kpub + p.pub.deltapubm * g.kpubm + a.aggkpf * p.muf * delta + g.govprofit +
           g.govprofit_manu + p.muf * s.nat.pconsf + pr.ps * p.muu * s.stat.aggsvcu + pr.pa * p.mur * s.stat.ya_inf +
           g.vattax0 + g.businesstax + g.tradetar + (1 - p.oil.oilgovshare) * p.oil.YSTARO - pr.wf * p.oil.LSTARO;
}

// GDP by expenditure: the five expenditure items, added in their order.
double expenditure_gdp(const State& s) {
    const auto& p = s.par;
    const auto& n = s.nat;
    const auto& g = s.gov;
    const double taum = p.tax.taum;
    return n.personal_cons + g.govcons * (1 + taum) + s.pool.commodity_exports +
           (n.food_exports - n.food_imports) * s.pr.pa * (1 + p.tax.taua) +
           (n.manufacture + g.ypub_manu - n.aggcm - g.govcons) * (1 + taum) + p.pub.deltapub * g.kpub +
           p.pub.deltapubm * g.kpubm + delta * n.aggkm + delta * p.muf * s.agg.aggkpf;
}

// The value-added items 1 to 7: the industries' output at the prices at
// which this method counts it (food with its VAT; the large farms' food is
// their food technology at the labour they hire for it).
struct IndustryValues {
    double informal_food, farm_food, farm_commodity, informal_services, private_manu, public_services,
        public_manu;
};

IndustryValues industry_values(const State& s) {
    const auto& p = s.par;
    const double food_price = (1 + p.tax.taua) * s.pr.pa;
    return {food_price * p.mur * s.stat.ya_inf,
            (1 + p.tax.taua) * s.pr.pa * p.muf * p.za * std::pow(s.agg.agglaf, farm_labour_share),
            (1 + p.tax.taui) * s.pool.commodity_exports,
            s.pr.ps * p.muu * s.stat.aggsvcu,
            (1 + p.tax.taum) * s.nat.manufacture,
            s.pr.ps * s.gov.SupplyGov,
            s.gov.ypub_manu};
}

void print_value_added_table(State& s, const IndustryValues& v) {
    const auto& p = s.par;
    const auto& oil = p.oil;
    const auto& g = s.gov;
    print_separator(s);
    s.out.line() << "VALUE ADDED METHOD, INDUSTRIES UNDER CONTROL OF NATIONALS";
    print_separator(s);
    s.out.line() << "GDP Via Value Added Method";
    print_separator(s);

    print_item(s, v.informal_food, "Gross informal agro sector revenue plus VAT");
    print_item(s, v.farm_food, "Gross large farm food revenue plus VAT");
    print_item(s, v.farm_commodity, "Gross large farm commodity export revenue");
    print_item(s, v.informal_services, "Informal service sector revenue");
    print_item(s, v.private_manu, "Private manufacturing output plus VAT");
    print_item(s, v.public_services, "public service sector output");
    print_item(s, v.public_manu, "public manufacture sector output");
    print_item(s, oil.YSTARO, "oil output (in units of manu)");
    print_separator(s);

    print_item(s, -foreign_oil_profit(s), "+Net factor income from abroad(i.e. net profit of oil companies)");
    print_item(s, -oil.OPO * oil.KSTARO, "+Net factor income from abroad(i.e. minus payment to foreign oil capital)");
    print_item(s, -capital_rent_abroad(s),
               "+Net factor income from abroad (payment to foreign capital rental (includes interest on GovDebt))");
    print_item(s, -(delta * s.nat.aggkm + delta * p.muf * s.agg.aggkpf),
               "-Depreciation (capital of large farm, of govt enterprises, manufacturing firm)");
    print_item(s, -(p.pub.deltapub * g.kpub + p.pub.deltapubm * g.kpubm),
               "-Depreciation (govt svc, govt manufacturing firm)");
    print_item(s, -infrastructure_depreciation(s), "-Depreciation (public infrastructure)");
    print_item(s, -(g.vattax0 + g.businesstax),
               "-Net Indirect Taxes: (VAT, CRT and NOT trade tariffs (?) or Oil Royalties)");
    print_separator(s);
}

// GDP by value added: the industries, the oil output kept at home (oil
// wages and the government's oil share), less rent paid abroad,
// depreciation and net indirect taxes.
double value_added_gdp(const State& s, const IndustryValues& v) {
    const auto& oil = s.par.oil;
    return v.informal_food + v.farm_food + v.farm_commodity + v.informal_services + v.private_manu +
           v.public_services + v.public_manu + s.pr.wf * oil.LSTARO + oil.oilgovshare * oil.YSTARO -
           capital_rent_abroad(s) - depreciation(s) - infrastructure_depreciation(s) -
           (s.gov.vattax0 + s.gov.businesstax);
}

void print_factor_income_table(State& s) {
    const auto& p = s.par;
    const auto& g = s.gov;
    print_separator(s);
    s.out.line() << "GDP Factor Income";
    print_separator(s);

    // One wage bill (private manufacturing and the large farms) stands for
    // all four kinds of employee.
    const double compensation = s.pr.w * s.nat.agghm + s.pr.wf * p.muf * (s.agg.agglaf + s.agg.agglcf);
    print_item(s, compensation, " compensation of rural farm employees");
    print_item(s, compensation, " compensation of rural oil employees");
    print_item(s, compensation, " compensation of urban formal private employees");
    print_item(s, compensation, " compensation of urban formal public employees");
    print_item(s, p.pub.deltapub * g.kpub + p.pub.deltapubm * g.kpubm, "govt. payment to capital");
    print_item(s, (s.pr.re + delta) * s.nat.aggkm + delta * p.muf * s.agg.aggkpf, "private payment to capital");
    print_item(s, p.muf * s.nat.pconsf, "private corp profits (large farms)");
    print_item(s, g.govprofit, "public svc. enterprise surplus");
    print_item(s, g.govprofit_manu, "public manu. enterprise surplus");
    print_item(s, s.pr.ps * p.muu * s.stat.aggsvcu + s.pr.pa * p.mur * s.stat.ya_inf, "proprietors income");
    print_item(s, g.vattax0 + g.businesstax + g.tradetar, "taxes, production, sales (VAT) and imports");
}

void print_expenditure_table(State& s) {
    const auto& p = s.par;
    const auto& g = s.gov;
    print_item(s, s.nat.personal_cons, "personal consumption");
    print_item(s, g.govcons * (1 + p.tax.taum), "government consumption");
    print_item(s, net_export_food_commodity(s), "net exports processed food and food");
    print_item(s, depreciation(s), "capital formation");
    print_item(s, net_export_manufactures(s), "net export manufacture");
}

// The national-accounts vector, element by element; element 13 adds
// elements 1 to 12 in order.
void fill_gdp_account(State& s, const IndustryValues& v) {
    const auto& p = s.par;
    const auto& oil = p.oil;
    const auto& g = s.gov;
    Vec& acc = s.rep.gdp_account;
    acc(1) = v.informal_food;
    acc(2) = v.farm_food;
    acc(3) = v.farm_commodity;
    acc(4) = v.informal_services;
    acc(5) = v.private_manu;
    acc(6) = v.public_services;
    acc(7) = v.public_manu;
    acc(8) = s.pr.wf * oil.LSTARO + oil.oilgovshare * oil.YSTARO;
    acc(9) = -capital_rent_abroad(s);
    acc(10) = -depreciation(s);
    acc(11) = -infrastructure_depreciation(s);
    acc(12) = -g.vattax0 - g.businesstax;
    double total = 0;
    for (int k = 1; k <= 12; ++k) total += acc(k);
    acc(13) = total;
    acc(14) = g.vattax0 + g.businesstax + g.tradetar;
    acc(15) = s.nat.gdp_factor;
    acc(16) = s.nat.personal_cons;
    acc(17) = g.govcons * (1 + p.tax.taum);
    acc(18) = net_export_food_commodity(s);
    acc(19) = depreciation(s);
    acc(20) = net_export_manufactures(s);
    acc(21) = s.nat.gdp_expend;
}

}  // namespace

void gdp_three_ways(State& s) {
    s.nat.gdp_factor = factor_income_gdp(s);
    s.nat.gdp_expend = expenditure_gdp(s);

    const IndustryValues v = industry_values(s);
    print_value_added_table(s, v);
    s.nat.gdp_va = value_added_gdp(s, v);
    s.out.line() << "OUTPUT VALUE ADDED" << s.nat.output << s.nat.gdp_va;

    print_factor_income_table(s);
    s.out.line() << "OUTPUT FACTOR INCO" << s.nat.gdp_factor;
    print_item(s, foreign_oil_profit(s), "profit foreign oil");

    print_expenditure_table(s);
    s.out.line() << "OUTPUT EXPENDITURE" << s.nat.gdp_expend;
    print_separator(s);
    print_separator(s);

    fill_gdp_account(s, v);
    print_separator(s);
}

}  // namespace oilgem
