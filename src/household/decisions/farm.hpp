// The large farm's static problem: a farm-entrepreneur household that hires
// rural labour for food and for the export commodity, chooses its capital,
// pays the business taxes, receives a transfer and spends the rest with
// Stone-Geary demands.
#pragma once

#include "state/state.hpp"

namespace oilgem {

// Labour share of the large farms' technology, in both activities (food
// output is za L^0.63 per farm; the commodity also uses capital).
constexpr double farm_labour_share = 0.63;

// Solves one large farm's problem at the current prices and parameters.
// Results, per large farm unless said: consumption of food (ca), services
// (cs) and manufactures (cm); labour hired for food (lab_food) and for the
// commodity (lab_comm); capital (kfarm); the commodity output of all large
// farms (yexp); the total business tax (taxtot) and its food-activity
// (tax1) and commodity-activity (tax2) parts. Also sets s.agg.trfavg and
// s.agg.trfshare, and raises the last income-grid point s.tabs.xy2pts(200)
// to the farm's cash on hand when that lies beyond it (clearing
// s.tabs.ydist(200)).
void farm_problem(State& s, double& ca, double& cs, double& cm, double& lab_food, double& lab_comm,
                  double& kfarm, double& yexp, double& taxtot, double& tax1, double& tax2);

}  // namespace oilgem
