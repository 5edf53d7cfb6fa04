/*
 * Prints, as one console line each, the warnings zbrentnr and rtsafe give for an unbracketed root
 * or exhausted iterations.
 */
#include "numerics/roots.hpp"

namespace oilgem::detail {

void zbrentnr_not_bracketed(textio::Console& out) {
    // zbrentnr still searches after this warning.
    out.line() << "root must be bracketed for zbrentnr";
}

void zbrentnr_too_many_iterations(textio::Console& out) {
    out.line() << "zbrentnr: exceeded maximum iterations";
}

void rtsafe_too_many_iterations(textio::Console& out) {
    out.line() << "rtsafe: exceeded maximum iterations";
}

}  // namespace oilgem::detail
