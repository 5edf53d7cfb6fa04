// A small hand-set economy for the statistics phases of a distribution
// pass: a 200-point asset grid, 11 states, long-grid tables that the tests
// fill, and settings under which cash on hand and income are easy to write
// down by hand (flat tax 0, no transfers, full market time).
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "household/decisions/budget.hpp"
#include "household/decisions/worker_names.hpp"
#include "household/decisions/workertype.hpp"
#include "household/distributions/longgrid.hpp"
#include "household/distributions/text_files.hpp"
#include "state/state.hpp"

namespace oilgem::testing {

constexpr int NK = 200;
constexpr int NZ = 11;

struct HHStatFixture {
    std::ostringstream oss;
    State s{oss};
    longgrid g;

    HHStatFixture() {
        s.grids.xk2pts.assign(NK);
        for (int i = 1; i <= NK; ++i) s.grids.xk2pts(i) = 0.5 * (i - 1);  // 0 .. 99.5
        for (Vec* v : {&s.inc.xzptsu, &s.inc.xzptsr, &s.inc.xzptsue, &s.inc.lmu, &s.inc.lmr})
            v->assign(NZ, 1.0);
        for (int j = 1; j <= NZ; ++j) {
            s.inc.xzptsu(j) = 0.5 + 0.1 * j;
            s.inc.xzptsue(j) = s.inc.xzptsu(j);
            s.inc.xzptsr(j) = 0.3 + 0.05 * j;
        }
        s.pr.w = 1.0;
        s.pr.wf = 0.8;
        s.pr.ps = 1.0;
        s.pr.pa = 1.0;
        s.pr.re = 0.02;
        s.par.zs = 1.0;
        s.par.za = 1.0;
        s.par.muu = 0.6;
        s.par.mur = 0.3;
        s.par.tax.progtax = 0;
        s.par.tax.tauw = 0.0;
        s.par.tax.taua = 0.0;
        s.par.tax.taum = 0.0;
        s.par.tax.lamprog = 0.95;
        s.par.tax.tauprog = 0.1;
        s.par.trf.tr_type = 0;

        s.tabs.ydisth.assign(NK, 0.0);
        s.tabs.kmargh.assign(NK, 0.0);
        s.tabs.xy2pts.assign(NK, 0.0);
        s.tabs.ydist.assign(NK, 0.0);
        s.tabs.kdist.assign(NK, 0.0);
        s.tabs.aggfk3u.assign(NK, 2, 0.0);
        s.tabs.aggfk3r.assign(NK, 2, 0.0);

        for (Mat* m : {&g.kprime2, &g.ca2, &g.cs2, &g.cm2, &g.sh, &g.value2, &g.dist2})
            m->assign(NK, NZ, 0.0);
        g.sh.fill(1.0);
        for (int j = 1; j <= NZ; ++j)
            for (int i = 1; i <= NK; ++i) {
                g.kprime2(i, j) = 0.9 * s.grids.xk2pts(i) + 0.1 * j;
                g.ca2(i, j) = 0.2 + 0.01 * i + 0.02 * j;
                g.cs2(i, j) = 0.1 + 0.005 * i;
                g.cm2(i, j) = 0.05 + 0.002 * i + 0.01 * j;
            }
        g.ybar = zero_tax_threshold(s);
    }

    // Spreads a total mass evenly over every grid point.
    void spread_mass(double total = 1.0) { g.dist2.fill(total / (NK * NZ)); }

    // The capital table of the type from dist2, as the aggregates phase
    // builds it: the grid and the mass at each asset point.
    void fill_capital_table(worker kind) {
        Mat& c = kind == worker::urban ? s.tabs.aggfk3u : s.tabs.aggfk3r;
        for (int i = 1; i <= NK; ++i) {
            c(i, 1) = s.grids.xk2pts(i);
            c(i, 2) = g.dist2(i, 1);
            for (int j = 2; j <= NZ; ++j) c(i, 2) += g.dist2(i, j);
        }
    }

    double total_mass() const {
        double t = 0.0;
        for (double m : g.dist2.raw()) t += m;
        return t;
    }

    // Console lines, CR LF removed.
    std::vector<std::string> console_lines() {
        s.out.flush();
        return split_crlf(oss.str());
    }
};

}  // namespace oilgem::testing
