// The 112-value parameter vector: one table of its positions, read by the
// decoding into the parameter records and by the write-back of the
// calibrated parameters for input_vec_out.txt.
#pragma once

#include <array>
#include <optional>

#include "driver/setup.hpp"
#include "state/state.hpp"

namespace oilgem {

// How a position is read: a real stored as it stands (or capped), a switch
// truncated toward zero to a 32-bit integer, or a real whose value as read
// is also kept in a twin field, from which the write-back takes it.
enum class ParamKind { real, switch_, copy };

using RealField = double& (*)(State&);
using SwitchField = int& (*)(State&);

// One position of the parameter vector.
struct ParamPosition {
    int pos;                     // 1-based position in input_vec
    const char* field;           // the field it sets, as its path in the state
    ParamKind kind;
    RealField real = nullptr;    // the field of a real or copy position
    SwitchField sw = nullptr;    // the field of a switch position
    RealField as_read = nullptr; // copy: the twin holding the value as read
    std::optional<double> cap{}; // real: stored as min(v, cap), a NaN taking the cap
    // Written back in place of the field itself (undoing a read transform).
    double (*written_back)(const State&) = nullptr;
    // A decoding step that follows this position (derived values, checks,
    // console lines), and a console line that precedes its write-back.
    void (*after_decode)(State&) = nullptr;
    void (*before_write_back)(State&) = nullptr;

    constexpr ParamPosition capped(double c) const { auto r = *this; r.cap = c; return r; }
    constexpr ParamPosition writes_back(double (*f)(const State&)) const {
        auto r = *this;
        r.written_back = f;
        return r;
    }
    constexpr ParamPosition then(void (*step)(State&)) const { auto r = *this; r.after_decode = step; return r; }
    constexpr ParamPosition announced(void (*line)(State&)) const {
        auto r = *this;
        r.before_write_back = line;
        return r;
    }
};

// The positions 1 to 112 in file order.
const std::array<ParamPosition, kInputVecLength>& parameter_table();

// Decodes cal.input_vec into the parameter records and prices, derives the
// effective tax rates, infrastructure gains and scaled productivities,
// applies the flag fix-ups and prints the decoding lines. A switch that
// cannot be truncated to a 32-bit integer, a utility switch other than 0
// or 1, or a curvature of exactly 1 in the numerical utility is rejected
// with textio::FileError (64) naming its position.
void decode_parameters(State& s);

// Rewrites all 112 elements of cal.input_vec from the records, undoing the
// read transforms, and prints its two lines.
void write_back_parameters(State& s);

}  // namespace oilgem
