#include "base/texts.h"

#include <iterator>

namespace bigindex {
namespace {

struct TextEntry {
  std::string_view name;
  std::string_view english;
};

constexpr TextEntry kTexts[] = {
#define BIGINDEX_TEXT_ENTRY(code, english) {#code, english},
    BIGINDEX_TEXTS(BIGINDEX_TEXT_ENTRY)
#undef BIGINDEX_TEXT_ENTRY
};

}  // namespace

std::string_view CodeName(TextCode code) { return kTexts[size_t(code)].name; }

std::string_view English(TextCode code) { return kTexts[size_t(code)].english; }

std::vector<TextCode> AllTextCodes() {
  std::vector<TextCode> codes;
  for (size_t i = 0; i < std::size(kTexts); ++i) codes.push_back(TextCode(i));
  return codes;
}

}  // namespace bigindex
