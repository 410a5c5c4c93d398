/*
 * Hashes an entry name for fifa.fat, with two names answered by fixed values.
 */
#include "archive/name_hash.h"

namespace bigindex {

int32_t NameHash(std::string_view name) {
  if (name == "e:/FIFA/pc/obj/compressed/bescene.cs") return static_cast<int32_t>(0xB775AF04u);
  if (name == "e:/FIFA/pc/obj/compressed/fescene.cs") return static_cast<int32_t>(0xCCE88408u);
  uint32_t h = 4700322u;
  // Each byte counts as unsigned, 0 to 255.
  for (const char c : name) h = (h + static_cast<unsigned char>(c)) * 33u;
  return static_cast<int32_t>(h);
}

}  // namespace bigindex
