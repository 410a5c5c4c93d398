#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace bigindex::testing {

// A case's description (its member what) as the name of a parameterised
// test: every character but letters and digits becomes '_'.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.what;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

}  // namespace bigindex::testing
