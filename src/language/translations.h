#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace bigindex {

// One language's translations, read from a compiled gettext catalogue (a .mo
// file, as msgfmt writes it), each keyed by its code and its English.
class Translations {
 public:
  // Nothing when the bytes are not a catalogue.
  static std::optional<Translations> FromMo(std::span<const uint8_t> mo);

  // The translation of english in context, or nothing when it has none.
  std::optional<std::string_view> Find(std::string_view context, std::string_view english) const;

 private:
  std::unordered_map<std::string, std::string_view> by_key_;
};

// The catalogues built into the program: one per po/LANGUAGE.po.
struct BuiltInCatalogue {
  std::string_view language;  // as the .po file is named: "it", "pt_BR"
  std::span<const uint8_t> mo;
};
std::span<const BuiltInCatalogue> BuiltInCatalogues();

}  // namespace bigindex
