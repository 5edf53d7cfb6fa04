#include "numerics/tauchen.hpp"

#include <cmath>
#include <stdexcept>

namespace oilgem {

double erfc(double x) {
    // Coefficients c0 ... c22 of the polynomial in u = t - 1/2.
    static constexpr double c[23] = {
        0.27537474159737679,     0.49016508058531844,    0.77436819911953858,
        1.0792551515585667,      1.313146538310231,      1.3704021768233816,
        1.1890298290927332,      0.80527640875291062,    0.35752427444953105,
        0.016620792496936737,    -0.11946395996432542,   -0.083886455702300203,
        0.0024936720005350331,   0.039097684558848406,   0.016131532973325226,
        -0.013382364453346007,   -0.012722381378212275,  0.0038333512626488732,
        0.0077367252831352668,   -0.00087077963531729586, -0.0039638509736051354,
        0.00011931402283834095,  0.0012710976495261409,
    };
    constexpr double k = 3.97886080735226;
    const double t = k / (std::fabs(x) + k);
    const double u = t - 0.5;
    double p = c[22];
    for (int i = 21; i >= 0; --i) p = p * u + c[i];
    const double r = p * t * std::exp(-x * x);
    return x < 0.0 ? 2.0 - r : r;
}

namespace {

// Complementary error function of a standardised argument divided by -sqrt(2):
// 0.5 times it is the normal distribution function at z.
double erfc_of_std(double z) { return erfc(z / (-1.4142135623730951)); }

}  // namespace

void tauchen(int n, double mu, double rho, double sigma, double m, Vec& y, Mat& P) {
    if (n < 2) throw std::invalid_argument("tauchen: at least two states are needed");
    if (y.size() != n) y.assign(n);
    if (P.rows() != n || P.cols() != n) P.assign(n, n);

    // Unconditional standard deviation of the process.
    const double sy = std::sqrt(sigma * sigma / (1.0 - rho * rho));
    y(n) = m * sy;
    y(1) = -y(n);
    const double w = (y(n) - y(1)) / (n - 1);
    for (int i = 2; i <= n - 1; ++i) y(i) = y(1) + (i - 1) * w;

    // Centre the grid on the unconditional mean.
    const double shift = mu / (1.0 - rho);
    for (int i = 1; i <= n; ++i) y(i) = y(i) + shift;

    for (int i = 1; i <= n; ++i) {
        const double ry = rho * y(i);  // the conditional mean is mu + rho*y(i)
        for (int j = 1; j <= n; ++j) {
            if (j == 1) {
                P(i, 1) = 0.5 * erfc_of_std((y(1) + w / 2 - mu - ry) / sigma);
            } else if (j == n) {
                P(i, n) = 1.0 - 0.5 * erfc_of_std((y(n) - w / 2 - mu - ry) / sigma);
            } else {
                const double upper = erfc_of_std((y(j) + w / 2 - mu - ry) / sigma);
                const double lower = erfc_of_std((y(j) - w / 2 - mu - ry) / sigma);
                P(i, j) = 0.5 * (upper - lower);
            }
        }
    }
}

}  // namespace oilgem
