// Readable names of the worker types in parameterised test cases.
#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "household/decisions/workertype.hpp"

namespace oilgem {

inline const char* worker_name(worker kind) { return kind == worker::urban ? "urban" : "rural"; }

// gtest prints a parameter through PrintTo found beside its type.
inline void PrintTo(worker kind, std::ostream* os) { *os << worker_name(kind); }

// Case names of suites parameterised by the worker type.
inline std::string worker_case_name(const ::testing::TestParamInfo<worker>& info) {
    return worker_name(info.param);
}

}  // namespace oilgem
