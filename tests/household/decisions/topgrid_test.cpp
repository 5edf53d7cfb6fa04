// Grid-top residual of the utility table.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "household/decisions/topgrid.hpp"

namespace oilgem {
namespace {

TEST(TopgridFn, ValueAtZeroAndDecreasing) {
    std::ostringstream oss;
    State s{oss};
    s.utab.topgrid_k = 3.5;
    s.pr.pa = 1.4;
    s.par.gammas = 0.3;
    s.par.gammam = 0.2;
    for (double sigut : {0.5, 1.0, 2.0}) {
        s.par.sigut = sigut;
        EXPECT_EQ(topgrid_fn(s, 0.0), 3.5);
        double prev = topgrid_fn(s, 0.0);
        for (double x : {0.1, 0.5, 1.0, 2.0, 5.0}) {
            const double f = topgrid_fn(s, x);
            EXPECT_LT(f, prev) << sigut << " " << x;
            // The expenditure at level x is valued at the food price before tax.
            EXPECT_DOUBLE_EQ(f, 3.5 - std::pow(1.4, (sigut - 1.0) / sigut) * std::pow(x, 1.0 / sigut) - 0.5 * x);
            prev = f;
        }
    }
    // Value-added tax on food does not enter.
    s.par.tax.taua = 0.5;
    s.par.sigut = 2.0;
    EXPECT_DOUBLE_EQ(topgrid_fn(s, 1.0), 3.5 - std::pow(1.4, 0.5) - 0.5);
}

}  // namespace
}  // namespace oilgem
