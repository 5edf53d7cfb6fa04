// Console lines of the bound-constrained minimiser.
#include "optimisers/bobyqa_console.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "textio/fixed.hpp"

namespace oilgem {

namespace {

constexpr const char* kEol = "\r\n";

std::string justify(const std::string& s, int w) {
    if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// "Least value of F =" line and the list of the point that gives it.
std::string least_value_lines(double f, const std::vector<double>& x) {
    std::string s = "    Least value of F =" + bobyqa_sci_field(f, 23, 15) +
                    "         The corresponding X is:" + kEol;
    return s + bobyqa_point_list(x);
}

}  // namespace

std::string bobyqa_sci_field(double x, int w, int d) {
    if (std::isnan(x)) return justify("NaN", w);
    if (std::isinf(x)) return justify(x < 0.0 ? "-Infinity" : "Infinity", w);

    // glibc's %e gives the correctly rounded d.ddd mantissa (ties to even on
    // the exact binary value) and the matching decimal exponent.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", d, std::fabs(x));
    const std::string s(buf);
    const std::size_t e = s.find('e');
    const int exponent = std::atoi(s.c_str() + e + 1);
    const int mag = std::abs(exponent);
    char ebuf[16];
    if (mag <= 99)
        std::snprintf(ebuf, sizeof ebuf, "D%c%02d", exponent < 0 ? '-' : '+', mag);
    else
        std::snprintf(ebuf, sizeof ebuf, "%c%03d", exponent < 0 ? '-' : '+', mag);
    // A zero of either sign is written without a sign.
    std::string field = (x < 0.0) ? "-" : "";
    field += s.substr(0, e);
    field += ebuf;
    return justify(field, w);
}

std::string bobyqa_point_list(const std::vector<double>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); i += 5) {
        out += "  ";
        for (std::size_t k = i; k < values.size() && k < i + 5; ++k) out += bobyqa_sci_field(values[k], 15, 6);
        out += kEol;
    }
    return out;
}

void bobyqa_print_npt_invalid(textio::Console& out) {
    out.write_raw(std::string(kEol) + "    Return from BOBYQA because NPT is not in the required interval" + kEol);
}

void bobyqa_print_box_too_narrow(textio::Console& out) {
    out.write_raw(std::string(kEol) +
                  "    Return from BOBYQA because one of the differences XU(I)-XL(I) is less than 2*RHOBEG." +
                  kEol);
}

void bobyqa_print_maxfun_reached(textio::Console& out) {
    out.write_raw(std::string(kEol) + "    Return from BOBYQA because CALFUN has been called MAXFUN times." + kEol);
}

void bobyqa_print_cancellation(textio::Console& out) {
    out.write_raw(std::string(kEol) + "     Return from BOBYQA because of much cancellation in a denominator." +
                  kEol);
}

void bobyqa_print_no_model_reduction(textio::Console& out) {
    out.write_raw(std::string(kEol) + "    Return from BOBYQA because a trust" +
                  " region step has failed to reduce Q." + kEol);
}

void bobyqa_print_function_value(textio::Console& out, int nf, double f,
                                 const std::vector<double>& x, BobyqaCaller caller) {
    std::string s = std::string(kEol) + "    Function number" + textio::fixed_int(nf, 6) + "    F =" +
                    bobyqa_sci_field(f, 18, 10) +
                    (caller == BobyqaCaller::Iterate ? "   The corresponding X is:"
                                                     : "    The corresponding X is:") +
                    kEol;
    out.write_raw(s + bobyqa_point_list(x));
}

void bobyqa_print_new_rho(textio::Console& out, double rho, int nf, double fopt,
                          const std::vector<double>& xopt, int iprint) {
    std::string s = iprint == 3 ? std::string(kEol) + kEol : std::string(kEol);
    s += "    New RHO =" + bobyqa_sci_field(rho, 11, 4) + "     Number of" + " function values =" +
         textio::fixed_int(nf, 6) + kEol;
    out.write_raw(s + least_value_lines(fopt, xopt));
}

void bobyqa_print_return(textio::Console& out, int nf, double f, const std::vector<double>& x) {
    std::string s = std::string(kEol) + "    At the return from BOBYQA" + "     Number of function values =" +
                    textio::fixed_int(nf, 6) + kEol;
    out.write_raw(s + least_value_lines(f, x));
}

void bobyqa_print_test_case(textio::Console& out, int m, int n, int npt) {
    out.write_raw(std::string(kEol) + kEol + "     2D output with M =" + textio::fixed_int(m, 4) + ",  N =" +
                  textio::fixed_int(n, 4) + "  and  NPT =" + textio::fixed_int(npt, 4) + kEol);
}

}  // namespace oilgem
