// Move of the base point of the bound-constrained minimiser to the best
// point.
#include "optimisers/bobyqa_shift.hpp"

namespace oilgem {

void bobyqa_shift_base(int n, int npt, BobyqaVec xbase, BobyqaMat xpt, BobyqaVec xopt, double& xoptsq,
                       BobyqaVec pq, BobyqaVec hq, BobyqaMat bmat, BobyqaMat zmat, BobyqaVec xnew, BobyqaVec sl,
                       BobyqaVec su, BobyqaVec w) {
    const int nptm = npt - n - 1;
    const double fracsq = 0.25 * xoptsq;
    double sumpq = 0.0;

    // The rows of B times each point's change of its interpolation-vector
    // entries go into the symmetric last n rows of B (lower triangle).
    // s_k in w(npt+k), v in w(1..n).
    for (int k = 1; k <= npt; ++k) {
        sumpq += pq(k);
        double sk = -0.5 * xoptsq;
        for (int j = 1; j <= n; ++j) sk += xpt(k, j) * xopt(j);
        w(npt + k) = sk;
        const double temp = fracsq - 0.5 * sk;
        for (int i = 1; i <= n; ++i) w(i) = sk * xpt(k, i) + temp * xopt(i);
        for (int i = 1; i <= n; ++i) {
            const int ip = npt + i;
            for (int j = 1; j <= i; ++j) bmat(ip, j) = bmat(ip, j) + bmat(k, i) * w(j) + w(i) * bmat(k, j);
        }
    }

    // The same through each column of Z: u_k in w(1..npt), t in
    // w(2 npt + 1 .. 2 npt + n).
    for (int jj = 1; jj <= nptm; ++jj) {
        double sumz = 0.0;
        double sumw = 0.0;
        for (int k = 1; k <= npt; ++k) {
            sumz += zmat(k, jj);
            w(k) = w(npt + k) * zmat(k, jj);
            sumw += w(k);
        }
        const double scale = fracsq * sumz - 0.5 * sumw;
        for (int j = 1; j <= n; ++j) {
            double uy = 0.0;
            for (int k = 1; k <= npt; ++k) uy += w(k) * xpt(k, j);
            w(2 * npt + j) = scale * xopt(j) + uy;
        }
        for (int j = 1; j <= n; ++j) {
            const double t = w(2 * npt + j);
            for (int k = 1; k <= npt; ++k) bmat(k, j) += t * zmat(k, jj);
        }
        for (int i = 1; i <= n; ++i) {
            const int ip = npt + i;
            const double ti = w(2 * npt + i);
            for (int j = 1; j <= i; ++j) bmat(ip, j) += ti * w(2 * npt + j);
        }
    }

    // The explicit second derivatives absorb the change of the implicit
    // part when every point moves by -xopt: q = sum_k pq_k y_k - sumpq xopt/2
    // (old y_k), in w(1..n).
    for (int j = 1; j <= n; ++j) {
        double wy = 0.0;
        for (int k = 1; k <= npt; ++k) wy += pq(k) * xpt(k, j);
        w(j) = -0.5 * sumpq * xopt(j) + wy;
    }
    for (int k = 1; k <= npt; ++k)
        for (int j = 1; j <= n; ++j) xpt(k, j) -= xopt(j);
    int ih = 0;
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= j; ++i) {
            ++ih;
            hq(ih) = hq(ih) + w(i) * xopt(j) + xopt(i) * w(j);
            bmat(npt + i, j) = bmat(npt + j, i);  // upper triangle from the lower
        }
    }
    for (int i = 1; i <= n; ++i) {
        xbase(i) += xopt(i);
        xnew(i) -= xopt(i);
        sl(i) -= xopt(i);
        su(i) -= xopt(i);
        xopt(i) = 0.0;
    }
    xoptsq = 0.0;
}

}  // namespace oilgem
