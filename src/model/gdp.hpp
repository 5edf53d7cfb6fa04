// GDP by value added, by factor income and by expenditure.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// The three GDP tables on the console and the national-accounts vector.
void gdp_three_ways(State& s);

}  // namespace oilgem
