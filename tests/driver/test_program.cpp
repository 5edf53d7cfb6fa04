// The built program end to end on small input sets: its whole console
// output, its six result files and the ten household and distribution files
// of the final evaluation against reviewed golden copies.
//
// Golden copies live in tests/data/<case>/golden/. After a reviewed change
// of the output, regenerate them with OILGEM_UPDATE_GOLDEN=1 and review the
// difference line by line before committing it. A run in that mode writes
// the copies and then fails, so that it can never pass for a comparison.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/driver_support.hpp"

namespace fs = std::filesystem;
using oilgem::test_support::ScratchDir;
using oilgem::test_support::slurp;

namespace {

const std::vector<std::string> kResultFiles = {
    "match.txt",          "input_vec_out.txt",  "fortran_done.txt",        "allstats.txt",
    "summary.txt",        "gdp_account.txt",
    // written at every evaluation; they hold the final evaluation's content
    "rural_decrules.txt", "urban_decrules.txt", "urban_decrules_long.txt", "rural_decrules_long.txt",
    "pdf_foodcons_u.txt", "pdf_foodcons_r.txt", "pdf_foodcons.txt",        "pdf_oddcapital.txt",
    "DistCa.txt",         "DistC.txt"};

void spit(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// The four input files of a scenario, copied from `from` into `to`.
void copy_inputs(const fs::path& from, const fs::path& to) {
    for (const char* f : {"cali_index.txt", "eqbm_index.txt", "input_vec.txt", "input_targ.txt"}) {
        fs::copy_file(from / f, to / f);
    }
}

// Runs the program from the folder `cwd` with the path prefix `prefix`,
// its console going to `console`; returns std::system's status.
int run_oilgem(const fs::path& cwd, const std::string& prefix, const fs::path& console) {
    const std::string cmd =
        "cd " + cwd.string() + " && " + std::string(OILGEM_BINARY) + " " + prefix + " > " + console.string();
    return std::system(cmd.c_str());
}

// First differing line of two texts, for a readable failure.
std::string first_difference(const std::string& want, const std::string& got) {
    std::size_t a = 0, b = 0;
    for (int line = 1;; ++line) {
        const std::size_t ea = want.find('\n', a), eb = got.find('\n', b);
        const std::string la = want.substr(a, ea == std::string::npos ? std::string::npos : ea - a);
        const std::string lb = got.substr(b, eb == std::string::npos ? std::string::npos : eb - b);
        if (la != lb) return "line " + std::to_string(line) + ":\n  golden: " + la + "\n  actual: " + lb;
        if (ea == std::string::npos || eb == std::string::npos) return "length differs";
        a = ea + 1;
        b = eb + 1;
    }
}

class Program : public ::testing::TestWithParam<std::string> {};

TEST_P(Program, MatchesGoldenCopies) {
    const std::string name = GetParam();
    const fs::path data = fs::path(OILGEM_TEST_DATA) / name;
    // The program runs from a scratch folder with the case's name as its
    // prefix, so the prefix printed on the console is the same on every run.
    const ScratchDir scratch("program_" + name);
    const fs::path& base = scratch.path();
    const fs::path run = base / name;
    fs::create_directories(run);
    copy_inputs(data, run);
    // A marker of an earlier run must be gone before the new run ends.
    spit(run / "fortran_done.txt", "stale\r\n");

    const int rc = run_oilgem(base, name + "/", run / "console.out");
    ASSERT_TRUE(WIFEXITED(rc));
    ASSERT_EQ(WEXITSTATUS(rc), 0);

    std::vector<std::pair<std::string, std::string>> outputs = {{"console.txt", slurp(run / "console.out")}};
    for (const auto& f : kResultFiles) outputs.emplace_back(f, slurp(run / f));

    const fs::path golden = data / "golden";
    if (std::getenv("OILGEM_UPDATE_GOLDEN") != nullptr) {
        fs::create_directories(golden);
        for (const auto& [f, text] : outputs) spit(golden / f, text);
        FAIL() << "OILGEM_UPDATE_GOLDEN is set: golden copies of " << name
               << " rewritten, nothing compared; review the difference and run again without it";
    }
    for (const auto& [f, text] : outputs) {
        ASSERT_TRUE(fs::exists(golden / f)) << "no golden copy of " << f;
        const std::string want = slurp(golden / f);
        EXPECT_TRUE(want == text) << name << "/" << f << " differs at " << first_difference(want, text);
    }
}

// The shipped calibration example converges: the four market-clearing
// conditions it flags (slots 27, 28, 30 and 32), between 0.08 and 0.57 away
// from clearing at the baseline's values, end within 1e-8 of their targets
// in match.txt.
TEST(CalibrationExample, ClearsTheFourFlaggedMarkets) {
    const fs::path example = fs::path(OILGEM_SOURCE_DIR) / "examples/calibration";
    const ScratchDir scratch("calibration_example");
    const fs::path run = scratch.path();
    copy_inputs(example, run);
    const int rc = run_oilgem(run, run.string() + "/", run / "console.out");
    ASSERT_TRUE(WIFEXITED(rc));
    ASSERT_EQ(WEXITSTATUS(rc), 0);
    ASSERT_TRUE(fs::exists(run / "fortran_done.txt"));

    std::ifstream match(run / "match.txt", std::ios::binary);
    std::vector<std::pair<double, double>> rows;  // (target, model) per slot
    for (double target, model; match >> target >> model;) rows.emplace_back(target, model);
    ASSERT_EQ(rows.size(), 37u);
    for (int slot : {27, 28, 30, 32}) {
        const auto& [target, model] = rows[static_cast<std::size_t>(slot - 1)];
        EXPECT_NEAR(model, target, 1e-8) << "slot " << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Program,
                         ::testing::Values("noflag", "one_slot", "several_slots", "warm_start", "progtax_slot14"));

}  // namespace
