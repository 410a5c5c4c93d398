#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/system.h"
#include "support/scoped.h"
#include "support/temp_folder.h"

namespace bigindex {
namespace {

// An Italian user reads "0,25 secondi": the separator comes from the user's
// locale, and the program's own numeric locale stays "C", so that every other
// number it prints (offsets, --list, JSON) reads the same in any language.
// These machines have only the C locales compiled: the test compiles one.
TEST(DecimalSeparatorTest, FollowsTheUsersLocaleAndLeavesTheProgramsAlone) {
  const testing::TempFolder locales;
  if (!std::filesystem::exists("/usr/share/i18n/locales/it_IT")) {
    GTEST_SKIP() << "needs the locale sources in /usr/share/i18n/locales (Debian's locales)";
  }
  const std::string compile =
      "localedef -i it_IT -f UTF-8 '" + (locales / "it_IT.UTF-8").string() + "' 2>/dev/null";
  if (std::system(compile.c_str()) != 0) GTEST_SKIP() << "localedef cannot compile it_IT.UTF-8";
  const testing::ScopedVariable path("LOCPATH", locales.path().string());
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
