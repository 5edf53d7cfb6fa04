/*
 * Maps the 112 positions of input_vec onto model parameters through a single table, kTable, kept
 * in position order. decode_parameters first stores each position into its field and then runs
 * that entry's hook, so a hook sees every position up to its own. A switch is truncated to an int,
 * a copy position also fills a twin that keeps the value as read, and a capped position is
 * limited. finish_decoding runs after position 112 and applies the transforms that need the whole
 * vector. write_back_parameters rebuilds input_vec from the current state, and per-entry functions
 * undo the read transforms where the code can.
 */
#include "driver/paramvec.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "numerics/clamp.hpp"
#include "textio/files.hpp"

namespace oilgem {

namespace {

std::string input_vec_path(const State& s) { return textio::file_name(s.cal.outdir, "input_vec.txt"); }

// Each rejection in this file is a conversion error against input_vec.txt in the output folder,
// naming the position and the reason.
[[noreturn]] void reject(const State& s, int pos, const std::string& why) {
    throw textio::FileError(textio::kErrConversion, input_vec_path(s),
                            "position " + std::to_string(pos) + ": " + why);
}

// A switch travels as a real and is truncated toward zero; a value that has
// no 32-bit truncation is rejected rather than truncated.
int decode_switch(const State& s, int pos) {
    const double v = s.cal.input_vec(pos);
    // The bounds are exclusive: 2147483647.9 truncates to 2147483647 and -2147483648.9 to
    // -2147483648, while 2147483648.0, infinities and NaN are rejected. Inside the range, 1.9
    // becomes 1 and -0.5 becomes 0.
    if (!std::isfinite(v) || !(v > -2147483649.0 && v < 2147483648.0)) {
        reject(s, pos, "switch value is not a 32-bit integer");
    }
    return static_cast<int>(std::trunc(v));
}

// ---- Decoding steps, each run right after the position it follows ----

void form_effective_tax_rates(State& s) {
    // Each effective rate is its statutory rate times one minus its gap: statutory 0.2 with gap
    // 0.25 gives 0.15. This runs after position 18, once rates 3-10 and gaps 11-18 are all read.
    auto& t = s.par.tax;
    t.taua = t.taua_stat * (1 - t.taxgap(1));
    t.taum = t.taum_stat * (1 - t.taxgap(2));
    t.tau3 = t.tau3_stat * (1 - t.taxgap(3));
    t.tau4 = t.tau4_stat * (1 - t.taxgap(4));
    t.taui = t.taui_stat * (1 - t.taxgap(5));
    t.tauw = t.tauw_stat * (1 - t.taxgap(6));
    t.tau7 = t.tau7_stat * (1 - t.taxgap(7));
    t.tau8 = t.tau8_stat * (1 - t.taxgap(8));
}

void print_infrastructure(State& s) {
    s.out.line() << "here is the infrastructure" << s.par.infra.infrastructure.raw();
}

// Infrastructure raises productivity only when some input is positive.
void form_infrastructure_gains(State& s) {
    auto& in = s.par.infra;
    bool any_positive = false;
    for (int i = 1; i <= 3; ++i) {
        if (in.infrastructure(i) > 0) any_positive = true;  // a NaN never compares greater
    }
    // The gains printed here are the values from before this update. Once any input is positive,
    // every gain becomes 1 plus its input, nonpositive ones included: inputs (0.2, 0, -0.1) give
    // gains (1.2, 1, 0.9).
    if (any_positive) {
        s.out.line() << "infragain (factor): agro serv manu" << in.infragain.raw();
        for (int i = 1; i <= 3; ++i) in.infragain(i) = 1 + in.infrastructure(i);
    } else {
        for (int i = 1; i <= 3; ++i) in.infragain(i) = 1.0;
    }
}

void print_wages(State& s) { s.out.line() << "and the wages are" << s.pr.w << s.pr.wf; }

void print_first_prices(State& s) {
    // Runs after position 56, so beta shows the value read at position 51, which position 59 later
    // replaces.
    s.out.line() << "first beta" << s.par.beta;
    s.out.line() << "erate" << s.pr.erate;
    s.out.line() << "re" << s.pr.re;
    s.out.line() << "UTRANSF IS" << s.par.trf.UTRANSF;
}

void print_beta(State& s) { s.out.line() << "beta" << s.par.beta; }

void print_progressive_tax(State& s) {
    const auto& t = s.par.tax;
    s.out.line() << "progtax" << std::int32_t{t.progtax};
    s.out.line() << "adjust_progtax" << std::int32_t{t.adjust_progtax};
    s.out.line() << "ProgtaxSig" << t.ProgtaxSig;
    s.out.line() << "progtaxmu" << t.progtaxmu;
}

// Printed before their positions are decoded, so they show the defaults.
void print_apub(State& s) { s.out.line() << "apub" << s.par.pub.apub; }
void print_deltapub(State& s) { s.out.line() << "deltapub" << s.par.pub.deltapub; }

// The closed-form utility (1) and the utility table (0) are the only forms;
// with the table form position 22 is the curvature, and the food term
// divides by 1 - sigut.
void check_utility_form(State& s) {
    const auto& p = s.par;
    // The curvature check belongs here because finish_decoding later sets sigut = abar when nonhom
    // is 0.
    if (p.nonhom != 0 && p.nonhom != 1) reject(s, 72, "nonhom must be 0 or 1");
    if (p.nonhom == 0 && p.abar == 1.0) reject(s, 22, "sigut = 1 with nonhom = 0 (position 72)");
    s.out.line() << "nonhom" << std::int32_t{p.nonhom};
}

void print_oil_values(State& s) {
    const auto& o = s.par.oil;
    s.out.line() << "OIL SECTOR VALUES" << o.KSHO << o.AO << o.oilgovshare << o.RSO << o.OPO << o.PRO;
}

void print_education(State& s) {
    const auto& p = s.par;
    s.out.line() << "EDUCATIONAL COST RURAL AND URBAN " << p.educ_cost_r << p.educ_cost_u;
    s.out.line() << "EDUCATIONAL POLICY RURAL AND URBAN " << p.edupol_u << p.edupol_r;
}

void print_target_switches(State& s) {
    const auto& p = s.par;
    s.out.line() << "targagggini, targaggkshr, semiopen_economy" << std::int32_t{p.targagggini}
                 << std::int32_t{p.targaggkshr} << std::int32_t{p.semiopen_economy};
}

void print_productivities(State& s, const char* label) {
    const auto& p = s.par;
    s.out.line() << label << p.za << p.z << p.zs << p.pub.apub << p.zm << p.oil.AO << p.pub.apubm;
}

// Agriculture (za, z) takes gain 1 and the cut zcut_agro, services (zs, apub) take gain 2, and
// manufacturing and oil (zm, AO, apubm) take gain 3. For example, z = 1.3 with gain 1.2 and cut
// 0.1 gives 1.3 * 1.2 * 0.9 = 1.404. It is called only from finish_decoding, after position 111 is
// read.
void scale_productivities(modparams& p) {
    const auto& g = p.infra.infragain;
    p.za = p.za * g(1) * (1 - p.zcut_agro);
    p.z = p.z * g(1) * (1 - p.zcut_agro);
    p.zs = p.zs * g(2);
    p.pub.apub = p.pub.apub * g(2);
    p.zm = p.zm * g(3);
    p.oil.AO = p.oil.AO * g(3);
    p.pub.apubm = p.pub.apubm * g(3);
}

void print_transfer_schedule(State& s) {
    const auto& t = s.par.trf;
    s.out.line() << "tr_type,tr_phasein,tr_flat,tr_phaseout" << std::int32_t{t.tr_type} << t.tr_phasein << t.tr_flat
                 << t.tr_phaseout;
}

const char* const kHyphens = "-----------------------------------------------------";

// Flag fix-ups: one economy-wide Gini target returns the rural Gini slot to
// the outer solver and drops the urban one; one economy-wide capital-share
// target drops the urban capital-share slot.
void fix_up_slot_flags(State& s) {
    auto& c = s.cal;
    // With targagggini = 1, the rural Gini flag takes its alternate value and both urban Gini
    // flags are cleared, so run_calibration never lists the urban Gini slot.
    if (s.par.targagggini == 1) {
        c.conds(slot::rural_gini) = c.conds_alt(slot::rural_gini);
        c.conds(slot::urban_gini) = 0;
        c.conds_alt(slot::urban_gini) = 0;
    }
    if (s.par.targaggkshr == 1) c.conds(slot::urban_capital_share) = 0;
}

// Everything that follows the last position: the productivity scaling,
// the flag fix-ups, the oil productivity in value terms, the curvature of
// the utility table and the transfer levels.
void finish_decoding(State& s) {
    auto& p = s.par;
    auto& o = p.oil;
    auto& out = s.out;
    out.line() << "NUMBER OF PARAMETERS READ" << std::int32_t{kInputVecLength};
    out.line() << "LENGTH OF THE READ FILE" << std::int32_t{s.cal.input_vec.size()};
    out.line() << kHyphens;
    out.line() << "and the infragain is" << p.infra.infragain.raw();
    print_productivities(s, "productivities without infragain: za,z,zs,Apub,zm,APO,apubm");

    scale_productivities(p);
    print_productivities(s, "productivities with infragain: za,z,zs,Apub,zm,APO,apubm");
    out.line() << kHyphens;
    print_transfer_schedule(s);

    fix_up_slot_flags(s);

    // Oil: a missing productivity or price product falls back to 1.
    if (std::isnan(o.AO)) o.AO = 1.0;
    // AO is already scaled by the manufacturing gain here: AO 2, gain 1.1 and PRO 50 give APO =
    // 2.2 * 50 = 110. A NaN PRO makes APO NaN, which then falls back to 1.
    o.APO = o.AO * o.PRO;
    if (std::isnan(o.APO)) o.APO = 1.0;
    out.line() << "1. AO APO KSHO RSO OPO PRO";
    out.line() << o.AO << o.APO << o.KSHO << o.RSO << o.OPO << o.PRO;

    out.line() << "govsurp0,humaid0" << p.govsurp0 << p.humaid0;
    out.line() << "last item read from input_vec was line" << std::int32_t{kInputVecLength};

    // Under the table form, position 22 was read into abar and becomes the curvature here; under
    // the closed form, sigut keeps its value.
    if (p.nonhom == 0) p.sigut = p.abar;

    out.line() << "apub alppub zetapub deltapub" << p.pub.apub << p.pub.alppub << p.pub.zetapub << p.pub.deltapub;
    out.line() << "beta" << p.beta;

    // All three transfer levels start at the single value read at position 55.
    p.trf.tr = p.trf.UTRANSF;
    p.trf.tu = p.trf.UTRANSF;
    p.trf.tf = p.trf.UTRANSF;
}

// ---- Write-back values that undo a read transform ----

// Gap of an effective rate relative to its statutory rate (floored at 1e-4).
double gap_of(double effective, double statutory) { return 1 - effective / std::max(0.0001, statutory); }

double gap_taua(const State& s) { return gap_of(s.par.tax.taua, s.par.tax.taua_stat); }
double gap_taum(const State& s) { return gap_of(s.par.tax.taum, s.par.tax.taum_stat); }
double gap_tau3(const State& s) { return gap_of(s.par.tax.tau3, s.par.tax.tau3_stat); }
double gap_tau4(const State& s) { return gap_of(s.par.tax.tau4, s.par.tax.tau4_stat); }
double gap_taui(const State& s) { return gap_of(s.par.tax.taui, s.par.tax.taui_stat); }

// The labour-tax gap: of the flat rate, or the progressive-tax gap.
double gap_labour_tax(const State& s) {
    const auto& t = s.par.tax;
    // When progtax is not 0, the stored ptgap is written instead of a gap derived from tauw.
    return t.progtax == 0 ? gap_of(t.tauw, t.tauw_stat) : t.ptgap;
}

// The food-import tariff is not floored: a zero tariff writes back NaN.
double gap_tau7(const State& s) { return 1 - s.par.tax.tau7 / s.par.tax.tau7_stat; }

double gap_tau8(const State& s) {
    const auto& t = s.par.tax;
    // When the statutory magnitude is 1e-4 or less, the gap cannot be recovered from the rates, so
    // the gap as read is written back.
    return std::fabs(t.tau8_stat) > 0.0001 ? 1 - t.tau8 / t.tau8_stat : t.taxgap(8);
}

// Position 22 is the subsistence food quantity under the closed form and
// the curvature under the utility table.
double abar_or_curvature(const State& s) { return s.par.nonhom == 1 ? s.par.abar : s.par.sigut; }

// Productivities without their infrastructure gains (the agricultural cut
// is not undone).
double zs_unscaled(const State& s) { return s.par.zs / s.par.infra.infragain(2); }
double zm_unscaled(const State& s) { return s.par.zm / s.par.infra.infragain(3); }
double z_unscaled(const State& s) { return s.par.z / s.par.infra.infragain(1); }
double apub_unscaled(const State& s) { return s.par.pub.apub / s.par.infra.infragain(2); }
double apubm_unscaled(const State& s) { return s.par.pub.apubm / s.par.infra.infragain(3); }

// Oil productivity: the value-terms productivity over the oil price and
// the gain, where both can be divided out.
double oil_productivity(const State& s) {
    const auto& o = s.par.oil;
    const double g = s.par.infra.infragain(3);
    // Undoes both the gain and the price: AO 2 with gain 1.1 and PRO 50 decodes to APO 110, and
    // 110 / 50 / 1.1 writes back 2. When PRO is not positive or the gain is zero, APO is written
    // unchanged.
    return (o.PRO > 0 && g != 0) ? o.APO / o.PRO / g : o.APO;
}

void announce_oil_price(State& s) { s.out.line() << "price of oil" << std::int32_t{98} << s.par.oil.PRO; }

// ---- The table ----

constexpr ParamPosition real(int pos, const char* name, RealField f) { return {pos, name, ParamKind::real, f}; }

constexpr ParamPosition switch_(int pos, const char* name, SwitchField f) {
    return {pos, name, ParamKind::switch_, nullptr, f};
}

// A copy position also carries its twin, which written_back_value reads, so the value as read is
// written back even after the field itself has changed.
constexpr ParamPosition copy(int pos, const char* name, RealField f, RealField twin) {
    return {pos, name, ParamKind::copy, f, nullptr, twin};
}

// A field as its name and its accessor; a copy position's twin as its
// accessor alone.
#define OILGEM_REAL(path) #path, [](State& s) -> double& { return s.path; }
// Each macro turns its path into a string for the entry's name and wraps the same path in a lambda
// that returns a reference into the state, so an entry's name always matches the field it
// accesses.
#define OILGEM_SWITCH(path) #path, [](State& s) -> int& { return s.path; }
#define OILGEM_TWIN(path) [](State& s) -> double& { return s.path; }

// The entries run from position 1 to 112 in order, and both walks go front to back. A hook
// attached to a position therefore runs before any later position is decoded, and it sees only its
// own and earlier positions.
constexpr std::array<ParamPosition, kInputVecLength> kTable = {{
    // Tax schedule, statutory rates and compliance gaps.
    copy(1, OILGEM_REAL(par.tax.lamprog), OILGEM_TWIN(par.tax.lamprog0)),
    copy(2, OILGEM_REAL(par.tax.tauprog), OILGEM_TWIN(par.tax.tauprog0)),
    real(3, OILGEM_REAL(par.tax.taua_stat)),
    real(4, OILGEM_REAL(par.tax.taum_stat)),
    real(5, OILGEM_REAL(par.tax.tau3_stat)),
    real(6, OILGEM_REAL(par.tax.tau4_stat)),
    real(7, OILGEM_REAL(par.tax.taui_stat)),
    real(8, OILGEM_REAL(par.tax.tauw_stat)),
    real(9, OILGEM_REAL(par.tax.tau7_stat)),
    real(10, OILGEM_REAL(par.tax.tau8_stat)),
    real(11, OILGEM_REAL(par.tax.taxgap(1))).writes_back(gap_taua),
    real(12, OILGEM_REAL(par.tax.taxgap(2))).writes_back(gap_taum),
    real(13, OILGEM_REAL(par.tax.taxgap(3))).writes_back(gap_tau3),
    real(14, OILGEM_REAL(par.tax.taxgap(4))).writes_back(gap_tau4),
    real(15, OILGEM_REAL(par.tax.taxgap(5))).writes_back(gap_taui),
    real(16, OILGEM_REAL(par.tax.taxgap(6))).writes_back(gap_labour_tax),
    real(17, OILGEM_REAL(par.tax.taxgap(7))).writes_back(gap_tau7),
    real(18, OILGEM_REAL(par.tax.taxgap(8))).writes_back(gap_tau8).then(form_effective_tax_rates),
    // Population, preferences, shocks, productivities, infrastructure.
    real(19, OILGEM_REAL(par.muu)),
    real(20, OILGEM_REAL(par.mur)),
    real(21, OILGEM_REAL(par.muf)),
    real(22, OILGEM_REAL(par.abar)).writes_back(abar_or_curvature),
    real(23, OILGEM_REAL(par.gammas)),
    real(24, OILGEM_REAL(par.gammam)),
    real(25, OILGEM_REAL(par.sigmar)),
    real(26, OILGEM_REAL(par.sigmau)),
    real(27, OILGEM_REAL(par.rho_r)).capped(0.99),
    real(28, OILGEM_REAL(par.rho_u)).capped(0.99),
    real(29, OILGEM_REAL(par.zs)).writes_back(zs_unscaled),
    real(30, OILGEM_REAL(par.zm)).writes_back(zm_unscaled),
    real(31, OILGEM_REAL(par.z)).writes_back(z_unscaled),
    real(32, OILGEM_REAL(par.ivec_pair(1))),
    real(33, OILGEM_REAL(par.ivec_pair(2))),
    real(34, OILGEM_REAL(par.infra.infrastructure(1))),
    real(35, OILGEM_REAL(par.infra.infrastructure(2))),
    real(36, OILGEM_REAL(par.infra.infrastructure(3))).then(print_infrastructure),
    real(37, OILGEM_REAL(par.ivec_nine(1))),
    real(38, OILGEM_REAL(par.ivec_nine(2))),
    real(39, OILGEM_REAL(par.ivec_nine(3))),
    real(40, OILGEM_REAL(par.ivec_nine(4))),
    real(41, OILGEM_REAL(par.ivec_nine(5))),
    real(42, OILGEM_REAL(par.ivec_nine(6))),
    real(43, OILGEM_REAL(par.ivec_nine(7))),
    real(44, OILGEM_REAL(par.ivec_nine(8))),
    real(45, OILGEM_REAL(par.ivec_nine(9))).then(form_infrastructure_gains),
    // Prices, discount factor, calibration variables of the equilibrium slots.
    real(46, OILGEM_REAL(pr.ps)),
    real(47, OILGEM_REAL(pr.pa)),
    real(48, OILGEM_REAL(pr.w)),
    real(49, OILGEM_REAL(pr.wf)).then(print_wages),
    real(50, OILGEM_REAL(pr.re)),
    real(51, OILGEM_REAL(par.beta)),  // first reading, overwritten by position 59
    real(52, OILGEM_REAL(pr.erate)),
    real(53, OILGEM_REAL(par.eqv53)),
    real(54, OILGEM_REAL(par.eqv54)),
    real(55, OILGEM_REAL(par.trf.UTRANSF)),
    real(56, OILGEM_REAL(par.eqv56)).then(print_first_prices),
    switch_(57, OILGEM_SWITCH(par.ivec_int57)),
    switch_(58, OILGEM_SWITCH(par.tax.progtax)),
    real(59, OILGEM_REAL(par.beta)).then(print_beta),
    switch_(60, OILGEM_SWITCH(par.tax.adjust_progtax)),
    real(61, OILGEM_REAL(par.tax.ProgtaxSig)),
    real(62, OILGEM_REAL(par.tax.progtaxmu)).then(print_progressive_tax),
    real(63, OILGEM_REAL(par.tax.ProgTaxMean)),
    switch_(64, OILGEM_SWITCH(cal.calimode)),
    switch_(65, OILGEM_SWITCH(par.pub.ipub)).then(print_apub),
    real(66, OILGEM_REAL(par.pub.apub)).writes_back(apub_unscaled),
    real(67, OILGEM_REAL(par.pub.alppub)),
    real(68, OILGEM_REAL(par.pub.zetapub)).then(print_deltapub),
    real(69, OILGEM_REAL(par.pub.deltapub)),
    real(70, OILGEM_REAL(par.humanline)),
    real(71, OILGEM_REAL(par.povfrac)),
    switch_(72, OILGEM_SWITCH(par.nonhom)).then(check_utility_form),
    // Trade, public manufacturing, fiscal settings, oil.
    real(73, OILGEM_REAL(par.ivec73)),
    real(74, OILGEM_REAL(par.food_elast)),
    real(75, OILGEM_REAL(par.ivec75)),
    real(76, OILGEM_REAL(par.ivec76)),
    switch_(77, OILGEM_SWITCH(par.ifoodimp)),
    switch_(78, OILGEM_SWITCH(par.pub.ipubm)),
    real(79, OILGEM_REAL(par.pub.apubm)).writes_back(apubm_unscaled),
    real(80, OILGEM_REAL(par.pub.alppubm)),
    real(81, OILGEM_REAL(par.pub.zetapubm)),
    real(82, OILGEM_REAL(par.pub.deltapubm)),
    real(83, OILGEM_REAL(par.govsurp0)),
    real(84, OILGEM_REAL(par.humaid0)),
    switch_(85, OILGEM_SWITCH(par.ivec_int85)),
    real(86, OILGEM_REAL(par.ivec86)),
    real(87, OILGEM_REAL(par.ivec87)),
    real(88, OILGEM_REAL(par.ivec88)),
    real(89, OILGEM_REAL(par.trf.transfer_rate)),
    real(90, OILGEM_REAL(par.ivec90)),
    real(91, OILGEM_REAL(par.GovdebtToGDP)),
    real(92, OILGEM_REAL(par.gshare_svc)),
    real(93, OILGEM_REAL(par.oil.KSHO)),
    real(94, OILGEM_REAL(par.oil.AO)).writes_back(oil_productivity),
    real(95, OILGEM_REAL(par.oil.oilgovshare)),
    real(96, OILGEM_REAL(par.oil.RSO)),
    real(97, OILGEM_REAL(par.oil.OPO)),
    real(98, OILGEM_REAL(par.oil.PRO)).then(print_oil_values).announced(announce_oil_price),
    // Education.
    real(99, OILGEM_REAL(par.educ_cost_r)),
    real(100, OILGEM_REAL(par.educ_cost_u)),
    real(101, OILGEM_REAL(par.edupol_u)),
    real(102, OILGEM_REAL(par.edupol_r)).then(print_education),
    // Target switches, transfer schedule and the last settings.
    switch_(103, OILGEM_SWITCH(par.targagggini)),
    switch_(104, OILGEM_SWITCH(par.targaggkshr)),
    switch_(105, OILGEM_SWITCH(par.semiopen_economy)).then(print_target_switches),
    switch_(106, OILGEM_SWITCH(par.trf.tr_type)).announced(print_transfer_schedule),
    real(107, OILGEM_REAL(par.trf.tr_phasein)),
    real(108, OILGEM_REAL(par.trf.tr_flat)),
    real(109, OILGEM_REAL(par.trf.tr_phaseout)),
    real(110, OILGEM_REAL(par.targettype)),
    real(111, OILGEM_REAL(par.zcut_agro)),
    real(112, OILGEM_REAL(par.lowz_cut)).then(finish_decoding),
}};

#undef OILGEM_REAL
#undef OILGEM_SWITCH
#undef OILGEM_TWIN

void decode_position(State& s, const ParamPosition& e) {
    // v is read for every kind, but switches ignore it and go through decode_switch's range check
    // instead.
    const double v = s.cal.input_vec(e.pos);
    switch (e.kind) {
        case ParamKind::switch_: e.sw(s) = decode_switch(s, e.pos); break;
        case ParamKind::copy: e.real(s) = v; e.as_read(s) = v; break;
        case ParamKind::real: e.real(s) = e.cap ? cap_at(v, *e.cap) : v; break;
    }
}

double written_back_value(State& s, const ParamPosition& e) {
    // An entry's own write-back function takes precedence. Otherwise a switch returns its int, a
    // copy position returns its twin, and a real position returns the field's current value.
    if (e.written_back) return e.written_back(s);
    switch (e.kind) {
        case ParamKind::switch_: return e.sw(s);
        case ParamKind::copy: return e.as_read(s);
        case ParamKind::real: break;
    }
    return e.real(s);
}

}  // namespace

// Gives other code read access to the same table that decoding and write-back walk.
const std::array<ParamPosition, kInputVecLength>& parameter_table() { return kTable; }

// Decoding must follow table order. If entries were reordered, a hook such as
// form_effective_tax_rates or form_infrastructure_gains could run before the fields it reads.
void decode_parameters(State& s) {
    for (const auto& e : kTable) {
        decode_position(s, e);
        if (e.after_decode) e.after_decode(s);
    }
}

void write_back_parameters(State& s) {
    // input_vec is resized to the full length first. Each entry's announcement runs before its
    // value is computed, so its console line comes ahead of that position's write-back.
    s.cal.input_vec.assign(kInputVecLength);
    for (const auto& e : kTable) {
        if (e.before_write_back) e.before_write_back(s);
        s.cal.input_vec(e.pos) = written_back_value(s, e);
    }
}

}  // namespace oilgem
