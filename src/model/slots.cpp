#include "model/slots.hpp"

#include <cmath>
#include <cstdint>

namespace oilgem {

namespace {

// max(a, b) that keeps b when a is NaN, as the floors of the unpacking do.
double floor_at(double v, double lo) { return v > lo ? v : lo; }
double cap_at(double v, double hi) { return v < hi ? v : hi; }

struct Bounds {
    double low, high;
};

constexpr Bounds kBounds[kNumSlots] = {
    {0, 10},     {0, 10},     {0, 10},     {0, 10},      {0, 10},      {0, 1},       {0, 1},
    {0, 1},      {0, 1},      {0, 1},      {0, 1},       {0, 1},       {0, 1},       {0, 50},
    {0, 50},     {0, 50},     {0, 50},     {0, 1},       {0, 1000},    {0, 1000},    {0, 1},
    {0, 1},      {0, 50},     {0.0001, 1}, {0.0001, 1000}, {0.0001, 1000}, {0.0001, 1000}, {0.0001, 1000},
    {0.0001, 1}, {0, 1},      {0, 1},      {0, 1},       {0, 100},     {0, 1},       {0, 1},
    {0, 1},      {0, 1},
};

}  // namespace

void set_slot_bounds(calibvecs& c) {
    c.calilow.assign(kNumSlots);
    c.calihigh.assign(kNumSlots);
    for (int j = 1; j <= kNumSlots; ++j) {
        c.calilow(j) = kBounds[j - 1].low;
        c.calihigh(j) = kBounds[j - 1].high;
    }
}

bool slot_has_parameter(const State& s, int j) {
    if (j == 1) return s.par.nonhom == 0 || s.par.nonhom == 1;
    if (j == 14) return s.par.tax.progtax == 0 || s.par.tax.progtax == 1;
    return j >= 1 && j <= kNumSlots && j != 29;
}

double& slot_parameter(State& s, int j) {
    auto& p = s.par;
    switch (j) {
        case 1: return p.nonhom == 1 ? p.abar : p.sigut;
        case 2: return p.gammas;
        case 3: return p.gammam;
        case 4: return p.sigmar;
        case 5: return p.sigmau;
        case 6: return p.rho_r;
        case 7: return p.rho_u;
        case 8: return p.beta;
        case 9: case 10: case 11: case 12: case 13: return p.tax.taxgap(j - 8);
        case 14: return p.tax.progtax == 0 ? p.tax.taxgap(6) : p.tax.taxgap(7);
        case 15: return p.zs;
        case 16: return p.zm;
        case 17: return p.z;
        case 18: return p.pub.apub;
        case 19: return p.pub.alppub;
        case 20: return p.pub.apubm;
        case 21: return p.pub.alppubm;
        case 22: return p.oil.APO;
        case 23: return p.humanline;
        case 24: return p.povfrac;
        case 25: return p.ivec75;
        case 26: return p.ivec76;
        case 27: return s.pr.ps;
        case 28: return s.pr.pa;
        case 29: return s.pr.w;
        case 30: return s.pr.wf;
        case 31: return s.pr.re;
        case 32: return p.beta;
        case 33: return s.pr.erate;
        case 34: return p.eqv53;
        case 35: return p.eqv54;
        case 36: return p.trf.UTRANSF;
        default: return p.eqv56;
    }
}

double slot_value(int j, double x) {
    const double v = floor_at(x, 1e-6);
    switch (j) {
        case 4: case 5: return floor_at(v, 0.01);
        case 6: case 7: return cap_at(v, 0.99);
        case 27: case 28: case 30: case 31: case 33: return floor_at(v, 1e-4);
        case 32: return floor_at(v, 0.25);
        default: return v;
    }
}

void unpack_slot(State& s, int j, double x) {
    auto& p = s.par;
    auto& t = p.tax;
    const double v = slot_value(j, x);
    switch (j) {
        case 1:
            if (p.nonhom == 1) p.abar = v;
            else if (p.nonhom == 0) p.sigut = v;
            break;
        case 4:
            p.sigmar = v;
            if (p.targagggini == 1) p.sigmau = p.sigmar;
            break;
        case 6:
            p.rho_r = v;
            if (p.targaggkshr == 1) p.rho_u = p.rho_r;
            break;
        // The tax slots carry compliance gaps and set effective rates.
        case 9: t.taua = (1 - v) * t.taua_stat; break;
        case 10: t.taum = (1 - v) * t.taum_stat; break;
        case 11: t.tau3 = (1 - v) * t.tau3_stat; break;
        case 12: t.tau4 = (1 - v) * t.tau4_stat; break;
        case 13: t.taui = (1 - v) * t.taui_stat; break;
        case 14:
            if (t.progtax == 0) t.tauw = (1 - v) * t.tauw_stat;
            else if (t.progtax == 1) t.ptgap = v;
            break;
        case 29: break;  // the urban wage is solved inside the model
        default: slot_parameter(s, j) = v; break;
    }
}

void cali_indx(State& s, Vec& xout, const Vec& xin, const IVec& indx, int np, int dir) {
    auto& c = s.cal;
    if (dir != 0) {
        c.xpen.fill(0.0);
        for (int k = 1; k <= np; ++k) {
            const int j = indx(k);
            const double u = cap_at(floor_at(xin(k), 0.0), 1.0);
            xout(k) = c.calilow(j) + u * (c.calihigh(j) - c.calilow(j));
            c.xpen(k) = xin(k) - u;
            s.out.line() << "np" << std::int32_t{np};
            s.out.line() << "inside cali_indx" << indx.raw();
        }
    } else {
        for (int k = 1; k <= np; ++k) {
            const int j = indx(k);
            const double u = cap_at(floor_at(xin(k), c.calilow(j)), c.calihigh(j));
            xout(k) = (u - c.calilow(j)) / (c.calihigh(j) - c.calilow(j));
        }
    }
}

}  // namespace oilgem
