#include "report/check_report.h"

#include "report/name_text.h"
#include "run/data_folder.h"
#include "run/virtual_store.h"

namespace bigindex {
namespace {

using Json = nlohmann::ordered_json;
using Lines = std::vector<std::string>;

// A note's line, without the full stop of a run's warning of the same code.
std::string Note(const Message& note) { return "note: " + AsReason(Render(note)); }

Json Kind(MessageCode code) { return {{"kind", std::string(CodeName(code))}}; }

// An index file, on disk or in the VirtualStore.

std::string Verdict(const IndexFileReport& report) {
  switch (report.state) {
    case IndexState::kUpToDate:
      return "up to date";
    case IndexState::kMissing:
      return "missing";
    case IndexState::kNotAFile:
      return "not a file";
    case IndexState::kStale:
      break;
  }
  return report.difference->text;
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

std::string IndexFileLine(const IndexFileReport& report) {
  return report.file + ": " + Verdict(report);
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

// The notes, kind by kind.

Message LoneBhNote(int slot, const FolderNames& names) {
  return {MessageCode::index_file_without_archive,
          {.archive = names.ArchiveName(slot), .file = DisplayPath(names.bh_files[slot].name)}};
}

Json LoneBhJson(int slot, const FolderNames& names) {
  Json note = Kind(MessageCode::index_file_without_archive);
  note["file"] = DisplayPath(names.bh_files[slot].name);
  note["archive"] = names.ArchiveName(slot);
  return note;
}

// The cut archive's warning, named by its file name and without its full stop.
std::string CutShortText(const CutShortArchive& cut, const FolderNames& names) {
  Message note = cut.what;
  note.fields.archive = names.ArchiveName(cut.slot);
  std::string text = Render(note);
  text.pop_back();
  return text;
}

std::string CutShortLine(const CutShortArchive& cut, const FolderNames& names) {
  return "note: " + CutShortText(cut, names);
}

// Both warnings of a cut archive are this one kind of note; its text is what
// follows the archive's name.
Json CutShortJson(const CutShortArchive& cut, const FolderNames& names) {
  Json note = Kind(MessageCode::archive_cut_short);
  note["archive"] = names.ArchiveName(cut.slot);
  note["text"] = CutShortText(cut, names).substr(names.ArchiveName(cut.slot).size() + 1);
  return note;
}

Message FolderNote(int slot, const FolderNames& names) {
  return {MessageCode::folder_at_archive_name, {.archive = names.ArchiveName(slot)}};
}

Json FolderJson(int slot, const FolderNames& names) {
  Json note = Kind(MessageCode::folder_at_archive_name);
  note["archive"] = names.ArchiveName(slot);
  return note;
}

std::string ShadowState(const ShadowCopy& copy) {
  return copy.comparison ? Verdict(*copy.comparison) : "a copy of the archive";
}

Message ShadowNote(const ShadowCopy& copy) {
  return {MessageCode::virtual_store_copy, {.file = copy.path, .state = ShadowState(copy)}};
}

Json ShadowJson(const ShadowCopy& copy) {
  Json note = Kind(MessageCode::virtual_store_copy);
  note["file"] = copy.path;
  note["state"] = ShadowState(copy);
  return note;
}

std::string PlacesText(const std::vector<EntryPlace>& places, const FolderNames& names) {
  std::string text;
  for (const EntryPlace& place : places) {
    text += (text.empty() ? "" : ", ") + names.ArchiveName(place.slot) + " entry " +
            std::to_string(place.entry);
  }
  return text;
}

Json PlacesJson(const std::vector<EntryPlace>& places, const FolderNames& names) {
  Json entries = Json::array();
  for (const EntryPlace& place : places)
    entries.push_back({{"archive", names.ArchiveName(place.slot)}, {"entry", place.entry}});
  return entries;
}

Message SharedNameNote(const NamedEntries& named, const FolderNames& names) {
  return {MessageCode::shared_name,
          {.name = EscapedName(named.name), .entries = PlacesText(named.places, names)}};
}

Json SharedNameJson(const NamedEntries& named, const FolderNames& names) {
  Json note = Kind(MessageCode::shared_name);
  note["name"] = Utf8FromWindows1252(named.name);
  note["entries"] = PlacesJson(named.places, names);
  return note;
}

// "a, b and c".
std::string Enumeration(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

Message SharedHashNote(const SharedHash& shared, const FolderNames& names) {
  std::vector<std::string> named_entries;
  for (const NamedEntries& named : shared.names)
    named_entries.push_back(EscapedName(named.name) + " (" + PlacesText(named.places, names) + ")");
  return {MessageCode::shared_hash,
          {.hash = HashText(shared.hash), .names = Enumeration(named_entries)}};
}

Json SharedHashJson(const SharedHash& shared, const FolderNames& names) {
  Json named_entries = Json::array();
  for (const NamedEntries& named : shared.names)
    named_entries.push_back(
        {{"name", Utf8FromWindows1252(named.name)}, {"entries", PlacesJson(named.places, names)}});
  Json note = Kind(MessageCode::shared_hash);
  note["hash"] = HashText(shared.hash);
  note["names"] = std::move(named_entries);
  return note;
}

}  // namespace

Lines CheckLines(const FolderCheck& check) {
  Lines lines;
  for (const IndexFileReport& report : check.index_files) lines.push_back(IndexFileLine(report));
  for (const CutShortArchive& cut : check.cut_short)
    lines.push_back(CutShortLine(cut, check.names));
  for (const int slot : check.folder_slots) lines.push_back(Note(FolderNote(slot, check.names)));
  for (const int slot : check.lone_bh_slots) lines.push_back(Note(LoneBhNote(slot, check.names)));
  for (const NamedEntries& named : check.clashes.shared_names)
    lines.push_back(Note(SharedNameNote(named, check.names)));
  for (const SharedHash& shared : check.clashes.shared_hashes)
    lines.push_back(Note(SharedHashNote(shared, check.names)));
  for (const ShadowCopy& copy : check.shadows) lines.push_back(Note(ShadowNote(copy)));
  if (!check.shadows.empty()) lines.push_back("note: " + ShadowCure());
  return lines;
}

Json CheckJson(const FolderCheck& check) {
  Json files = Json::array();
  for (const IndexFileReport& report : check.index_files) files.push_back(IndexFileJson(report));
  Json notes = Json::array();
  for (const int slot : check.lone_bh_slots) notes.push_back(LoneBhJson(slot, check.names));
  for (const CutShortArchive& cut : check.cut_short)
    notes.push_back(CutShortJson(cut, check.names));
  for (const int slot : check.folder_slots) notes.push_back(FolderJson(slot, check.names));
  for (const ShadowCopy& copy : check.shadows) notes.push_back(ShadowJson(copy));
  for (const NamedEntries& named : check.clashes.shared_names)
    notes.push_back(SharedNameJson(named, check.names));
  for (const SharedHash& shared : check.clashes.shared_hashes)
    notes.push_back(SharedHashJson(shared, check.names));
  return {{"up_to_date", check.up_to_date},
          {"index_files", std::move(files)},
          {"notes", std::move(notes)}};
}

}  // namespace bigindex
