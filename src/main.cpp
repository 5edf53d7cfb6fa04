// oilgem: evaluates and calibrates the general-equilibrium model of a small
// open oil-producing economy for one scenario. Usage: oilgem [prefix]
#include <iostream>

#include "driver/run.hpp"

int main(int argc, char** argv) {
    // The console log runs to tens of thousands of lines per evaluation:
    // keep standard output buffered and detached from C stdio.
    std::ios::sync_with_stdio(false);
    oilgem::State state(std::cout);
    return oilgem::run_program(argc, argv, state, std::cerr);
}
