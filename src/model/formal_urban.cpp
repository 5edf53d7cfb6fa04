// The formal urban block: public services, public manufacturing and private
// manufacturing sharing the urban effective labour, and the loop that sets
// the productivity of private manufacturing zm from its output share.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/sectors.hpp"

namespace oilgem {

void formal_urban(double Y0, double L1, const Vec& Ai, const Vec& ALPi, const Vec& pri, const Vec& savi,
                  const Vec& depi, double taum, double ur, double uw, Vec& Yi, Vec& Li, Vec& Ki,
                  const IVec& sector, double& Wstar, textio::Console& out) {
    // Private manufacturing at its net price: the capital-labour ratio at
    // which the marginal product of capital is ur, and the wage at which it
    // then breaks even.
    const double KLRATIO = std::pow(ALPi(3) * pri(3) * Ai(3) * (1.0 - taum) / ur, 1.0 / (1.0 - ALPi(3)));
    const double WSTAR = (1.0 - ALPi(3)) * pri(3) * Ai(3) * (1.0 - taum) * std::pow(KLRATIO, ALPi(3));
    Wstar = WSTAR;
    out.line() << "KLRATIO, WSTAR" << KLRATIO << WSTAR;
    out.line() << "alpi(3),pri(3),Ai(3),(um-utau),rI" << ALPi(3) << pri(3) << Ai(3) << 1.0 - taum << ur;

    // Public sectors per unit of the block's output: capital replaced out of
    // the investment share savi, labour hired at uw up to its marginal product.
    for (int i = 1; i <= 2; ++i) {
        const double lr = (1.0 - ALPi(i)) * Ai(i) * pri(i) / uw;
        if (sector(i) == 1) {
            Ki(i) = savi(i) / (pri(3) * depi(i));
            Li(i) = std::pow(lr, 1.0 / ALPi(i)) * Ki(i);
            Yi(i) = Ai(i) * std::pow(Ki(i), ALPi(i)) * std::pow(Li(i), 1.0 - ALPi(i));
        } else {
            Yi(i) = 0.0;
            Li(i) = 0.0;
            Ki(i) = 0.0;
        }
    }

    // The block's output: the rest of the economy, the public sectors in
    // proportion to it, and private manufacturing on the labour they leave.
    const double A3 = pri(3) * Ai(3) * std::pow(KLRATIO, ALPi(3));  // private output value per unit of labour
    const double SY = pri(1) * Yi(1) + pri(2) * Yi(2);
    const double SL = Li(1) + Li(2);
    const double yagg = (Y0 + A3 * L1) / (1.0 - SY + A3 * SL);
    out.line() << "yagg pri(3) yi(3) yi(1:2)" << yagg << pri(3) << Yi(3) << Yi(1) << Yi(2);

    for (int i = 1; i <= 2; ++i) {
        Yi(i) = Yi(i) * yagg;
        Ki(i) = Ki(i) * yagg;
        Li(i) = Li(i) * yagg;
    }

    // Labour cap: when the public sectors ask for more than 95% of the urban
    // labour, private manufacturing keeps 0.95*L1 scaled down by the excess
    // demand and the public sectors share the rest in proportion to their
    // demands, at unchanged capital. A NaN demand takes this branch.
    const double s = Li(1) + Li(2);
    if (!(s <= 0.95 * L1)) {
        Li(3) = (0.95 * L1) * (0.95 * L1) / (0.95 * s);
        for (int i = 1; i <= 2; ++i) {
            Li(i) = Li(i) / s * (L1 - Li(3));
            Yi(i) = Ai(i) * std::pow(Ki(i), ALPi(i)) * std::pow(Li(i), 1.0 - ALPi(i));
        }
    } else {
        Li(3) = L1 - s;
    }

    Ki(3) = KLRATIO * Li(3);
    Yi(3) = Ai(3) * std::pow(Ki(3), ALPi(3)) * std::pow(Li(3), 1.0 - ALPi(3));
}

namespace {

void call_formal_urban(State& s) {
    formalblk& b = s.fb;
    formal_urban(b.Y0, b.L1, b.Ai, b.ALPi, b.pri, b.savi, b.depi, s.par.tax.taum, b.ur, b.uw, b.Yi, b.Li, b.Ki,
                 b.sector, b.Wstar1, s.out);
}

void print_single_call_inputs(State& s) {
    const formalblk& b = s.fb;
    s.out.line() << "input formal urban subroutine";
    s.out.line() << "Y0,L1,Ai,ALPi,pri,savi,depi,taum,ur,uw,sector,Wstar1" << b.Y0 << b.L1 << b.Ai.raw()
                 << b.ALPi.raw() << b.pri.raw() << b.savi.raw() << b.depi.raw() << s.par.tax.taum << b.ur << b.uw
                 << b.sector.raw();
}

void print_single_call_outputs(State& s) {
    const formalblk& b = s.fb;
    s.out.line() << "output of the formal urban subroutine K" << b.Ki.raw();
    s.out.line() << "output of the formal urban subroutine L" << b.Li.raw();
    s.out.line() << "output of the formal urban subroutine Y" << b.Yi.raw();
}

// The block's results into the public enterprises' and private
// manufacturing's accounts.
void copy_block_results(State& s) {
    const formalblk& b = s.fb;
    s.gov.kpub = b.Ki(1);
    s.gov.hpub_svc = b.Li(1);
    s.gov.SupplyGov = b.Yi(1);
    s.gov.kpubm = b.Ki(2);
    s.gov.hpub_manu = b.Li(2);
    s.gov.ypub_manu = b.Yi(2);
    s.nat.aggkm = b.Ki(3);
    s.nat.agghm = b.Li(3);
    s.nat.manufacture = b.Yi(3);
}

}  // namespace

void set_formal_inputs(State& s) {
    formalblk& b = s.fb;
    const pubset& p = s.par.pub;
    b.Y0 = s.pool.privoutput;
    b.L1 = s.par.muu * s.stat.aggeubar;
    b.Ai(1) = p.apub;
    b.Ai(2) = p.apubm;
    b.Ai(3) = s.par.zm;
    b.ALPi(1) = p.alppub;
    b.ALPi(2) = p.alppubm;
    b.ALPi(3) = alpham;
    b.pri(1) = s.pr.ps;
    b.pri(2) = pm;
    b.pri(3) = pm;
    b.savi(1) = p.zetapub;
    b.savi(2) = p.zetapubm;
    b.depi(1) = p.deltapub;
    b.depi(2) = p.deltapubm;
    b.sector(1) = p.ipub;
    b.sector(2) = p.ipubm;
    b.L1target = b.L1;
    b.ur = s.pr.re + delta;
    b.uw = s.pr.w;
}

void manufacturing_share_loop(State& s) {
    formalblk& b = s.fb;
    const Vec& cd = s.cal.calidata;
    const IVec& ca = s.cal.conds_alt;
    double& zm = s.par.zm;
    const double privoutput = s.pool.privoutput;  // equals Y0 throughout the loop

    b.iterzm = 0;
    double zmrate = 0.0;
    // The target share of formal output: private manufacturing plus the
    // public enterprises whose output shares are targeted.
    const double manu_share = cd(slot::manufacturing);
    const double shrformal =
        manu_share + static_cast<double>(ca(slot::public_services)) * cd(slot::public_services) +
        static_cast<double>(ca(slot::public_manufacturing)) * cd(slot::public_manufacturing);

    while ((std::fabs(zmrate) > 1e-5 && b.iterzm <= 1000) || b.iterzm <= 1) {
        b.iterzm = b.iterzm + 1;
        call_formal_urban(s);
        // The next call uses zm as it stands before this pass's update, so
        // the block lags the update by one pass.
        b.Ai(3) = zm;

        const double gdpproj = privoutput / (1.0 - shrformal);
        const double y3 = (b.Yi(3) > 1e-5) ? b.Yi(3) : 1e-5;  // a NaN output counts as below 1e-5
        const double manugap = (manu_share * privoutput / (1.0 - shrformal) - y3) / gdpproj;
        // Damped step of at most 50% (a NaN gap takes the upper clamp).
        const double capped = (manugap < 0.5) ? manugap : 0.5;
        zmrate = (capped > -0.5) ? capped : -0.5;
        zm = 0.7 * zm + 0.3 * (1.0 + zmrate) * std::max(zm, 1e-9);

        const double ManuToGDP = b.pri(3) * b.Yi(3) / (privoutput + b.pri(1) * b.Yi(1) + b.pri(2) * b.Yi(2)
                                                        + b.pri(3) * b.Yi(3));
        s.out.line() << "privoutput" << privoutput;
        s.out.line() << "projected GDP" << gdpproj;
        s.out.line() << "current and implied zm" << zm << manugap;
        s.out.line() << "rate of change" << zmrate;
        s.out.line() << "ManuToGDP ZM L1 target" << ManuToGDP << zm << b.L1target;
    }
}

void formal_urban_block(State& s) {
    set_formal_inputs(s);
    s.out.line() << "conds alt 16" << std::int32_t{s.cal.conds_alt(slot::manufacturing)} << s.cal.calidata(slot::manufacturing);
    if (s.cal.conds_alt(slot::manufacturing) == 1 && s.fb.L1 > 0.001) {
        manufacturing_share_loop(s);
    } else {
        print_single_call_inputs(s);
        call_formal_urban(s);
        print_single_call_outputs(s);
    }
    // The urban wage follows the reference sector's break-even wage.
    if (s.cal.conds_alt(slot::formal_wage) == 1) s.pr.w = s.fb.Wstar1;
    copy_block_results(s);
}

}  // namespace oilgem
