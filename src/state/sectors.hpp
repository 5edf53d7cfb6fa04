// Records of the production side of one model evaluation: the oil sector's
// and public enterprises' derived quantities and the formal urban block.
#pragma once

#include "state/arrays.hpp"

namespace oilgem {

// Named constants of the production side.
constexpr double alpham = 0.37;              // capital share of private manufacturing
constexpr double labour_share_m = 1 - alpham;  // its labour share, 0.63 exactly in doubles
constexpr double delta = 0.06;               // depreciation rate of private capital
static_assert(labour_share_m == 0.63);

// Inputs and outputs of the formal urban three-sector block: sector 1
// public services, sector 2 public manufacturing, sector 3 private
// manufacturing (the reference sector). One instance for the whole run; the
// model sets the inputs before each use of the block, and the outputs keep
// their values until the next call overwrites them.
struct formalblk {
    // Inputs
    double Y0 = 0;          // output of the rest of the economy (privoutput after oil)
    double L1 = 0;          // urban effective labour available to the block, muu*aggeubar
    double L1target = 0;    // the same value, printed by the manufacturing-share loop
    Vec Ai{3, 0.0};         // productivities (apub, apubm, zm)
    Vec ALPi{3, 0.0};       // capital shares (alppub, alppubm, alpham)
    Vec pri{3, 0.0};        // output prices (ps, pm, pm)
    Vec savi{2, 0.0};       // investment shares of output of the public sectors (zetapub, zetapubm)
    Vec depi{2, 0.0};       // depreciation rates of the public sectors (deltapub, deltapubm)
    double ur = 0;          // user cost of capital of private manufacturing, re + delta
    double uw = 0;          // wage paid by all three sectors (w when the inputs are set)
    IVec sector{2, 0};      // switches of the public sectors (ipub, ipubm); 1 = active

    // Outputs
    Vec Ki{3, 0.0};         // capital of each sector
    Vec Li{3, 0.0};         // labour (urban effective labour) of each sector
    Vec Yi{3, 0.0};         // output of each sector, a quantity (value pri(i)*Yi(i))
    double Wstar1 = 0;      // break-even wage WSTAR of the block's most recent call
    int iterzm = 0;         // passes of the manufacturing-share loop in this evaluation
};

}  // namespace oilgem
