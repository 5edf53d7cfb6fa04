// Run configuration, model parameters and prices: the records decoded from
// the four input files and overwritten by the calibration.
#pragma once

#include <array>
#include <string>

#include "state/arrays.hpp"
#include "state/slots.hpp"

namespace oilgem {

// Run configuration and calibration vectors.
struct calibvecs {
    std::string outdir;       // path prefix (at most 100 characters)
    int outdir_status = 1;    // 0 whole, -1 cut to 100 characters, 1 absent
    IVec cali_flags{26};      // calibration flags, slots 1-26
    IVec eqbm_flags{11};      // equilibrium-condition flags, slots 27-37
    IVec conds{37};           // 1 = slot calibrated by the outer solver
    IVec conds_alt{37};       // 1 = slot solved inside the model evaluation
    Vec input_vec;            // the 112-value parameter vector
    Vec input_targ{26};       // target moments 1-26
    Vec calidata;             // targets by slot (37)
    Vec calimodel;            // model moments by slot (37)
    int ncal = 0;             // number of calibrated slots
    int calimode = 0;         // 1 = Nelder-Mead warm start
    int califlag = 0;         // 1 = unit-interval mode (never set by the driver)
    Vec x, fvec, xpen;        // calibration vector, residuals, penalties (ncal)
    IVec cali_index;          // calibrated slot numbers, ascending (ncal)
    Vec calilow{37}, calihigh{37};  // bounds of the unit-interval mode
};

// Statutory and effective tax rates, compliance gaps, progressive schedule.
struct taxset {
    double taua_stat = 0, taum_stat = 0, tau3_stat = 0, tau4_stat = 0;
    double taui_stat = 0, tauw_stat = 0, tau7_stat = 0, tau8_stat = 0;
    Vec taxgap{8};
    double taua = 0, taum = 0, tau3 = 0, tau4 = 0, taui = 0, tauw = 0, tau7 = 0, tau8 = 0;
    int progtax = 1;          // 0 flat labour-income tax, 1 progressive schedule
    double lamprog = 0.95, lamprog0 = 0.95;
    double tauprog = 0.1, tauprog0 = 0.1;
    int adjust_progtax = 0;
    double ProgtaxSig = 0, progtaxmu = 0, ProgTaxMean = 0;
    double ptgap = 0;         // progressive-tax gap (calibration slot 14)
    double oldlamprog = 0;
};

// Transfer policy and levels.
struct trfset {
    double UTRANSF = 0;
    double tr = 0, tu = 0, tf = 0;  // rural workers, all others, large farms
    double transfer_rate = 0;       // cut rate for odd indices
    int tr_type = 0;                // 1 universal, 2 means-tested, 3 phase-in/flat/phase-out
    double tr_phasein = 0, tr_flat = 0, tr_phaseout = 0;
};

// Oil sector: parameters and the results of each evaluation.
struct oilset {
    double KSHO = 0, AO = 0, oilgovshare = 0, RSO = 0, OPO = 0, PRO = 0;
    double APO = 0;                 // price-weighted productivity AO*PRO
    double LSTARO = 0, KSTARO = 0, YSTARO = 0;
};

// Public service and public manufacturing enterprises.
struct pubset {
    int ipub = 0;
    double apub = 0, alppub = 0, zetapub = 0, deltapub = 0;
    int ipubm = 0;
    double apubm = 0, alppubm = 0, zetapubm = 0, deltapubm = 0;
};

// Infrastructure and its productivity gains (farming, services, manufacturing).
struct infraset {
    Vec infrastructure{3};
    Vec infragain{3};
    Vec infrainv{3};
    double infrainv_y = 0, deltainfra = 0, infrak_y = 0, infra_inv = 0;
};

// Model parameters decoded from the parameter vector.
struct modparams {
    double muu = 0, mur = 0, muf = 0;
    double abar = 0, gammas = 0, gammam = 0;
    double sigut = 1.1;
    int nonhom = 0;                 // 1 Stone-Geary closed form, else utility table
    double sigmar = 0, sigmau = 0;
    double rho_r = 0.915, rho_u = 0.915;
    double beta = 0.96;
    double za = 1.0, zs = 1.0, zm = 0, z = 0;
    double zcut_agro = 0, lowz_cut = 0;
    double edupol_u = 0, edupol_r = 0, educ_cost_r = 0, educ_cost_u = 0;
    double GovdebtToGDP = 0, gshare_svc = 0;
    double humanline = 0, povfrac = 0;
    double govsurp0 = 0, humaid0 = 0, targettype = 0;
    double food_elast = 0, ivec75 = 0, ivec76 = 0;
    int ifoodimp = 0;
    double eqv53 = 0, eqv54 = 0, eqv56 = 0;
    int targagggini = 0, targaggkshr = 0, semiopen_economy = 0;
    int ivec_int85 = 0, ivec_int57 = 0;
    double ivec86 = 0;
    Vec ivec_pair{2};
    Vec ivec_nine{9};
    double ivec73 = 0, ivec87 = 0, ivec88 = 0, ivec90 = 0;
    double wimplied = 1.0;          // implied formal wage, fixed for the run

    taxset tax;
    trfset trf;
    oilset oil;
    pubset pub;
    infraset infra;
};

// Goods and factor prices; the price of manufactures is the constant 1.
struct prices {
    double ps = 0, pa = 0, w = 0, wf = 0, re = 0, erate = 0;
};
constexpr double pm = 1.0;

}  // namespace oilgem
