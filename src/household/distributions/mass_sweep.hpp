// One step of the distribution iteration: the mass of every (asset point,
// productivity state) cell moves along the cell's asset lottery to the two
// grid points around its saving choice, and along the productivity chain to
// next period's states.
#pragma once

#include <vector>

#include "state/arrays.hpp"

namespace oilgem {

// The lotteries of every cell, in table storage order (asset point
// fastest), in the form the sweeps read them; fixed for a whole iteration.
struct mass_moves {
    int assets = 0;
    int states = 0;
    std::vector<int> lower;          // lower grid point of the lottery, 0-based
    std::vector<double> shares;      // per cell: w to the lower point, 1 - w to the upper
    std::vector<double> chain_pairs; // P(st, to) twice, row by row (one for each point)
    // Every product (chain probability x share) is a finite number: a cell
    // without mass then adds only zeros, which change no sum (a sum started
    // at +0 is never -0), so the sweep may pass over it.
    bool empty_cells_move_nothing = false;
};

// The moves of lotteries with lower points lotidx (1-based, stored as
// numbers) and shares lotwgt, both assets x states, under the chain
// (states x states, row = current state).
mass_moves prepare_mass_moves(const Mat& chain, const Mat& lotidx, const Mat& lotwgt);

// What a sweep reports of the new table, both in storage order: the largest
// change of a cell (changes that are not numbers passed over; minus infinity
// when there is none) and the total mass (one running sum).
struct sweep_result {
    double largest_change;
    double total_mass;
};

// next(j, to) receives, in the order of the source cells (state, then asset
// point), (P(st, to) w) m at its lower point j and (P(st, to) (1 - w)) m at
// j + 1 for every source cell with mass m = old(i, st), starting from +0.
// old and next hold assets x states values each and must not overlap.
sweep_result sweep_mass(const mass_moves& mv, const double* old, double* next);

}  // namespace oilgem
