// Main iteration of the bound-constrained minimiser.
//
// Alternates trust-region steps of the quadratic model with steps that move
// a far interpolation point to improve the geometry of the set; after each
// new value the inverse interpolation matrix and the model are updated
// (least Frobenius norm change of the model's second derivatives). The
// trust-region scale rho falls from rhobeg to rhoend when the steps stop
// paying at the current scale; the run ends at rhoend, at the call limit,
// or when a denominator or the model's reduction fails.
#pragma once

#include "optimisers/bobyqa.hpp"
#include "optimisers/bobyqa_views.hpp"

namespace oilgem {

// x: the adjusted start on entry (sl, su its step bounds), the result on
// return. The remaining views are the workspace sections: xbase, xpt, fval,
// xopt, gopt, hq, pq, bmat, zmat (ndim = npt + n rows for bmat), sl, su,
// xnew, xalt, d, vlag (ndim) and the scratch w (3 ndim). after_rescue, when
// set, sees the model after every rebuild of the interpolation set.
void bobyqa_iterate(int n, int npt, Vec& x, const Vec& xl, const Vec& xu, double rhobeg, double rhoend,
                    int iprint, int maxfun, BobyqaVec xbase, BobyqaMat xpt, BobyqaVec fval, BobyqaVec xopt,
                    BobyqaVec gopt, BobyqaVec hq, BobyqaVec pq, BobyqaMat bmat, BobyqaMat zmat, int ndim,
                    BobyqaVec sl, BobyqaVec su, BobyqaVec xnew, BobyqaVec xalt, BobyqaVec d, BobyqaVec vlag,
                    BobyqaVec w, const BobyqaCalfun& calfun, textio::Console& out,
                    const BobyqaRescueObserver& after_rescue = {});

}  // namespace oilgem
