// Statistics of discrete distributions given as values with masses: sorting
// a (value, mass) table, percentiles with the mean of the tail beyond them,
// running sums, Gini coefficients, quantiles, and a bracketing search in an
// ordered table.
//
// Conventions:
//   - A (value, mass) table is a 1-based Mat with at least n rows and two
//     columns: a(i, 1) the value, a(i, 2) the mass of row i; rows 1 .. n are
//     used. Masses are not normalised: the formulas read them as shares of 1.
//   - A plain array of n doubles (gini, quantile, hunt) is passed as a
//     pointer to its first element, so a Vec (v.data()) or one column of a
//     table (&a(1, 2)) can be handed over without copying; the comments
//     index it from 1.
//   - cumsum takes and returns a 1-based Vec.
// Nothing is printed; only the outputs named in each signature are written.
#pragma once

#include "state/arrays.hpp"

namespace oilgem {

// Sorts rows 1 .. n of a ascending by value, carrying the mass. Rows with
// equal values keep their order, and a row whose value is NaN stays where it
// is with no row passing it (the runs between NaN rows are sorted apart).
// n < 2 leaves the table as it is.
void sort2col(int n, Mat& a);

// Running sums: element i is v(1) + ... + v(i), added left to right.
Vec cumsum(const Vec& v);

// Percentile thr of the sorted (ascending) table a (n >= 1 rows) and the
// mean of the tail on one side of it. side = 1: from below, the level is p
// and mean is the mean of the lowest mass p; any other side: from above, the
// rows are taken from the highest value down, the level is 1 - p and mean is
// the mean of the highest mass 1 - p. Each row's mass is spread evenly from
// its value to the next row's in that order; when the level falls in the
// last row, only the part of that row's mass the level still needs counts
// (all of it when the table's total mass is at or below the level), so the
// mean stays within the table's values. a is not changed.
void pctile_share(const Mat& a, double p, int side, int n, double& thr, double& mean);

// Gini coefficient g = sum of 2*p(i)*(F(i) - L(i)) of the masses p(1..n)
// at the ascending values x(1..n), F the cumulative mass and L the
// cumulative share of p*x. n <= 0 gives 0.
void gini(const double* p, const double* x, int n, double& g);

// Quantile q at the level p of the ascending values x(1..n) with masses
// w(1..n), by linear interpolation of the cumulative masses (from the
// origin below the first one; x(n) beyond the total mass).
void quantile(int n, const double* x, const double* w, double p, double& q);

// Bracketing search in xx(1..n), ascending or descending (read from its end
// entries), starting from the guess jlo: on return jlo = j when x lies
// between xx(j) and xx(j+1), 0 before the first entry, n beyond the last;
// x equal to xx(n) gives n - 1, x equal to xx(1) gives 1. A start outside
// 1 .. n searches the whole table. A NaN x gives 0. Requires n >= 1.
void hunt(const double* xx, int n, double x, int& jlo);

}  // namespace oilgem
