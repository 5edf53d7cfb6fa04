// Transfer schedule: levels by household type, the policies, the means test
// at its cap, the phased schedule and the cut of odd indices.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "household/decisions/transfer.hpp"

namespace oilgem {
namespace {

struct TransferFixture : ::testing::Test {
    std::ostringstream oss;
    State s{oss};
    void SetUp() override {
        s.par.trf.tr = 0.3;   // rural workers
        s.par.trf.tu = 0.5;   // everybody else
        s.par.trf.transfer_rate = 0.25;
        s.par.povfrac = 2.0;
        s.pr.pa = 1.5;
        s.par.trf.tr_phasein = 0.5;   // phase-in point P = 1.0
        s.par.trf.tr_flat = 2.0;
        s.par.trf.tr_phaseout = 4.0;  // means-test cap 4 * 2 * 1.5 = 12
    }
};

struct TransferCase {
    int tr_type;
    int index;
    int hhtype;
    double y;
    double expected;
};

TEST_F(TransferFixture, PoliciesLevelsAndCut) {
    const double cut = 1.0 - 0.25;
    const TransferCase cases[] = {
        // universal: level by household type, odd index cut
        {1, 2, 1, 7.0, 0.3},
        {1, 2, 2, 7.0, 0.5},
        {1, 2, 0, 7.0, 0.5},
        {1, 0, 3, 7.0, 0.5},
        {1, 1, 1, 7.0, 0.3 * cut},
        {1, 3, 2, 7.0, 0.5 * cut},
        {1, -1, 2, 7.0, 0.5},  // negative odd index: remainder -1, never cut
        {1, -3, 1, 7.0, 0.3},
        // means-tested: full level up to the cap, nothing above
        {2, 2, 2, 12.0, 0.5},
        {2, 2, 2, 11.0, 0.5},
        {2, 2, 2, 12.000000001, 0.0},
        {2, 1, 1, 0.0, 0.3 * cut},
        // no policy: nothing whatever the index
        {0, 1, 1, 0.0, 0.0},
        {0, 2, 2, 0.0, 0.0},
        {4, 2, 2, 0.0, 0.0},
        {-1, 2, 1, 0.0, 0.0},
        // phased: rises to the level at P, flat to tr_flat, falls to 0 at tr_phaseout
        {3, 2, 2, 0.0, 0.0},
        {3, 2, 2, 0.5, 0.25},
        {3, 2, 2, 1.0, 0.5},
        {3, 2, 2, 1.7, 0.5},
        {3, 2, 2, 2.0, 0.5},
        {3, 2, 2, 3.0, 0.25},
        {3, 2, 2, 4.0, 0.0},
        {3, 2, 2, 9.0, 0.0},
        {3, 2, 1, 0.5, 0.15},
        {3, 1, 2, 1.0, 0.5 * cut},
    };
    for (const auto& c : cases) {
        s.par.trf.tr_type = c.tr_type;
        EXPECT_DOUBLE_EQ(transfer_amount(s, c.index, c.hhtype, s.par.trf.transfer_rate, c.y), c.expected)
            << "tr_type " << c.tr_type << " index " << c.index << " hhtype " << c.hhtype << " y " << c.y;
    }
}

TEST_F(TransferFixture, MeansTestAllowanceIsAbsolute) {
    s.par.trf.tr_type = 2;
    // A cap of exactly 0 (povfrac 0) still pays at y = 0 and at y = 1e-24,
    // not at 2e-24.
    s.par.povfrac = 0.0;
    EXPECT_EQ(transfer_amount(s, 2, 2, 0.0, 0.0), 0.5);
    EXPECT_EQ(transfer_amount(s, 2, 2, 0.0, 1e-24), 0.5);
    EXPECT_EQ(transfer_amount(s, 2, 2, 0.0, 2e-24), 0.0);
}

TEST_F(TransferFixture, FullCutLeavesOddIndicesWithNothing) {
    s.par.trf.tr_type = 1;
    EXPECT_EQ(transfer_amount(s, 1, 2, 1.0, 0.0), 0.0);
    EXPECT_EQ(transfer_amount(s, 5, 1, 1.0, 0.0), 0.0);
    EXPECT_EQ(transfer_amount(s, 4, 1, 1.0, 0.0), 0.3);
}

TEST_F(TransferFixture, PhasedWithFlatBelowPhaseInFallsFromPhaseIn) {
    // tr_flat <= P: from P up to tr_phaseout every income is on the falling part.
    s.par.trf.tr_type = 3;
    s.par.trf.tr_flat = 0.5;  // P = 1.0
    EXPECT_DOUBLE_EQ(transfer_phase(s, 1.0, 2), 0.5 * (4.0 - 1.0) / (4.0 - 0.5));
    EXPECT_DOUBLE_EQ(transfer_phase(s, 3.0, 2), 0.5 * (4.0 - 3.0) / (4.0 - 0.5));
    EXPECT_DOUBLE_EQ(transfer_phase(s, 0.5, 2), 0.25);  // still phasing in
}

TEST_F(TransferFixture, PhaseInPointScalesWithPovertyLineOnly) {
    s.par.trf.tr_type = 3;
    s.par.povfrac = 4.0;  // P = 2.0 = tr_flat
    EXPECT_DOUBLE_EQ(transfer_phase(s, 1.0, 2), 0.25);
    EXPECT_DOUBLE_EQ(transfer_phase(s, 2.0, 2), 0.5);
    EXPECT_DOUBLE_EQ(transfer_phase(s, 3.0, 2), 0.25);  // tr_flat and tr_phaseout unscaled
}

}  // namespace
}  // namespace oilgem
