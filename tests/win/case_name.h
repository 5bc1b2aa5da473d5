// Names the cases of a value-parameterised test by their `name` member, so that test lists
// read "Enter" or "SystemMenu" rather than an index.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace orvalen::test {

template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

}  // namespace orvalen::test
