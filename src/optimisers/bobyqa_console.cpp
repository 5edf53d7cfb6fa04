// Console lines of the bound-constrained minimiser.
#include "optimisers/bobyqa_console.hpp"

#include "optimisers/d_exponent_field.hpp"
#include "textio/fixed.hpp"

namespace oilgem {

namespace {

constexpr const char* kEol = "\r\n";

// Every number of these lines has one digit before the point.
std::string sci(double x, int w, int d) { return d_exponent_field(x, w, d, DMantissa::LeadingDigit); }

// "Least value of F =" line and the list of the point that gives it.
std::string least_value_lines(double f, const std::vector<double>& x) {
    std::string s = "    Least value of F =" + sci(f, 23, 15) +
                    "         The corresponding X is:" + kEol;
    return s + bobyqa_point_list(x);
}

}  // namespace

std::string bobyqa_point_list(const std::vector<double>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); i += 5) {
        out += "  ";
        for (std::size_t k = i; k < values.size() && k < i + 5; ++k) out += sci(values[k], 15, 6);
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
                    sci(f, 18, 10) +
                    (caller == BobyqaCaller::Iterate ? "   The corresponding X is:"
                                                     : "    The corresponding X is:") +
                    kEol;
    out.write_raw(s + bobyqa_point_list(x));
}

void bobyqa_print_new_rho(textio::Console& out, double rho, int nf, double fopt,
                          const std::vector<double>& xopt, int iprint) {
    std::string s = iprint == 3 ? std::string(kEol) + kEol : std::string(kEol);
    s += "    New RHO =" + sci(rho, 11, 4) + "     Number of" + " function values =" +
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
