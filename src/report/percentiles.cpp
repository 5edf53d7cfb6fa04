#include "numerics/tables.hpp"
#include "report/report_steps.hpp"

namespace oilgem::report {

// The masses of the pooled tables are population shares and are used as
// they stand: a level is compared with the running sum of the mass column.
void pooled_percentiles(State& s) {
    reportvecs& r = s.rep;
    const Mat& food = s.pool.aggfca;
    const Mat& cons = s.pool.aggfc;
    const Mat& cap = s.pool.aggfk3;
    for (int i = 1; i <= 5; ++i) {
        quantile(kPooledRows, &food(1, 1), &food(1, 2), r.pctl_p(i), r.pctl_a(i));
        quantile(kPooledRows, &cons(1, 1), &cons(1, 2), r.pctl_p(i), r.pctl_b(i));
        quantile(kCapitalRows, &cap(1, 1), &cap(1, 2), r.pctl_p(i), r.pctl_c(i));
    }
}

}  // namespace oilgem::report
