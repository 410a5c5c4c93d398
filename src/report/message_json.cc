#include "report/message_json.h"

namespace bigindex {

using Json = nlohmann::ordered_json;

std::string JsonText(const Json& document) {
  return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json FieldsJson(const MessageFields& fields) {
  Json members = Json::object();
  ForEachField(fields, [&](std::string_view name, const auto& value) {
    members[std::string(name)] = value;
  });
  return members;
}

void AddFailure(Json& document, const Message& failure) {
  document["error"] = Render(failure);
  document["error_code"] = std::string(CodeName(failure.code));
  document["error_fields"] = FieldsJson(failure.fields);
}

Json WarningJson(const Message& warning) {
  Json members = {{"code", std::string(CodeName(warning.code))}};
  members.update(FieldsJson(warning.fields));
  members["text"] = Render(warning);
  return members;
}

}  // namespace bigindex
