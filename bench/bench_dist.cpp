// One call of each worker type's distribution routine, and one whole
// household phase, on a hand-set baseline-like state (the dynamic
// programmes' fixture economy with a 200-point grid and population shares).
// Files go to a scratch directory.
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "../tests/household/decisions/dp_fixture.hpp"
#include "bench_startup.hpp"
#include "household/decisions/vfi.hpp"
#include "household/distributions/distribution.hpp"
#include "model/household_phase.hpp"

namespace {

using namespace oilgem;
namespace fs = std::filesystem;

struct Economy {
    std::ostringstream console;
    State s{console};
    fs::path dir = bench::scratch_folder("oilgem_bench_dist");

    Economy() {
        fs::create_directories(dir);
        s.cal.outdir = dir.string() + "/";
        dpfix::set_baseline(s);
        s.par.muu = 0.45;
        s.par.mur = 0.5;
        s.par.muf = 0.05;
        s.par.z = 1.3;
        s.par.tax.tau3 = 0.2;
        s.par.tax.tau4 = 0.25;
        // The fixture's chains are symmetric: uniform invariant distributions.
        s.inc.piu.assign(11, 1.0 / 11);
        s.inc.pir.assign(11, 1.0 / 11);
        // The fine grid spans the short grid, log-spaced like it.
        const Vec& a = s.grids.agrid24;
        Vec& x = s.grids.xk2pts;
        x.assign(200, 0.0);
        for (int i = 1; i <= 200; ++i)
            x(i) = std::exp(std::log(a(1)) + (i - 1) * (std::log(a(24)) - std::log(a(1))) / 199);
        x(1) = a(1);
        x(200) = a(24);
    }
    ~Economy() { fs::remove_all(dir); }
    void quiet() { console.str(""); }
};

void BM_urbandist(benchmark::State& bs) {
    Economy e;
    urbanvfi(e.s);
    for (auto _ : bs) {
        e.quiet();
        urbandist(e.s);
        benchmark::DoNotOptimize(e.s.agg.aggcau);
    }
}

void BM_ruraldist(benchmark::State& bs) {
    Economy e;
    urbanvfi(e.s);
    urbandist(e.s);  // the income grid the rural pass reads
    ruralvfi(e.s);
    for (auto _ : bs) {
        e.quiet();
        ruraldist(e.s);
        benchmark::DoNotOptimize(e.s.agg.aggcar);
    }
}

void BM_household_phase(benchmark::State& bs) {
    Economy e;
    for (auto _ : bs) {
        e.quiet();
        household_phase(e.s);
        benchmark::DoNotOptimize(e.s.pool.efftransfers);
    }
}

BENCHMARK(BM_urbandist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ruraldist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_household_phase)->Unit(benchmark::kMillisecond);

}  // namespace
