#include "app/json_report.h"

#include "app/data_folder.h"
#include "app/entry_list.h"
#include "app/name_notes.h"
#include "app/name_text.h"
#include "app/text_progress.h"

namespace bigindex {
namespace {

using Json = nlohmann::ordered_json;

Json Header(const std::string& command) { return {{"format", kJsonFormat}, {"command", command}}; }

// The document's text without its closing brace, for members still to come.
std::string Opened(const Json& document) {
  std::string text = document.dump();
  text.pop_back();
  return text;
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

const char* StateName(IndexState state) {
  switch (state) {
    case IndexState::kUpToDate:
      return "up_to_date";
    case IndexState::kMissing:
      return "missing";
    case IndexState::kNotAFile:
      return "not_a_file";
    case IndexState::kStale:
      break;
  }
  return "stale";
}

Json IndexFileJson(const IndexFileReport& report) {
  Json file = {{"file", report.file}, {"state", StateName(report.state)}};
  if (const auto& difference = report.difference) {
    file["byte"] = difference->byte;
    file["field"] = difference->field.empty() ? Json() : Json(difference->field);
    file["text"] = difference->text;
  }
  return file;
}

Json PlacesJson(const std::vector<EntryPlace>& places, const FolderNames& names) {
  Json entries = Json::array();
  for (const EntryPlace& place : places)
    entries.push_back({{"archive", names.ArchiveName(place.slot)}, {"entry", place.entry}});
  return entries;
}

Json NotesJson(const FolderCheck& check) {
  const FolderNames& names = check.names;
  Json notes = Json::array();
  for (const int slot : check.lone_bh_slots) {
    notes.push_back({{"kind", "index_file_without_archive"},
                     {"file", DisplayPath(names.bh_files[slot].name)},
                     {"archive", names.ArchiveName(slot)}});
  }
  for (const CutShortArchive& cut : check.cut_short) {
    notes.push_back({{"kind", "archive_cut_short"},
                     {"archive", names.ArchiveName(cut.slot)},
                     {"text", cut.what}});
  }
  for (const int slot : check.folder_slots)
    notes.push_back({{"kind", "folder_at_archive_name"}, {"archive", names.ArchiveName(slot)}});
  for (const auto& [file, state] : check.shadows)
    notes.push_back({{"kind", "virtual_store_copy"}, {"file", file}, {"state", state}});
  for (const NamedEntries& named : check.clashes.shared_names) {
    notes.push_back({{"kind", "shared_name"},
                     {"name", Utf8FromWindows1252(named.name)},
                     {"entries", PlacesJson(named.places, names)}});
  }
  for (const SharedHash& shared : check.clashes.shared_hashes) {
    Json named_entries = Json::array();
    for (const NamedEntries& named : shared.names)
      named_entries.push_back({{"name", Utf8FromWindows1252(named.name)},
                               {"entries", PlacesJson(named.places, names)}});
    notes.push_back({{"kind", "shared_hash"},
                     {"hash", HashText(shared.hash)},
                     {"names", std::move(named_entries)}});
  }
  return notes;
}

}  // namespace

Json ArchiveJson(const ArchiveCatalogue& catalogue, int slot, const std::string& archive) {
  Json entries = Json::array();
  for (int32_t n = 1; n <= catalogue.EntryCount[slot]; ++n)
    entries.push_back(EntryJson(catalogue.Entry(slot, n), n));
  return {{"archive", archive}, {"entries", std::move(entries)}};
}

Json CheckJson(const FolderCheck& check) {
  Json document = Header("check");
  document["up_to_date"] = check.up_to_date;
  Json files = Json::array();
  for (const IndexFileReport& report : check.index_files) files.push_back(IndexFileJson(report));
  document["index_files"] = std::move(files);
  document["notes"] = NotesJson(check);
  return document;
}

JsonReport::JsonReport(std::string command, std::FILE* out, std::FILE* err)
    : command_(std::move(command)), out_(out), err_(err) {}

void JsonReport::Write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), out_); }

// One archive a line: the document grows as the archives are read.
void JsonReport::BeginList() {
  Write(Opened(Header(command_)) + ",\"archives\":[");
  in_list_ = true;
}

void JsonReport::ListArchive(const ArchiveCatalogue& catalogue, int slot,
                             const std::string& archive) {
  Write((archive_written_ ? ",\n" : "\n") + ArchiveJson(catalogue, slot, archive).dump());
  archive_written_ = true;
}

void JsonReport::EndList() {
  Write("\n]}\n");
  in_list_ = false;
}

void JsonReport::Check(const FolderCheck& check) { Write(CheckJson(check).dump() + '\n'); }

void JsonReport::Fail(const std::string& sentence) {
  // The sentence may name a path that is not UTF-8 (Linux allows any bytes).
  const std::string error = Json(sentence).dump(-1, ' ', false, Json::error_handler_t::replace);
  if (in_list_) {
    Write("\n],\"error\":" + error + "}\n");
  } else {
    Write(Opened(Header(command_)) + ",\"error\":" + error + "}\n");
  }
  in_list_ = false;
  std::fflush(out_);
  PrintError(err_, sentence);
}

}  // namespace bigindex
