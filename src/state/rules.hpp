// Records of the worker households' dynamic programmes: decision rules on
// (asset point of the 24-point grid, productivity state) and working state.
#pragma once

#include <array>

#include "state/arrays.hpp"

namespace oilgem {

// Sizes of the dynamic programmes: asset points and productivity states.
constexpr int kDpAssets = 24;
constexpr int kDpStates = 11;

// Fixed settings of the dynamic programmes and the distributions.
struct hhsolveset {
    double tol = 1e-4;      // largest change at which the iteration stops
    int nofailcheck = 0;    // the distributions' mass check runs
};

// The ten arrays of one worker type's programme.
using RuleArrays = std::array<Mat*, 10>;
inline void allocate_rules(const RuleArrays& arrays) {
    for (Mat* m : arrays) m->assign(kDpAssets, kDpStates, 0.0);
}
inline void release_rules(const RuleArrays& arrays) {
    for (Mat* m : arrays) m->clear();
}

// Urban decision rules and the urban programme's work arrays, 24 x 11 each.
struct urbrules {
    Mat optvu;                   // value V
    Mat kprimeu;                 // next-period assets a'
    Mat optcau, optcmu, optcsu;  // food, manufactures, services consumed
    Mat optmwu;                  // market-time share
    Mat evu, devu;               // expected continuation value and its slopes
    Mat vuold, kprimeuold;       // V and a' of the previous sweep

    // The model evaluation creates the arrays before the programme runs
    // and releases them after the urban distribution.
    void allocate() { allocate_rules(arrays()); }
    void release() { release_rules(arrays()); }

private:
    RuleArrays arrays() {
        return {&optvu, &kprimeu, &optcau, &optcmu, &optcsu, &optmwu, &evu, &devu, &vuold, &kprimeuold};
    }
};

// Rural decision rules and the rural programme's work arrays, 24 x 11 each.
struct rurrules {
    Mat vr;                      // value V
    Mat kprimer;                 // next-period assets a'
    Mat car, cmr, csr;           // food, manufactures, services consumed
    Mat mktworkrr;               // market-time share
    Mat evr, devr;               // expected continuation value and its slopes
    Mat vrold, kprimerold;       // V and a' of the previous sweep

    void allocate() { allocate_rules(arrays()); }
    void release() { release_rules(arrays()); }

private:
    RuleArrays arrays() { return {&vr, &kprimer, &car, &cmr, &csr, &mktworkrr, &evr, &devr, &vrold, &kprimerold}; }
};

// The grid point a dynamic programme is solving.
struct hhpoint {
    double kcur = 0;     // asset level of the point
    int izcur = 0;       // productivity state: the column of EV and its slopes
    double budget = 0;   // cash on hand at the point
};

// Working state of the point being solved; nothing survives a call.
struct dpstate {
    double lo = 0, hi = 0;     // ends of the root search for a' (0 and the cash on hand)
    double aprime = 0;         // chosen next-period assets
    double cons = 0;           // chosen consumption expenditure
    double objective = 0;      // -(u(c) + beta EV(a')) at the chosen pair
    Mat transfers;             // rural transfers on (asset point, state), for the rules file
};

}  // namespace oilgem
