#include "language/translations.h"

namespace bigindex {
namespace {

constexpr uint32_t kMagic = 0x950412de;

// The catalogue's numbers, in the byte order that its magic number shows.
class MoReader {
 public:
  explicit MoReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool Start() {
    const std::optional<uint32_t> magic = Word(0);
    if (magic == kMagic) return true;
    swapped_ = true;
    return Word(0) == kMagic;
  }

  std::optional<uint32_t> Word(uint64_t at) const {
    if (at + 4 > bytes_.size()) return std::nullopt;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const uint32_t byte = bytes_[at + (swapped_ ? 3 - i : i)];
      value |= byte << (8 * i);
    }
    return value;
  }

  // The string that a table's descriptor at `at` (its length, its offset) points to.
  std::optional<std::string_view> String(uint64_t at) const {
    const std::optional<uint32_t> length = Word(at);
    const std::optional<uint32_t> offset = Word(at + 4);
    if (!length || !offset || uint64_t(*offset) + *length > bytes_.size()) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(bytes_.data()) + *offset, *length);
  }

 private:
  std::span<const uint8_t> bytes_;
  bool swapped_ = false;
};

// gettext joins a context to its text with an end-of-transmission character.
std::string Key(std::string_view context, std::string_view english) {
  std::string key(context);
  key += '\x04';
  key += english;
  return key;
}

}  // namespace

std::optional<Translations> Translations::FromMo(std::span<const uint8_t> mo) {
  MoReader reader(mo);
  if (!reader.Start()) return std::nullopt;
  const std::optional<uint32_t> count = reader.Word(8);
  const std::optional<uint32_t> originals = reader.Word(12);
  const std::optional<uint32_t> translated = reader.Word(16);
  if (!count || !originals || !translated) return std::nullopt;
  Translations translations;
  for (uint32_t i = 0; i < *count; ++i) {
    const std::optional<std::string_view> key = reader.String(*originals + 8ull * i);
    const std::optional<std::string_view> text = reader.String(*translated + 8ull * i);
    if (!key || !text) return std::nullopt;
    translations.by_key_.emplace(std::string(*key), *text);
  }
  return translations;
}

std::optional<std::string_view> Translations::Find(std::string_view context,
                                                   std::string_view english) const {
  const auto found = by_key_.find(Key(context, english));
  if (found == by_key_.end()) return std::nullopt;
  return found->second;
}

}  // namespace bigindex
