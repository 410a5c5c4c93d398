/*
 * Helpers shared by the outputs: a failure's sentence on err, the JSON header, and the pieces a
 * streamed document is built from. These pieces are members without braces, a failure's members,
 * and a whole failure document, all written to out as raw bytes.
 */
#include "report/report_output.h"

#include "base/version.h"
#include "language/language.h"
#include "platform/terminal_lines.h"
#include "report/message_json.h"

namespace bigindex {

void PrintFailure(std::FILE* out, std::FILE* err, const Message& failure) {
  // Flushing first means the text on out appears before the sentence when both share a terminal.
  std::fflush(out);
  PrintLine(err, FailureText(failure));
}

nlohmann::ordered_json JsonHeader(const std::string& command) {
  return {{"format", kJsonFormat}, {"command", command}, {"version", ProgramVersion()}};
}

std::string JsonMembers(const nlohmann::ordered_json& members) {
  const std::string text = JsonText(members);
  // Strips the first and last characters, which are the braces of an object.
  return text.substr(1, text.size() - 2);
}

void WriteJson(std::FILE* out, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

std::string FailureMembers(const Message& failure) {
  nlohmann::ordered_json members = nlohmann::ordered_json::object();
  AddFailure(members, failure);
  return JsonMembers(members);
}

std::string FailureDocument(const std::string& command, const Message& failure) {
  // One object holding the header members followed by the failure members, ending with a newline.
  return "{" + JsonMembers(JsonHeader(command)) + "," + FailureMembers(failure) + "}\n";
}

}  // namespace bigindex
