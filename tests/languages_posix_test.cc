/*
 * Checks which languages PreferredLanguages derives from the four environment variables gettext
 * reads. Each case sets all four, then compares the resulting list.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/languages.h"
#include "support/scoped.h"

namespace bigindex {
namespace {

// gettext's order: LANGUAGE's list unless the locale is C; the locale from
// LC_ALL, else LC_MESSAGES, else LANG.
TEST(PreferredLanguagesTest, FollowGettextsOrder) {
  struct Case {
    std::optional<std::string> language, lc_all, lc_messages, lang;
    std::vector<std::string> preferred;
  };
  // An empty LANGUAGE counts as unset, so in the last case LANG's locale decides.
  const Case cases[] = {
      {{}, {}, {}, {}, {}},
      {{}, {}, {}, "it_IT.UTF-8", {"it_IT.UTF-8"}},
      {{}, {}, "it_IT.UTF-8", "de_DE.UTF-8", {"it_IT.UTF-8"}},
      {{}, "fr_FR.UTF-8", "it_IT.UTF-8", "de_DE.UTF-8", {"fr_FR.UTF-8"}},
      {"de:it", {}, {}, "de_DE.UTF-8", {"de", "it"}},
      {"it", "C", {}, "it_IT.UTF-8", {}},
      {"it", {}, {}, "C.UTF-8", {}},
      {"it", {}, {}, "POSIX", {}},
      {"", {}, {}, "it_IT.UTF-8", {"it_IT.UTF-8"}},
  };
  for (const Case& c : cases) {
    // The vector lives for one case, so each ScopedVariable made for it ends before the next case
    // sets its own.
    std::vector<std::unique_ptr<testing::ScopedVariable>> set;
    for (const auto& [name, value] : {std::pair{"LANGUAGE", c.language},
                                      {"LC_ALL", c.lc_all},
                                      {"LC_MESSAGES", c.lc_messages},
                                      {"LANG", c.lang}}) {
      // A case's missing value is written as the empty string, so these cases rely on an empty
      // variable being treated like an unset one.
      set.push_back(std::make_unique<testing::ScopedVariable>(name, value.value_or("")));
    }
    EXPECT_EQ(PreferredLanguages(), c.preferred)
        << c.language.value_or("-") << " " << c.lc_all.value_or("-") << " "
        << c.lc_messages.value_or("-") << " " << c.lang.value_or("-");
  }
}

}  // namespace
}  // namespace bigindex
