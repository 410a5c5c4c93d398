#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "base/messages.h"

namespace bigindex {

// Messages in the JSON documents (the README and schema/ describe them).

// The document's text on one line. A path that is not UTF-8 (Linux allows
// any bytes) has its stray bytes replaced.
std::string JsonText(const nlohmann::ordered_json& document);

// The fields of a message, by their names: texts, numbers, lists of names;
// and its causes, when it has any, as "causes": [{"code": ..., "fields":
// {...}}, ...], each cause's fields holding its own causes likewise.
nlohmann::ordered_json FieldsJson(const Message& message);

// A failure's members: "error" (its sentence), "error_code" and "error_fields".
void AddFailure(nlohmann::ordered_json& document, const Message& failure);

// A warning: {"code": ..., its fields..., "text": its sentence}.
nlohmann::ordered_json WarningJson(const Message& warning);

}  // namespace bigindex
