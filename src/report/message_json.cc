#include "report/message_json.h"

#include <cstdint>
#include <cstdio>

namespace bigindex {

using Json = nlohmann::ordered_json;

// The C1 control characters, which the library writes as they are, written
// as \u0080 to \u009F like the C0 ones: a document shown in a terminal must
// not drive it. In the library's text they stand only inside strings.
std::string JsonText(const Json& document) {
  const std::string text = document.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto second = i + 1 < text.size() ? uint8_t(text[i + 1]) : 0;
    if (uint8_t(text[i]) == 0xC2 && second >= 0x80 && second <= 0x9F) {
      char unicode[8];
      std::snprintf(unicode, sizeof unicode, "\\u%04x", unsigned(second));
      escaped += unicode;
      ++i;
    } else {
      escaped += text[i];
    }
  }
  return escaped;
}

Json FieldsJson(const Message& message) {
  Json members = Json::object();
  ForEachField(message.fields, [&](std::string_view name, const auto& value) {
    members[std::string(name)] = value;
  });
  if (message.causes.empty()) return members;
  Json causes = Json::array();
  for (const Message& cause : message.causes)
    causes.push_back({{"code", std::string(CodeName(cause.code))}, {"fields", FieldsJson(cause)}});
  members["causes"] = std::move(causes);
  return members;
}

void AddFailure(Json& document, const Message& failure) {
  document["error"] = Render(failure);
  document["error_code"] = std::string(CodeName(failure.code));
  document["error_fields"] = FieldsJson(failure);
}

Json WarningJson(const Message& warning) {
  Json members = {{"code", std::string(CodeName(warning.code))}};
  members.update(FieldsJson(warning));
  members["text"] = Render(warning);
  return members;
}

}  // namespace bigindex
