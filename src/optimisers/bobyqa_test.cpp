// Test problem of the bound-constrained minimiser.
#include "optimisers/bobyqa_test.hpp"

#include <algorithm>
#include <cmath>

#include "optimisers/bobyqa.hpp"
#include "optimisers/bobyqa_console.hpp"

namespace oilgem {

// Each term pairs a later point with an earlier one: i and j step through the even indices, so P_j
// precedes P_i and each pair counts once.
void calfun_test(int n, const Vec& x, double& f) {
    f = 0.0;
    for (int i = 4; i <= n; i += 2) {
        for (int j = 2; j <= i - 2; j += 2) {
            const double dx = x(i - 1) - x(j - 1);
            const double dy = x(i) - x(j);
            // The floor of 1e-6 caps a term at 1000 when two points coincide, keeping f finite.
            const double temp = std::max(dx * dx + dy * dy, 1.0e-6);
            f += 1.0 / std::sqrt(temp);
        }
    }
}

void bobyqa_test(textio::Console& out) {
    // The point and the bounds keep room for the largest case; elements
    // beyond n are never used.
    Vec x(100);
    Vec xl(100);
    Vec xu(100);
    const double twopi = 6.283185307179586;
    const double rhobeg = 0.1;
    const double rhoend = 1.0e-6;
    const int iprint = 2;
    const int maxfun = 500000;
    // m doubles each pass, so it takes only 5 and then 10.
    for (int m = 5; m <= 10; m += m) {
        const int n = 2 * m;
        for (int i = 1; i <= n; ++i) {
            xl(i) = -1.0;
            xu(i) = 1.0;
        }
        for (int jcase = 1; jcase <= 2; ++jcase) {
            // For n = 10 this gives 16 and then 21 interpolation points.
            const int npt = jcase == 1 ? n + 6 : 2 * n + 1;
            bobyqa_print_test_case(out, m, n, npt);
            // Point j starts at angle 2 pi j/m on the unit circle, and x is reset here so that
            // both npt cases start from the same points.
            for (int j = 1; j <= m; ++j) {
                const double temp = static_cast<double>(j) * twopi / static_cast<double>(m);
                x(2 * j - 1) = std::cos(temp);
                x(2 * j) = std::sin(temp);
            }
            BOBYQA(n, npt, x, xl, xu, rhobeg, rhoend, iprint, maxfun, calfun_test, out);
        }
    }
}

}  // namespace oilgem
