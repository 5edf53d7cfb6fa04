/*
 * These are weighted moments over the kStates productivity states of a worker type. Each weight is
 * the state's mass p(i), and each result is divided by the total mass, so p need not sum to 1.
 * state_mean feeds the variance, SD and correlation, and the pooled versions combine two types
 * with their population shares. No function tests for zero total mass, so such a p makes the
 * quotient a division by zero.
 */
#include "report/narrative_stats.hpp"

#include <cmath>
#include <limits>

namespace oilgem::narrative {

namespace {

// Every normalised statistic divides by this total. For example, p summing to 2 with v equal to 3
// in every state still gives a mean of 3.
double mass(const Vec& p) {
    double total = 0.0;
    for (int i = 1; i <= kStates; ++i) total += p(i);
    return total;
}

}  // namespace

double state_mean(const Vec& v, const Vec& p) {
    double sum = 0.0;
    for (int i = 1; i <= kStates; ++i) sum += v(i) * p(i);
    return sum / mass(p);
}

double state_var(const Vec& v, const Vec& p) {
    const double m = state_mean(v, p);
    double sum = 0.0;
    for (int i = 1; i <= kStates; ++i) {
        const double d = v(i) - m;
        sum += d * d * p(i);
    }
    return sum / mass(p);
}

double state_sd(const Vec& v, const Vec& p) { return std::sqrt(state_var(v, p)); }

double state_corr(const Vec& a, const Vec& b, const Vec& p) {
    const double ma = state_mean(a, p);
    const double mb = state_mean(b, p);
    double sum = 0.0;
    for (int i = 1; i <= kStates; ++i) sum += p(i) * (b(i) - mb) * (a(i) - ma);
    // Dividing the weighted covariance sum by the mass and both SDs gives the Pearson correlation.
    // A constant a or b makes its SD zero.
    return sum / (mass(p) * state_sd(a, p) * state_sd(b, p));
}

double pooled_mean(const Vec& vu, const Vec& piu, double muu, const Vec& vr, const Vec& pir, double mur) {
    // Each type's mean is weighted by its population share. Urban mean 2 and rural mean 4 with muu
    // 0.5 and mur 0.25 give (1 + 1) / 0.75 = 2.67.
    return (muu * state_mean(vu, piu) + mur * state_mean(vr, pir)) / (muu + mur);
}

double pooled_sd(const Vec& vu, const Vec& piu, double muu, const Vec& vr, const Vec& pir, double mur) {
    const double mu = state_mean(vu, piu);
    const double mr = state_mean(vr, pir);
    double su = 0.0;
    for (int i = 1; i <= kStates; ++i) {
        const double d = vu(i) - mu;
        su += muu * piu(i) * (d * d);
    }
    double sr = 0.0;
    for (int i = 1; i <= kStates; ++i) {
        const double d = vr(i) - mr;
        sr += mur * pir(i) * (d * d);
    }
    return std::sqrt((su + sr) / (muu + mur));
}

double state_min(const Vec& v) {
    // Starting from +infinity means the first value that is not NaN always replaces it.
    double m = std::numeric_limits<double>::infinity();
    for (int i = 1; i <= kStates; ++i)
        if (!std::isnan(v(i)) && v(i) < m) m = v(i);
    return m;
}

double state_max(const Vec& v) {
    double m = -std::numeric_limits<double>::infinity();
    for (int i = 1; i <= kStates; ++i)
        if (!std::isnan(v(i)) && v(i) > m) m = v(i);
    return m;
}

Vec total_income(const Vec& ymkt, const Vec& yoth) {
    Vec y(kStates);
    for (int i = 1; i <= kStates; ++i) y(i) = ymkt(i) + yoth(i);
    return y;
}

double rural_market_labour(const incproc& ip) {
    double sum = 0.0;
    for (int i = 1; i <= kStates; ++i) sum += ip.lmr(i) * ip.pir(i) * ip.xzptsr(i);
    return sum / mass(ip.pir);
}

double urban_market_labour(const incproc& ip) {
    double sum = 0.0;
    for (int i = 1; i <= kStates; ++i) sum += ip.lmu(i) * ip.xzptsu(i) * ip.piu(i);
    return sum / mass(ip.piu);
}

double own_labour(const Vec& lm, const Vec& z, const Vec& p) {
    double sum = 0.0;
    for (int i = 1; i <= kStates; ++i) sum += (1 - lm(i)) * z(i) * p(i);
    return sum / mass(p);
}

double revenue_without_oil(const govacc& g) { return g.vattax0 + g.personaltax + g.businesstax; }

}  // namespace oilgem::narrative
