// Nelder-Mead simplex minimiser; see nelmin.hpp.
#include "numerics/nelmin.hpp"

#include <cstddef>

#include "state/arrays.hpp"

namespace oilgem {

namespace {

// First index of the smallest value among y(1..m).
int first_lowest(const Vec& y, int m) {
    int ilo = 1;
    double ylo = y(1);
    for (int i = 2; i <= m; ++i) {
        if (y(i) < ylo) {
            ylo = y(i);
            ilo = i;
        }
    }
    return ilo;
}

}  // namespace

void nelmin(const NelminFn& fn, int n, std::vector<double>& start,
            std::vector<double>& xmin, double& ynewlo, double reqmin,
            const std::vector<double>& step, int konvge, int kcount,
            int& icount, int& numres, int& ifault) {
    if (reqmin <= 0.0 || n < 1 || konvge < 1) {
        ifault = 1;
        return;
    }
    const auto un = static_cast<std::size_t>(n);
    if (start.size() < un || step.size() < un) {
        ifault = 1;
        return;
    }

    // Reflection, expansion and contraction coefficients; relative size of
    // the probes around a converged point.
    constexpr double rcoeff = 1.0;
    constexpr double ecoeff = 2.0;
    constexpr double ccoeff = 0.5;
    constexpr double eps = 0.001;

    const int nn = n + 1;
    Mat p(n, nn);  // vertex j in column j
    Vec y(nn);     // objective at each vertex
    Vec pbar(n), pstar(n), p2star(n);
    std::vector<double> xs(un);  // the point handed to fn

    // The objective at the n values from v (a Vec or a vertex column of p).
    auto eval = [&](const double* v) {
        xs.assign(v, v + n);
        const double f = fn(xs);
        icount = icount + 1;
        return f;
    };
    auto eval_vertex = [&](int j) { return eval(&p(1, j)); };
    auto take = [&](int ihi, const Vec& v, double yv) {
        for (int i = 1; i <= n; ++i) p(i, ihi) = v(i);
        y(ihi) = yv;
    };
    // The trial point p2star replaces the worst vertex when it is at least
    // as good as the reflection, otherwise the reflection does.
    auto take_better = [&](int ihi, double y2star, double ystar) {
        if (y2star <= ystar) {
            take(ihi, p2star, y2star);
        } else {
            take(ihi, pstar, ystar);
        }
    };

    icount = 0;
    numres = 0;
    int jcount = konvge;
    double del = 1.0;
    const double rq = reqmin * n;

    for (;;) {
        // The simplex: the start and one step along each coordinate.
        for (int i = 1; i <= n; ++i) p(i, nn) = start[static_cast<std::size_t>(i - 1)];
        y(nn) = eval_vertex(nn);
        for (int j = 1; j <= n; ++j) {
            const auto sj = static_cast<std::size_t>(j - 1);
            const double x = start[sj];
            start[sj] = start[sj] + step[sj] * del;
            for (int i = 1; i <= n; ++i) p(i, j) = start[static_cast<std::size_t>(i - 1)];
            y(j) = eval_vertex(j);
            start[sj] = x;
        }
        int ilo = first_lowest(y, nn);
        double ylo = y(ilo);

        while (icount < kcount) {
            // The worst vertex.
            int ihi = 1;
            ynewlo = y(1);
            for (int i = 2; i <= nn; ++i) {
                if (ynewlo < y(i)) {
                    ynewlo = y(i);
                    ihi = i;
                }
            }

            // Centroid of the other vertices.
            for (int i = 1; i <= n; ++i) {
                double z = 0.0;
                for (int j = 1; j <= nn; ++j) z = z + p(i, j);
                z = z - p(i, ihi);
                pbar(i) = z / n;
            }

            // Reflection of the worst vertex through the centroid (with the
            // coefficient 1 this is exactly (pbar + pbar) - p).
            for (int i = 1; i <= n; ++i) pstar(i) = (1.0 + rcoeff) * pbar(i) - rcoeff * p(i, ihi);
            const double ystar = eval(pstar.data());

            if (ystar < ylo) {
                // Better than the best: try going further.
                for (int i = 1; i <= n; ++i) p2star(i) = pbar(i) + ecoeff * (pstar(i) - pbar(i));
                take_better(ihi, eval(p2star.data()), ystar);
            } else {
                int l = 0;
                for (int i = 1; i <= nn; ++i) {
                    if (ystar < y(i)) l = l + 1;
                }
                if (l > 1) {
                    take(ihi, pstar, ystar);
                } else if (l == 0) {
                    // Worse than every vertex: contract toward the worst one.
                    for (int i = 1; i <= n; ++i) p2star(i) = pbar(i) + ccoeff * (p(i, ihi) - pbar(i));
                    const double y2star = eval(p2star.data());
                    if (y(ihi) < y2star) {
                        // Even that fails: shrink the simplex toward the best vertex.
                        for (int j = 1; j <= nn; ++j) {
                            for (int i = 1; i <= n; ++i) p(i, j) = (p(i, j) + p(i, ilo)) * 0.5;
                            y(j) = eval_vertex(j);
                        }
                        ilo = first_lowest(y, nn);
                        ylo = y(ilo);
                        continue;
                    }
                    take(ihi, p2star, y2star);
                } else {
                    // Better than the worst only: contract on the reflected side.
                    for (int i = 1; i <= n; ++i) p2star(i) = pbar(i) + ccoeff * (pstar(i) - pbar(i));
                    take_better(ihi, eval(p2star.data()), ystar);
                }
            }

            if (y(ihi) < ylo) {
                ylo = y(ihi);
                ilo = ihi;
            }

            // Every konvge iterations: converged when the vertex values
            // hardly vary.
            jcount = jcount - 1;
            if (jcount == 0 && icount <= kcount) {
                jcount = konvge;
                double z = 0.0;
                for (int i = 1; i <= nn; ++i) z = z + y(i);
                const double mean = z / nn;
                z = 0.0;
                for (int i = 1; i <= nn; ++i) z = z + (y(i) - mean) * (y(i) - mean);
                if (z <= rq) break;
            }
        }

        // The best vertex.
        xmin.assign(un, 0.0);
        for (int i = 1; i <= n; ++i) xmin[static_cast<std::size_t>(i - 1)] = p(i, ilo);
        ynewlo = y(ilo);

        if (icount > kcount) {
            ifault = 2;
            return;
        }

        // Is it a local minimum? Probe a small step either way along each
        // coordinate; a lower probe becomes the next start.
        ifault = 0;
        for (std::size_t i = 0; i < un; ++i) {
            const double d = step[i] * eps;
            xmin[i] = xmin[i] + d;
            double z = fn(xmin);
            icount = icount + 1;
            if (z < ynewlo) {
                ifault = 2;
                break;
            }
            xmin[i] = (xmin[i] - d) - d;
            z = fn(xmin);
            icount = icount + 1;
            if (z < ynewlo) {
                ifault = 2;
                break;
            }
            xmin[i] = xmin[i] + d;
        }
        if (ifault == 0) return;

        // Restart from the lower probe with a small simplex.
        for (std::size_t i = 0; i < un; ++i) start[i] = xmin[i];
        del = eps;
        numres = numres + 1;
    }
}

}  // namespace oilgem
