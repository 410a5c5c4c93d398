/*
 * Writes --list and --check as JSON on out. The list is streamed: BeginList opens an object with
 * the header members and an open "archives" array. Each ListArchive adds one archive object on its
 * own line, and EndList closes the array and the object. in_list_ records that the array is open,
 * so that Fail can close it and add the failure members. Check writes its whole document in one
 * piece, and Fail also prints the failure's sentence on err.
 */
#include "report/json_report.h"

#include "language/language.h"
#include "platform/terminal_lines.h"
#include "report/check_report.h"
#include "report/entry_list.h"
#include "report/message_json.h"
#include "report/name_text.h"

namespace bigindex {
namespace {

using Json = nlohmann::ordered_json;

// The members' text without the object's braces, to go on an open document.
std::string Members(const Json& members) {
  const std::string text = JsonText(members);
  // Drops the first and last characters, which are the braces of an object, so {"a":1} becomes
  // "a":1. This only makes sense for an object.
  return text.substr(1, text.size() - 2);
}

Json EntryJson(const CatalogueEntry& entry, int32_t n) {
  return {{"entry", n},
          {"name", Utf8FromWindows1252(entry.EntryName)},
          {"offset", entry.Offset},
          {"size", entry.Size},
          {"compressed", entry.Compressed},
          {"fat_size", RecordedSize(entry)},
          {"hash", HashText(entry.NameHash)}};
}

}  // namespace

Json JsonHeader(const std::string& command) {
  return {{"format", kJsonFormat}, {"command", command}};
}

Json ArchiveJson(const ArchiveCatalogue& catalogue, int slot, const std::string& archive) {
  Json entries = Json::array();
  for (int32_t n = 1; n <= catalogue.EntryCount[slot]; ++n)
    entries.push_back(EntryJson(catalogue.Entry(slot, n), n));
  return {{"archive", archive}, {"entries", std::move(entries)}};
}

JsonReport::JsonReport(std::string command, std::FILE* out, std::FILE* err)
    : command_(std::move(command)), out_(out), err_(err) {}

void JsonReport::Write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), out_); }

// One archive a line: the document grows as the archives are read.
void JsonReport::BeginList() {
  Write("{" + Members(JsonHeader(command_)) + ",\"archives\":[");
  in_list_ = true;
}

void JsonReport::ListArchive(const ArchiveCatalogue& catalogue, int slot,
                             const std::string& archive) {
  // The comma goes before every archive except the first, so the array stays valid without knowing
  // which archive is last.
  Write((archive_written_ ? ",\n" : "\n") + JsonText(ArchiveJson(catalogue, slot, archive)));
  archive_written_ = true;
}

void JsonReport::EndList() {
  Write("\n]}\n");
  in_list_ = false;
}

void JsonReport::Check(const FolderCheck& check) {
  Json document = JsonHeader(command_);
  // update merges the check's members after the header's, and a check member with the same key
  // replaces the header's value.
  document.update(CheckJson(check));
  Write(JsonText(document) + '\n');
}

void JsonReport::Fail(const Message& failure) {
  Json members = Json::object();
  AddFailure(members, failure);
  if (in_list_) {
    // Inside the list, the open array is closed and the failure members join the same object, so
    // the document still ends whole: ...,"archives":[\n{...}\n],"error":...}.
    Write("\n]," + Members(members) + "}\n");
  } else {
    // Outside the list, the failure gets a complete document of its own, starting with the header
    // members.
    Write("{" + Members(JsonHeader(command_)) + "," + Members(members) + "}\n");
  }
  in_list_ = false;
  // Flushed before writing to err, so the document's text comes before the sentence when both
  // streams reach one terminal.
  std::fflush(out_);
  PrintLine(err_, FailureText(failure));
}

}  // namespace bigindex
