// A value placed on an ascending grid as a lottery between the two grid
// points around it, the way both the asset choices and the incomes of a
// distribution pass are spread over their grids.
#pragma once

#include "numerics/tables.hpp"
#include "state/arrays.hpp"

namespace oilgem {

// Mass share w goes to grid point lo, the rest to point lo + 1.
struct grid_lottery {
    int lo;
    double w;
};

// Places x on grid(1..n), searching from `guess` (left at the index the
// search found, for the next value). A value below the grid, or one that is
// not a number, goes wholly to the first point; one above it wholly to the
// last.
inline grid_lottery place_on_grid(const Vec& grid, int n, double x, int& guess) {
    hunt(grid.data(), n, x, guess);
    if (guess <= 0) return {1, 1.0};
    if (guess >= n) return {n - 1, 0.0};
    return {guess, 1.0 - (x - grid(guess)) / (grid(guess + 1) - grid(guess))};
}

}  // namespace oilgem
