#pragma once

#include <filesystem>
#include <string>

namespace bigindex::testing {

// Locales of the players' languages, which a machine need not have compiled
// (Debian ships the C ones alone): it_IT.UTF-8 and de_DE.UTF-8, compiled once
// for all the tests of a build into a folder of its own, for LOCPATH.
struct TestLocales {
  std::filesystem::path folder;  // empty when they cannot be had here
  std::string why_not;           // why not, for the skip
};

const TestLocales& CompiledTestLocales();

}  // namespace bigindex::testing
