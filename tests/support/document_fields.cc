#include "support/document_fields.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "base/messages.h"

namespace bigindex::testing {
namespace {

using Json = nlohmann::json;

std::optional<MessageCode> CodeNamed(const std::string& name) {
  for (const MessageCode code : AllMessageCodes()) {
    if (CodeName(code) == name) return code;
  }
  return std::nullopt;
}

// Gives fields the member called name; what it holds does not matter here.
void Set(MessageFields& fields, const std::string& name) {
  using Setter = std::function<void(MessageFields&)>;
  static const std::map<std::string, Setter> setters = {
      {"archive", [](MessageFields& f) { f.archive = "x"; }},
      {"entry", [](MessageFields& f) { f.entry = 1; }},
      {"byte", [](MessageFields& f) { f.byte = 1; }},
      {"file", [](MessageFields& f) { f.file = "x"; }},
      {"folder", [](MessageFields& f) { f.folder = "x"; }},
      {"other_folder", [](MessageFields& f) { f.other_folder = "x"; }},
      {"option", [](MessageFields& f) { f.option = "x"; }},
      {"count", [](MessageFields& f) { f.count = 1; }},
      {"value", [](MessageFields& f) { f.value = 1; }},
      {"limit", [](MessageFields& f) { f.limit = 1; }},
      {"needed", [](MessageFields& f) { f.needed = 1; }},
      {"size", [](MessageFields& f) { f.size = 1; }},
      {"missing", [](MessageFields& f) { f.missing = 1; }},
      {"files", [](MessageFields& f) { f.files = {"x"}; }},
      {"unchanged_files", [](MessageFields& f) { f.unchanged_files = {"x"}; }},
      {"system_error", [](MessageFields& f) { f.system_error = 1; }},
      {"reason", [](MessageFields& f) { f.reason = "x"; }},
  };
  if (const auto setter = setters.find(name); setter != setters.end()) setter->second(fields);
}

Message MessageOf(MessageCode code, const Json& fields) {
  Message message{code, {}};
  for (const auto& [name, value] : fields.items()) {
    if (name != "causes") {
      Set(message.fields, name);
      continue;
    }
    for (const Json& cause : value) {
      if (const auto cause_code = CodeNamed(cause.value("code", "")))
        message.causes.push_back(MessageOf(*cause_code, cause.value("fields", Json::object())));
    }
  }
  return message;
}

void AddMissing(std::string& lines, const std::string& code, const Json& fields) {
  const std::optional<MessageCode> known = CodeNamed(code);
  if (!known) return;
  for (const std::string& field : MissingFields(MessageOf(*known, fields)))
    lines += code + ": " + field + "\n";
}

}  // namespace

std::string MissingFieldsIn(const std::string& document) {
  const Json parsed = Json::parse(document, nullptr, false);
  if (parsed.is_discarded()) return "";
  std::string lines;
  if (parsed.contains("error_code"))
    AddMissing(lines, parsed["error_code"], parsed.value("error_fields", Json::object()));
  for (const Json& warning : parsed.value("warnings", Json::array())) {
    Json fields = warning;
    fields.erase("code");
    fields.erase("text");
    AddMissing(lines, warning.value("code", ""), fields);
  }
  return lines;
}

}  // namespace bigindex::testing
