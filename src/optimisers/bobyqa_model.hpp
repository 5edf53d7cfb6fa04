// The quadratic model of the bound-constrained minimiser.
//
// Its second-derivative matrix is an explicit symmetric part, held packed
// (element (i, j), i <= j, at position i + j(j-1)/2), plus the implicit part
// sum_k pq(k) y_k y_k^T over the interpolation points y_k (rows of xpt,
// displacements from the base point) with their implicit weights pq.
#pragma once

#include <algorithm>
#include <vector>

#include "optimisers/bobyqa_views.hpp"
#include "state/arrays.hpp"

namespace oilgem {

// Packed position of element (i, j) of the explicit matrix, i <= j.
inline int bobyqa_packed(int i, int j) { return i + j * (j - 1) / 2; }

// hv = H v for the model matrix H (explicit hq plus implicit pq over xpt).
// v and hv must not overlap.
void bobyqa_hess_times(int n, int npt, BobyqaMat xpt, BobyqaVec hq, BobyqaVec pq,
                       BobyqaVec v, BobyqaVec hv);

// g += sum_k c(k) (y_k . v) y_k over the interpolation points y_k: the
// product with v of an implicit second-derivative matrix with weights c
// (the model's pq, or those of a Lagrange function). v and g must not
// overlap.
void bobyqa_add_implicit_times(int n, int npt, BobyqaMat xpt, BobyqaVec c, BobyqaVec v, BobyqaVec g);

// g += hq v for the explicit second derivatives hq. v and g must not
// overlap.
void bobyqa_add_explicit_times(int n, BobyqaVec hq, BobyqaVec v, BobyqaVec g);

// Moves the implicit term weight y_k y_k^T of point k into the explicit
// second derivatives hq; the caller clears the point's implicit weight.
void bobyqa_make_explicit(int n, BobyqaMat xpt, int k, double weight, BobyqaVec hq);

// Sets the caller's point x(1..n) to base + displacement, clipped to the
// box; a displacement exactly on a step bound puts the coordinate exactly on
// the bound, so that rounding in base + displacement never moves a point off
// an active bound. disp(j) gives the displacement of coordinate j.
template <class Disp>
void bobyqa_place_point(int n, Vec& x, const Vec& xl, const Vec& xu, BobyqaVec xbase, Disp disp,
                        BobyqaVec sl, BobyqaVec su) {
    for (int j = 1; j <= n; ++j) {
        const double dj = disp(j);
        x(j) = std::min(std::max(xl(j), xbase(j) + dj), xu(j));
        if (dj == sl(j)) x(j) = xl(j);
        if (dj == su(j)) x(j) = xu(j);
    }
}

// x(1..n) as a list, for the console lines.
inline std::vector<double> bobyqa_leading(int n, const Vec& x) {
    return std::vector<double>(x.raw().begin(), x.raw().begin() + n);
}

}  // namespace oilgem
