// Start-up of a benchmark scenario: a scratch folder holding the shipped
// baseline inputs, read and decoded as the program's start-up does.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include <unistd.h>

#include "driver/run.hpp"
#include "state/state.hpp"

namespace oilgem::bench {

// A scratch folder of this benchmark process: named after the benchmark and
// the process, so that runs at the same time (two build trees, the smoke
// tests of two test lanes) never share one.
inline std::filesystem::path scratch_folder(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("oilgem_" + name + "_" + std::to_string(::getpid()));
}

// Copies the named baseline input files into `dir` (emptied first); the
// caller may add the others before start_up.
inline void fresh_scenario_folder(const std::filesystem::path& dir, std::initializer_list<const char*> inputs) {
    namespace fs = std::filesystem;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* f : inputs) fs::copy_file(fs::path(OILGEM_SOURCE_DIR) / "examples/baseline" / f, dir / f);
}

// The program's own start-up with `dir` as the path prefix.
inline void start_up(State& s, const std::filesystem::path& dir) {
    const std::string prefix = dir.string() + "/";
    const char* argv[] = {"oilgem", prefix.c_str()};
    oilgem::start_up(s, 2, argv);
}

}  // namespace oilgem::bench
