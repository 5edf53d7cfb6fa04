// Statistics of the worker households: wealth percentiles and shares,
// cash-on-hand and saving-rate moments, expenditure shares, tax totals.
// Each distribution pass rewrites the fields of its own worker type; the
// urban values stay available while the rural pass runs.
#pragma once

#include "state/arrays.hpp"

namespace oilgem {

struct hhstat {
    // Per household of the type: labour-income tax under the progressive
    // formula, own-services output (urban), effective labour z * market time.
    double progtaxu = 0, progtaxr = 0;
    double aggsvcu = 0;
    double aggeubar = 0, aggerbar = 0;
    // Humanitarian aid (amount, recipients): cleared by each pass; the
    // model's aid computation fills the urban pair, nothing fills the rural.
    Vec humaidurb{2, 0.0};
    Vec humaidrur{2, 0.0};

    // Cash on hand (end-of-period wealth) and the saving rate
    // next-period assets / cash on hand.
    double meanxu = 0, meanxr = 0;
    double cashu_sd = 0, cashr_sd = 0;
    double savmeanu = 0, savmeanr = 0;
    double srateu_sd = 0, srater_sd = 0;
    double corr_wealth_srate_u = 0, corr_wealth_srate_r = 0;
    double srateu_min = 0, srateu_max = 0;
    double srater_min = 0, srater_max = 0;
    // Expenditure shares: (1) food, (2) services, (3) manufactures.
    Vec expshareu{3, 0.0};
    Vec expsharer{3, 0.0};
    double corr_food_wealth_u = 0, corr_food_wealth_r = 0;

    // Wealth percentiles and shares. Urban: the 10th and 90th percentile of
    // next-period assets by the level search, the bottom and top tenth's
    // shares of the capital table. Rural: percentiles and shares of the
    // capital table.
    double tenthKu = 0, nintyKu = 0, shrk10u = 0, shrk90u = 0;
    double tenthKr = 0, nintyKr = 0, shr10r = 0, shr90r = 0;

    // Own-farm food output per rural household (a quantity of food).
    double ya_inf = 0;
};

}  // namespace oilgem
