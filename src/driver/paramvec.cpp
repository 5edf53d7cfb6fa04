#include "driver/paramvec.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "driver/setup.hpp"
#include "textio/files.hpp"

namespace oilgem {

namespace {

std::string input_vec_path(const State& s) { return textio::file_name(s.cal.outdir, "input_vec.txt"); }

[[noreturn]] void reject(const State& s, int pos, const std::string& why) {
    throw textio::FileError(textio::kErrConversion, input_vec_path(s),
                            "position " + std::to_string(pos) + ": " + why);
}

// A switch travels as a real and is truncated toward zero; a value that has
// no 32-bit truncation is rejected rather than truncated.
int decode_switch(const State& s, int pos) {
    const double v = s.cal.input_vec(pos);
    if (!std::isfinite(v) || !(v > -2147483649.0 && v < 2147483648.0)) {
        reject(s, pos, "switch value is not a 32-bit integer");
    }
    return static_cast<int>(std::trunc(v));
}

// Persistence is capped below one (a NaN takes the cap).
double capped_persistence(double v) { return v < 0.99 ? v : 0.99; }

void form_effective_tax_rates(taxset& t) {
    t.taua = t.taua_stat * (1 - t.taxgap(1));
    t.taum = t.taum_stat * (1 - t.taxgap(2));
    t.tau3 = t.tau3_stat * (1 - t.taxgap(3));
    t.tau4 = t.tau4_stat * (1 - t.taxgap(4));
    t.taui = t.taui_stat * (1 - t.taxgap(5));
    t.tauw = t.tauw_stat * (1 - t.taxgap(6));
    t.tau7 = t.tau7_stat * (1 - t.taxgap(7));
    t.tau8 = t.tau8_stat * (1 - t.taxgap(8));
}

// Infrastructure raises productivity only when some input is positive.
void form_infrastructure_gains(State& s) {
    auto& in = s.par.infra;
    bool any_positive = false;
    for (int i = 1; i <= 3; ++i) {
        if (in.infrastructure(i) > 0) any_positive = true;  // a NaN never compares greater
    }
    if (any_positive) {
        s.out.line() << "infragain (factor): agro serv manu" << in.infragain.raw();
        for (int i = 1; i <= 3; ++i) in.infragain(i) = 1 + in.infrastructure(i);
    } else {
        for (int i = 1; i <= 3; ++i) in.infragain(i) = 1.0;
    }
}

void print_productivities(State& s, const char* label) {
    const auto& p = s.par;
    s.out.line() << label << p.za << p.z << p.zs << p.pub.apub << p.zm << p.oil.AO << p.pub.apubm;
}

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

const char* const kHyphens = "-----------------------------------------------------";

}  // namespace

void decode_parameters(State& s) {
    auto& v = s.cal.input_vec;
    auto& p = s.par;
    auto& t = p.tax;
    auto& out = s.out;

    // Tax schedule, statutory rates and compliance gaps (1-18).
    t.lamprog = v(1);
    t.lamprog0 = v(1);
    t.tauprog = v(2);
    t.tauprog0 = v(2);
    t.taua_stat = v(3);
    t.taum_stat = v(4);
    t.tau3_stat = v(5);
    t.tau4_stat = v(6);
    t.taui_stat = v(7);
    t.tauw_stat = v(8);
    t.tau7_stat = v(9);
    t.tau8_stat = v(10);
    for (int i = 1; i <= 8; ++i) t.taxgap(i) = v(10 + i);
    form_effective_tax_rates(t);

    // Population, preferences, shocks, productivities, infrastructure (19-36).
    p.muu = v(19);
    p.mur = v(20);
    p.muf = v(21);
    p.abar = v(22);
    p.gammas = v(23);
    p.gammam = v(24);
    p.sigmar = v(25);
    p.sigmau = v(26);
    p.rho_r = capped_persistence(v(27));
    p.rho_u = capped_persistence(v(28));
    p.zs = v(29);
    p.zm = v(30);
    p.z = v(31);
    p.ivec_pair(1) = v(32);
    p.ivec_pair(2) = v(33);
    for (int i = 1; i <= 3; ++i) p.infra.infrastructure(i) = v(33 + i);
    out.line() << "here is the infrastructure" << p.infra.infrastructure.raw();

    for (int i = 1; i <= 9; ++i) p.ivec_nine(i) = v(36 + i);
    form_infrastructure_gains(s);

    // Prices (46-49).
    s.pr.ps = v(46);
    s.pr.pa = v(47);
    s.pr.w = v(48);
    s.pr.wf = v(49);
    out.line() << "and the wages are" << s.pr.w << s.pr.wf;

    s.pr.re = v(50);
    p.beta = v(51);
    s.pr.erate = v(52);
    p.eqv53 = v(53);
    p.eqv54 = v(54);
    p.trf.UTRANSF = v(55);
    p.eqv56 = v(56);
    out.line() << "first beta" << p.beta;
    out.line() << "erate" << s.pr.erate;
    out.line() << "re" << s.pr.re;
    out.line() << "UTRANSF IS" << p.trf.UTRANSF;

    p.ivec_int57 = decode_switch(s, 57);
    t.progtax = decode_switch(s, 58);
    p.beta = v(59);
    out.line() << "beta" << p.beta;

    t.adjust_progtax = decode_switch(s, 60);
    t.ProgtaxSig = v(61);
    t.progtaxmu = v(62);
    out.line() << "progtax" << std::int32_t{t.progtax};
    out.line() << "adjust_progtax" << std::int32_t{t.adjust_progtax};
    out.line() << "ProgtaxSig" << t.ProgtaxSig;
    out.line() << "progtaxmu" << t.progtaxmu;

    t.ProgTaxMean = v(63);
    s.cal.calimode = decode_switch(s, 64);
    p.pub.ipub = decode_switch(s, 65);
    out.line() << "apub" << p.pub.apub;
    p.pub.apub = v(66);
    p.pub.alppub = v(67);
    p.pub.zetapub = v(68);
    out.line() << "deltapub" << p.pub.deltapub;
    p.pub.deltapub = v(69);
    p.humanline = v(70);
    p.povfrac = v(71);
    p.nonhom = decode_switch(s, 72);
    // The closed-form utility (1) and the utility table (0) are the only
    // forms; the table is built only for 0.
    if (p.nonhom != 0 && p.nonhom != 1) reject(s, 72, "nonhom must be 0 or 1");
    // With the table form position 22 is the curvature, and the food term
    // divides by 1 - sigut.
    if (p.nonhom == 0 && p.abar == 1.0) reject(s, 22, "sigut = 1 with nonhom = 0 (position 72)");
    out.line() << "nonhom" << std::int32_t{p.nonhom};

    // Oil, trade, public manufacturing, fiscal settings (73-98).
    p.ivec73 = v(73);
    p.food_elast = v(74);
    p.ivec75 = v(75);
    p.ivec76 = v(76);
    p.ifoodimp = decode_switch(s, 77);
    p.pub.ipubm = decode_switch(s, 78);
    p.pub.apubm = v(79);
    p.pub.alppubm = v(80);
    p.pub.zetapubm = v(81);
    p.pub.deltapubm = v(82);
    p.govsurp0 = v(83);
    p.humaid0 = v(84);
    p.ivec_int85 = decode_switch(s, 85);
    p.ivec86 = v(86);
    p.ivec87 = v(87);
    p.ivec88 = v(88);
    p.trf.transfer_rate = v(89);
    p.ivec90 = v(90);
    p.GovdebtToGDP = v(91);
    p.gshare_svc = v(92);
    auto& o = p.oil;
    o.KSHO = v(93);
    o.AO = v(94);
    o.oilgovshare = v(95);
    o.RSO = v(96);
    o.OPO = v(97);
    o.PRO = v(98);
    out.line() << "OIL SECTOR VALUES" << o.KSHO << o.AO << o.oilgovshare << o.RSO << o.OPO << o.PRO;

    // Education (99-102).
    p.educ_cost_r = v(99);
    p.educ_cost_u = v(100);
    p.edupol_u = v(101);
    p.edupol_r = v(102);
    out.line() << "EDUCATIONAL COST RURAL AND URBAN " << p.educ_cost_r << p.educ_cost_u;
    out.line() << "EDUCATIONAL POLICY RURAL AND URBAN " << p.edupol_u << p.edupol_r;

    p.targagggini = decode_switch(s, 103);
    p.targaggkshr = decode_switch(s, 104);
    p.semiopen_economy = decode_switch(s, 105);
    out.line() << "targagggini, targaggkshr, semiopen_economy" << std::int32_t{p.targagggini}
               << std::int32_t{p.targaggkshr} << std::int32_t{p.semiopen_economy};

    // Transfer schedule and the last settings (106-112).
    p.trf.tr_type = decode_switch(s, 106);
    p.trf.tr_phasein = v(107);
    p.trf.tr_flat = v(108);
    p.trf.tr_phaseout = v(109);
    p.targettype = v(110);
    p.zcut_agro = v(111);
    p.lowz_cut = v(112);
    out.line() << "NUMBER OF PARAMETERS READ" << std::int32_t{kInputVecLength};
    out.line() << "LENGTH OF THE READ FILE" << std::int32_t{v.size()};
    out.line() << kHyphens;
    out.line() << "and the infragain is" << p.infra.infragain.raw();
    print_productivities(s, "productivities without infragain: za,z,zs,Apub,zm,APO,apubm");

    scale_productivities(p);
    print_productivities(s, "productivities with infragain: za,z,zs,Apub,zm,APO,apubm");
    out.line() << kHyphens;
    out.line() << "tr_type,tr_phasein,tr_flat,tr_phaseout" << std::int32_t{p.trf.tr_type} << p.trf.tr_phasein
               << p.trf.tr_flat << p.trf.tr_phaseout;

    // Flag fix-ups: one economy-wide Gini target returns slot 4 to the outer
    // solver and drops slot 5; one economy-wide capital-share target drops slot 7.
    auto& c = s.cal;
    if (p.targagggini == 1) {
        c.conds(4) = c.conds_alt(4);
        c.conds(5) = 0;
        c.conds_alt(5) = 0;
    }
    if (p.targaggkshr == 1) c.conds(7) = 0;

    // Oil: a missing productivity or price product falls back to 1.
    if (std::isnan(o.AO)) o.AO = 1.0;
    o.APO = o.AO * o.PRO;
    if (std::isnan(o.APO)) o.APO = 1.0;
    out.line() << "1. AO APO KSHO RSO OPO PRO";
    out.line() << o.AO << o.APO << o.KSHO << o.RSO << o.OPO << o.PRO;

    out.line() << "govsurp0,humaid0" << p.govsurp0 << p.humaid0;
    out.line() << "last item read from input_vec was line" << std::int32_t{kInputVecLength};

    if (p.nonhom == 0) p.sigut = p.abar;

    out.line() << "apub alppub zetapub deltapub" << p.pub.apub << p.pub.alppub << p.pub.zetapub << p.pub.deltapub;
    out.line() << "beta" << p.beta;

    p.trf.tr = p.trf.UTRANSF;
    p.trf.tu = p.trf.UTRANSF;
    p.trf.tf = p.trf.UTRANSF;
}

namespace {

// Gap of an effective rate relative to its statutory rate (floored at 1e-4).
double gap_of(double effective, double statutory) { return 1 - effective / std::max(0.0001, statutory); }

}  // namespace

void write_back_parameters(State& s) {
    auto& v = s.cal.input_vec;
    const auto& p = s.par;
    const auto& t = p.tax;
    const auto& g = p.infra.infragain;
    const auto& o = p.oil;
    v.assign(kInputVecLength);

    v(1) = t.lamprog0;
    v(2) = t.tauprog0;
    v(3) = t.taua_stat;
    v(4) = t.taum_stat;
    v(5) = t.tau3_stat;
    v(6) = t.tau4_stat;
    v(7) = t.taui_stat;
    v(8) = t.tauw_stat;
    v(9) = t.tau7_stat;
    v(10) = t.tau8_stat;
    v(11) = gap_of(t.taua, t.taua_stat);
    v(12) = gap_of(t.taum, t.taum_stat);
    v(13) = gap_of(t.tau3, t.tau3_stat);
    v(14) = gap_of(t.tau4, t.tau4_stat);
    v(15) = gap_of(t.taui, t.taui_stat);
    v(16) = t.progtax == 0 ? gap_of(t.tauw, t.tauw_stat) : t.ptgap;
    v(17) = 1 - t.tau7 / t.tau7_stat;
    v(18) = std::fabs(t.tau8_stat) > 0.0001 ? 1 - t.tau8 / t.tau8_stat : t.taxgap(8);
    v(19) = p.muu;
    v(20) = p.mur;
    v(21) = p.muf;
    v(22) = p.nonhom == 1 ? p.abar : p.sigut;
    v(23) = p.gammas;
    v(24) = p.gammam;
    v(25) = p.sigmar;
    v(26) = p.sigmau;
    v(27) = p.rho_r;
    v(28) = p.rho_u;
    v(29) = p.zs / g(2);
    v(30) = p.zm / g(3);
    v(31) = p.z / g(1);
    v(32) = p.ivec_pair(1);
    v(33) = p.ivec_pair(2);
    for (int i = 1; i <= 3; ++i) v(33 + i) = p.infra.infrastructure(i);
    for (int i = 1; i <= 9; ++i) v(36 + i) = p.ivec_nine(i);
    v(46) = s.pr.ps;
    v(47) = s.pr.pa;
    v(48) = s.pr.w;
    v(49) = s.pr.wf;
    v(50) = s.pr.re;
    v(51) = p.beta;
    v(52) = s.pr.erate;
    v(53) = p.eqv53;
    v(54) = p.eqv54;
    v(55) = p.trf.UTRANSF;
    v(56) = p.eqv56;
    v(57) = p.ivec_int57;
    v(58) = t.progtax;
    v(59) = p.beta;
    v(60) = t.adjust_progtax;
    v(61) = t.ProgtaxSig;
    v(62) = t.progtaxmu;
    v(63) = t.ProgTaxMean;
    v(64) = s.cal.calimode;
    v(65) = p.pub.ipub;
    v(66) = p.pub.apub / g(2);
    v(67) = p.pub.alppub;
    v(68) = p.pub.zetapub;
    v(69) = p.pub.deltapub;
    v(70) = p.humanline;
    v(71) = p.povfrac;
    v(72) = p.nonhom;
    v(73) = p.ivec73;
    v(74) = p.food_elast;
    v(75) = p.ivec75;
    v(76) = p.ivec76;
    v(77) = p.ifoodimp;
    v(78) = p.pub.ipubm;
    v(79) = p.pub.apubm / g(3);
    v(80) = p.pub.alppubm;
    v(81) = p.pub.zetapubm;
    v(82) = p.pub.deltapubm;
    v(83) = p.govsurp0;
    v(84) = p.humaid0;
    v(85) = p.ivec_int85;
    v(86) = p.ivec86;
    v(87) = p.ivec87;
    v(88) = p.ivec88;
    v(89) = p.trf.transfer_rate;
    v(90) = p.ivec90;
    v(91) = p.GovdebtToGDP;
    v(92) = p.gshare_svc;
    v(93) = o.KSHO;
    v(94) = (o.PRO > 0 && g(3) != 0) ? o.APO / o.PRO / g(3) : o.APO;
    v(95) = o.oilgovshare;
    v(96) = o.RSO;
    v(97) = o.OPO;
    s.out.line() << "price of oil" << std::int32_t{98} << o.PRO;
    v(98) = o.PRO;
    v(99) = p.educ_cost_r;
    v(100) = p.educ_cost_u;
    v(101) = p.edupol_u;
    v(102) = p.edupol_r;
    v(103) = p.targagggini;
    v(104) = p.targaggkshr;
    v(105) = p.semiopen_economy;
    s.out.line() << "tr_type,tr_phasein,tr_flat,tr_phaseout" << std::int32_t{p.trf.tr_type} << p.trf.tr_phasein
                 << p.trf.tr_flat << p.trf.tr_phaseout;
    v(106) = p.trf.tr_type;
    v(107) = p.trf.tr_phasein;
    v(108) = p.trf.tr_flat;
    v(109) = p.trf.tr_phaseout;
    v(110) = p.targettype;
    v(111) = p.zcut_agro;
    v(112) = p.lowz_cut;
}

}  // namespace oilgem
