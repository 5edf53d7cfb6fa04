// Root finders for one real unknown.
//
// zbrentnr: Brent's method (inverse quadratic interpolation and secant steps,
//   safeguarded by bisection) on a function that returns only its value. Used
//   for the Euler-equation roots of the dynamic programmes and for the shock
//   standard deviations, the utility-table top, the aid line and the poverty
//   line of the model evaluation.
// rtsafe: Newton steps safeguarded by bisection on a routine that returns the
//   value and its derivative. Used for the market-time first-order condition.
//
// Calling conventions (both routines are templates so that the residual,
// usually a lambda closing over the caller's state, is inlined):
//   double zbrentnr(func, x1, x2, tol, out)
//     func is called as func(x) and returns a double; x is a double lvalue
//     holding a copy of the point, so func may take double, const double& or
//     double&.
//   double rtsafe(funcd, x1, x2, xacc, par, out)
//     funcd is called as funcd(x, f, df, par): x as above, f and df are double
//     lvalues it must set (value and derivative), par is the caller's
//     parameter block handed through unchanged (as an lvalue of whatever type
//     the caller passed; rtsafe never reads it).
// out is the console that receives the warnings; nothing else is printed.
// Neither routine keeps state between calls or changes its arguments.
#pragma once

#include <cmath>

#include "textio/console.hpp"

namespace oilgem {

namespace detail {
// The warnings, kept out of line: they are the cold path of hot loops.
void zbrentnr_not_bracketed(textio::Console& out);
void zbrentnr_too_many_iterations(textio::Console& out);
void rtsafe_too_many_iterations(textio::Console& out);
}  // namespace detail

// Brent's root of func on [x1, x2] (ends in either order) to the absolute
// tolerance tol. Without a sign change it warns once and searches anyway
// from the same start (it may then leave the interval). At most 100
// iterations (102 evaluations); after that it warns and returns the last
// point evaluated. The point returned need not be the last one evaluated.
template <class F>
double zbrentnr(F&& func, double x1, double x2, double tol, textio::Console& out) {
    constexpr int itmax = 100;
    constexpr double eps = 0x1p-52;  // spacing of doubles at 1

    auto eval = [&func](double x) -> double {
        double xv = x;
        return static_cast<double>(func(xv));
    };

    double a = x1;
    double b = x2;
    double fa = eval(a);
    double fb = eval(b);
    if ((fa > 0.0 && fb > 0.0) || (fa < 0.0 && fb < 0.0)) {
        detail::zbrentnr_not_bracketed(out);
    }
    double c = b;
    double fc = fb;
    double d = 0.0;
    double e = 0.0;

    for (int iter = 1; iter <= itmax; ++iter) {
        // Keep the root between b and c.
        if ((fb > 0.0 && fc > 0.0) || (fb < 0.0 && fc < 0.0)) {
            c = a;
            fc = fa;
            d = b - a;
            e = d;
        }
        // Make b the point with the smaller residual.
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol1 = 2.0 * eps * std::fabs(b) + 0.5 * tol;
        const double xm = 0.5 * (c - b);
        if (std::fabs(xm) <= tol1 || fb == 0.0) return b;

        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            const double s = fb / fa;
            double p;
            double q;
            if (a == c) {
                // Only two distinct points: secant step.
                p = 2.0 * xm * s;
                q = 1.0 - s;
            } else {
                // Inverse quadratic interpolation through a, b, c.
                q = fa / fc;
                const double r = fb / fc;
                p = s * (2.0 * xm * q * (q - r) - (b - a) * (r - 1.0));
                q = (q - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0) q = -q;
            p = std::fabs(p);
            const double min1 = 3.0 * xm * q - std::fabs(tol1 * q);
            const double min2 = std::fabs(e * q);
            if (2.0 * p < (min1 < min2 ? min1 : min2)) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        if (std::fabs(d) > tol1) {
            b = b + d;
        } else {
            b = (xm >= 0.0) ? b + tol1 : b - tol1;
        }
        fb = eval(b);
    }
    detail::zbrentnr_too_many_iterations(out);
    return b;
}

// Newton–bisection root of funcd on [x1, x2] (ends in either order) to the
// absolute accuracy xacc. Without a sign change it returns silently: x2 when
// both end values are positive, x1 when both are negative; an end whose value
// is exactly 0 is returned as it is, and so is any iterate at which the
// function is exactly 0 (a Newton step there could be 0/0 when the
// derivative vanishes too). At most 10000 iterations; after that it warns and
// returns the last point evaluated.
template <class FD, class Par>
double rtsafe(FD&& funcd, double x1, double x2, double xacc, Par&& par, textio::Console& out) {
    constexpr int maxit = 10000;

    double f = 0.0;
    double df = 0.0;
    auto eval = [&](double x) {
        double xv = x;
        funcd(xv, f, df, par);
    };

    eval(x1);
    const double fl = f;
    eval(x2);
    const double fh = f;
    if (fl > 0.0 && fh > 0.0) return x2;
    if (fl < 0.0 && fh < 0.0) return x1;
    if (fl == 0.0) return x1;
    if (fh == 0.0) return x2;

    // Orient the search so that the value is negative at xl, positive at xh.
    double xl;
    double xh;
    if (fl < 0.0) {
        xl = x1;
        xh = x2;
    } else {
        xl = x2;
        xh = x1;
    }

    double rts = 0.5 * (x1 + x2);
    double dxold = std::fabs(x2 - x1);
    double dx = dxold;
    eval(rts);
    if (f == 0.0) return rts;

    for (int iter = 1; iter <= maxit; ++iter) {
        if (((rts - xh) * df - f) * ((rts - xl) * df - f) > 0.0 ||
            std::fabs(2.0 * f) > std::fabs(dxold * df)) {
            // The Newton step would leave the bracket or is not shrinking
            // fast enough: bisect.
            dxold = dx;
            dx = 0.5 * (xh - xl);
            rts = xl + dx;
            if (xl == rts) return rts;
        } else {
            dxold = dx;
            dx = f / df;
            const double temp = rts;
            rts = rts - dx;
            if (temp == rts) return rts;
        }
        if (std::fabs(dx) < xacc) return rts;
        eval(rts);
        if (f == 0.0) return rts;
        if (f < 0.0) {
            xl = rts;
        } else {
            xh = rts;
        }
    }
    detail::rtsafe_too_many_iterations(out);
    return rts;
}

}  // namespace oilgem
