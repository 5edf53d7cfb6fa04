// Result files and the calibration sequence around the model evaluation.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "driver/calibration.hpp"
#include "driver/driver_support.hpp"
#include "driver/results.hpp"
#include "driver/setup.hpp"
#include "model/model.hpp"
#include "textio/files.hpp"

namespace fs = std::filesystem;

namespace oilgem {
namespace {

using test_support::slurp;

// A quiet NaN plants missing values in the records written out.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Returns the n-th CRLF-terminated line, counting from 1. It skips n-1 terminators and assumes
// that many exist.
std::string line_of(const std::string& file, int n) {
    std::size_t at = 0;
    for (int i = 1; i < n; ++i) at = file.find("\r\n", at) + 2;
    return file.substr(at, file.find("\r\n", at) - at);
}

// Counts CRLF terminators, so a last line without CRLF is not counted.
int count_lines(const std::string& file) {
    int n = 0;
    for (std::size_t at = 0; (at = file.find("\r\n", at)) != std::string::npos; at += 2) ++n;
    return n;
}

class ResultFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The trailing slash matters because result paths are formed by appending file names to
        // outdir.
        s.cal.outdir = dir.string() + "/";
        s.cal.input_vec.assign(kInputVecLength, 0.0);
        // Every slot holds 0.5 as data and 0.25 as model, so each match.txt line shows one known
        // pair unless a test overrides it.
        s.cal.calidata.assign(37, 0.5);
        s.cal.calimodel.assign(37, 0.25);
        s.par.infra.infragain.fill(1.0);
        s.par.tax.tau7_stat = 0.1;
        s.par.tax.progtax = 0;
    }
    // scratch must be declared before dir, since dir refers to scratch's path and members are
    // initialised in declaration order.
    test_support::ScratchDir scratch{"results"};
    const fs::path& dir = scratch.path();
    std::ostringstream console;
    State s{console};
};

TEST_F(ResultFiles, LayoutsAndNaNMarks) {
    s.cal.calimodel(5) = kNaN;
    s.cal.calidata(6) = kNaN;
    s.pr.ps = 2.5e11;
    s.pr.pa = -2.5e11;
    s.pr.w = kNaN;
    s.rep.allstats(3) = kNaN;
    s.rep.allstats(4) = 3e11;
    s.rep.summary(2) = kNaN;
    s.rep.gdp_account(21) = 1.0 / 3.0;
    write_result_files(s);

    const std::string match = slurp(dir / "match.txt");
    EXPECT_EQ(count_lines(match), 37);
    // 37 lines of 72 bytes: two 35-column fields plus CRLF. A NaN on either side is written as the
    // mark -3.1415.
    EXPECT_EQ(match.size(), 37u * 72u);
    EXPECT_EQ(line_of(match, 1), std::string(23, ' ') + "0.5000000000" + std::string(23, ' ') + "0.2500000000");
    EXPECT_EQ(line_of(match, 5), std::string(23, ' ') + "0.5000000000" + std::string(22, ' ') + "-3.1415000000");
    EXPECT_EQ(line_of(match, 6), std::string(22, ' ') + "-3.1415000000" + std::string(23, ' ') + "0.2500000000");

    const std::string vec = slurp(dir / "input_vec_out.txt");
    EXPECT_EQ(count_lines(vec), 112);
    // Positions 46 to 48 receive ps, pa and w. ps at 2.5e11 is capped to 1e11, pa at -2.5e11 is
    // not capped below, and the NaN w becomes the mark.
    EXPECT_EQ(line_of(vec, 46), std::string(12, ' ') + "100000000000.0000000000");
    EXPECT_EQ(line_of(vec, 47), std::string(11, ' ') + "-250000000000.0000000000");
    EXPECT_EQ(line_of(vec, 48), std::string(22, ' ') + "-3.1415000000");

    EXPECT_EQ(slurp(dir / "fortran_done.txt"), "1\r\n");

    const std::string all = slurp(dir / "allstats.txt");
    EXPECT_EQ(count_lines(all), 200);
    EXPECT_EQ(line_of(all, 1), std::string(20, ' ') + "-1.000000000000");
    // allstats is capped like the vector: NaN becomes -3.1415 and 3e11 becomes 1e11.
    EXPECT_EQ(line_of(all, 3), std::string(20, ' ') + "-3.141500000000");
    EXPECT_EQ(line_of(all, 4), std::string(10, ' ') + "100000000000.000000000000");

    const std::string summary = slurp(dir / "summary.txt");
    EXPECT_EQ(count_lines(summary), 20);
    EXPECT_EQ(line_of(summary, 1), std::string(21, ' ') + "0.000000000000");
    // summary.txt writes a NaN as the text NaN, right-aligned in 35 columns, not as the mark.
    EXPECT_EQ(line_of(summary, 2), std::string(32, ' ') + "NaN");

    const std::string gdp = slurp(dir / "gdp_account.txt");
    EXPECT_EQ(count_lines(gdp), 21);
    EXPECT_EQ(line_of(gdp, 21), std::string(21, ' ') + "0.333333333333");

    const std::string t = console.str();
    // The oil, transfer and infragain reports must appear on the console in this order.
    const auto oil = t.find(" price of oil          98");
    const auto tr = t.find(" tr_type,tr_phasein,tr_flat,tr_phaseout");
    const auto infra = t.find(" and the infragain is");
    EXPECT_NE(oil, std::string::npos);
    EXPECT_LT(oil, tr);
    EXPECT_LT(tr, infra);
}

