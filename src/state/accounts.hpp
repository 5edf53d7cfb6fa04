// National and government accounts of one model evaluation.
//
// Units: money amounts are in units of manufactures (pm = 1); economy-wide
// quantities are per household of the whole population, the per-type
// household aggregates weighted by muu, mur and muf. One instance of each
// record lives for the whole run; every evaluation recomputes the members,
// which keep the last evaluation's values in between.
//
// Four quantities of these accounts are formed by the household phase right
// after the pooled tables and live with those tables (pooledtabs in
// state/economy.hpp), so that there is one copy of each:
//   pool.ya_total           food output of the economy, a quantity
//   pool.commodity_exports  the large farms' export-commodity output
//   pool.privoutput         private output at producer prices: food, export
//                           commodity and own services; the oil sector adds
//                           YSTARO, the public-enterprise accounts then add
//                           manufacture (both in place)
//   pool.efftransfers       transfers paid, per household of the economy
#pragma once

#include "state/arrays.hpp"

namespace oilgem {

// The national accounts.
struct natacc {
    // Private manufacturing, copied from the formal block (sector 3).
    double manufacture = 0;  // output
    double agghm = 0;        // labour (urban effective labour)
    double aggkm = 0;        // capital

    // Output of the economy: private output plus the public enterprises'
    // output; the denominator of the model's ratios.
    double output = 0;

    // Food trade, quantities of food.
    double food_imports = 0;
    double food_exports = 0;  // 0 in every evaluation

    // Demand of the economy.
    double aggca = 0;          // food consumption
    double aggcm = 0;          // manufactures consumption
    double PrivateDemand = 0;  // private demand for services
    // Consumption expenditure at consumer prices of one household of each
    // type (urban, rural, large farm), and of the economy.
    double pconsu = 0, pconsr = 0, pconsf = 0;
    double personal_cons = 0;

    double capform = 0;  // capital formation: depreciation of private assets plus govinv
    double netexp = 0;   // net exports
    double gdp = 0;      // consumption + capital formation + taxes - current spending + net exports

    // GDP by value added, by factor income and by expenditure (the GDP
    // tables of the evaluation fill them).
    double gdp_va = 0, gdp_factor = 0, gdp_expend = 0;

    // Set with the model moments: the current-account balance and the
    // relative excess supply of rural labour.
    double curacct = 0;
    double exsuplr = 0;
};

// The government and fiscal accounts.
struct govacc {
    // Public service enterprise (formal block sector 1): output as a
    // quantity of services, labour, capital.
    double SupplyGov = 0, hpub_svc = 0, kpub = 0;
    // Public manufacturing enterprise (sector 2): output, labour, capital.
    double ypub_manu = 0, hpub_manu = 0, kpubm = 0;

    // Surplus of the two public enterprises after wages and depreciation.
    double govprofit = 0;
    // Separate surplus item of public manufacturing: never set (that surplus
    // is part of govprofit), still read by the budget and the GDP tables.
    double govprofit_manu = 0;
    double govdebt = 0;  // GovdebtToGDP * output

    double personaltax = 0;  // labour-income tax revenue
    double vattax0 = 0;      // value-added tax revenue
    double businesstax = 0;  // large farms' profit taxes and the manufacturing business tax
    double tradetar = 0;     // trade taxes on the world value of food traded
    double aggtax = 0;       // all taxes, with the government's oil share
    double govex = 0;        // current spending: transfers, debt interest, education
    double govinv = 0;       // replacement of public capital and infrastructure investment
    double govcons = 0;      // government consumption of manufactures: closes the budget
    double govother = 0;     // other receipts: never set, read by the report
};

}  // namespace oilgem
