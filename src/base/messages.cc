#include "base/messages.h"

#include <type_traits>

#include "base/terminal_text.h"

namespace bigindex {
namespace {

struct CodeEntry {
  std::string_view name;
  MessageKind kind;
  std::string_view meaning;
  std::string_view english;
};

constexpr CodeEntry kCodes[] = {
#define BIGINDEX_MESSAGE_ENTRY(code, kind, meaning, english) \
  {#code, MessageKind::kind, meaning, english},
    BIGINDEX_MESSAGES(BIGINDEX_MESSAGE_ENTRY)
#undef BIGINDEX_MESSAGE_ENTRY
};

const CodeEntry& EntryOf(MessageCode code) { return kCodes[size_t(code)]; }

// The text of the field called name as a sentence puts it (see FillIn), or
// nothing when the message has none.
std::optional<std::string> FieldText(const MessageFields& fields, std::string_view name) {
  const bool quoted = name.starts_with(kQuotedFieldPrefix);
  if (quoted) name.remove_prefix(kQuotedFieldPrefix.size());
  std::optional<std::string> found;
  ForEachField(fields, [&](std::string_view field, const auto& value) {
    if (field != name) return;
    using Value = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<Value, uint64_t>) {
      found = std::to_string(value);
    } else if constexpr (std::is_same_v<Value, std::string>) {
      found = quoted ? ShellQuoted(value) : TerminalSafe(value);
    } else {
      std::string list;
      for (const std::string& item : value) list += (list.empty() ? "" : ", ") + TerminalSafe(item);
      found = list;
    }
  });
  return found;
}

}  // namespace

std::string_view CodeName(MessageCode code) { return EntryOf(code).name; }

MessageKind KindOf(MessageCode code) { return EntryOf(code).kind; }

std::string_view Meaning(MessageCode code) { return EntryOf(code).meaning; }

std::vector<MessageCode> AllMessageCodes() {
  std::vector<MessageCode> codes;
  for (size_t i = 0; i < std::size(kCodes); ++i) codes.push_back(MessageCode(i));
  return codes;
}

std::string_view English(MessageCode code) { return EntryOf(code).english; }

std::string Render(const Message& message) { return FillIn(English(message.code), message.fields); }

// A field the message lacks stays as its {name}, which the tests that pin
// each sentence would show.
std::string FillIn(std::string_view english, const MessageFields& fields) {
  std::string text;
  size_t at = 0;
  while (at < english.size()) {
    const size_t open = english.find('{', at);
    const size_t close = english.find('}', open);
    if (open == std::string_view::npos || close == std::string_view::npos) {
      text += english.substr(at);
      break;
    }
    text += english.substr(at, open - at);
    const std::string_view name = english.substr(open + 1, close - open - 1);
    const std::optional<std::string> value = FieldText(fields, name);
    text += value ? *value : std::string(english.substr(open, close - open + 1));
    at = close + 1;
  }
  return text;
}

}  // namespace bigindex
