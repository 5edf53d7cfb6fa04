#include "model/model.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/accounts.hpp"
#include "model/gdp.hpp"
#include "model/household_phase.hpp"
#include "model/income_loop.hpp"
#include "model/inequality.hpp"
#include "model/moments.hpp"
#include "model/sectors.hpp"
#include "model/slots.hpp"
#include "report/writestats.hpp"
#include "textio/fixed.hpp"

namespace oilgem {

namespace {

const std::string kEquals(30, '=');
const std::string kDashes35(35, '-');
const std::string kDashes38(38, '-');
const std::string kDashes47(47, '-');

double clamp_unit(double t) {
    if (!(t > 0.0)) return 0.0;  // a NaN clamps to 0
    return t < 1.0 ? t : 1.0;
}

// Unit-interval mode: record the excess over [0, 1], clamp, then map the
// coordinates through the slots' bounds.
void map_unit_interval(State& s, Vec& xcopy, int n) {
    auto& c = s.cal;
    for (int k = 1; k <= n; ++k) c.xpen(k) = xcopy(k) - clamp_unit(xcopy(k));
    for (int k = 1; k <= n; ++k) xcopy(k) = clamp_unit(xcopy(k));
    s.out.line() << "cali_indx" << c.cali_index.raw();
    Vec mapped(n);
    cali_indx(s, mapped, xcopy, c.cali_index, n, 1);
    for (int k = 1; k <= n; ++k) xcopy(k) = mapped(k);
}

void unpack_calibration_vector(State& s, Vec& xcopy, const double* x, int n) {
    auto& c = s.cal;
    for (int k = 1; k <= n; ++k) xcopy(k) = x[k - 1];
    if (c.califlag == 1) {
        map_unit_interval(s, xcopy, n);
    } else {
        c.xpen.fill(0.0);
    }
    s.out.line() << kEquals;
    s.out.line() << " HI THIS IS THE NEW VALUE OF X, EMPTY? " << std::vector<double>(x, x + n);
    s.out.line() << " HI THIS IS THE TRANSFORMED" << xcopy.raw();
    s.out.line() << " HI THIS IS NCAL,np" << std::int32_t{c.ncal} << std::int32_t{n};
    s.out.line() << kEquals;

    // Slots in ascending order: where two slots set one parameter (8 and
    // 32 both set beta), the later one wins.
    for (int i = 1; i <= c.ncal; ++i) unpack_slot(s, c.cali_index(i), xcopy(i));

    s.out.line() << " EQBM VARIABLES" << "PS,PS,W,WF,RE,BETA" << s.pr.ps << s.pr.ps << s.pr.w << s.pr.wf << s.pr.re
                 << s.par.beta;
    s.out.line() << kEquals;
}

void print_always_lines(State& s) {
    const auto& p = s.par;
    s.out.line() << "TRYING TO CALIBRATE HOW ARE MY DUMMIES?";
    s.out.line() << std::int32_t{p.targagggini} << std::int32_t{p.targaggkshr};
    s.out.write_raw(textio::format_fixed({textio::reals(2, 12, 6)}, {p.sigmar, p.sigmau}));
    s.out.write_raw(textio::format_fixed({textio::reals(2, 12, 6)}, {p.rho_r, p.rho_u}));
    s.out.line() << "AND THE CALI INDEX" << s.cal.cali_index.raw();
    for (int i = 0; i < 3; ++i) s.out.line() << kDashes38;
    s.out.line() << "transfer type" << std::int32_t{p.trf.tr_type};
    s.out.line() << "target type" << p.targettype;
    for (int i = 0; i < 3; ++i) s.out.line() << kDashes38;
}

// Residual of each calibrated slot: target minus moment, scaled by the
// clamping penalty; a NaN moment gives target + 10000 x. The slots of the
// inner solves (aid to formal wage) print their values and subtract the excess of the
// mapped value over the caller's.
void form_residuals(State& s, const Vec& xcopy, const double* x, double* fvec) {
    const auto& c = s.cal;
    for (int i = 1; i <= c.ncal; ++i) {
        const int j = c.cali_index(i);
        double f;
        if (!std::isnan(c.calimodel(j))) {
            f = (c.calidata(j) - c.calimodel(j)) * (1 + 1000 * std::fabs(c.xpen(i)));
        } else {
            f = c.calidata(j) + 10000 * x[i - 1];
        }
        if (j >= slot::aid && j <= slot::formal_wage) {
            s.out.line() << kDashes35;
            s.out.line() << kDashes35;
            s.out.line() << "X(i)" << xcopy(i);
            s.out.line() << "inx(i)" << x[i - 1];
            s.out.line() << kDashes35;
            s.out.line() << kDashes35;
            const double excess = xcopy(i) - x[i - 1];
            f = f - 100 * (excess > 0 ? excess : 0.0);  // a NaN difference counts as 0
        }
        fvec[i - 1] = f;
    }
}

void print_closing_lines(State& s, const Vec& xcopy, int n, const double* fvec) {
    const auto& c = s.cal;
    s.out.line() << kDashes47;
    s.out.line() << "CALIDATA(25 27)" << c.calidata(slot::food_imports) << c.calidata(slot::services_market);
    s.out.line() << "CALIMODEL(25 27)" << c.calimodel(slot::food_imports) << c.calimodel(slot::services_market);
    if (c.ncal > 0) {
        s.out.line() << "X" << xcopy.raw();
        s.out.line() << "HERE IS THE NEW FVEC" << std::vector<double>(fvec, fvec + n);
    }
    s.out.line() << kDashes47;
    s.out.line() << "now writing allstats";
}

// The evaluation's tables exist for this evaluation only.
// The scalars beside them (Ginis, transfers, outputs) keep their values
// until the next evaluation rewrites them.
void release_evaluation_arrays(State& s) {
    s.sinc = stateinc{};
    s.pool.aggfc.clear();
    s.pool.aggfca.clear();
    s.pool.aggfk3.clear();
    s.tabs = hhtables{};
}

}  // namespace

void evaluate_economy(State& s) {
    income_loop_phase(s);
    household_phase(s);
    oil_and_public_sectors(s);
    formal_urban_block(s);
    public_enterprise_accounts(s);
    oil_summary_lines(s);
    national_accounts(s);
    inequality_poverty_aid(s);
    gdp_three_ways(s);
    model_moments(s);
}

void model(State& s, int n, const double* x, double* fvec) {
    model_frame(s, n, x, fvec, evaluate_economy, writestats);
}

void model_frame(State& s, int n, const double* x, double* fvec, const EconomyPhases& phases,
                 const EconomyPhases& report) {
    Vec xcopy(n > 0 ? n : 0);
    if (s.cal.ncal > 0) unpack_calibration_vector(s, xcopy, x, n);
    print_always_lines(s);

    phases(s);

    if (s.cal.ncal > 0) form_residuals(s, xcopy, x, fvec);
    print_closing_lines(s, xcopy, n, fvec);
    report(s);
    s.out.line() << "done writing allstats now deallocate";
    release_evaluation_arrays(s);
    s.out.line() << "done deallocate";
}

}  // namespace oilgem
