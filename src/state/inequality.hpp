// Inequality, poverty and humanitarian-aid statistics of one evaluation.
// The aid amount and its recipients are kept with the household statistics
// (hhstat::humaidurb) and the per-type food and income Ginis with the pooled
// tables (pooledtabs::ginifoodu, ginifoodr, giniyu, giniyr).
#pragma once

#include "state/arrays.hpp"

namespace oilgem {

struct ineqstats {
    // Share of households whose food consumption lies below the poverty
    // line (interpolated), and the target of the poverty-line search
    // (the poverty-rate target when that line is solved in the model,
    // otherwise 0 for the whole run).
    double povrate = 0;
    double povrate_targ = 0;
    // Poverty depth (z - E[food | below z]) / z at the poverty line z.
    double povdepth = 0;
    // Mean food expenditure at consumer prices of the fifth of households
    // with the lowest food consumption, and mean total consumption
    // expenditure of the fifth with the lowest total expenditure.
    double lowca = 0;
    double meanca = 0;
    // Ginis of food consumption and of total consumption expenditure.
    double GINIFOOD = 0;
    double GINITOTCE = 0;
    // Shares of all capital held by the bottom and the top 10% of households.
    double SHRK10 = 0;
    double SHRK90 = 0;
    // Average total consumption expenditure and average food expenditure at
    // consumer prices, per household (the moment of the poorest fifth's
    // food share compares against them). Rewritten at every evaluation.
    double consXab = 0;
    double foodXconsab = 0;
};

}  // namespace oilgem
