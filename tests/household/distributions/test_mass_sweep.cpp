// The distribution sweep against the plain loop it replaces: the source
// cells outermost, each target state in turn, the products formed as
// (P w) m and (P (1 - w)) m, every table cleared to +0 first, the largest
// change and the total in separate passes. Results must agree bit for bit,
// also with zeros of both signs, masses and weights that are not numbers,
// infinite chain entries and products that overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "household/distributions/mass_sweep.hpp"
#include "state/arrays.hpp"

namespace oilgem {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct reference_result {
    std::vector<double> next;
    double change;
    double total;
};

// The loop as it was written before the sweep was reorganised.
reference_result reference_sweep(const Mat& chain, const Mat& lotidx, const Mat& lotwgt,
                                 const std::vector<double>& old) {
    const int na = lotidx.rows();
    const int ns = lotidx.cols();
    reference_result r{std::vector<double>(old.size(), 0.0), 0.0, 0.0};
    for (int st = 0; st < ns; ++st) {
        for (int i = 0; i < na; ++i) {
            const int cell = st * na + i;
            const int j = static_cast<int>(lotidx.data()[cell]) - 1;
            const double w = lotwgt.data()[cell];
            const double m = old[static_cast<std::size_t>(cell)];
            for (int to = 1; to <= ns; ++to) {
                const double p = chain(st + 1, to);
                double* col = r.next.data() + (to - 1) * na;
                col[j] += (p * w) * m;
                col[j + 1] += (p * (1.0 - w)) * m;
            }
        }
    }
    r.change = -kInf;
    for (std::size_t c = 0; c < old.size(); ++c) {
        const double diff = std::fabs(r.next[c] - old[c]);
        if (diff > r.change) r.change = diff;
    }
    for (double v : r.next) r.total += v;
    return r;
}

std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Equal bit for bit, except that any two NaNs count as equal: which of two
// NaN operands an addition passes on (and so the NaN's sign) depends on the
// operand order the compiler picks, in the old loop as in the new one, and
// every output prints a NaN without its sign.
bool same_value(double a, double b) { return (std::isnan(a) && std::isnan(b)) || bits(a) == bits(b); }

// What a case puts into its random tables besides ordinary values.
struct sweep_case {
    std::string name;
    int assets, states;
    double empty_share;        // share of cells without mass (half +0, half -0)
    double odd_mass_share;     // share of masses that are NaN, infinite or negative
    double nan_weight_share;   // share of lottery shares that are NaN
    double odd_chain_share;    // share of chain entries that are 0, NaN or infinite
    double weight_scale;       // above 1: shares in [-scale, scale], probabilities up to 4,
                               // so that products may overflow
};

void PrintTo(const sweep_case& k, std::ostream* os) { *os << k.name; }

class MassSweep : public ::testing::TestWithParam<sweep_case> {};

TEST_P(MassSweep, AgreesBitForBitWithThePlainLoop) {
    const sweep_case& k = GetParam();
    std::mt19937_64 rng(20261214);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 40; ++trial) {
        Mat chain(k.states, k.states);
        for (int st = 1; st <= k.states; ++st)
            for (int to = 1; to <= k.states; ++to) {
                double p = unit(rng);
                if (unit(rng) < 0.3) p = 0.0;  // sparse rows, as in birth-death chains
                if (k.weight_scale > 1.0) p *= 4.0;
                if (unit(rng) < k.odd_chain_share) {
                    const double odd[] = {-0.0, kNaN, kInf, -kInf};
                    p = odd[rng() % 4];
                }
                chain(st, to) = p;
            }
        Mat lotidx(k.assets, k.states);
        Mat lotwgt(k.assets, k.states);
        std::vector<double> old(static_cast<std::size_t>(k.assets * k.states));
        for (int c = 0; c < k.assets * k.states; ++c) {
            // Runs of cells sharing a lower point, like a flat saving rule.
            lotidx.data()[c] = (c > 0 && unit(rng) < 0.3) ? lotidx.data()[c - 1]
                                                           : static_cast<double>(1 + rng() % (k.assets - 1));
            double w = unit(rng);
            if (unit(rng) < 0.1) w = (rng() % 2 == 0) ? 0.0 : 1.0;
            if (k.weight_scale > 1.0) w = (unit(rng) * 2.0 - 1.0) * k.weight_scale;
            if (unit(rng) < k.nan_weight_share) w = kNaN;
            lotwgt.data()[c] = w;
            double m = unit(rng) / (k.assets * k.states);
            if (unit(rng) < k.empty_share) m = (rng() % 2 == 0) ? 0.0 : -0.0;
            if (unit(rng) < k.odd_mass_share) {
                const double odd[] = {kNaN, kInf, -kInf, -m - 1e-300};
                m = odd[rng() % 4];
            }
            old[static_cast<std::size_t>(c)] = m;
        }

        const reference_result want = reference_sweep(chain, lotidx, lotwgt, old);
        const mass_moves mv = prepare_mass_moves(chain, lotidx, lotwgt);
        std::vector<double> next(old.size(), 12345.0);  // stale values must not survive
        const sweep_result got = sweep_mass(mv, old.data(), next.data());
        for (std::size_t c = 0; c < next.size(); ++c)
            ASSERT_TRUE(same_value(next[c], want.next[c]))
                << k.name << " trial " << trial << " cell " << c << ": " << next[c] << " vs " << want.next[c];
        EXPECT_TRUE(same_value(got.largest_change, want.change)) << k.name << " trial " << trial;
        EXPECT_TRUE(same_value(got.total_mass, want.total))
            << k.name << " trial " << trial << ": " << got.total_mass << " vs " << want.total;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MassSweep,
    ::testing::Values(sweep_case{"ordinary", 200, 11, 0.0, 0.0, 0.0, 0.0, 1.0},
                      sweep_case{"half_empty", 200, 11, 0.5, 0.0, 0.0, 0.0, 1.0},
                      sweep_case{"odd_masses", 200, 11, 0.4, 0.05, 0.0, 0.0, 1.0},
                      sweep_case{"nan_weights", 200, 11, 0.5, 0.0, 0.01, 0.0, 1.0},
                      sweep_case{"odd_chain", 200, 11, 0.5, 0.0, 0.0, 0.05, 1.0},
                      sweep_case{"overflowing_products", 200, 11, 0.5, 0.0, 0.0, 0.0, 1e308},
                      sweep_case{"small_grid", 7, 3, 0.5, 0.02, 0.02, 0.02, 1.0},
                      sweep_case{"two_points_one_state", 2, 1, 0.5, 0.0, 0.0, 0.0, 1.0}),
    [](const ::testing::TestParamInfo<sweep_case>& info) { return info.param.name; });

// A cell without mass whose lottery share is not a number still spoils its
// targets, as (P w) 0 is not a number: it cannot be passed over.
TEST(MassSweep, EmptyCellWithNaNShareSpoilsItsTargets) {
    Mat chain(1, 1, 1.0);
    Mat lotidx(3, 1, 1.0);
    Mat lotwgt(3, 1, 0.5);
    lotwgt(3, 1) = kNaN;
    lotidx(3, 1) = 2.0;  // the empty cell's lottery goes to points 2 and 3
    const std::vector<double> old = {0.5, 0.5, 0.0};
    const mass_moves mv = prepare_mass_moves(chain, lotidx, lotwgt);
    EXPECT_FALSE(mv.empty_cells_move_nothing);
    std::vector<double> next(3);
    const sweep_result r = sweep_mass(mv, old.data(), next.data());
    EXPECT_EQ(next[0], 0.5);
    EXPECT_TRUE(std::isnan(next[1]));
    EXPECT_TRUE(std::isnan(next[2]));
    EXPECT_TRUE(std::isnan(r.total_mass));
    EXPECT_EQ(r.largest_change, 0.0);  // the one change that is a number
}

// With finite shares and probabilities the empty cells may be passed over,
// and a total of only signed zeros stays +0.
TEST(MassSweep, EmptyCellsOfFiniteLotteriesMoveNothing) {
    Mat chain(2, 2, 0.5);
    Mat lotidx(2, 2, 1.0);
    Mat lotwgt(2, 2, 0.25);
    const std::vector<double> old = {-0.0, 0.0, -0.0, -0.0};
    const mass_moves mv = prepare_mass_moves(chain, lotidx, lotwgt);
    EXPECT_TRUE(mv.empty_cells_move_nothing);
    std::vector<double> next(4, -1.0);
    const sweep_result r = sweep_mass(mv, old.data(), next.data());
    for (double v : next) EXPECT_EQ(bits(v), bits(0.0));
    EXPECT_EQ(bits(r.total_mass), bits(0.0));
    EXPECT_EQ(r.largest_change, 0.0);
}

}  // namespace
}  // namespace oilgem
