// Run set-up: path prefix, input files, slot flags and the failures of
// missing, short and malformed input files.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver_support.hpp"
#include "driver/run.hpp"
#include "driver/setup.hpp"

namespace fs = std::filesystem;

namespace oilgem {
namespace {

// A scenario folder with the four input files; the baseline's values are
// copied from the shipped example and can be edited per test.
class InputSet {
public:
    explicit InputSet(const std::string& name) : scratch_("setup_" + name), dir_(scratch_.path()) {
        for (const char* f : {"cali_index.txt", "eqbm_index.txt", "input_vec.txt", "input_targ.txt"}) {
            fs::copy_file(fs::path(OILGEM_SOURCE_DIR) / "examples/baseline" / f, dir_ / f);
        }
    }
    std::string prefix() const { return dir_.string() + "/"; }
    fs::path file(const std::string& f) const { return dir_ / f; }

    void set_line(const std::string& f, int line, const std::string& text) {
        std::vector<std::string> lines = read(f);
        lines.at(static_cast<std::size_t>(line - 1)) = text;
        write(f, lines);
    }
    void truncate(const std::string& f, int keep) {
        std::vector<std::string> lines = read(f);
        lines.resize(static_cast<std::size_t>(keep));
        write(f, lines);
    }

    // Runs the program in-process; returns the exit status.
    int run(std::string& console, std::string& diagnostics) {
        std::ostringstream out, err;
        State s(out);
        const std::string pre = prefix();
        const char* argv[] = {"oilgem", pre.c_str()};
        const int rc = run_program(2, argv, s, err);
        console = out.str();
        diagnostics = err.str();
        state_flags = s.cal.conds.raw();
        state_alt = s.cal.conds_alt.raw();
        return rc;
    }

