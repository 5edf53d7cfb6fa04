// Decoding of the parameter vector and its write-back.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#include "driver/paramvec.hpp"
#include "driver/setup.hpp"
#include "textio/files.hpp"

namespace oilgem {
namespace {

// A quiet NaN feeds the missing-value and rejected-switch cases below.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A state holding a plausible parameter vector (the baseline's values) and
// no calibration flags.
struct Decoded {
    // The state's console writes into this stream, so text() can check what decoding printed.
    std::ostringstream console;
    State s{console};

    // Indexing is 1-based: v(i) is parameter position i. Positions 3 to 9 get 0.13 to 0.19 (0.1 +
    // 0.01·i) and 11 to 17 the gap 0.4. So the effective-rate test expects 0.13 × 0.6 and 0.18 ×
    // 0.6.
    Decoded() {
        s.cal.input_vec.assign(kInputVecLength, 0.0);
        auto& v = s.cal.input_vec;
        v(1) = 0.9; v(2) = 0.1;
        for (int i = 3; i <= 9; ++i) v(i) = 0.1 + 0.01 * i;
        for (int i = 11; i <= 17; ++i) v(i) = 0.4;
        v(19) = 0.45; v(20) = 0.5; v(21) = 0.05; v(22) = 0.1; v(23) = 0.6; v(24) = 0.5;
        v(25) = 0.3; v(26) = 0.4; v(27) = 0.9; v(28) = 0.9; v(29) = 1.0; v(30) = 1.0; v(31) = 1.0;
        v(46) = 1.0; v(47) = 1.0; v(48) = 1.0; v(49) = 0.6; v(50) = 0.03; v(51) = 0.94; v(52) = 1.0;
        v(55) = 0.05; v(58) = 1.0; v(59) = 0.95; v(63) = 1.0; v(65) = 1.0; v(66) = 1.0; v(67) = 0.3;
        v(72) = 1.0; v(93) = 0.5; v(94) = 1.0; v(95) = 0.6; v(96) = 0.8; v(97) = 0.1; v(98) = 2.0;
        v(106) = 1.0; v(107) = 0.1; v(108) = 0.5; v(109) = 1.0; v(110) = 1.0;
        // With all flags zero, no slot is calibrated. form_slot_flags derives the per-slot flags
        // from these arrays, so a test that changes cali_flags must call it again before decoding,
        // as the Gini test does.
        s.cal.cali_flags.assign(kCaliFlags, 0);
        s.cal.eqbm_flags.assign(kEqbmFlags, 0);
        form_slot_flags(s);
    }
    // decode_parameters reads input_vec and fills the parameter fields in s, printing to the
    // console as it goes.
    void decode() { decode_parameters(s); }
    std::string text() const { return console.str(); }
};

// ---- The table of positions ----

TEST(ParameterTable, ListsEveryPositionOnceInFileOrder) {
    // The table is 0-based while positions are 1-based, so entry i-1 must carry position i. This
    // check fails on any gap, duplicate or reordering.
    const auto& table = parameter_table();
    for (int i = 1; i <= kInputVecLength; ++i) {
        const auto& e = table[static_cast<std::size_t>(i - 1)];
        EXPECT_EQ(e.pos, i);
        // A switch entry has only the integer accessor sw and every other entry only real. Only
        // copy entries keep an as_read accessor for the value before later steps change it.
        const bool is_switch = e.kind == ParamKind::switch_;
        EXPECT_EQ(e.sw != nullptr, is_switch) << "position " << i;
        EXPECT_EQ(e.real != nullptr, !is_switch) << "position " << i;
        EXPECT_EQ(e.as_read != nullptr, e.kind == ParamKind::copy) << "position " << i;
    }
}

// The address of the field that position e sets in state s.
const void* field_address(State& s, const ParamPosition& e) {
    // The field's address serves as its identity, so two positions that set one field map to the
    // same key.
    return e.kind == ParamKind::switch_ ? static_cast<const void*>(&e.sw(s)) : static_cast<const void*>(&e.real(s));
}

// Two positions that set one field would lose the first reading; only the
// discount factor is read twice (51, then 59).
TEST(ParameterTable, EachPositionHasItsOwnFieldButTheDiscountFactor) {
    Decoded d;
    std::map<const void*, int> owner;
    for (const auto& e : parameter_table()) {
        // emplace keeps the first position seen for an address; fresh is false when a later
        // position reuses it.
        const auto [it, fresh] = owner.emplace(field_address(d.s, e), e.pos);
        if (!fresh) {
            EXPECT_EQ(it->second, 51) << "positions " << it->second << " and " << e.pos << " share a field";
            EXPECT_EQ(e.pos, 59);
        }
    }
}

// Each position in turn holds a value of its own; after decoding, its field
// holds that value (a switch truncated), and the write-back returns it to
// the same position.
TEST(ParameterTable, EveryPositionDecodesIntoItsFieldAndWritesBack) {
    // Each position gets a fresh baseline, so a value planted for one position never leaks into
    // the next.
    for (const auto& e : parameter_table()) {
        Decoded d;
        auto& v = d.s.cal.input_vec;
        // Position 58 is a switch. A zero there selects the flat labour tax, so position 16
        // round-trips as a gap instead of ptgap.
        v(58) = 0.0;  // flat labour tax: position 16 writes back the gap it read
        const bool is_switch = e.kind == ParamKind::switch_;
        // Switches get 1.75, which must truncate to 1. Real positions get a value unique to them,
        // e.g. position 16 gets 0.3 + 16/1024 = 0.315625, so a wrong mapping shows up as a wrong
        // number.
        const double value = is_switch ? 1.75 : 0.3 + e.pos / 1024.0;
        v(e.pos) = value;
        d.decode();

        const double expected = is_switch ? 1.0 : value;
        // Positions 51 and 59 share the discount factor, and 59 is decoded later, so the field
        // ends at v(59).
        if (e.pos == 51) {
            EXPECT_EQ(e.real(d.s), v(59)) << "the second reading of the discount factor wins";
        } else if (is_switch) {
            EXPECT_EQ(e.sw(d.s), 1) << e.field;
        } else {
            EXPECT_EQ(e.real(d.s), expected) << e.field;
        }
        // A copy position also keeps the raw reading, which its write-back uses.
        if (e.kind == ParamKind::copy) {
            EXPECT_EQ(e.as_read(d.s), value) << e.field;
        }

        write_back_parameters(d.s);
        // Position 51 is skipped because its field now holds position 59's value.
        if (e.pos == 51) continue;
        // The gaps come back through effective rates: equal up to rounding.
        EXPECT_NEAR(d.s.cal.input_vec(e.pos), expected, 1e-15) << "position " << e.pos << " (" << e.field << ")";
    }
}

TEST(ParameterTable, CopiedPositionsWriteBackTheirValueAsRead) {
    Decoded d;
    d.decode();
    // Changing lamprog and tauprog after decoding must not reach positions 1 and 2. Those are
    // restored from the values as read, 0.9 and 0.1.
    d.s.par.tax.lamprog = 0.7;  // as the progressive-tax loop leaves it
    d.s.par.tax.tauprog = 0.3;
    write_back_parameters(d.s);
    EXPECT_EQ(d.s.cal.input_vec(1), 0.9);
    EXPECT_EQ(d.s.cal.input_vec(2), 0.1);
}

TEST(DecodeParameters, EffectiveRatesAreStatutoryRatesNetOfGaps) {
    Decoded d;
    d.decode();
    const auto& t = d.s.par.tax;
    EXPECT_DOUBLE_EQ(t.taua, 0.13 * (1 - 0.4));
    EXPECT_DOUBLE_EQ(t.tauw, 0.18 * (1 - 0.4));
    EXPECT_DOUBLE_EQ(t.tau8, 0.0);
    EXPECT_EQ(t.lamprog0, 0.9);
    EXPECT_EQ(t.tauprog0, 0.1);
    // progtax is 1 because the baseline holds 1.0 at switch position 58.
    EXPECT_EQ(t.progtax, 1);
}

// Position 27 is capped at 0.99 on reading. The write-back stores the capped value, so 0.995 does
// not survive the round trip.
TEST(DecodeParameters, PersistenceIsCappedAndWrittenBackCapped) {
    Decoded d;
    d.s.cal.input_vec(27) = 0.995;
    d.decode();
    EXPECT_EQ(d.s.par.rho_r, 0.99);
    write_back_parameters(d.s);
    EXPECT_EQ(d.s.cal.input_vec(27), 0.99);
}

// a, s and m are the inputs at positions 34 to 36, ga, gs and gm the expected gains, and line says
// whether the infragain line is printed.
struct InfraCase {
    double a, s, m;
    double ga, gs, gm;
    bool line;
};

// Names the case in the test list instead of printing its bytes.
void PrintTo(const InfraCase& c, std::ostream* os) { *os << "infrastructure_" << c.a << "_" << c.s << "_" << c.m; }

class InfrastructureGains : public ::testing::TestWithParam<InfraCase> {};

TEST_P(InfrastructureGains, FollowThePositiveInputs) {
    const auto c = GetParam();
    Decoded d;
    d.s.cal.input_vec(34) = c.a;
    d.s.cal.input_vec(35) = c.s;
    d.s.cal.input_vec(36) = c.m;
    d.decode();
    const auto& g = d.s.par.infra.infragain;
    EXPECT_DOUBLE_EQ(g(1), c.ga);
    EXPECT_DOUBLE_EQ(g(2), c.gs);
    EXPECT_DOUBLE_EQ(g(3), c.gm);
    // The gains line is printed only when the gains change from their defaults.
    const bool printed = d.text().find("infragain (factor): agro serv manu") != std::string::npos;
    EXPECT_EQ(printed, c.line);
    if (c.line) {
        // The line shows the gains as they stood before the step: zeros.
        const std::string zeros(" infragain (factor): agro serv manu  0.000000000000000E+000\r\n"
                                "  0.000000000000000E+000  0.000000000000000E+000\r\n");
        EXPECT_NE(d.text().find(zeros), std::string::npos) << d.text();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InfrastructureGains,
                         ::testing::Values(InfraCase{0, 0, 0, 1, 1, 1, false},
                                           InfraCase{0.2, 0, 0, 1.2, 1, 1, true},
                                           InfraCase{-0.5, -0.1, 0, 1, 1, 1, false},
                                           InfraCase{0.1, -0.5, 0.3, 1.1, 0.5, 1.3, true}));

TEST(DecodeParameters, ProductivityScalingIsUndoneByTheWriteBack) {
    Decoded d;
    auto& v = d.s.cal.input_vec;
    v(34) = 0.2;     // infragain (1.2, 1, 1)
    v(111) = 0.5;    // zcut_agro
    v(31) = 2.0;
    // With agricultural gain 1.2 and zcut 0.5, z comes out 1.2 and za 0.6. The write-back then
    // stores 1.0 at position 31 though 2.0 was read.
    d.decode();
    EXPECT_DOUBLE_EQ(d.s.par.z, 1.2);
    EXPECT_DOUBLE_EQ(d.s.par.za, 0.6);
    write_back_parameters(d.s);
    EXPECT_DOUBLE_EQ(d.s.cal.input_vec(31), 1.0);
}

TEST(DecodeParameters, MissingOilProductivityFallsBackToOne) {
    Decoded d;
    d.s.cal.input_vec(94) = kNaN;
    d.decode();
    // A NaN oil productivity becomes 1.0, so APO equals PRO.
    EXPECT_EQ(d.s.par.oil.AO, 1.0);
    EXPECT_EQ(d.s.par.oil.APO, d.s.par.oil.PRO);
}

TEST(DecodeParameters, ZeroOilPriceWritesBackTheProductAndKeepsLaterPositions) {
    Decoded d;
    auto& v = d.s.cal.input_vec;
    v(98) = 0.0;
    for (int i = 95; i <= 112; ++i) {
        // The fill skips the price itself and positions 103 to 106. This leaves only values that
        // must pass through the zero-price write-back untouched.
        if (i != 98 && i != 103 && i != 104 && i != 105 && i != 106) v(i) = 0.001 * i;
    }
    d.decode();
    write_back_parameters(d.s);
    // With a zero price, position 94 receives the product APO rather than the productivity read.
    EXPECT_EQ(d.s.cal.input_vec(94), d.s.par.oil.APO);
    for (int i = 95; i <= 112; ++i) {
        if (i != 98 && i != 103 && i != 104 && i != 105 && i != 106) {
            EXPECT_DOUBLE_EQ(d.s.cal.input_vec(i), 0.001 * i) << "position " << i;
        }
    }
}

TEST(DecodeParameters, ZeroStatutoryRatesInTheWriteBack) {
    Decoded d;
    d.s.cal.input_vec(3) = 0.0;  // food VAT
    d.s.cal.input_vec(9) = 0.0;  // food-import tariff
    d.decode();
    write_back_parameters(d.s);
    // With a zero statutory rate the gap 1 - effective/statutory has no value. The write-back
    // stores 1.0 at 11 for food VAT and NaN at 17 for the tariff, and the test pins both results.
    EXPECT_EQ(d.s.cal.input_vec(11), 1.0);
    EXPECT_TRUE(std::isnan(d.s.cal.input_vec(17)));
}

TEST(DecodeParameters, CurvatureFollowsTheUtilityForm) {
    {
        Decoded d;
        // Utility switch 0 takes position 22 as the curvature itself, and the write-back stores
        // sigut unchanged.
        d.s.cal.input_vec(72) = 0.0;
        d.s.cal.input_vec(22) = 2.5;
        d.decode();
        EXPECT_EQ(d.s.par.sigut, 2.5);
        d.s.par.sigut = 3.0;  // as a calibration of slot 1 would leave it
        write_back_parameters(d.s);
        EXPECT_EQ(d.s.cal.input_vec(22), 3.0);
    }
    {
        // The baseline's switch 1 reads position 22 as an offset from one: 0.1 gives sigut 1.1,
        // and the write-back subtracts 1 again.
        Decoded d;
        d.decode();
        EXPECT_EQ(d.s.par.sigut, 1.1);
        write_back_parameters(d.s);
        EXPECT_EQ(d.s.cal.input_vec(22), 0.1);
    }
}

TEST(DecodeParameters, ProgressiveScheduleWritesBackTheGap) {
    Decoded d;
    d.decode();
    d.s.par.tax.ptgap = 0.25;
    write_back_parameters(d.s);
    // Under the progressive schedule, position 16 carries ptgap. Position 17 is rebuilt from the
    // effective and statutory tau7.
    EXPECT_EQ(d.s.cal.input_vec(16), 0.25);
    EXPECT_DOUBLE_EQ(d.s.cal.input_vec(17), 1 - d.s.par.tax.tau7 / d.s.par.tax.tau7_stat);
}

TEST(DecodeParameters, FlatTaxWritesBackTheLabourTaxGap) {
    Decoded d;
    d.s.cal.input_vec(58) = 0.0;
    d.decode();
    write_back_parameters(d.s);
    // The flat tax writes back the baseline's labour-tax gap 0.4 at position 16.
    EXPECT_DOUBLE_EQ(d.s.cal.input_vec(16), 0.4);
}

TEST(DecodeParameters, SwitchesTruncateTowardZero) {
    Decoded d;
    // Truncation toward zero maps 0.99 to 0, 2.7 to 2 and 1.5 to 1. The write-back then stores the
    // truncated 2.0, not 2.7.
    d.s.cal.input_vec(58) = 0.99;
    d.s.cal.input_vec(106) = 2.7;
    d.s.cal.input_vec(104) = 1.5;
    d.decode();
    EXPECT_EQ(d.s.par.tax.progtax, 0);
    EXPECT_EQ(d.s.par.trf.tr_type, 2);
    EXPECT_EQ(d.s.par.targaggkshr, 1);
    write_back_parameters(d.s);
    EXPECT_EQ(d.s.cal.input_vec(106), 2.0);
}

TEST(DecodeParameters, EconomyWideGiniTargetKeepsSlotFourForBothSolvers) {
    Decoded d;
    d.s.cal.cali_flags(4) = 1;
    d.s.cal.cali_flags(5) = 1;
    d.s.cal.cali_flags(7) = 1;
    form_slot_flags(d.s);
    // Positions 103 and 104 both at 1 select the economy-wide Gini target. Decoding then keeps
    // slot 4 for both solvers and clears slots 5 and 7.
    d.s.cal.input_vec(103) = 1.0;
    d.s.cal.input_vec(104) = 1.0;
    d.decode();
    const auto& c = d.s.cal;
    EXPECT_EQ(c.conds(4), 1);
    EXPECT_EQ(c.conds_alt(4), 1);
    EXPECT_EQ(c.conds(5), 0);
    EXPECT_EQ(c.conds_alt(5), 0);
    EXPECT_EQ(c.conds(7), 0);
}

TEST(DecodeParameters, TransferLevelsTakeTheTransfer) {
    Decoded d;
    d.decode();
    // All three transfer levels take the single transfer value 0.05 that the baseline holds.
    EXPECT_EQ(d.s.par.trf.tr, 0.05);
    EXPECT_EQ(d.s.par.trf.tu, 0.05);
    EXPECT_EQ(d.s.par.trf.tf, 0.05);
}

// named is the position the error message must cite, which here is always the one that was set.
struct RejectCase {
    int pos;
    double value;
    int named;
};

// Names the case in the test list instead of printing its bytes.
void PrintTo(const RejectCase& c, std::ostream* os) { *os << "position" << c.pos << "_" << c.value; }

class RejectedSwitches : public ::testing::TestWithParam<RejectCase> {};

TEST_P(RejectedSwitches, NameTheirPosition) {
    const auto c = GetParam();
    Decoded d;
    d.s.cal.input_vec(c.pos) = c.value;
    try {
        d.decode();
        FAIL() << "accepted " << c.value << " at position " << c.pos;
    } catch (const textio::FileError& e) {
        // Error 64 is the code used for a bad field. The message must name the offending position.
        EXPECT_EQ(e.code(), 64);
        EXPECT_NE(std::string(e.what()).find("position " + std::to_string(c.named)), std::string::npos) << e.what();
    }
}

// Switch 72 rejects 2 and -1. NaN and infinity are rejected. ±3e9 lies outside the 32-bit int
// range (about ±2.147e9), so truncation could not represent it.
INSTANTIATE_TEST_SUITE_P(Cases, RejectedSwitches,
                         ::testing::Values(RejectCase{72, 2.0, 72}, RejectCase{72, -1.0, 72},
                                           RejectCase{58, kNaN, 58},
                                           RejectCase{106, std::numeric_limits<double>::infinity(), 106},
                                           RejectCase{64, 3.0e9, 64}, RejectCase{60, -3.0e9, 60}));

TEST(DecodeParameters, UnitCurvatureOfTheUtilityTableIsRejected) {
    Decoded d;
    // Switch 0 takes position 22 as the curvature itself, and a curvature of exactly 1.0 must
    // raise FileError.
    d.s.cal.input_vec(72) = 0.0;
    d.s.cal.input_vec(22) = 1.0;
    EXPECT_THROW(d.decode(), textio::FileError);
}

// An uncalibrated vector must return within 1e-15 at every position except the two that the
// decoding itself redefines.
TEST(DecodeParameters, WriteBackRoundTripsAnUncalibratedVector) {
    Decoded d;
    const Vec original = d.s.cal.input_vec;
    d.decode();
    write_back_parameters(d.s);
    for (int i = 1; i <= kInputVecLength; ++i) {
        if (i == 16) continue;  // progressive schedule: the gap position holds ptgap
        if (i == 51) continue;  // the first discount factor is overwritten by position 59
        EXPECT_NEAR(d.s.cal.input_vec(i), original(i), 1e-15) << "position " << i;
    }
}

TEST(DecodeParameters, ConsoleLinesInOrder) {
    Decoded d;
    d.decode();
    const std::string t = d.text();
    // The labels must appear in this order. " beta" is listed twice because the console prints it
    // twice.
    const char* labels[] = {"here is the infrastructure", "and the wages are", "first beta", "erate", " re",
                            "UTRANSF IS", " beta", "progtax", "adjust_progtax", "ProgtaxSig", "progtaxmu",
                            " apub", "deltapub", "nonhom", "OIL SECTOR VALUES",
                            "EDUCATIONAL COST RURAL AND URBAN ", "EDUCATIONAL POLICY RURAL AND URBAN ",
                            "targagggini, targaggkshr, semiopen_economy", "NUMBER OF PARAMETERS READ",
                            "LENGTH OF THE READ FILE", "-----------------------------------------------------",
                            "and the infragain is", "productivities without infragain: za,z,zs,Apub,zm,APO,apubm",
                            "productivities with infragain: za,z,zs,Apub,zm,APO,apubm",
                            "tr_type,tr_phasein,tr_flat,tr_phaseout", "1. AO APO KSHO RSO OPO PRO",
                            "govsurp0,humaid0", "last item read from input_vec was line",
                            "apub alppub zetapub deltapub", " beta"};
    std::size_t at = 0;
    for (const char* l : labels) {
        const auto found = t.find(l, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << l;
        // The search restarts one character past each match, so a label is never matched before
        // the previous one.
        at = found + 1;
    }
    // The oil record is printed as two lines of three values.
    const auto oil = t.find(" 1. AO APO KSHO RSO OPO PRO\r\n");
    ASSERT_NE(oil, std::string::npos);
    const auto next = t.find("\r\n", oil) + 2;
    const auto line1_end = t.find("\r\n", next);
    // Three values in 72 characters means each takes 24 columns.
    EXPECT_EQ(line1_end - next, 72u);
}

}  // namespace
}  // namespace oilgem
