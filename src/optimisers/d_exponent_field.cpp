// Scientific fields with the letter D before the exponent.
#include "optimisers/d_exponent_field.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace oilgem {

namespace {

std::string justify(const std::string& s, int w) {
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

}  // namespace

std::string d_exponent_field(double x, int w, int d, DMantissa form) {
    if (std::isnan(x)) return justify("NaN", w);
    if (std::isinf(x)) return justify(x < 0.0 ? "-Infinity" : "Infinity", w);

    std::string field = (x < 0.0) ? "-" : "";
    int exponent = 0;
    if (form == DMantissa::LeadingDigit) {
        // glibc's %e gives the correctly rounded d.ddd mantissa and the
        // matching decimal exponent.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", d, std::fabs(x));
        const std::string s(buf);
        const std::size_t e = s.find('e');
        exponent = std::atoi(s.c_str() + e + 1);
        field += s.substr(0, e);
    } else {
        field += "0.";
        if (x == 0.0) {
            field.append(static_cast<std::size_t>(d), '0');
        } else {
            // d.ddd...e+xx correctly rounded to d significant digits; the
            // mantissa 0.ddd... has the exponent one higher.
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.*e", d - 1, std::fabs(x));
            const std::string s(buf);
            const std::size_t e = s.find('e');
            field += s.substr(0, 1);
            if (d > 1) field += s.substr(2, e - 2);
            exponent = std::atoi(s.c_str() + e + 1) + 1;
        }
    }

    const int mag = std::abs(exponent);
    char ebuf[16];
    if (mag <= 99)
        std::snprintf(ebuf, sizeof ebuf, "D%c%02d", exponent < 0 ? '-' : '+', mag);
    else
        std::snprintf(ebuf, sizeof ebuf, "%c%03d", exponent < 0 ? '-' : '+', mag);
    field += ebuf;
    return justify(field, w);
}

}  // namespace oilgem
