// Console lines of the bound-constrained minimiser.
//
// All are fixed-layout lines (no leading blank, CR LF) built from text,
// integer fields and D-exponent fields with one digit before the point
// (textio/d_exponent_field.hpp). A point list writes the values five to a
// line, each line two blanks and up to five fields (15, 6).
#pragma once

#include <string>
#include <vector>

#include "textio/console.hpp"

namespace oilgem {

// The lines of a point list for the given values (none for an empty list).
std::string bobyqa_point_list(const std::vector<double>& values);

// Which routine reports a function value: the main iteration indents its
// "The corresponding X is:" by three blanks, the start and the rescue by four.
enum class BobyqaCaller { Iterate, InitOrRescue };

void bobyqa_print_npt_invalid(textio::Console& out);          // bad npt
void bobyqa_print_box_too_narrow(textio::Console& out);       // xu - xl < 2 rhobeg
void bobyqa_print_maxfun_reached(textio::Console& out);       // call limit
void bobyqa_print_cancellation(textio::Console& out);         // lost denominator
void bobyqa_print_no_model_reduction(textio::Console& out);   // step fails to reduce Q

// One function value with its point x(1..n).
void bobyqa_print_function_value(textio::Console& out, int nf, double f,
                                 const std::vector<double>& x, BobyqaCaller caller);

// A reduction of rho, with the least value of F and its point; iprint 3 adds
// an empty line in front.
void bobyqa_print_new_rho(textio::Console& out, double rho, int nf, double fopt,
                          const std::vector<double>& xopt, int iprint);

// The final report: the count of values, the returned F and X.
void bobyqa_print_return(textio::Console& out, int nf, double f, const std::vector<double>& x);

// Heading of one case of the test problem.
void bobyqa_print_test_case(textio::Console& out, int m, int n, int npt);

}  // namespace oilgem
