// The quadratic model of the bound-constrained minimiser.
#include "optimisers/bobyqa_model.hpp"

namespace oilgem {

void bobyqa_add_implicit_times(int n, int npt, BobyqaMat xpt, BobyqaVec c, BobyqaVec v, BobyqaVec g) {
    for (int k = 1; k <= npt; ++k) {
        double yv = 0.0;
        for (int j = 1; j <= n; ++j) yv += xpt(k, j) * v(j);
        const double temp = c(k) * yv;
        for (int i = 1; i <= n; ++i) g(i) += temp * xpt(k, i);
    }
}

void bobyqa_add_explicit_times(int n, BobyqaVec hq, BobyqaVec v, BobyqaVec g) {
    // Packed by columns of its upper triangle.
    int ih = 0;
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= j; ++i) {
            ++ih;
            if (i < j) g(j) += hq(ih) * v(i);
            g(i) += hq(ih) * v(j);
        }
    }
}

void bobyqa_make_explicit(int n, BobyqaMat xpt, int k, double weight, BobyqaVec hq) {
    // Element (i, j), i <= j, gains (weight y_i) y_j.
    int ih = 0;
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= j; ++i) {
            ++ih;
            hq(ih) += weight * xpt(k, i) * xpt(k, j);
        }
    }
}

void bobyqa_hess_times(int n, int npt, BobyqaMat xpt, BobyqaVec hq, BobyqaVec pq,
                       BobyqaVec v, BobyqaVec hv) {
    // One sum per component: first the implicit part (each point
    // contributing pq_k (y_k . v) y_k), then the explicit part.
    for (int i = 1; i <= n; ++i) hv(i) = 0.0;
    bobyqa_add_implicit_times(n, npt, xpt, pq, v, hv);
    bobyqa_add_explicit_times(n, hq, v, hv);
}

}  // namespace oilgem
