#pragma once

#include <cstdint>
#include <string_view>

namespace bigindex {

// The 32-bit hash by which fifa.fat finds an entry: h = (h + byte) * 33 over
// the name's bytes, from 4700322, wrapping at 2^32. The game's two scene
// files carry fixed values instead.
int32_t NameHash(std::string_view name);

}  // namespace bigindex
