// GDP by value added, by factor income and by expenditure, and the moments'
// own intermediate quantities.
//
// The three GDP measures (gdp_va, gdp_factor, gdp_expend), the current-account
// balance (curacct) and the relative excess supply of rural labour (exsuplr)
// are members of the national accounts (natacc, state/accounts.hpp), where
// the GDP tables and the moments write them; the national-accounts vector
// gdp_account is kept with the report vectors (reportvecs). Nothing else of
// these phases outlives its evaluation, so this record holds no member.
#pragma once

#include "state/arrays.hpp"

namespace oilgem {

struct gdpacc {
};

}  // namespace oilgem
