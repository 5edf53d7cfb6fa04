// Fixed-layout field reader: integer and real fields of given width.
#pragma once

#include <cstdint>
#include <string_view>

namespace oilgem::textio {

// Conversion failure of one field; the caller turns it into error 64
// naming its file.
struct FieldError {
    std::string_view reason;
};

// Integer field: optional sign and digits; blanks ignored; all blank -> 0;
// a comma ends the field early. Throws FieldError.
std::int64_t read_int_field(std::string_view field);

// Real field with `decimals` implied decimals: without a decimal point the
// digits are read as an integer scaled by 10^-decimals. Throws FieldError.
double read_real_field(std::string_view field, int decimals);

}  // namespace oilgem::textio
