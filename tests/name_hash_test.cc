#include "archive/name_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace bigindex {
namespace {

TEST(NameHashTest, WorkedExamplesAndFixedValues) {
  struct Case {
    std::string name;
    int32_t hash;
  };
  const Case cases[] = {
      {"abc", 1415343048},
      {"abcd", -538316372},
      {"", 4700322},
      {"e:/FIFA/pc/obj/compressed/bescene.cs", -1217024252},
      {"e:/FIFA/pc/obj/compressed/fescene.cs", -857177080},
      // Near misses of the fixed names take the computed hash.
      {"E:/FIFA/pc/obj/compressed/bescene.cs", NameHash("E:/FIFA/pc/obj/compressed/bescene.cs")},
      {"\xFF", int32_t((4700322u + 255u) * 33u)},
  };
  for (const Case& c : cases) EXPECT_EQ(NameHash(c.name), c.hash) << c.name;
}

TEST(NameHashTest, FormulaValuesOfTheFixedNamesAreReplaced) {
  // What the formula alone gives, to show that the fixed values differ.
  auto formula = [](const std::string& name) {
    uint32_t h = 4700322u;
    for (unsigned char c : name) h = (h + c) * 33u;
    return h;
  };
  EXPECT_EQ(formula("e:/FIFA/pc/obj/compressed/bescene.cs"), 0x08B0D77Eu);
  EXPECT_EQ(formula("e:/FIFA/pc/obj/compressed/fescene.cs"), 0x1E23AC82u);
  EXPECT_EQ(uint32_t(NameHash("bescene.cs")), formula("bescene.cs"));
  EXPECT_NE(NameHash("E:/FIFA/pc/obj/compressed/bescene.cs"), -1217024252);
}

}  // namespace
}  // namespace bigindex
