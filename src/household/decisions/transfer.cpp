#include "household/decisions/transfer.hpp"

namespace oilgem {

namespace {

// Level of the household's transfer: rural worker households get tr, all
// other households (urban workers, large farms) tu.
double transfer_level(const State& s, int hhtype) {
    return hhtype == 1 ? s.par.trf.tr : s.par.trf.tu;
}

}  // namespace

double transfer_phase(const State& s, double y, int hhtype) {
    const trfset& t = s.par.trf;
    const double level = transfer_level(s, hhtype);
    // Phase-in point scales with the poverty line; the flat and phase-out
    // points are absolute incomes.
    const double phasein = t.tr_phasein * s.par.povfrac;
    if (y < phasein) return level * y / phasein;
    if (y >= t.tr_phaseout) return 0.0;
    if (y >= t.tr_flat) return level * (t.tr_phaseout - y) / (t.tr_phaseout - t.tr_flat);
    return level;
}

double transfer_amount(const State& s, int index, int hhtype, double rate, double y) {
    const trfset& t = s.par.trf;
    double amount = 0.0;
    switch (t.tr_type) {
    case 1:  // universal
        amount = transfer_level(s, hhtype);
        break;
    case 2:  // means-tested on gross market labour income against the food-valued cap
        amount = (y <= t.tr_phaseout * s.par.povfrac * s.pr.pa + 1e-24) ? transfer_level(s, hhtype) : 0.0;
        break;
    case 3:  // phased in, flat, phased out
        amount = transfer_phase(s, y, hhtype);
        break;
    default:  // no transfer policy
        amount = 0.0;
        break;
    }
    // Odd indices receive the cut; the remainder keeps the sign of the index,
    // so a negative index is never cut.
    if (index % 2 == 1) amount = amount * (1.0 - rate);
    return amount;
}

}  // namespace oilgem
