#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>

#include "platform/system.h"
#include "support/scoped.h"
#include "support/test_locales.h"

namespace bigindex {
namespace {

// An Italian user reads "0,25 secondi": the separator comes from the user's
// locale, and the program's own numeric locale stays "C", so that every other
// number it prints (offsets, --list, JSON) reads the same in any language.
// These machines have only the C locales compiled: the tests compile theirs.
TEST(DecimalSeparatorTest, FollowsTheUsersLocaleAndLeavesTheProgramsAlone) {
  const testing::TestLocales& locales = testing::CompiledTestLocales();
  if (locales.folder.empty()) GTEST_SKIP() << locales.why_not;
  const testing::ScopedVariable path("LOCPATH", locales.folder.string());
  {
    const testing::ScopedVariable italian("LC_ALL", "it_IT.UTF-8");
    EXPECT_EQ(DecimalSeparator(), ',');
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  }
  const testing::ScopedVariable plain("LC_ALL", "C");
  EXPECT_EQ(DecimalSeparator(), '.');
}

}  // namespace
}  // namespace bigindex
