// Time of the hybrid equation solver on Broyden's tridiagonal system of ten
// unknowns, a cheap residual, so that the solver's own work is measured.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "numerics/hybrd.hpp"

namespace {

void broyden_tridiagonal(int n, const double* x, double* f) {
    for (int i = 0; i < n; ++i) {
        const double left = i > 0 ? x[i - 1] : 0.0;
        const double right = i < n - 1 ? x[i + 1] : 0.0;
        f[i] = (3.0 - 2.0 * x[i]) * x[i] - left - 2.0 * right + 1.0;
    }
}

void BM_hybrd1_broyden_tridiagonal(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    int evaluations = 0;
    const oilgem::HybrdFcn fcn = [&evaluations](int m, const double* x, double* f) {
        ++evaluations;
        broyden_tridiagonal(m, x, f);
    };
    int info = 0;
    for (auto _ : state) {
        std::vector<double> x(static_cast<std::size_t>(n), -1.0);
        std::vector<double> fvec;
        evaluations = 0;
        oilgem::hybrd1(fcn, n, x, fvec, 1e-10, info);
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["evaluations"] = evaluations;
    state.counters["info"] = info;
}

BENCHMARK(BM_hybrd1_broyden_tridiagonal)->Arg(10);

}  // namespace
