// One call of each household routine on the shipped baseline scenario: the
// income process, both dynamic programmes and both stationary
// distributions. The state is prepared as one model evaluation prepares it
// (set-up, decoding, the targets, the income-process phase); files go to a
// scratch folder.
#include <filesystem>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_startup.hpp"
#include "driver/calibration.hpp"
#include "household/decisions/incprocess.hpp"
#include "household/decisions/vfi.hpp"
#include "household/distributions/distribution.hpp"
#include "model/income_loop.hpp"

namespace {

using namespace oilgem;
namespace fs = std::filesystem;

// A baseline state ready for the household routines, its input files copied
// into a scratch folder that also receives the routines' files.
struct Baseline {
    std::ostringstream console;
    State s{console};
    fs::path dir = bench::scratch_folder("oilgem_bench_household");

    Baseline() {
        bench::fresh_scenario_folder(dir, {"cali_index.txt", "eqbm_index.txt", "input_vec.txt", "input_targ.txt"});
        bench::start_up(s, dir);
        set_up_calibration(s);  // the targets, which the income process reads
        income_loop_phase(s);
    }
    ~Baseline() { fs::remove_all(dir); }
    void quiet() { console.str(""); }
};

void size_tables(State& s) {
    auto& t = s.tabs;
    t.exppdfu.assign(2200, 2);
    t.foodpdfu.assign(2200, 2);
    t.exppdfr.assign(2200, 2);
    t.foodpdfr.assign(2200, 2);
    t.aggfk3u.assign(200, 2);
    t.aggfk3r.assign(200, 2);
    t.xy2pts.assign(200);
    t.ydist.assign(200);
    t.kdist.assign(200);
    t.ydisth.assign(200);
    t.kmargh.assign(200);
}

void BM_incprocess(benchmark::State& bs) {
    Baseline b;
    for (auto _ : bs) {
        b.quiet();
        benchmark::DoNotOptimize(incprocess(b.s, b.s.par.sigmau));
    }
}

void BM_urbanvfi(benchmark::State& bs) {
    Baseline b;
    b.s.urb.allocate();
    for (auto _ : bs) {
        b.quiet();
        urbanvfi(b.s);
    }
}

void BM_ruralvfi(benchmark::State& bs) {
    Baseline b;
    b.s.rur.allocate();
    for (auto _ : bs) {
        b.quiet();
        ruralvfi(b.s);
    }
}

void BM_urbandist(benchmark::State& bs) {
    Baseline b;
    b.s.urb.allocate();
    urbanvfi(b.s);
    size_tables(b.s);
    for (auto _ : bs) {
        b.quiet();
        urbandist(b.s);
    }
}

void BM_ruraldist(benchmark::State& bs) {
    Baseline b;
    size_tables(b.s);
    b.s.urb.allocate();
    urbanvfi(b.s);
    urbandist(b.s);  // builds the income grid the rural pass reads
    b.s.rur.allocate();
    ruralvfi(b.s);
    for (auto _ : bs) {
        b.quiet();
        ruraldist(b.s);
    }
}

BENCHMARK(BM_incprocess)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_urbanvfi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ruralvfi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_urbandist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ruraldist)->Unit(benchmark::kMillisecond);

}  // namespace
