// The whole shared state of a run: one instance of every record, handed to
// the routines by reference.
#pragma once

#include <iostream>

#include "state/accounts.hpp"
#include "state/distributions.hpp"
#include "state/economy.hpp"
#include "state/hhstat.hpp"
#include "state/household.hpp"
#include "state/inequality.hpp"
#include "state/params.hpp"
#include "state/rules.hpp"
#include "state/sectors.hpp"
#include "textio/console.hpp"

namespace oilgem {

struct State {
    explicit State(std::ostream& console = std::cout) : out(console) {}

    textio::Console out;   // the console log and report

    // Run driver
    calibvecs cal;
    modparams par;
    prices pr;

    // Household decisions
    incproc inc;
    assetgrids grids;
    stateinc sinc;
    incstats istats;
    utiltab utab;
    hhsolveset hhs;
    urbrules urb;
    rurrules rur;
    hhpoint pt;
    dpstate dp;

    // Household distributions
    hhtables tabs;
    hhagg agg;
    hhstat stat;

    // Model evaluation and report
    pooledtabs pool;
    formalblk fb;
    natacc nat;
    govacc gov;
    ineqstats ineq;
    reportvecs rep;
};

}  // namespace oilgem
