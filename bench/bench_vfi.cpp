// One call of each worker household's dynamic programme on a hand-set
// baseline-like state, under the subsistence utility and the numerical
// utility table. The rural programme also writes its decision-rule file
// (into a scratch directory).
#include <filesystem>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "../tests/household/decisions/dp_fixture.hpp"
#include "household/decisions/vfi.hpp"

namespace {

using namespace oilgem;

std::string scratch_prefix() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "oilgem_bench_vfi";
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

template <void (*Programme)(State&)>
void run_programme(benchmark::State& bs, int nonhom) {
    std::ostringstream oss;
    State s(oss);
    dpfix::set_baseline(s);
    s.cal.outdir = scratch_prefix();
    s.par.nonhom = nonhom;
    if (nonhom != 1) dpfix::build_utility_table(s, 8.0);
    for (auto _ : bs) {
        oss.str("");
        Programme(s);
        benchmark::DoNotOptimize(s.pt.budget);
    }
    std::filesystem::remove_all(std::filesystem::path(s.cal.outdir));
}

void BM_urbanvfi(benchmark::State& bs) { run_programme<urbanvfi>(bs, static_cast<int>(bs.range(0))); }
void BM_ruralvfi(benchmark::State& bs) { run_programme<ruralvfi>(bs, static_cast<int>(bs.range(0))); }

// Argument: nonhom (1 subsistence closed form, 0 utility table).
BENCHMARK(BM_urbanvfi)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ruralvfi)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
