// Monotone piecewise cubic Hermite interpolation (Fritsch–Butland slopes
// with Brodlie's weighted harmonic mean).
//
// Conventions: arrays are passed as a pointer to their first element, with
// their lengths as the n and ne arguments, so that a Vec (v.data()) or one
// column of a Mat (&m(1, j)) can be handed over without copying.
//   x:    n doubles, strictly increasing (the abscissae);
//   f, d: values and derivatives at the points, stored with stride incfd:
//         the k-th value is f[(k - 1) * incfd] (incfd = 1: plain arrays);
//   xe, fe, de: ne doubles each (evaluation points and results).
// Status ierr (also written on success):
//    0  normal return;
//   >0  dpchim: number of changes of direction of monotonicity in the data;
//       dpchfe/dpchfd: number of points outside [x(1), x(n)] (extrapolated
//       with the first or last interval's cubic; results are set);
//   -1  n < 2;  -2  incfd < 1;  -3  x not strictly increasing;
//   -4  ne < 1 (evaluators).
// A negative status leaves the outputs unset. Nothing is printed.
// With skip true the evaluators trust n, incfd and x without checking them
// (the caller vouches for them); after a successful check skip is set true.
#pragma once

#include <vector>

namespace oilgem {

// Derivatives d that keep the data's monotonicity; 0 at local extrema.
void dpchim(int n, const double* x, const double* f, double* d, int incfd, int& ierr);

// Values fe of the interpolant at the points xe.
void dpchfe(int n, const double* x, const double* f, const double* d, int incfd, bool& skip,
            int ne, const double* xe, double* fe, int& ierr);

// Values fe and first derivatives de of the interpolant at the points xe.
void dpchfd(int n, const double* x, const double* f, const double* d, int incfd, bool& skip,
            int ne, const double* xe, double* fe, double* de, int& ierr);

// The cubics of every interval of one interpolant (incfd = 1), built once
// from its data and slopes so that many evaluations on unchanged data do
// not rebuild an interval's cubic at each call. Values and derivatives are
// bit for bit those of dpchfe and dpchfd with skip true on the same data,
// including the extrapolation with the first and last cubics. The data are
// not checked (as with skip true).
class hermite_cubics {
public:
    void prepare(int n, const double* x, const double* f, const double* d);
    double value(double xe) const;  // as dpchfe
    double slope(double xe) const;  // the derivative of dpchfd

    // The same, bit for bit, trying first the interval `interval` (1 .. n-1,
    // as an earlier evaluation left it; any other number tries none) and
    // leaving there the interval used. Evaluations at nearby points, as in a
    // root search, then skip the search for their interval. The caller
    // keeps the hint; the cubics keep nothing between calls.
    double value(double xe, int& interval) const;
    double slope(double xe, int& interval) const;

    // The cubic of one interval [x1, x2], a polynomial in t = xe - x1; the
    // routines above build the same cubic for each point they evaluate.
    struct cubic {
        double x1, f1, d1;  // left end, its value and slope
        double c2, c3;      // second- and third-order coefficients
        double c2t2, c3t3;  // 2 c2 and 3 c3, for the derivative
        double h;           // width of the interval
        // The interval is the one the search finds for xe exactly when
        // !(xe < lo) and xe < hi: lo is x1 (minus infinity for the first
        // interval), hi is x2 (plus infinity for the last). When the
        // abscissae are not strictly increasing the search's path decides,
        // and hi is minus infinity so that no point is taken on trust.
        double lo, hi;
    };

private:
    std::vector<double> x_;
    std::vector<cubic> cubics_;
    const cubic& interval_of(double xe) const;
    const cubic& interval_of(double xe, int& interval) const;
};

}  // namespace oilgem
