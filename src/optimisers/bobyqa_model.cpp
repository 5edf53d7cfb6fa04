// The quadratic model of the bound-constrained minimiser.
#include "optimisers/bobyqa_model.hpp"

namespace oilgem {

void bobyqa_hess_times(int n, int npt, BobyqaMat xpt, BobyqaVec hq, BobyqaVec pq,
                       BobyqaVec v, BobyqaVec hv) {
    for (int i = 1; i <= n; ++i) hv(i) = 0.0;
    // Implicit part: each point contributes pq_k (y_k . v) y_k.
    for (int k = 1; k <= npt; ++k) {
        double yv = 0.0;
        for (int j = 1; j <= n; ++j) yv += xpt(k, j) * v(j);
        const double temp = pq(k) * yv;
        for (int i = 1; i <= n; ++i) hv(i) += temp * xpt(k, i);
    }
    // Explicit part, packed by columns of its upper triangle.
    int ih = 0;
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= j; ++i) {
            ++ih;
            if (i < j) hv(j) += hq(ih) * v(i);
            hv(i) += hq(ih) * v(j);
        }
    }
}

}  // namespace oilgem
