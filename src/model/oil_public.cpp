// The oil sector and the public enterprises' closed forms.
#include <cmath>

#include "model/sectors.hpp"

namespace oilgem {

void oil_sector(State& s) {
    oilset& o = s.par.oil;
    const double wf = s.pr.wf;
    s.out.line() << "ENTERING OIL PRODUCTION PROBLEM. APO" << o.APO;
    if (o.APO > 0.0) {
        // The firm keeps the share 1 - oilgovshare of the value
        // APO*(K^KSHO*L^(1-KSHO))^RSO, pays wf per unit of labour and OPO
        // per unit of capital; its first-order conditions fix the
        // capital-labour ratio and then the scale.
        const double kl = o.KSHO / (1.0 - o.KSHO) * wf / o.OPO;
        o.LSTARO = std::pow((1.0 - o.KSHO) * o.RSO * (1.0 - o.oilgovshare) * o.APO / wf
                                * std::pow(kl, o.KSHO * o.RSO),
                            1.0 / (1.0 - o.RSO));
        o.KSTARO = kl * o.LSTARO;
        o.YSTARO = o.APO * std::pow(std::pow(o.KSTARO, o.KSHO) * std::pow(o.LSTARO, 1.0 - o.KSHO), o.RSO);
    } else {
        // No oil productivity (zero, negative or not a number): no oil sector.
        o.LSTARO = 0.0;
        o.KSTARO = 0.0;
        o.YSTARO = 0.0;
    }
    s.pool.privoutput = s.pool.privoutput + o.YSTARO;

    s.out.line() << "output of the OIL SECTOR: L K Y " << o.LSTARO << o.KSTARO << o.YSTARO;
    s.out.line() << "payment to capital" << o.OPO * o.KSTARO;
    s.out.line() << "payment to labor" << wf * o.LSTARO;
    // YSTARO is a value already (APO carries the oil price); this line alone
    // scales it by PRO once more.
    s.out.line() << "profits" << (1.0 - o.oilgovshare) * o.PRO * o.YSTARO - wf * o.LSTARO - o.OPO * o.KSTARO;
    s.out.line() << "output" << o.YSTARO;
}

namespace {

// Public service enterprise: productivity and investment share from their
// targets (public-service output value over the block's output).
void public_service_closed_forms(State& s) {
    pubset& p = s.par.pub;
    const double ps = s.pr.ps, w = s.pr.w;
    const Vec& cd = s.cal.calidata;
    // auxb^(1/alppub) is the labour one unit of public-service capital
    // employs at w; formed with apub as it stands on entry.
    const double auxb = (1.0 - p.alppub) * ps * p.apub / w;
    if (s.cal.conds_alt(slot::public_services) == 1) {
        const double Kp_output_ratio = p.zetapub / p.deltapub;  // capital per unit of the block's output
        p.apub = std::pow(cd(slot::public_services) / Kp_output_ratio, p.alppub) * (1.0 / ps)
                 * std::pow(w / (1.0 - p.alppub), 1.0 - p.alppub);
        s.out.line() << "calidata(18) Kp_output_ratio apub pm" << cd(slot::public_services) << Kp_output_ratio
                     << p.apub << pm;
    }
    if (s.cal.conds_alt(slot::public_capital_profit) == 1) {
        p.zetapub = cd(slot::public_capital_profit) * p.deltapub / (ps * p.apub * std::pow(auxb, (1.0 - p.alppub) / p.alppub));
    }
}

// Public manufacturing enterprise: capital share from its wage-bill target,
// then productivity from its output target.
void public_manufacturing_closed_forms(State& s) {
    pubset& p = s.par.pub;
    const Vec& cd = s.cal.calidata;
    if (s.cal.conds_alt(slot::public_manufacturing_wages) == 1) {
        p.alppubm = 1.0 - cd(slot::public_manufacturing_wages) / cd(slot::public_manufacturing);
    }
    if (s.cal.conds_alt(slot::public_manufacturing) == 1) {
        p.apubm = std::pow(cd(slot::public_manufacturing) * p.deltapubm / p.zetapubm, p.alppubm)
                  * std::pow((1.0 - p.alppubm) / s.pr.w, p.alppubm - 1.0);
    }
}

}  // namespace

void public_enterprise_closed_forms(State& s) {
    if (s.par.pub.ipub == 1) public_service_closed_forms(s);
    if (s.par.pub.ipubm == 1) public_manufacturing_closed_forms(s);
}

void oil_and_public_sectors(State& s) {
    oil_sector(s);
    public_enterprise_closed_forms(s);
}

double pubkprofit(State& s, double alpin) {
    const pubset& p = s.par.pub;
    const double ps = s.pr.ps, w = s.pr.w;
    const double target = s.cal.calidata(slot::public_capital_profit);
    const double auxb = (1.0 - alpin) * ps * p.apub / w;
    const double profit_k = ps * p.apub * std::pow(auxb, (1.0 - alpin) / alpin) - w * std::pow(auxb, 1.0 / alpin)
                            - p.deltapub;
    s.out.line() << "calidata(19),profit_k,alpin,auxb,deltapub,ps,apub" << target << profit_k << alpin << auxb
                 << p.deltapub << ps << p.apub;
    return target - profit_k;
}

void oil_summary_lines(State& s) {
    const oilset& o = s.par.oil;
    s.out.line() << "OIL SECTOR";
    s.out.line() << "LSTARO, KSTARO, YSTARO";
    s.out.line() << o.LSTARO << o.KSTARO << o.YSTARO;
    s.out.line() << "LSTARO, KSTARO, YSTARO/Y";
    s.out.line() << o.YSTARO / s.pool.privoutput;
}

}  // namespace oilgem
