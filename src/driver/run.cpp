/*
 * Drives one run in a fixed order: start_up reads the command line and input files and decodes the
 * parameter vector, then run_calibration runs, then the result files are written. Any
 * textio::FileError thrown along the way is caught in run_program, which prints one diagnostic
 * line and returns the error's number as the exit status.
 */
#include "driver/run.hpp"

#include <string>

#include "driver/calibration.hpp"
#include "driver/memory.hpp"
#include "driver/paramvec.hpp"
#include "driver/results.hpp"
#include "driver/setup.hpp"
#include "textio/files.hpp"

namespace oilgem {

namespace {

// The one diagnostic line of a failed file operation; the error's message
// gives its number and the file's name.
std::string diagnostic_line(const textio::FileError& e) { return std::string("oilgem: ") + e.what() + "\r\n"; }

void run_sequence(int argc, const char* const* argv, State& s) {
    start_up(s, argc, argv);
    run_calibration(s);
    write_result_files(s);
}

}  // namespace

void start_up(State& s, int argc, const char* const* argv) {
    keep_freed_work_memory();
    take_path_prefix(s, argc, argv);
    remove_completion_marker(s);
    allocate_fixed_arrays(s);
    read_input_files(s);
    decode_parameters(s);
}

int run_program(int argc, const char* const* argv, State& s, std::ostream& diagnostics) {
    try {
        run_sequence(argc, argv, s);
    } catch (const textio::FileError& e) {
        // The console is flushed whichever way the run ends, before the diagnostic line on
        // failure.
        s.out.flush();
        diagnostics << diagnostic_line(e);
        diagnostics.flush();
        return e.code();
    }
    s.out.flush();
    return 0;
}

}  // namespace oilgem
