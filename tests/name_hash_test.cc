#include "archive/name_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace bigindex {
namespace {

TEST(NameHashTest, WorkedValuesAndTheTwoFixedNames) {
  struct Case {
    std::string name;
    int32_t hash;
  };
  const Case cases[] = {
      {"abc", 1415343048},
      {"abcd", -538316372},
      {"", 4700322},
      {"\xFF", int32_t((4700322u + 255u) * 33u)},  // bytes count as unsigned
      // Fixed values, where the formula would give 0x08B0D77E and 0x1E23AC82.
      {"e:/FIFA/pc/obj/compressed/bescene.cs", -1217024252},
      {"e:/FIFA/pc/obj/compressed/fescene.cs", -857177080},
      // Near misses of the fixed names take the formula's value.
      {"E:/FIFA/pc/obj/compressed/bescene.cs", 389367646},
      {"bescene.cs", 160246811},
  };
  for (const Case& c : cases) EXPECT_EQ(NameHash(c.name), c.hash) << c.name;
}

}  // namespace
}  // namespace bigindex
