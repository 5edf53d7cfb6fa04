// Console lines of the bound-constrained minimiser.
#include "optimisers/bobyqa_console.hpp"

#include "textio/fixed.hpp"

namespace oilgem {

namespace {

using textio::FixedLines;

// Every number of these lines has one digit before the point.
FixedLines& sci(FixedLines& l, double x, int w, int d) {
    // Returns the builder itself, so a number can be followed directly by more text or fields in
    // one chained expression, as in least_value_lines and the rho report.
    return l.d_exponent(x, w, d, textio::DMantissa::LeadingDigit);
}

// Five values to a line, each line two blanks and up to five fields (15, 6).
void point_list(FixedLines& l, const std::vector<double>& values) {
    // i steps by five, so each pass writes one line of at most five fields: seven values give
    // lines starting at 0 and 5, the second holding two fields, and an empty list writes no line.
    for (std::size_t i = 0; i < values.size(); i += 5) {
        l.text("  ");
        for (std::size_t k = i; k < values.size() && k < i + 5; ++k) sci(l, values[k], 15, 6);
        l.end_line();
    }
}

// "Least value of F =" line and the list of the point that gives it.
void least_value_lines(FixedLines& l, double f, const std::vector<double>& x) {
    l.text("    Least value of F =");
    sci(l, f, 23, 15).text("         The corresponding X is:").end_line();
    point_list(l, x);
}

// An empty line, then one line of text.
void return_message(textio::Console& out, const char* message) {
    // The first end_line, on a builder still empty, yields the empty line that sets every return
    // message apart from the output before it.
    out.write(FixedLines().end_line().text(message).end_line());
}

}  // namespace

std::string bobyqa_point_list(const std::vector<double>& values) {
    // The lines are built in a fresh builder and handed back as text, giving the same layout as
    // the printed point lists without writing to a console.
    FixedLines l;
    point_list(l, values);
    return l.str();
}

void bobyqa_print_npt_invalid(textio::Console& out) {
    return_message(out, "    Return from BOBYQA because NPT is not in the required interval");
}

void bobyqa_print_box_too_narrow(textio::Console& out) {
    return_message(out, "    Return from BOBYQA because one of the differences XU(I)-XL(I) is less than 2*RHOBEG.");
}

void bobyqa_print_maxfun_reached(textio::Console& out) {
    return_message(out, "    Return from BOBYQA because CALFUN has been called MAXFUN times.");
}

void bobyqa_print_cancellation(textio::Console& out) {
    return_message(out, "     Return from BOBYQA because of much cancellation in a denominator.");
}

void bobyqa_print_no_model_reduction(textio::Console& out) {
    return_message(out, "    Return from BOBYQA because a trust region step has failed to reduce Q.");
}

void bobyqa_print_function_value(textio::Console& out, int nf, double f,
                                 const std::vector<double>& x, BobyqaCaller caller) {
    FixedLines l;
    // The leading end_line puts an empty line before each value report.
    l.end_line().text("    Function number").integer(nf, 6).text("    F =");
    sci(l, f, 18, 10)
        .text(caller == BobyqaCaller::Iterate ? "   The corresponding X is:" : "    The corresponding X is:")
        .end_line();
    point_list(l, x);
    out.write(l);
}

void bobyqa_print_new_rho(textio::Console& out, double rho, int nf, double fopt,
                          const std::vector<double>& xopt, int iprint) {
    FixedLines l;
    // At iprint 3 every function value is also printed, and the extra empty line separates the rho
    // report from those lines.
    l.empty_lines(iprint == 3 ? 2 : 1).text("    New RHO =");
    sci(l, rho, 11, 4).text("     Number of function values =").integer(nf, 6).end_line();
    least_value_lines(l, fopt, xopt);
    out.write(l);
}

void bobyqa_print_return(textio::Console& out, int nf, double f, const std::vector<double>& x) {
    FixedLines l;
    l.end_line().text("    At the return from BOBYQA     Number of function values =").integer(nf, 6).end_line();
    least_value_lines(l, f, x);
    out.write(l);
}

void bobyqa_print_test_case(textio::Console& out, int m, int n, int npt) {
    // Two empty lines separate each test case's heading from the previous case's output.
    out.write(FixedLines()
                  .empty_lines(2)
                  .text("     2D output with M =")
                  .integer(m, 4)
                  .text(",  N =")
                  .integer(n, 4)
                  .text("  and  NPT =")
                  .integer(npt, 4)
                  .end_line());
}

}  // namespace oilgem
