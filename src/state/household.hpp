// Records of the households' decisions: income process, asset grids,
// per-state incomes, income statistics and the utility table.
#pragma once

#include "state/arrays.hpp"

namespace oilgem {

// Productivity chains, invariant distributions and market-time shares.
struct incproc {
    Vec xzptsu, xzptsr, xzptsue;   // productivity levels (11)
    Vec piu, pir;                  // invariant distributions (11)
    Vec lzgrid;                    // log-productivity grid (11)
    Vec lmu, lmr;                  // market-time shares (11)
    Mat Pu, Pr;                    // transition matrices (11 x 11), row = current state
    Vec focpar{6};                 // parameter block of the market-time condition
    int sigcal_flag = 0;           // 0 urban, 1 rural: which sd a root search sets
};

// Asset grids of the dynamic programmes (24) and the distributions (200).
struct assetgrids {
    Vec agrid24;
    Vec xk2pts;
    double botgrid = 0, topgrid = 0;
};

// Per-state market and own-production incomes and average tax rates
// (11 each, allocated by the model evaluation for its duration).
struct stateinc {
    Vec ymktu, ymktr, yothu, yothr, ytotu, ytotr, avtaxu, avtaxr;
};

// Income statistics of the income process.
struct incstats {
    double MEANINC = 0;
    double meanytu = 0, meanytr = 0, meanyt = 0, varyt = 0;
    double giniu = 0, ginir = 0;
};

// The 200-level table of the numerical utility.
struct utiltab {
    Vec cx_pts;    // total expenditure at consumer prices at each level
    Vec utab_e;    // the level (inverse marginal utility of expenditure)
    Vec utab_d;    // its derivative with respect to expenditure
    double topexp = 0;
    double topgrid_k = 0;  // the largest per-state income
};

}  // namespace oilgem
