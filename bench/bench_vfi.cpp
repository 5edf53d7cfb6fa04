// One call of each worker household's dynamic programme on a hand-set
// baseline-like state, under the subsistence utility and the numerical
// utility table. The rural programme also writes its decision-rule file
// (into a scratch directory).
#include <sstream>

#include <benchmark/benchmark.h>

#include "../tests/household/decisions/dp_fixture.hpp"
#include "household/decisions/vfi.hpp"

namespace {

using namespace oilgem;

template <void (*Programme)(State&)>
void run_programme(benchmark::State& bs, int nonhom) {
    std::ostringstream oss;
    State s(oss);
    const dpfix::ScratchDir dir;
    dpfix::set_programme(s, dir, nonhom);
    for (auto _ : bs) {
        oss.str("");
        Programme(s);
        benchmark::DoNotOptimize(s.pt.budget);
    }
}

void BM_urbanvfi(benchmark::State& bs) { run_programme<urbanvfi>(bs, static_cast<int>(bs.range(0))); }
void BM_ruralvfi(benchmark::State& bs) { run_programme<ruralvfi>(bs, static_cast<int>(bs.range(0))); }

// Argument: nonhom (1 subsistence closed form, 0 utility table).
BENCHMARK(BM_urbanvfi)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ruralvfi)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
