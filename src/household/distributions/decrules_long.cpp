// The long decision-rule file of a worker type: the rules carried to the
// 200-point asset grid and the stationary mass, state by state.
#include <cstdint>
#include <string>

#include "household/distributions/incomegrid.hpp"
#include "textio/files.hpp"

namespace oilgem {

void write_long_decision_rules(const State& s, const longgrid& g, const worker_type& w) {
    using namespace textio;
    const Vec& z = w.productivity;

    OutputFile out(file_name(s.cal.outdir, w.long_rules_file));
    out.write({texts(2, 4), texts(8, 20)},
              {std::string("iz"), std::string("ik"), std::string("k"), std::string("kprime"), std::string("z"),
               std::string("c_a"), std::string("c_m"), std::string("c_s"), std::string("mktwork"),
               std::string("mass")});

    // Columns: state, asset point, asset level, next-period assets,
    // productivity, food, manufactures, services, market time, mass.
    const Layout row{ints(2, 4), reals(8, 20, 6)};
    for (int st = 1; st <= kDistStates; ++st)
        for (int i = 1; i <= kDistAssets; ++i)
            out.write(row, {std::int64_t{st}, std::int64_t{i}, s.grids.xk2pts(i), g.kprime2(i, st), z(st),
                            g.ca2(i, st), g.cm2(i, st), g.cs2(i, st), g.sh(i, st), g.dist2(i, st)});
    out.close();
}

}  // namespace oilgem
