// Tauchen discretisation of an AR(1) process and the complementary error
// function it uses.
//
// Conventions: the grid is a 1-based Vec y(1..n) and the transition matrix a
// 1-based Mat P(i, j) = probability of moving from state i (current) to
// state j (next). Both are resized to n and n x n when they do not already
// have that size; every element is written.
#pragma once

#include "state/arrays.hpp"

namespace oilgem {

// erfc(x) by a fixed polynomial approximation in t = K/(|x| + K), with
// erfc(-x) = 2 - erfc(x).
double erfc(double x);

// Markov chain on n equally spaced points for y' = mu + rho*y + e,
// e ~ N(0, sigma^2): the grid spans m unconditional standard deviations
// on each side of the unconditional mean mu/(1 - rho); the end states take
// the whole tail beyond the half-way point to their neighbour.
// Requires n >= 2 (throws std::invalid_argument otherwise).
void tauchen(int n, double mu, double rho, double sigma, double m, Vec& y, Mat& P);

}  // namespace oilgem
