/*
 * Prepares a run: the path prefix from the first argument, the fixed-size arrays, and the four
 * input files named under that prefix. The two flag files are merged by form_slot_flags into
 * conds, and the inner-solved slots are moved to conds_alt. The parameter vector and the targets
 * are read as reals. read_input_files needs take_path_prefix to have set cal.outdir first.
 */
#include "driver/setup.hpp"

#include <array>
#include <cstdint>
#include <string>

#include "model/slots.hpp"
#include "textio/files.hpp"

namespace oilgem {

namespace {

// Slots whose target the model evaluation hits by an inner solve (root
// search or update loop) rather than through the outer equation solver.
constexpr std::array<int, 14> kInnerSolvedSlots = {
    slot::rural_gini,
    slot::urban_gini,
    slot::manufacturing,
    slot::public_services,
    slot::public_capital_profit,
    slot::public_manufacturing,
    slot::public_manufacturing_wages,
    slot::aid,
    slot::poverty_rate,
    slot::food_imports,
    slot::food_exports,
    slot::formal_wage,
    slot::aid_baseline,
    slot::aid_recipients_baseline,
};

// Reads n flags, one per line, and rejects anything but 0 or 1: a flag is
// summed to count the calibrated slots, so another value would corrupt the
// count.
void read_flags(const std::string& path, IVec& flags, int n) {
    textio::InputFile in(path);
    const auto values = in.read_ints({textio::ints(1, 4)}, n);
    for (int i = 1; i <= n; ++i) {
        // values is indexed from 0, while flags is indexed from 1.
        const auto v = values[static_cast<std::size_t>(i - 1)];
        if (v != 0 && v != 1) {
            throw textio::FileError(textio::kErrConversion, path,
                                    "line " + std::to_string(i) + ": flag " + std::to_string(v) +
                                        " is neither 0 nor 1");
        }
        // The narrowing cast cannot lose anything here, since v is 0 or 1.
        flags(i) = static_cast<int>(v);
    }
}

void read_reals(const std::string& path, Vec& values, int n) {
    textio::InputFile in(path);
    // The vector's storage is replaced by the n values read.
    values.raw() = in.read_reals({textio::reals(1, 14, 9)}, n);
}

}  // namespace

void take_path_prefix(State& s, int argc, const char* const* argv) {
    auto& c = s.cal;
    // outdir_status records the case: 1 when there is no argument (the prefix is empty), 0 when
    // the argument is taken whole, and -1 when it was cut to its first kPrefixLength characters.
    if (argc < 2 || argv[1] == nullptr) {
        c.outdir.clear();
        c.outdir_status = 1;
    } else {
        std::string arg = argv[1];
        if (arg.size() > textio::kPrefixLength) {
            c.outdir = arg.substr(0, textio::kPrefixLength);
            c.outdir_status = -1;
        } else {
            c.outdir = arg;
            c.outdir_status = 0;
        }
    }
    s.out.line() << "incline command status" << std::int32_t{c.outdir_status};
    s.out.line() << "inline command" << textio::path_prefix(c.outdir);
}

void allocate_fixed_arrays(State& s) {
    s.grids.agrid24.assign(24);
    s.grids.xk2pts.assign(200);
    s.inc.xzptsu.assign(11);
    s.inc.xzptsr.assign(11);
    s.inc.piu.assign(11);
    s.inc.pir.assign(11);
    s.inc.lzgrid.assign(11);
    s.inc.xzptsue.assign(11);
    s.inc.lmu.assign(11);
    s.inc.lmr.assign(11);
    s.inc.Pu.assign(11, 11);
    s.inc.Pr.assign(11, 11);
}

void form_slot_flags(State& s) {
    auto& c = s.cal;
    // The calibration flags fill positions 1 to 26 and the equilibrium flags fill 27 to 37; any
    // later slot stays 0.
    c.conds.assign(kNumSlots, 0);
    for (int j = 1; j <= kCaliFlags; ++j) c.conds(j) = c.cali_flags(j);
    for (int i = 1; i <= kEqbmFlags; ++i) c.conds(kCaliFlags + i) = c.eqbm_flags(i);
    c.conds_alt.assign(kNumSlots, 0);
    // Each listed slot keeps its flag only in conds_alt and is cleared in conds, so the outer
    // solver never counts it. For example, a rural_gini flag of 1 gives conds 0 and conds_alt 1.
    // Slots not listed keep conds_alt at 0.
    for (int j : kInnerSolvedSlots) {
        c.conds_alt(j) = c.conds(j);
        c.conds(j) = 0;
    }
}

void read_input_files(State& s) {
    auto& c = s.cal;
    read_flags(textio::file_name(c.outdir, "cali_index.txt"), c.cali_flags, kCaliFlags);
    read_flags(textio::file_name(c.outdir, "eqbm_index.txt"), c.eqbm_flags, kEqbmFlags);

    // This must follow both flag reads, since it copies cali_flags and eqbm_flags.
    form_slot_flags(s);
    s.out.line() << "conds" << c.conds.raw();
    s.out.line() << "conds_alt" << c.conds_alt.raw();

    c.calimodel.assign(kNumSlots);
    s.out.line() << "length of input is" << std::int32_t{kInputVecLength};

    read_reals(textio::file_name(c.outdir, "input_vec.txt"), c.input_vec, kInputVecLength);
    read_reals(textio::file_name(c.outdir, "input_targ.txt"), c.input_targ, kTargets);

    // The flag lines are printed a second time, after the two real-valued files have been read.
    s.out.line() << "conds" << c.conds.raw();
    s.out.line() << "conds_alt" << c.conds_alt.raw();
    s.out.line() << "input_vec" << c.input_vec.raw();
    s.out.line() << "input_targ" << c.input_targ.raw();
}

}  // namespace oilgem
