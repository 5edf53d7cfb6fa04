/*
 * Drives the calibration. set_up_calibration copies the targets and counts the flagged slots.
 * run_calibration then lists those slots in cali_index, starts x from their current parameters,
 * optionally improves x with a short Nelder-Mead search on the sum of squared residuals, and
 * solves residuals = 0 with hybrd1. It re-evaluates at the solver's point, copies the derived slot
 * values into the parameters and ends with an evaluation that has nothing calibrated. Every
 * evaluation goes through the supplied ModelFn, so a caller can wrap it, for example to count
 * evaluations.
 */
#include "driver/calibration.hpp"

#include <cstdint>

#include "driver/setup.hpp"
#include "model/model.hpp"
#include "model/slots.hpp"
#include "numerics/hybrd.hpp"
#include "numerics/nelmin.hpp"
#include "textio/files.hpp"

namespace oilgem {

namespace {

constexpr double kNmStep = 0.01;       // initial simplex step of each coordinate
constexpr double kNmReqmin = 1e-8;     // stopping variance of the warm start
constexpr int kNmKonvge = 3;           // convergence-check period
constexpr int kNmKcount = 30;          // evaluation limit of the warm start
constexpr double kSolverTol = 1e-10;   // tolerance of the equation solver

// A calibrated slot must have a parameter to move: the food-share slot needs
// the utility switch (position 72) and the personal-tax slot the labour-tax
// switch (position 58) at 0 or 1.
void check_calibrated_slots(const State& s) {
    const auto& c = s.cal;
    for (int j = 1; j <= kNumSlots; ++j) {
        if (c.conds(j) == 1 && !slot_has_parameter(s, j)) {
            // Only two positions are ever named: the food-share slot reports position 72, and any
            // other slot reports position 58.
            const int pos = j == slot::poor_food_share ? 72 : 58;
            throw textio::FileError(textio::kErrConversion, textio::file_name(c.outdir, "input_vec.txt"),
                                    "position " + std::to_string(pos) + ": slot " + std::to_string(j) +
                                        " is calibrated but its switch is neither 0 nor 1");
        }
    }
}

// Calls the model with n = 0 and null x and residual pointers, so the evaluation gets neither
// calibrated values nor a residual buffer.
void final_evaluation(State& s, const ModelFn& model_fn) {
    s.cal.x.clear();
    s.cal.cali_index.clear();
    s.cal.califlag = 0;
    CALFUN(s, 0, 0, nullptr, nullptr, model_fn);
}

}  // namespace

void set_up_calibration(State& s) {
    auto& c = s.cal;
    // Slots after the first kTargets keep the target 0 set here.
    c.calidata.assign(kNumSlots, 0.0);
    for (int j = 1; j <= kTargets; ++j) c.calidata(j) = c.input_targ(j);
    s.out.line() << "govsurp0,humaid0" << s.par.govsurp0 << s.par.humaid0;
    c.ncal = 0;
    // ncal is the sum of the flags, which counts the flagged slots when every flag is 0 or 1.
    for (int j = 1; j <= kNumSlots; ++j) c.ncal += c.conds(j);
    s.out.line() << "conds" << c.conds.raw();
    s.out.line() << "ncal" << std::int32_t{c.ncal};
    set_slot_bounds(c);
}

// Each call is one full model evaluation: residuals 0.1 and -0.2 give 0.01 + 0.04 = 0.05.
double nm_objective(State& s, const std::vector<double>& x, const ModelFn& model_fn) {
    const int n = s.cal.ncal;
    std::vector<double> work(static_cast<std::size_t>(n));
    model_fn(s, n, x.data(), work.data());
    double sum = 0;
    for (int k = 0; k < n; ++k) sum = sum + work[static_cast<std::size_t>(k)] * work[static_cast<std::size_t>(k)];
    return sum;
}

void CALFUN(State& s, int /*m*/, int n, double* f, const double* x, const ModelFn& model_fn) {
    model_fn(s, n, x, f);
}

void run_calibration(State& s) { run_calibration(s, model); }

void run_calibration(State& s, const ModelFn& model_fn) {
    auto& c = s.cal;
    set_up_calibration(s);
    // With nothing flagged, the whole calibration is the final evaluation, and
    // check_calibrated_slots does not run.
    if (c.ncal == 0) {
        s.out.line() << "PAXUM the value of ps pa is" << s.pr.ps << s.pr.pa;
        final_evaluation(s, model_fn);
        return;
    }
    check_calibrated_slots(s);

    const int ncal = c.ncal;
    c.x.assign(ncal);
    c.cali_index.assign(ncal);
    c.fvec.assign(ncal);
    // cali_index lists the flagged slots in ascending order: flags at 27, 28, 30 and 32 give (27,
    // 28, 30, 32), and x(k) starts at the parameter of slot cali_index(k).
    for (int j = 1, k = 0; j <= kNumSlots; ++j) {
        if (c.conds(j) == 1) c.cali_index(++k) = j;
    }
    s.out.line() << "conds" << c.conds.raw();
    for (int k = 1; k <= ncal; ++k) c.x(k) = slot_parameter(s, c.cali_index(k));

    c.xpen.assign(ncal, 0.0);
    c.califlag = 0;
    s.out.line() << "heres the x and ncal" << c.x.raw() << std::int32_t{ncal};

    std::vector<double> nm_step(static_cast<std::size_t>(ncal), kNmStep);
    std::vector<double> nm_xmin(static_cast<std::size_t>(ncal));
    std::vector<double> x = c.x.raw();
    double f = nm_objective(s, x, model_fn);
    s.out.line() << "heres the x and the f" << x << f;

    // calimode comes from input_vec position 64. Mode 1 runs at most kNmKcount evaluations of
    // Nelder-Mead and hands its best point to the solver; any other value goes straight to the
    // solver.
    if (c.calimode == 1) {
        int icount = 0, numres = 0, ifault = 0;
        auto objective = [&](const std::vector<double>& point) { return nm_objective(s, point, model_fn); };
        nelmin(objective, ncal, x, nm_xmin, f, kNmReqmin, nm_step, kNmKonvge, kNmKcount, icount, numres, ifault);
        x = nm_xmin;
    }

    // The solver's status is not examined: x holds the point it returns.
    std::vector<double> fvec(static_cast<std::size_t>(ncal));
    int info = 0;
    auto residuals = [&](int n, const double* point, double* out) { model_fn(s, n, point, out); };
    hybrd1(residuals, ncal, x, fvec, kSolverTol, info);
    s.out.line() << "fslolve: the value calimodel(27:28) is" << c.calimodel(slot::services_market)
                 << c.calimodel(slot::food_market);

    // Evaluates once more at the returned x, so that c.fvec and the state belong to that point and
    // not to whatever point the solver evaluated last.
    model_fn(s, ncal, x.data(), fvec.data());
    for (int k = 1; k <= ncal; ++k) {
        c.x(k) = x[static_cast<std::size_t>(k - 1)];
        c.fvec(k) = fvec[static_cast<std::size_t>(k - 1)];
    }
    s.out.line() << "result of call of obkective is fcn" << c.fvec.raw();
    s.out.line() << "the number ncal is" << std::int32_t{ncal};
    s.out.line() << "the value of x is" << c.x.raw();
    s.out.line() << "the value calimodel(27:28) is" << c.calimodel(slot::services_market)
                 << c.calimodel(slot::food_market);

    // Copy-back: each slot keeps the value the model evaluation derived
    // from x (with its floors and caps), so the final evaluation and the
    // written-back vector report a point the solver actually evaluated.
    for (int k = 1; k <= ncal; ++k) {
        const int j = c.cali_index(k);
        slot_parameter(s, j) = slot_value(j, c.x(k));
    }
    s.out.line() << "the value of ps pa is" << s.pr.ps << s.pr.pa;

    // With fvec emptied, penalties zeroed and ncal 0, the last evaluation is uncalibrated at the
    // copied-back parameters; the lines after it print an empty result to match.
    c.fvec.clear();
    c.xpen.fill(0.0);
    c.ncal = 0;
    final_evaluation(s, model_fn);
    s.out.line() << "the value calimodel(27:28) is" << c.calimodel(slot::services_market)
                 << c.calimodel(slot::food_market);
    s.out.line() << "result of call of objective is fcn";
    s.out.line() << "the number ncal is" << std::int32_t{0};
    s.out.line() << "the value of x is";
}

}  // namespace oilgem
