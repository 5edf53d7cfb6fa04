// National accounts and the government budget of one model evaluation.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Public enterprises' surplus, output and the government debt.
void public_enterprise_accounts(State& s);

// The return on private capital, food trade, output three ways, sector
// outputs, demand, investment, the labour-income tax, the government budget,
// net exports and GDP.
void national_accounts(State& s);

}  // namespace oilgem
