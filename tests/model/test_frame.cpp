// The frame of a model evaluation: unpacking of the calibration vector,
// console lines and the residual rule.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "model/model.hpp"
#include "model/slots.hpp"

namespace oilgem {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The frame alone: the economy's phases are left out, so the moments stay
// as the record holds them.
void no_phases(State&) {}

struct Frame {
    std::ostringstream console;
    State s{console};

    Frame() {
        // Both vectors hold 37 entries, read from index 1 by slot number as the tests do (slots up
        // to 32 appear here).
        s.cal.calidata.assign(37, 0.0);
        s.cal.calimodel.assign(37, 0.0);
        set_slot_bounds(s.cal);
        s.par.tax.taua_stat = 0.2;
        s.par.tax.tauw_stat = 0.3;
        // With nonhom and progtax at 1, slots 1 and 14 write abar and ptgap; at 2 they write
        // nothing, as SlotsWithoutAParameterChangeNothing shows.
        s.par.nonhom = 1;
        s.par.tax.progtax = 1;
    }
    // Coordinate k of x goes to the slot held in cali_index(k), counted from 1, so the order given
    // here is also the order of x and of the residuals; xpen gets one zeroed entry per slot.
    void calibrate(const std::vector<int>& slots) {
        s.cal.ncal = static_cast<int>(slots.size());
        s.cal.cali_index.assign(s.cal.ncal);
        s.cal.xpen.assign(s.cal.ncal, 0.0);
        for (int k = 1; k <= s.cal.ncal; ++k) s.cal.cali_index(k) = slots[static_cast<std::size_t>(k - 1)];
    }
    // Residuals are prefilled with -99 so an entry the frame does not write stays visible. The
    // same no-op is passed for both phase callbacks, and s.out is flushed so its lines are in the
    // console before text() reads it.
    std::vector<double> run(const std::vector<double>& x) {
        std::vector<double> f(x.size(), -99.0);
        model_frame(s, static_cast<int>(x.size()), x.data(), f.data(), no_phases, no_phases);
        s.out.flush();
        return f;
    }
    std::string text() const { return console.str(); }
};

// A slot, the raw coordinate handed to it, a reader for the parameter that slot writes, and the
// value expected once floors and caps apply.
struct UnpackCase {
    int slot;
    double x;
    double (*read)(const State&);
    double expected;
};

// Names the case in the test list instead of printing its bytes.
void PrintTo(const UnpackCase& c, std::ostream* os) { *os << "slot" << c.slot << "_at_" << c.x; }

class Unpacking : public ::testing::TestWithParam<UnpackCase> {};

// EXPECT_DOUBLE_EQ allows a few ulps, so an expected value written as a product, such as 0.75*0.2,
// matches however the code forms it.
TEST_P(Unpacking, AppliesTheSlotsFloorsAndCaps) {
    const auto c = GetParam();
    Frame fr;
    fr.calibrate({c.slot});
    fr.run({c.x});
    EXPECT_DOUBLE_EQ(c.read(fr.s), c.expected);
}

// NaN and negative coordinates fall to the slot's floor (ps and pa to 1e-4, sigmar to 0.01, rho_u
// to 1e-6, APO at 0 to 1e-6). rho_u at 1.5 is cut to 0.99, and beta at 0.1 is raised to 0.25.
INSTANTIATE_TEST_SUITE_P(
    Cases, Unpacking,
    ::testing::Values(
        UnpackCase{27, kNaN, [](const State& s) { return s.pr.ps; }, 1e-4},
        UnpackCase{27, 2.5, [](const State& s) { return s.pr.ps; }, 2.5},
        UnpackCase{28, -1.0, [](const State& s) { return s.pr.pa; }, 1e-4},
        UnpackCase{4, kNaN, [](const State& s) { return s.par.sigmar; }, 0.01},
        UnpackCase{7, kNaN, [](const State& s) { return s.par.rho_u; }, 1e-6},
        UnpackCase{7, 1.5, [](const State& s) { return s.par.rho_u; }, 0.99},
        UnpackCase{9, 0.25, [](const State& s) { return s.par.tax.taua; }, 0.75 * 0.2},
        UnpackCase{14, 0.3, [](const State& s) { return s.par.tax.ptgap; }, 0.3},
        UnpackCase{32, 0.1, [](const State& s) { return s.par.beta; }, 0.25},
        UnpackCase{1, 0.7, [](const State& s) { return s.par.abar; }, 0.7},
        UnpackCase{22, 0.0, [](const State& s) { return s.par.oil.APO; }, 1e-6}));

// With both economy-wide target flags set, slot 4 sets both sigmas and slot 6 both rhos. 0.005 is
// under the 0.01 floor and 1.2 over the 0.99 cap, so each pair takes its bound.
TEST(Unpacking, CoupledParametersOfTheEconomyWideTargets) {
    Frame fr;
    fr.s.par.targagggini = 1;
    fr.s.par.targaggkshr = 1;
    fr.calibrate({4, 6});
    fr.run({0.005, 1.2});
    EXPECT_EQ(fr.s.par.sigmar, 0.01);
    EXPECT_EQ(fr.s.par.sigmau, 0.01);
    EXPECT_EQ(fr.s.par.rho_r, 0.99);
    EXPECT_EQ(fr.s.par.rho_u, 0.99);
}

// Slots 8 and 32 both write beta, and the value of the slot that comes later in the index (0.95)
// remains.
TEST(Unpacking, LaterSlotWinsTheDiscountFactor) {
    Frame fr;
    fr.calibrate({8, 32});
    fr.run({0.9, 0.95});
    EXPECT_EQ(fr.s.par.beta, 0.95);
}

// With progtax and nonhom at 2, slots 1 and 14 write nothing: abar and sigut keep the values set
// here, and ptgap and tauw stay 0.
TEST(Unpacking, SlotsWithoutAParameterChangeNothing) {
    Frame fr;
    fr.s.par.tax.progtax = 2;
    fr.s.par.nonhom = 2;
    fr.s.par.abar = 0.1;
    fr.s.par.sigut = 1.1;
    fr.calibrate({1, 14});
    fr.run({0.5, 0.5});
    EXPECT_EQ(fr.s.par.abar, 0.1);
    EXPECT_EQ(fr.s.par.sigut, 1.1);
    EXPECT_EQ(fr.s.par.tax.ptgap, 0.0);
    EXPECT_EQ(fr.s.par.tax.tauw, 0.0);
}

// A residual is target minus moment; a NaN moment gives target plus 10000 times the coordinate
// instead. Slot 2 gives 0.4 + 2000, slot 27 gives 0 + 15000, and slot 28 with target 0 gives
// -0.125.
TEST(Residuals, TargetMinusMomentOrNaNRule) {
    Frame fr;
    fr.s.cal.calidata(2) = 0.4;
    fr.s.cal.calimodel(2) = kNaN;
    fr.s.cal.calidata(3) = 0.3;
    fr.s.cal.calimodel(3) = 0.25;
    fr.s.cal.calimodel(27) = kNaN;
    fr.s.cal.calimodel(28) = 0.125;
    fr.calibrate({2, 3, 27, 28});
    const auto f = fr.run({0.2, 0.5, 1.5, 2.0});
    EXPECT_DOUBLE_EQ(f[0], 0.4 + 10000 * 0.2);
    EXPECT_DOUBLE_EQ(f[1], 0.3 - 0.25);
    EXPECT_DOUBLE_EQ(f[2], 0.0 + 10000 * 1.5);
    EXPECT_DOUBLE_EQ(f[3], -0.125);
    // The price slots print their values between dashes at every call.
    const std::string block = " -----------------------------------\r\n -----------------------------------\r\n X(i)   1.50000000000000     \r\n inx(i)   1.50000000000000     \r\n";
    // Slot 27 at 1.5 prints its coordinate X(i) and its unpacked value inx(i), both 1.5.
    EXPECT_NE(fr.text().find(block), std::string::npos) << fr.text();
}

// With n = 0 and a null x the frame does the final evaluation. f keeps -7, the entry and residual
// lines are absent, and the index heading and the allstats lines still appear.
TEST(Residuals, FinalEvaluationLeavesTheResidualsUntouched) {
    Frame fr;
    std::vector<double> f = {-7.0};
    model_frame(fr.s, 0, nullptr, f.data(), no_phases, no_phases);
    fr.s.out.flush();
    EXPECT_EQ(f[0], -7.0);
    const std::string t = fr.text();
    EXPECT_EQ(t.find("HI THIS IS"), std::string::npos);
    EXPECT_EQ(t.find("HERE IS THE NEW FVEC"), std::string::npos);
    EXPECT_NE(t.find(" AND THE CALI INDEX\r\n"), std::string::npos);
    EXPECT_NE(t.find(" now writing allstats\r\n done writing allstats now deallocate\r\n done deallocate\r\n"),
              std::string::npos);
}

// The first callback writes a line and sets moment 27. The console puts the always-lines, then
// that line, then the 47-hyphen closing row, and the residual uses the moment the phase set: 0.5 -
// 0.125.
TEST(ConsoleLines, PhasesRunBetweenTheAlwaysLinesAndTheResiduals) {
    Frame fr;
    fr.s.cal.calidata(27) = 0.5;
    fr.calibrate({27});
    std::vector<double> f(1);
    const double x = 1.0;
    model_frame(fr.s, 1, &x, f.data(), [](State& s) {
        s.out.line() << "PHASES";
        s.cal.calimodel(27) = 0.125;  // the phases set the moments
    }, no_phases);
    fr.s.out.flush();
    const std::string t = fr.text();
    const auto always = t.find(" target type");
    const auto phases = t.find(" PHASES\r\n");
    const auto closing = t.find(" " + std::string(47, '-'));
    EXPECT_LT(always, phases);
    EXPECT_LT(phases, closing);
    EXPECT_EQ(f[0], 0.5 - 0.125);
}

// Two integer flags print 12 wide, the sigmas and rhos with six decimals, then the index, dash
// rows, transfer type and target type. The entry block follows with x, its transformed value, ncal
// and np, and the prices.
TEST(ConsoleLines, AlwaysLinesOfAnEvaluation) {
    Frame fr;
    fr.s.par.sigmar = 0.3;
    fr.s.par.sigmau = 0.4;
    fr.s.par.rho_r = 0.9;
    fr.s.par.rho_u = 0.915;
    fr.s.par.targagggini = 1;
    fr.s.par.trf.tr_type = 2;
    fr.s.par.targettype = 4.0;
    fr.calibrate({27});
    fr.s.pr.w = 1.0;
    fr.run({1.0});
    // Every console line begins with a blank and ends in CRLF, so a dash row is a blank, 38
    // hyphens and CRLF.
    const std::string dash38 = std::string(" ") + std::string(38, '-') + "\r\n";
    const std::string want = std::string(" TRYING TO CALIBRATE HOW ARE MY DUMMIES?\r\n") +
                             "           1           0\r\n" + "    0.300000    0.400000\r\n" +
                             "    0.900000    0.915000\r\n" + " AND THE CALI INDEX          27\r\n" + dash38 + dash38 +
                             dash38 + " transfer type           2\r\n" + " target type   4.00000000000000     \r\n" +
                             dash38 + dash38 + dash38;
    EXPECT_NE(fr.text().find(want), std::string::npos) << fr.text();
    const std::string entry = std::string(" ==============================\r\n") +
                              "  HI THIS IS THE NEW VALUE OF X, EMPTY?    1.00000000000000     \r\n" +
                              "  HI THIS IS THE TRANSFORMED   1.00000000000000     \r\n" +
                              "  HI THIS IS NCAL,np           1           1\r\n" + " ==============================\r\n" +
                              "  EQBM VARIABLESPS,PS,W,WF,RE,BETA   1.00000000000000     \r\n" +
                              "   1.00000000000000        1.00000000000000       0.000000000000000E+000\r\n";
    EXPECT_NE(fr.text().find(entry), std::string::npos) << fr.text();
}

// Direction 1 maps unit coordinates into slot ranges: slot 27 at 0.5 gives 0.0001 + 0.5*(1000 -
// 0.0001). Slot 2 at 1.5 is clamped to its top, 10, and the excess 0.5 goes to xpen(2). Direction
// 0 maps back, to 0.5 within 1e-15 and to 1.0 for the clamped slot.
TEST(UnitInterval, ForwardMappingThroughTheBounds) {
    Frame fr;
    fr.calibrate({27, 2});
    Vec in(2), out(2);
    in(1) = 0.5;
    in(2) = 1.5;
    cali_indx(fr.s, out, in, fr.s.cal.cali_index, 2, 1);
    EXPECT_DOUBLE_EQ(out(1), 0.0001 + 0.5 * (1000 - 0.0001));
    EXPECT_DOUBLE_EQ(out(2), 10.0);
    EXPECT_DOUBLE_EQ(fr.s.cal.xpen(2), 0.5);
    Vec back(2);
    cali_indx(fr.s, back, out, fr.s.cal.cali_index, 2, 0);
    EXPECT_NEAR(back(1), 0.5, 1e-15);
    EXPECT_DOUBLE_EQ(back(2), 1.0);
}

// Each of the kNumSlots slots must have its low under its high. The ranges are read by slot number
// through the named constants in slot.
TEST(UnitInterval, EverySlotHasANonEmptyRange) {
    // The inverse mapping divides by the width of each slot's range; a slot
    // missing from the bounds would keep the empty range [0, 0].
    calibvecs c;
    set_slot_bounds(c);
    ASSERT_EQ(c.calilow.size(), kNumSlots);
    for (int j = 1; j <= kNumSlots; ++j) EXPECT_LT(c.calilow(j), c.calihigh(j)) << "slot " << j;
    // Persistences lie in [0, 1]; the exchange rate in [0, 100].
    EXPECT_EQ(c.calihigh(slot::rural_capital_share), 1.0);
    EXPECT_EQ(c.calihigh(slot::current_account), 100.0);
}

// With califlag 1 the frame maps the coordinate through the bounds before unpacking, so pa is the
// range value at 0.5, and it prints a cali_indx line naming slot 28.
TEST(UnitInterval, ModelMapsClampedCoordinates) {
    Frame fr;
    fr.s.cal.califlag = 1;
    fr.calibrate({28});
    fr.run({0.5});
    EXPECT_DOUBLE_EQ(fr.s.pr.pa, 0.0001 + 0.5 * (1000 - 0.0001));
    EXPECT_NE(fr.text().find(" cali_indx          28\r\n"), std::string::npos);
}

}  // namespace
}  // namespace oilgem
