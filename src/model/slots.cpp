/*
 * Maps each calibration slot to the model parameter it moves and converts between calibration
 * values and parameters. set_slot_bounds copies the kBounds table into calilow and calihigh, and
 * cali_indx uses those bounds to map the unit interval onto each slot's range and back.
 * unpack_slot passes a calibration value through slot_value's floors and caps before writing it.
 * slot_parameter returns a reference to the same field, which serves both for reading a start
 * value and for the default write in unpack_slot. Callers should check slot_has_parameter first,
 * because slot_parameter falls back to some field for every slot.
 */
#include "model/slots.hpp"

#include <cmath>
#include <cstdint>

#include "numerics/clamp.hpp"

namespace oilgem {

namespace {

// Bounds of each slot's parameter in the unit-interval mode.
struct SlotBounds {
    // Index of the slot in calilow and calihigh; set_slot_bounds writes by this index, so the
    // order of the table's rows does not matter.
    int slot;
    double low, high;
};

constexpr SlotBounds kBounds[kNumSlots] = {
    {slot::poor_food_share, 0, 10},              // abar, or sigut with the utility table
    {slot::services_share, 0, 10},               // gammas
    {slot::manufactures_share, 0, 10},           // gammam
    {slot::rural_gini, 0, 10},                   // sigmar
    {slot::urban_gini, 0, 10},                   // sigmau
    {slot::rural_capital_share, 0, 1},           // rho_r
    {slot::urban_capital_share, 0, 1},           // rho_u
    {slot::private_investment, 0, 1},            // beta
    {slot::food_vat, 0, 1},                      // compliance gap of taua
    {slot::manufactures_vat, 0, 1},              // of taum
    {slot::farm_food_tax, 0, 1},                 // of tau3
    {slot::farm_export_tax, 0, 1},               // of tau4
    {slot::manufacturing_tax, 0, 1},             // of taui
    {slot::personal_tax, 0, 50},                 // of tauw, or the progressive-tax gap
    {slot::informal_services, 0, 50},            // zs
    {slot::manufacturing, 0, 50},                // zm
    {slot::commodity_exports, 0, 50},            // z
    {slot::public_services, 0, 1},               // apub
    {slot::public_capital_profit, 0, 1000},      // alppub
    {slot::public_manufacturing, 0, 1000},       // apubm
    {slot::public_manufacturing_wages, 0, 1},    // alppubm
    {slot::oil, 0, 1},                           // APO
    {slot::aid, 0, 50},                          // humanline
    {slot::poverty_rate, 0.0001, 1},             // povfrac
    {slot::food_imports, 0.0001, 1000},          // ivec75
    {slot::food_exports, 0.0001, 1000},          // ivec76
    {slot::services_market, 0.0001, 1000},       // ps
    {slot::food_market, 0.0001, 1000},           // pa
    {slot::formal_wage, 0.0001, 1},              // w
    {slot::rural_labour_market, 0, 1},           // wf
    {slot::closed_capital_market, 0, 1},         // re
    {slot::capital_market, 0, 1},                // beta
    {slot::current_account, 0, 100},             // erate
    {slot::aid_baseline, 0, 1},                  // eqv53
    {slot::aid_recipients_baseline, 0, 1},       // eqv54
    {slot::fiscal_ratio, 0, 1},                  // UTRANSF
    {slot::fiscal_ratio_twin, 0, 1},             // eqv56
};

}  // namespace

// Each bound is written at its own slot index; a slot absent from kBounds keeps whatever assign
// leaves there.
void set_slot_bounds(calibvecs& c) {
    c.calilow.assign(kNumSlots);
    c.calihigh.assign(kNumSlots);
    for (const auto& b : kBounds) {
        c.calilow(b.slot) = b.low;
        c.calihigh(b.slot) = b.high;
    }
}

bool slot_has_parameter(const State& s, int j) {
    if (j == slot::poor_food_share) return s.par.nonhom == 0 || s.par.nonhom == 1;
    if (j == slot::personal_tax) return s.par.tax.progtax == 0 || s.par.tax.progtax == 1;
    return j >= 1 && j <= kNumSlots && j != slot::formal_wage;
}

double& slot_parameter(State& s, int j) {
    auto& p = s.par;
    auto& gap = p.tax.taxgap;
    switch (j) {
        // Any nonhom other than 1 yields sigut, including values with no food-share parameter;
        // slot_has_parameter filters those out.
        case slot::poor_food_share: return p.nonhom == 1 ? p.abar : p.sigut;
        case slot::services_share: return p.gammas;
        case slot::manufactures_share: return p.gammam;
        case slot::rural_gini: return p.sigmar;
        case slot::urban_gini: return p.sigmau;
        case slot::rural_capital_share: return p.rho_r;
        case slot::urban_capital_share: return p.rho_u;
        case slot::private_investment: return p.beta;
        // The tax slots carry the compliance gaps.
        case slot::food_vat: return gap(1);
        case slot::manufactures_vat: return gap(2);
        case slot::farm_food_tax: return gap(3);
        case slot::farm_export_tax: return gap(4);
        case slot::manufacturing_tax: return gap(5);
        // progtax 0 gives the flat-tax gap(6); any other value gives gap(7).
        case slot::personal_tax: return p.tax.progtax == 0 ? gap(6) : gap(7);
        case slot::informal_services: return p.zs;
        case slot::manufacturing: return p.zm;
        case slot::commodity_exports: return p.z;
        case slot::public_services: return p.pub.apub;
        case slot::public_capital_profit: return p.pub.alppub;
        case slot::public_manufacturing: return p.pub.apubm;
        case slot::public_manufacturing_wages: return p.pub.alppubm;
        case slot::oil: return p.oil.APO;
        case slot::aid: return p.humanline;
        case slot::poverty_rate: return p.povfrac;
        case slot::food_imports: return p.ivec75;
        case slot::food_exports: return p.ivec76;
        case slot::services_market: return s.pr.ps;
        case slot::food_market: return s.pr.pa;
        case slot::formal_wage: return s.pr.w;
        case slot::rural_labour_market: return s.pr.wf;
        case slot::closed_capital_market: return s.pr.re;
        // The same field as private_investment, so both slots read and write beta.
        case slot::capital_market: return p.beta;
        case slot::current_account: return s.pr.erate;
        case slot::aid_baseline: return p.eqv53;
        case slot::aid_recipients_baseline: return p.eqv54;
        case slot::fiscal_ratio: return p.trf.UTRANSF;
        // Fiscal_ratio_twin lands here, as does any j matched by no case.
        default: return p.eqv56;
    }
}

// The value is floored at 1e-6 first, so a NaN or a negative becomes 1e-6 before the slot's own
// bound applies. For example, -3 in rural_gini becomes 1e-6 and then 0.01, 1.5 in
// rural_capital_share becomes 0.99, and 0.1 in capital_market becomes 0.25.
double slot_value(int j, double x) {
    const double v = floor_at(x, 1e-6);
    switch (j) {
        // Shock standard deviations and persistences.
        case slot::rural_gini: case slot::urban_gini: return floor_at(v, 0.01);
        case slot::rural_capital_share: case slot::urban_capital_share: return cap_at(v, 0.99);
        // Prices.
        case slot::services_market: case slot::food_market: case slot::rural_labour_market:
        case slot::closed_capital_market: case slot::current_account: return floor_at(v, 1e-4);
        // The second discount factor.
        case slot::capital_market: return floor_at(v, 0.25);
        default: return v;
    }
}

// Tax slots turn a compliance gap into an effective rate, (1 - gap) times the statutory rate. For
// example, taua_stat 0.15 with v 0.2 gives taua 0.12. These cases write the rate, not taxgap.
void unpack_slot(State& s, int j, double x) {
    auto& p = s.par;
    auto& t = p.tax;
    const double v = slot_value(j, x);
    switch (j) {
        // For nonhom other than 0 or 1 nothing is written.
        case slot::poor_food_share:
            if (p.nonhom == 1) p.abar = v;
            else if (p.nonhom == 0) p.sigut = v;
            break;
        case slot::rural_gini:
            p.sigmar = v;
            // With targagggini 1 the urban parameter follows the rural one, so one slot sets both.
            if (p.targagggini == 1) p.sigmau = p.sigmar;
            break;
        case slot::rural_capital_share:
            p.rho_r = v;
            if (p.targaggkshr == 1) p.rho_u = p.rho_r;
            break;
        // The tax slots carry compliance gaps and set effective rates.
        case slot::food_vat: t.taua = (1 - v) * t.taua_stat; break;
        case slot::manufactures_vat: t.taum = (1 - v) * t.taum_stat; break;
        case slot::farm_food_tax: t.tau3 = (1 - v) * t.tau3_stat; break;
        case slot::farm_export_tax: t.tau4 = (1 - v) * t.tau4_stat; break;
        case slot::manufacturing_tax: t.taui = (1 - v) * t.taui_stat; break;
        case slot::personal_tax:
            if (t.progtax == 0) t.tauw = (1 - v) * t.tauw_stat;
            else if (t.progtax == 1) t.ptgap = v;
            break;
        // Nothing is written here; a value passed for this slot is dropped.
        case slot::formal_wage: break;  // the urban wage is solved inside the model
        // v is already floored or capped by slot_value.
        default: slot_parameter(s, j) = v; break;
    }
}

// In the forward direction, xin is clamped to [0, 1] and u scales linearly between the slot's
// bounds, while xpen keeps the part clamped away. For example, with bounds 0 and 50, xin 1.2 gives
// xout 50 and xpen 0.2, and xin -0.3 gives xout 0 and xpen -0.3. A NaN gives u 0 and a NaN in
// xpen.
void cali_indx(State& s, Vec& xout, const Vec& xin, const IVec& indx, int np, int dir) {
    auto& c = s.cal;
    if (dir != 0) {
        // Cleared on each forward call so entries past np stay zero.
        c.xpen.fill(0.0);
        for (int k = 1; k <= np; ++k) {
            const int j = indx(k);
            const double u = cap_at(floor_at(xin(k), 0.0), 1.0);
            xout(k) = c.calilow(j) + u * (c.calihigh(j) - c.calilow(j));
            c.xpen(k) = xin(k) - u;
            // These two lines are printed once per slot, inside the loop.
            s.out.line() << "np" << std::int32_t{np};
            s.out.line() << "inside cali_indx" << indx.raw();
        }
    } else {
        for (int k = 1; k <= np; ++k) {
            const int j = indx(k);
            // The inverse clamps to [calilow, calihigh] before normalising. For example,
            // poverty_rate 0.5 with bounds 0.0001 and 1 gives 0.4999/0.9999, about 0.49995.
            const double u = cap_at(floor_at(xin(k), c.calilow(j)), c.calihigh(j));
            xout(k) = (u - c.calilow(j)) / (c.calihigh(j) - c.calilow(j));
        }
    }
}

}  // namespace oilgem
