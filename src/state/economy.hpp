// Records of one model evaluation: pooled tables, sectors, accounts,
// inequality statistics and the report vectors.
#pragma once

#include "state/arrays.hpp"

namespace oilgem {

// Economy-wide (value, mass) tables: consumption expenditure and food
// (4401 x 2: urban, rural, large farms) and capital (201 x 2).
struct pooledtabs {
    Mat aggfc, aggfca, aggfk3;

    // Results of the household phase that built these tables, read by the
    // later phases of the evaluation:
    double ginifoodu = 0, ginifoodr = 0;  // food-consumption Ginis of urban, rural workers
    double giniyu = 0, giniyr = 0;        // income Ginis on the 200-point income grid
    double tax1 = 0, tax2 = 0;            // a large farm's food- and commodity-activity taxes
    double efftransfers = 0;              // transfers per household of the economy
    double commodity_exports = 0;         // the large farms' export-commodity output
    double ya_total = 0;                  // food output of the economy (a quantity)
    double privoutput = 0;                // private output, first value (before oil)
};

// Report vectors: filled by the report and the model, written at the end.
struct reportvecs {
    Vec allstats{200, -1.0};   // statistics vector; the report rewrites 1-151
    Vec summary{20, 0.0};      // summary vector; element 14 is never written
    Vec gdp_account{21, 0.0};
    Vec sectout{5, 0.0};
    // Percentile levels and the percentiles of the pooled food-consumption
    // (pctl_a), consumption-expenditure (pctl_b) and end-of-period capital
    // (pctl_c) tables at those levels.
    Vec pctl_p = pctl_levels();
    Vec pctl_a{5, 0.0};
    Vec pctl_b{5, 0.0};
    Vec pctl_c{5, 0.0};

    static Vec pctl_levels() {
        Vec p(5);
        p(1) = 0.01;
        p(2) = 0.1;
        p(3) = 0.5;
        p(4) = 0.9;
        p(5) = 0.99;
        return p;
    }
};

}  // namespace oilgem