    std::vector<int> state_flags, state_alt;

private:
    std::vector<std::string> read(const std::string& f) const {
        std::ifstream in(dir_ / f);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    void write(const std::string& f, const std::vector<std::string>& lines) const {
        std::ofstream out(dir_ / f, std::ios::binary | std::ios::trunc);
        for (const auto& l : lines) out << l << "\n";
    }
    test_support::ScratchDir scratch_;
    const fs::path& dir_;
};

TEST(PathPrefix, StatusAndLines) {
    struct Case {
        std::vector<const char*> args;
        int status;
        std::string prefix;
    };
    const std::string longarg(120, 'a');
    const std::vector<Case> cases = {
        {{"oilgem"}, 1, ""},
        {{"oilgem", "data/"}, 0, "data/"},
        {{"oilgem", "run1", "ignored"}, 0, "run1"},
        {{"oilgem", longarg.c_str()}, -1, std::string(100, 'a')},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        State s(out);
        take_path_prefix(s, static_cast<int>(c.args.size()), c.args.data());
        s.out.flush();
        EXPECT_EQ(s.cal.outdir_status, c.status);
        EXPECT_EQ(s.cal.outdir, c.prefix);
        std::ostringstream want;
        want << " incline command status" << std::string(11 - (c.status < 0 ? 1 : 0), ' ') << c.status << "\r\n";
        const std::string first = out.str().substr(0, out.str().find("\r\n") + 2);
        EXPECT_EQ(first, want.str());
        if (c.prefix.size() <= 65) {
            EXPECT_NE(out.str().find("\r\n inline command" + c.prefix + "\r\n"), std::string::npos) << out.str();
        } else {
            // Too long for the rest of the label's line: it starts a new line
            // and is split into lines of one blank and 79 characters.
            EXPECT_NE(out.str().find("\r\n inline command\r\n " + c.prefix.substr(0, 79) + "\r\n " + c.prefix.substr(79) + "\r\n"),
                      std::string::npos)
                << out.str();
        }
    }
}

TEST(SlotFlags, InnerSolvedSlotsMoveToTheModel) {
    std::ostringstream out;
    State s(out);
    s.cal.cali_flags.assign(kCaliFlags, 0);
    s.cal.eqbm_flags.assign(kEqbmFlags, 0);
    s.cal.cali_flags(1) = 1;
    s.cal.cali_flags(4) = 1;
    s.cal.eqbm_flags(3) = 1;  // slot 29
    s.cal.eqbm_flags(1) = 1;  // slot 27
    form_slot_flags(s);
    EXPECT_EQ(s.cal.conds(1), 1);
    EXPECT_EQ(s.cal.conds_alt(1), 0);
    EXPECT_EQ(s.cal.conds(4), 0);
    EXPECT_EQ(s.cal.conds_alt(4), 1);
    EXPECT_EQ(s.cal.conds(29), 0);
    EXPECT_EQ(s.cal.conds_alt(29), 1);
    EXPECT_EQ(s.cal.conds(27), 1);
}

TEST(InputFiles, BaselineReadsAndRuns) {
    InputSet in("baseline");
    std::string console, diag;
    EXPECT_EQ(in.run(console, diag), 0);
    EXPECT_TRUE(diag.empty());
    EXPECT_NE(console.find(" length of input is         112\r\n"), std::string::npos);
    EXPECT_NE(console.find(" input_targ   1.20000000000000       0.350000000000000     \r\n"), std::string::npos);
}

TEST(InputFiles, FlagReadingRules) {
    InputSet in("flags");
    in.set_line("cali_index.txt", 1, "   1");   // right-justified in columns 1-4
    in.set_line("cali_index.txt", 2, "    1");  // column 5: outside the field, reads 0
    in.set_line("cali_index.txt", 3, "");       // blank line reads 0
    in.set_line("cali_index.txt", 8, "1   ");
    std::string console, diag;
    ASSERT_EQ(in.run(console, diag), 0) << diag;
    EXPECT_EQ(in.state_flags[0], 1);
    EXPECT_EQ(in.state_flags[1], 0);
    EXPECT_EQ(in.state_flags[2], 0);
    EXPECT_EQ(in.state_flags[7], 1);
}

struct FailCase {
    std::string name;
    std::string file;
    int code;
    enum Action { remove, truncate, bad_value, bad_flag } action;
    int line;
    std::string text;
};

// Names the case in the test list instead of printing its bytes.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class InputFailures : public ::testing::TestWithParam<FailCase> {};

TEST_P(InputFailures, EndTheRunWithOneDiagnostic) {
    const auto c = GetParam();
    InputSet in(c.name);
    switch (c.action) {
        case FailCase::remove: fs::remove(in.file(c.file)); break;
        case FailCase::truncate: in.truncate(c.file, c.line); break;
        case FailCase::bad_value:
        case FailCase::bad_flag: in.set_line(c.file, c.line, c.text); break;
    }
    std::string console, diag;
    EXPECT_EQ(in.run(console, diag), c.code);
    // One line naming the error number and the file.
    EXPECT_EQ(diag.find("\r\n"), diag.size() - 2) << diag;
    EXPECT_NE(diag.find(std::to_string(c.code)), std::string::npos) << diag;
    EXPECT_NE(diag.find(c.file), std::string::npos) << diag;
    if (c.action == FailCase::bad_flag) {
        EXPECT_NE(diag.find("line " + std::to_string(c.line)), std::string::npos);
    }
    // A missing file is not created by the attempt to read it.
    if (c.action == FailCase::remove) {
        EXPECT_FALSE(fs::exists(in.file(c.file)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputFailures,
    ::testing::Values(FailCase{"missing_vec", "input_vec.txt", 29, FailCase::remove, 0, ""},
                      FailCase{"missing_cali", "cali_index.txt", 29, FailCase::remove, 0, ""},
                      FailCase{"short_targ", "input_targ.txt", 24, FailCase::truncate, 25, ""},
                      FailCase{"short_eqbm", "eqbm_index.txt", 24, FailCase::truncate, 0, ""},
                      FailCase{"bad_real", "input_vec.txt", 64, FailCase::bad_value, 40, "0.3x"},
                      FailCase{"bad_int", "cali_index.txt", 64, FailCase::bad_value, 2, "1.0"},
                      FailCase{"flag_two", "eqbm_index.txt", 64, FailCase::bad_flag, 5, "   2"},
                      FailCase{"flag_neg", "cali_index.txt", 64, FailCase::bad_flag, 12, "  -1"}),
    [](const auto& info) { return info.param.name; });

// An input file that is an endless stream with no line end (here a link to
// /dev/zero) ends the run with error 64 naming the file and the line, after
// reading a bounded amount.
TEST(InputFiles, EndlessInputLineIsRejected) {
    InputSet in("endless");
    fs::remove(in.file("input_vec.txt"));
    fs::create_symlink("/dev/zero", in.file("input_vec.txt"));
    std::string console, diag;
    EXPECT_EQ(in.run(console, diag), 64);
    EXPECT_EQ(diag.find("\r\n"), diag.size() - 2) << diag;
    EXPECT_NE(diag.find("input_vec.txt"), std::string::npos) << diag;
    EXPECT_NE(diag.find("line 1"), std::string::npos) << diag;
}

// The built program itself: exit status, one diagnostic line, no file created.
TEST(Program, MissingFileExitStatus) {
    InputSet in("program");
    fs::remove(in.file("input_targ.txt"));
    const std::string cmd = std::string(OILGEM_BINARY) + " " + in.prefix() + " > /dev/null 2> " +
                            in.file("stderr.log").string();
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 29);
    EXPECT_FALSE(fs::exists(in.file("input_targ.txt")));
    EXPECT_NE(test_support::slurp(in.file("stderr.log")).find("input_targ.txt"), std::string::npos);
}

}  // namespace
}  // namespace oilgem
