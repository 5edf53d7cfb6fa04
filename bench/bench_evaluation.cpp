// Whole model evaluations on the shipped baseline scenario, with everything an
// evaluation writes: its result files (to a scratch folder) and its console
// log and report (to a stream that discards them). CPU time.
//
//   BM_baseline_evaluation     one evaluation with nothing calibrated, the
//                              final evaluation of a baseline run
//   BM_calibrating_evaluation  a whole calibration with the equilibrium
//                              conditions of slots 27, 28, 30 and 32 flagged;
//                              the counter cpu_per_evaluation divides its CPU
//                              time by the number of evaluations it made
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <streambuf>

#include <benchmark/benchmark.h>

#include "bench_startup.hpp"
#include "driver/calibration.hpp"
#include "model/model.hpp"

namespace {

using namespace oilgem;
namespace fs = std::filesystem;

// The console's destination: accepts every character and keeps none.
class Discard : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Equilibrium flags of slots 27..37, one per line of eqbm_index.txt.
using EqbmFlags = std::array<int, 11>;
constexpr EqbmFlags kNoFlags{};
constexpr EqbmFlags kSlots27_28_30_32{1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0};

// The baseline inputs in a scratch folder (which also receives the result
// files), read and decoded as the program's start-up does.
struct Scenario {
    Discard sink;
    std::ostream console{&sink};
    State s{console};
    fs::path dir = bench::scratch_folder("oilgem_bench_evaluation");

    explicit Scenario(const EqbmFlags& eqbm) {
        bench::fresh_scenario_folder(dir, {"cali_index.txt", "input_vec.txt", "input_targ.txt"});
        std::ofstream flags(dir / "eqbm_index.txt", std::ios::binary);
        for (int f : eqbm) flags << "   " << f << "\r\n";
        flags.close();
        bench::start_up(s, dir);
    }
    ~Scenario() { fs::remove_all(dir); }
};

void BM_baseline_evaluation(benchmark::State& bs) {
    Scenario sc(kNoFlags);
    set_up_calibration(sc.s);
    for (auto _ : bs) model(sc.s, 0, nullptr, nullptr);
}

void BM_calibrating_evaluation(benchmark::State& bs) {
    long evaluations = 0;
    const ModelFn counted = [&evaluations](State& s, int n, const double* x, double* fvec) {
        ++evaluations;
        model(s, n, x, fvec);
    };
    for (auto _ : bs) {
        // Every calibration starts from the inputs as read: the previous one
        // left its calibrated values in the parameters.
        bs.PauseTiming();
        auto sc = std::make_unique<Scenario>(kSlots27_28_30_32);
        bs.ResumeTiming();
        run_calibration(sc->s, counted);
        bs.PauseTiming();
        sc.reset();
        bs.ResumeTiming();
    }
    bs.counters["evaluations"] = benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kAvgIterations);
    bs.counters["cpu_per_evaluation"] =
        benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_baseline_evaluation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_calibrating_evaluation)->Unit(benchmark::kMillisecond);

}  // namespace
