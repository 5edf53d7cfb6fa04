// Update of the inverse interpolation matrix of the bound-constrained
// minimiser.
#include "optimisers/bobyqa_update.hpp"

#include <algorithm>
#include <cmath>

namespace oilgem {

void bobyqa_update(int n, int npt, BobyqaMat bmat, BobyqaMat zmat, [[maybe_unused]] int ndim,
                   BobyqaVec vlag, double beta, double denom, int knew, BobyqaVec w) {
    const int nptm = npt - n - 1;

    // Entries of Z below this are treated as zero.
    double ztest = 0.0;
    for (int k = 1; k <= npt; ++k)
        for (int j = 1; j <= nptm; ++j) ztest = std::max(ztest, std::fabs(zmat(k, j)));
    ztest *= 1.0e-20;

    // Plane rotations that gather row knew of Z into its first column.
    for (int j = 2; j <= nptm; ++j) {
        if (std::fabs(zmat(knew, j)) > ztest) {
            const double temp = std::sqrt(zmat(knew, 1) * zmat(knew, 1) + zmat(knew, j) * zmat(knew, j));
            const double tempa = zmat(knew, 1) / temp;
            const double tempb = zmat(knew, j) / temp;
            for (int i = 1; i <= npt; ++i) {
                const double rot = tempa * zmat(i, 1) + tempb * zmat(i, j);
                zmat(i, j) = tempa * zmat(i, j) - tempb * zmat(i, 1);
                zmat(i, 1) = rot;
            }
        }
        zmat(knew, j) = 0.0;
    }

    // The first column of Z.
    for (int i = 1; i <= npt; ++i) w(i) = zmat(knew, 1) * zmat(i, 1);
    const double alpha = w(knew);
    const double tau = vlag(knew);
    vlag(knew) = vlag(knew) - 1.0;
    // Both multipliers are divided by sqrt(denom) before they meet column 1
    // and vlag; that order fixes the rounding of the new column.
    const double sqrtden = std::sqrt(denom);
    const double tempa = tau / sqrtden;
    const double tempb = zmat(knew, 1) / sqrtden;
    for (int i = 1; i <= npt; ++i) zmat(i, 1) = tempa * zmat(i, 1) - tempb * vlag(i);

    // The columns of B; the last n rows are kept symmetric.
    for (int j = 1; j <= n; ++j) {
        const int jp = npt + j;
        w(jp) = bmat(knew, j);
        const double tempa = (alpha * vlag(jp) - tau * w(jp)) / denom;
        const double tempb = (-beta * w(jp) - tau * vlag(jp)) / denom;
        for (int i = 1; i <= jp; ++i) {
            bmat(i, j) = bmat(i, j) + tempa * vlag(i) + tempb * w(i);
            if (i > npt) bmat(jp, i - npt) = bmat(i, j);
        }
    }
}

}  // namespace oilgem
