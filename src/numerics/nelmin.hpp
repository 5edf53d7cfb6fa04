// Nelder-Mead simplex minimiser without derivatives, in the form of the
// Applied Statistics algorithm AS 47: convergence is judged on the variance
// of the objective over the vertices, and a converged point is probed along
// each coordinate and the search restarted from any lower probe. The
// calibration uses it as a warm start on the sum of squared model residuals.
// Nothing is printed and no state is kept between calls.
#pragma once

#include <functional>
#include <vector>

namespace oilgem {

// The objective: a function of n reals (the vector passed has size n).
using NelminFn = std::function<double(const std::vector<double>&)>;

// Minimises fn from start.
//   start   n values; used as scratch while a simplex is built (every
//           coordinate restored) and replaced by the restart point at each
//           restart.
//   xmin    receives the point reached (resized to n); ynewlo the objective
//           at the best vertex.
//   reqmin  convergence threshold on the variance of the vertex values.
//   step    the first simplex's size along each coordinate (n values).
//   konvge  the convergence test is made every konvge iterations.
//   kcount  limit on evaluations (tested only between iterations, so icount
//           can end above it).
//   icount  evaluations made; numres restarts made.
//   ifault  0 converged; 1 invalid argument (reqmin <= 0, n < 1, konvge < 1,
//           or start or step shorter than n; nothing else is written);
//           2 the evaluation limit was passed before convergence.
void nelmin(const NelminFn& fn, int n, std::vector<double>& start,
            std::vector<double>& xmin, double& ynewlo, double reqmin,
            const std::vector<double>& step, int konvge, int kcount,
            int& icount, int& numres, int& ifault);

}  // namespace oilgem
