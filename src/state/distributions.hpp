// Records of the worker households' stationary distributions: tables and
// per-type aggregates.
#pragma once

#include "state/arrays.hpp"

namespace oilgem {

// Sizes of the distributions: points of the fine asset grid (and of the
// income grid), productivity states, and rows of a type's (value, mass)
// consumption tables (one per asset point and state).
constexpr int kDistAssets = 200;
constexpr int kDistStates = 11;
constexpr int kDistRows = kDistAssets * kDistStates;

// Per-type (value, mass) tables and the income and asset masses.
struct hhtables {
    // Consumption expenditure at consumer prices and food consumption, one
    // row per (asset point, state); sorted ascending by value when the
    // type's distribution routine returns, the food table capped at 1e11.
    Mat exppdfu, exppdfr, foodpdfu, foodpdfr;  // 2200 x 2
    // Asset grid and the type's mass at each asset point (grid order).
    Mat aggfk3u, aggfk3r;                      // 200 x 2
    Vec ydisth, kmargh;                        // masses of the type being processed (200)
    Vec xy2pts;                                // the 200-point income grid
    Vec ydist, kdist;                          // economy-wide masses (200)
};

// Averages per household of each household type: sums over the type's
// stationary distribution (total mass 1); the large farm's fields are per
// large farm. (The tax, effective-labour, own-services and own-farm totals
// of the worker types are kept with their statistics in hhstat.)
struct hhagg {
    // Urban worker households.
    double aggcau = 0, aggcsu = 0, aggcmu = 0;  // food, services, manufactures consumed
    double aggmktu = 0;                         // market-time share
    double aggkpu = 0;                          // next-period assets
    double aggwu = 0;                           // gross market labour income
    double aggtru = 0;                          // transfer received
    double masstru = 0;                         // share with a transfer above 1e-4

    // Rural worker households.
    double aggcar = 0, aggcsr = 0, aggcmr = 0;
    double aggmktr = 0;
    double aggkpr = 0;
    double aggwr = 0;
    double aggtrr = 0;
    double masstrr = 0;

    // Large farm (results of the farm's static problem).
    double aggcaf = 0, aggcsf = 0, aggcmf = 0;  // food, services, manufactures consumed
    double agglaf = 0;                          // labour hired for food
    double agglcf = 0;                          // labour hired for the export commodity
    double aggkpf = 0;                          // capital
    double ycom_f = 0;                          // commodity output of all large farms
    double aggtf = 0;                           // total business tax
    double trfavg = 0;                          // transfer received
    double trfshare = 0;                        // 1 when that transfer is positive, else 0
};

}  // namespace oilgem
