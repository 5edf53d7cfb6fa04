// The 37 calibration slots by name. Slot j ties a target (calidata(j)) to
// the model's moment of the same number (calimodel(j)) and to the parameter
// that the calibration moves for it; slots 1-26 have targets read from
// input_targ.txt, slots 27-37 are equilibrium conditions with target 0.
// The flags conds and conds_alt and the bounds calilow and calihigh are
// indexed by the same numbers.
#pragma once

namespace oilgem {

constexpr int kNumSlots = 37;

namespace slot {

constexpr int poor_food_share = 1;             // relative food share of the poorest fifth
constexpr int services_share = 2;              // services share of consumer spending
constexpr int manufactures_share = 3;          // manufactures share of consumer spending
constexpr int rural_gini = 4;                  // income Gini of rural workers
constexpr int urban_gini = 5;                  // income Gini of urban workers
constexpr int rural_capital_share = 6;         // top-decile capital share, rural workers
constexpr int urban_capital_share = 7;         // top-decile capital share, urban workers
constexpr int private_investment = 8;          // investment other than public, over output
constexpr int food_vat = 9;                    // food VAT revenue over output
constexpr int manufactures_vat = 10;           // manufactures VAT revenue over output
constexpr int farm_food_tax = 11;              // large farms' food-activity tax over output
constexpr int farm_export_tax = 12;            // large farms' export-activity tax over output
constexpr int manufacturing_tax = 13;          // manufacturing business tax over output
constexpr int personal_tax = 14;               // personal income tax over output
constexpr int informal_services = 15;          // own-services output over output
constexpr int manufacturing = 16;              // private manufacturing over output
constexpr int commodity_exports = 17;          // large farms' commodity exports over output
constexpr int public_services = 18;            // public services output over output
constexpr int public_capital_profit = 19;      // net profit of public-service capital
constexpr int public_manufacturing = 20;       // public manufacturing output over output
constexpr int public_manufacturing_wages = 21; // its wage bill over output
constexpr int oil = 22;                        // oil output over output
constexpr int aid = 23;                        // humanitarian aid over output
constexpr int poverty_rate = 24;               // poverty rate
constexpr int food_imports = 25;               // food imports over output
constexpr int food_exports = 26;               // food exports over output
constexpr int services_market = 27;            // services market clears
constexpr int food_market = 28;                // food market clears
constexpr int formal_wage = 29;                // urban wage equals the reference formal wage
constexpr int rural_labour_market = 30;        // rural labour market clears
constexpr int closed_capital_market = 31;      // capital market, unless the economy is semi-open
constexpr int capital_market = 32;             // capital market clears
constexpr int current_account = 33;            // current account balances
constexpr int aid_baseline = 34;               // aid over output against its baseline
constexpr int aid_recipients_baseline = 35;    // aid recipients over output against the same baseline
constexpr int fiscal_ratio = 36;               // chosen fiscal ratio against its baseline
constexpr int fiscal_ratio_twin = 37;          // the same ratio, a second time

}  // namespace slot
}  // namespace oilgem