TEST_F(ResultFiles, StaleCompletionMarkerIsRemoved) {
    std::ofstream(dir / "fortran_done.txt") << "1\r\n";
    remove_completion_marker(s);
    EXPECT_FALSE(fs::exists(dir / "fortran_done.txt"));
    // A second call with nothing to remove must not throw.
    remove_completion_marker(s);  // nothing to remove is not an error
}

// A result file that cannot be written stops the run with error 30 and leaves
// no completion marker, whichever of the five it is: the marker comes after
// all of them. A folder in the file's place makes its opening fail.
class UnwritableResult : public ResultFiles, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnwritableResult, LeavesNoCompletionMarker) {
    // A folder with the result file's name makes opening that file fail.
    fs::create_directory(dir / GetParam());
    try {
        write_result_files(s);
        FAIL() << "writing over the folder " << GetParam() << " did not fail";
    } catch (const textio::FileError& e) {
        // The error carries the open-failure code and names the file, so each of the five files is
        // checked as a cause on its own.
        EXPECT_EQ(e.code(), textio::kErrOpenFailure);
        EXPECT_NE(std::string(e.what()).find(GetParam()), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(dir / "fortran_done.txt"));
}

INSTANTIATE_TEST_SUITE_P(EachResultFile, UnwritableResult,
                         ::testing::Values("match.txt", "input_vec_out.txt", "allstats.txt", "summary.txt",
                                           "gdp_account.txt"),
                         [](const auto& info) {
                             // The suite names each instance by the file name up to its dot, e.g.
                             // match.
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// The calibration sequence around the frame of the model evaluation alone:
// the moments stay as the record holds them.
void frame_only(State& s, int n, const double* x, double* f) {
    // Both callbacks do nothing, so calimodel stays as the record holds it and only the frame's
    // sequence is exercised.
    model_frame(s, n, x, f, [](State&) {}, [](State&) {});
}

struct Calibration {
    std::ostringstream console;
    State s{console};

    explicit Calibration(std::initializer_list<int> slots) {
        s.cal.input_targ.assign(26, 0.0);
        // Targets are 0.01·j, so slot j aims at 0.01·j: slot 27 aims at 0.27.
        for (int j = 1; j <= 26; ++j) s.cal.input_targ(j) = 0.01 * j;
        s.cal.conds.assign(37, 0);
        for (int j : slots) s.cal.conds(j) = 1;
        s.cal.calimodel.assign(37, 0.0);
        s.par.nonhom = 1;
        s.par.tax.progtax = 1;
        s.pr.ps = 1.5;
        s.pr.pa = 0.8;
        s.par.gammam = 0.5;
        s.par.abar = 0.2;
    }
    // Counts evaluations by the banner each one prints, advancing one character past each find.
    int evaluations() const {
        int n = 0;
        const std::string t = console.str();
        for (std::size_t at = 0; (at = t.find("TRYING TO CALIBRATE", at)) != std::string::npos; ++at) ++n;
        return n;
    }
};

TEST(CalibrationSequence, NoSlotRunsOnlyTheFinalEvaluation) {
    Calibration c({});
    // The console output is flushed before reading, so nothing stays buffered.
    run_calibration(c.s, frame_only);
    c.s.out.flush();
    const std::string t = c.console.str();
    EXPECT_EQ(c.evaluations(), 1);
    EXPECT_NE(t.find(" ncal           0\r\n"), std::string::npos);
    EXPECT_NE(t.find(" PAXUM the value of ps pa is   1.50000000000000       0.800000000000000     \r\n"),
              std::string::npos);
    EXPECT_EQ(t.find("heres the x and ncal"), std::string::npos);
    // calidata receives the 26 targets. Slot 27 lies beyond them and reads 0.
    EXPECT_EQ(c.s.cal.calidata(26), 0.26);
    EXPECT_EQ(c.s.cal.calidata(27), 0.0);
}

TEST(CalibrationSequence, SlotsInAscendingOrderAndCopyBack) {
    Calibration c({3, 1, 27});
    run_calibration(c.s, frame_only);
    c.s.out.flush();
    const std::string t = c.console.str();
    // The start vector lists the slots' parameters in ascending slot order: abar 0.2 for slot 1,
    // gammam 0.5 for slot 3 and ps 1.5 for slot 27. It is followed by ncal 3.
    EXPECT_NE(t.find(" heres the x and ncal  0.200000000000000       0.500000000000000     \r\n"
                     "   1.50000000000000                3\r\n"),
              std::string::npos)
        << t.substr(0, 3000);
    EXPECT_NE(t.find(" AND THE CALI INDEX           1           3          27\r\n"), std::string::npos);
    // After the run ncal is back to 0 and cali_index is emptied.
    EXPECT_EQ(c.s.cal.ncal, 0);
    EXPECT_EQ(c.s.cal.cali_index.size(), 0);
    EXPECT_NE(t.find(" the number ncal is           0\r\n the value of x is\r\n"), std::string::npos);
    // Sum of squares, solver, check evaluation and the final one.
    EXPECT_GE(c.evaluations(), 4);
    // The copy-back keeps ps at or above the price floor 1e-4.
    EXPECT_GE(c.s.pr.ps, 1e-4);
}

TEST(CalibrationSequence, WarmStartRunsTheMinimiserFirst) {
    Calibration without({2});
    run_calibration(without.s, frame_only);
    Calibration with({2});
    // calimode 1 runs the minimiser before the solver.
    with.s.cal.calimode = 1;
    run_calibration(with.s, frame_only);
    // The minimiser adds evaluations (at most its limit of 30).
    EXPECT_GT(with.evaluations(), without.evaluations());
    EXPECT_LE(with.evaluations(), without.evaluations() + 30);
}

TEST(CalibrationSequence, CopyBackKeepsTheUnpackedValue) {
    // A slot whose solver value lies below its floor is stored at the floor.
    Calibration c({28});
    c.s.pr.pa = -5.0;  // the start lies below the price floor
    run_calibration(c.s, frame_only);
    // Slot 28 moves pa. A start below the floor is unpacked to 1e-4, and the copy-back stores that
    // unpacked value.
    EXPECT_EQ(c.s.pr.pa, 1e-4);
}

TEST(CalibrationSequence, SlotWithoutParameterIsRejected) {
    Calibration c({14});
    c.s.par.tax.progtax = 2;
    // Slot 14 has no parameter when progtax is 2, so the run stops with FileError.
    EXPECT_THROW(run_calibration(c.s, frame_only), textio::FileError);
}

// A model whose moment of the calibrated slot is the parameter the slot
// moves, as the unpacking left it: the solver then drives that parameter to
// the slot's target, and the copy-back must store it in the slot's own field.
struct CopyBackCase {
    const char* name;
    int slot;
    int nonhom, progtax;
    double (*moment)(const State&);
    double (*stored)(const State&);    // the field the copy-back writes
    double (*untouched)(const State&); // the other alternative of the slot
};

// Names the case in the test list instead of printing its bytes.
void PrintTo(const CopyBackCase& c, std::ostream* os) { *os << c.name; }

class CopyBack : public ::testing::TestWithParam<CopyBackCase> {};

TEST_P(CopyBack, StoresTheSolvedValueInTheSlotsField) {
    const auto c = GetParam();
    Calibration cal({c.slot});
    auto& s = cal.s;
    s.par.nonhom = c.nonhom;
    s.par.tax.progtax = c.progtax;
    // Both alternatives of each slot get known values, so a copy-back into the wrong one would
    // show.
    s.par.sigut = 1.1;
    s.par.abar = 0.2;
    s.par.tax.taua_stat = 0.2;
    s.par.tax.tauw_stat = 0.3;
    s.par.tax.taxgap(1) = 0.5;
    s.par.tax.taxgap(6) = 0.5;
    s.par.tax.taxgap(7) = 0.5;
    const double before = c.untouched(s);
    const int slot = c.slot;
    auto moment = c.moment;
    // The model reports the moved parameter as the slot's moment, so the solver is satisfied only
    // when that parameter equals 0.01 × slot.
    run_calibration(s, [slot, moment](State& st, int n, const double* x, double* f) {
        model_frame(
            st, n, x, f, [slot, moment](State& in) { in.cal.calimodel(slot) = moment(in); }, [](State&) {});
    });
    const double target = 0.01 * slot;
    EXPECT_NEAR(c.stored(s), target, 1e-9);
    EXPECT_EQ(c.untouched(s), before);
    EXPECT_EQ(s.cal.ncal, 0);
}

// Slot 1 moves sigut when nonhom is 0 and abar when it is 1. Slot 9 moves taxgap(1). Slot 14 moves
// taxgap(6) under the flat tax, and with progtax 1 its copy-back writes taxgap(7).
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyBack,
    ::testing::Values(
        CopyBackCase{"curvature", 1, 0, 1, [](const State& s) { return s.par.sigut; },
                     [](const State& s) { return s.par.sigut; }, [](const State& s) { return s.par.abar; }},
        CopyBackCase{"subsistence", 1, 1, 1, [](const State& s) { return s.par.abar; },
                     [](const State& s) { return s.par.abar; }, [](const State& s) { return s.par.sigut; }},
        CopyBackCase{"food_vat_gap", 9, 1, 1,
                     [](const State& s) { return 1 - s.par.tax.taua / s.par.tax.taua_stat; },
                     [](const State& s) { return s.par.tax.taxgap(1); },
                     [](const State& s) { return s.par.tax.taxgap(6); }},
        CopyBackCase{"flat_labour_tax_gap", 14, 1, 0,
                     [](const State& s) { return 1 - s.par.tax.tauw / s.par.tax.tauw_stat; },
                     [](const State& s) { return s.par.tax.taxgap(6); },
                     [](const State& s) { return s.par.tax.taxgap(7); }},
        CopyBackCase{"progressive_gap", 14, 1, 1, [](const State& s) { return s.par.tax.ptgap; },
                     [](const State& s) { return s.par.tax.taxgap(7); },
                     [](const State& s) { return s.par.tax.taxgap(6); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultValues, NaNMarkAndCap) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v, match, capped;
    };
    // match_value leaves every number as it is, including infinities. capped_value limits only
    // from above: 2.5e11 and +inf become 1e11, while -2.5e11 and -inf pass unchanged.
    const Case cases[] = {
        {0.5, 0.5, 0.5}, {2.5e11, 2.5e11, 1e11}, {-2.5e11, -2.5e11, -2.5e11}, {inf, inf, 1e11}, {-inf, -inf, -inf},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(match_value(c.v), c.match) << c.v;
        EXPECT_EQ(capped_value(c.v), c.capped) << c.v;
    }
    // Both functions turn NaN into the mark -3.1415.
    EXPECT_EQ(match_value(kNaN), -3.1415);
    EXPECT_EQ(capped_value(kNaN), -3.1415);
}

}  // namespace
}  // namespace oilgem
