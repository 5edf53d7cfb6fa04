// Inequality, poverty and humanitarian aid of one model evaluation.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Consumption of the poorest fifth, capital shares, the humanitarian-aid
// line, the food and consumption Ginis, the poverty line and its depth.
void inequality_poverty_aid(State& s);

}  // namespace oilgem
