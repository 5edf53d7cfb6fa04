// Statistics over the productivity states of one worker type, as the
// narrative report prints them and the statistics vector stores them. Each
// is weighted by the type's invariant distribution p; every sum starts from
// 0 and adds the states in index order, so the printed values do not depend
// on how the caller stored them.
#pragma once

#include "state/accounts.hpp"
#include "state/arrays.hpp"
#include "state/household.hpp"

namespace oilgem::narrative {

// Number of productivity states of each worker type.
constexpr int kStates = 11;

// Sum(v(i) p(i)) / Sum(p(i)).
double state_mean(const Vec& v, const Vec& p);
// Sum((v(i) - mean)^2 p(i)) / Sum(p(i)), and its square root.
double state_var(const Vec& v, const Vec& p);
double state_sd(const Vec& v, const Vec& p);
// Sum(p(i) (b(i) - mean(b)) (a(i) - mean(a))) / (Sum(p(i)) sd(a) sd(b)).
double state_corr(const Vec& a, const Vec& b, const Vec& p);

// Worker households of both types pooled with the population shares muu
// (urban) and mur (rural): the mean of the two type means, and the spread
// around each type's own mean (the masses are taken as they stand, not
// divided by the sums of the distributions).
double pooled_mean(const Vec& vu, const Vec& piu, double muu, const Vec& vr, const Vec& pir, double mur);
double pooled_sd(const Vec& vu, const Vec& piu, double muu, const Vec& vr, const Vec& pir, double mur);

// Smallest and largest of the states' values, skipping NaN (all NaN gives
// +infinity and -infinity).
double state_min(const Vec& v);
double state_max(const Vec& v);

// Per-state total income: market plus non-market income.
Vec total_income(const Vec& ymkt, const Vec& yoth);

// Effective labour per worker of a type, Sum(weights) / Sum(p): market
// labour lm z and own-production labour (own farming or own services)
// (1 - lm) z, each weighted by the state's mass. The rural market sum
// multiplies in the order lm p z, the others lm z p.
double rural_market_labour(const incproc& ip);
double urban_market_labour(const incproc& ip);
double own_labour(const Vec& lm, const Vec& z, const Vec& p);

// Government revenue without the oil share.
double revenue_without_oil(const govacc& g);

}  // namespace oilgem::narrative
