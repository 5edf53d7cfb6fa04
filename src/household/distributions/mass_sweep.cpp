#include "household/distributions/mass_sweep.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace oilgem {

namespace {

// Largest magnitude of a table, or NaN when an entry is not finite.
double largest_finite_magnitude(const double* v, std::size_t n) {
    double big = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        if (!std::isfinite(v[k])) return std::numeric_limits<double>::quiet_NaN();
        big = std::max(big, std::fabs(v[k]));
    }
    return big;
}

// The two points of a lottery as one pair of lanes. Each lane is rounded
// on its own, exactly as the same operations one at a time.
using point_pair = double __attribute__((vector_size(16)));

point_pair load_pair(const double* v) {
    point_pair r;
    std::memcpy(&r, v, sizeof r);
    return r;
}

void store_pair(double* v, point_pair r) { std::memcpy(v, &r, sizeof r); }

// Pushes the mass of every source cell along its lottery and the chain.
// The source cells are the outer loop, so every target cell gets its
// additions in the order of the source cells.
template <bool kSkipEmpty>
void push_all(const mass_moves& mv, const double* old, double* next) {
    const int ns = mv.states;
    const int na = mv.assets;
    for (int st = 0; st < ns; ++st) {
        const double* p = mv.chain_pairs.data() + 2 * static_cast<std::ptrdiff_t>(st) * ns;
        for (int c = st * na; c < (st + 1) * na; ++c) {
            const double m = old[c];
            if (kSkipEmpty && m == 0.0) continue;
            const point_pair shares = load_pair(&mv.shares[2 * static_cast<std::size_t>(c)]);
            const point_pair mass = {m, m};
            double* target = next + mv.lower[c];
#pragma GCC unroll 4
            for (int to = 0; to < ns; ++to, target += na)
                store_pair(target, load_pair(target) + (load_pair(p + 2 * to) * shares) * mass);
        }
    }
}

}  // namespace

mass_moves prepare_mass_moves(const Mat& chain, const Mat& lotidx, const Mat& lotwgt) {
    mass_moves mv;
    mv.assets = lotidx.rows();
    mv.states = lotidx.cols();
    const std::size_t n = static_cast<std::size_t>(mv.assets) * static_cast<std::size_t>(mv.states);
    mv.lower.resize(n);
    mv.shares.resize(2 * n);
    mv.chain_pairs.reserve(2 * static_cast<std::size_t>(mv.states) * static_cast<std::size_t>(mv.states));
    for (int st = 1; st <= mv.states; ++st)
        for (int to = 1; to <= mv.states; ++to) mv.chain_pairs.insert(mv.chain_pairs.end(), 2, chain(st, to));
    for (std::size_t c = 0; c < n; ++c) {
        mv.lower[c] = static_cast<int>(lotidx.data()[c]) - 1;
        mv.shares[2 * c] = lotwgt.data()[c];
        mv.shares[2 * c + 1] = 1.0 - lotwgt.data()[c];
    }
    // Rounding is monotone, so every product is at most the product of the
    // largest magnitudes; when that one is finite, all are.
    const double pmax = largest_finite_magnitude(chain.data(), chain.raw().size());
    const double wmax = largest_finite_magnitude(mv.shares.data(), 2 * n);
    mv.empty_cells_move_nothing = std::isfinite(pmax * wmax);
    return mv;
}

sweep_result sweep_mass(const mass_moves& mv, const double* old, double* next) {
    const int cells = mv.assets * mv.states;
    // Every sum starts at +0 (all bits clear).
    std::memset(next, 0, static_cast<std::size_t>(cells) * sizeof(double));
    if (mv.empty_cells_move_nothing)
        push_all<true>(mv, old, next);
    else
        push_all<false>(mv, old, next);
    sweep_result r{-std::numeric_limits<double>::infinity(), 0.0};
    for (int c = 0; c < cells; ++c) {
        const double diff = std::fabs(next[c] - old[c]);
        if (diff > r.largest_change) r.largest_change = diff;
        r.total_mass += next[c];
    }
    return r;
}

}  // namespace oilgem
