#include "report/check_report.h"

#include "report/name_text.h"
#include "run/data_folder.h"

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
  return DifferenceText(*report.difference);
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
    file["field"] = difference->field ? Json(FieldName(*difference->field)) : Json();
    file["text"] = DifferenceText(*difference);
  }
  return file;
}

// The notes, kind by kind.

Message LoneBhNote(MessageCode code, int slot, const FolderNames& names) {
  return {code,
          {.archive = names.ArchiveName(slot), .file = DisplayPath(names.bh_files[slot].name)}};
}

Json LoneBhJson(MessageCode code, int slot, const FolderNames& names) {
  Json note = Kind(code);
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

// What the cut archive's warning says after the archive's name.
MessageCode CutShortDetail(MessageCode warning) {
  return warning == MessageCode::archive_too_short ? MessageCode::archive_too_short_detail
                                                   : MessageCode::archive_cut_short_detail;
}

// Both warnings of a cut archive are this one kind of note; its text is what
// follows the archive's name.
Json CutShortJson(MessageCode code, const CutShortArchive& cut, const FolderNames& names) {
  Json note = Kind(code);
  note["archive"] = names.ArchiveName(cut.slot);
  note["text"] = Render({CutShortDetail(cut.what.code), cut.what.fields});
  return note;
}

Message FolderNote(MessageCode code, int slot, const FolderNames& names) {
  return {code, {.archive = names.ArchiveName(slot)}};
}

Json FolderJson(MessageCode code, int slot, const FolderNames& names) {
  Json note = Kind(code);
  note["archive"] = names.ArchiveName(slot);
  return note;
}

std::string ShadowState(const ShadowCopy& copy) {
  return copy.comparison ? Verdict(*copy.comparison) : "a copy of the archive";
}

Message ShadowNote(MessageCode code, const ShadowCopy& copy) {
  return {code, {.file = copy.path, .state = ShadowState(copy)}};
}

Json ShadowJson(MessageCode code, const ShadowCopy& copy) {
  Json note = Kind(code);
  note["file"] = copy.path;
  note["state"] = ShadowState(copy);
  return note;
}

// A file beside the index files: a stopped run's, or the user's.
Message LeftoverNote(MessageCode code, const std::filesystem::path& name) {
  return {code, {.file = DisplayPath(name)}};
}

Json LeftoverJson(MessageCode code, const std::filesystem::path& name) {
  Json note = Kind(code);
  note["file"] = DisplayPath(name);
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

Message SharedNameNote(MessageCode code, const NamedEntries& named, const FolderNames& names) {
  return {code, {.name = EscapedName(named.name), .entries = PlacesText(named.places, names)}};
}

Json SharedNameJson(MessageCode code, const NamedEntries& named, const FolderNames& names) {
  Json note = Kind(code);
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

Message SharedHashNote(MessageCode code, const SharedHash& shared, const FolderNames& names) {
  std::vector<std::string> named_entries;
  for (const NamedEntries& named : shared.names)
    named_entries.push_back(EscapedName(named.name) + " (" + PlacesText(named.places, names) + ")");
  return {code, {.hash = HashText(shared.hash), .names = Enumeration(named_entries)}};
}

Json SharedHashJson(MessageCode code, const SharedHash& shared, const FolderNames& names) {
  Json named_entries = Json::array();
  for (const NamedEntries& named : shared.names)
    named_entries.push_back(
        {{"name", Utf8FromWindows1252(named.name)}, {"entries", PlacesJson(named.places, names)}});
  Json note = Kind(code);
  note["hash"] = HashText(shared.hash);
  note["names"] = std::move(named_entries);
  return note;
}

// --check's notes, kind by kind, in the order of the lines: each kind's code,
// its place among the JSON document's notes (an order of its own, which
// programs read as it is), and the lines and JSON notes it adds for a check.
struct NoteKind {
  MessageCode code;
  size_t json_place;
  void (*add_lines)(MessageCode code, const FolderCheck& check, Lines& lines);
  void (*add_json)(MessageCode code, const FolderCheck& check, Json& notes);
};

constexpr NoteKind kNoteKinds[] = {
    // Its lines are the archive's own warnings.
    {MessageCode::archive_cut_short, 1,
     [](MessageCode, const FolderCheck& check, Lines& lines) {
       for (const CutShortArchive& cut : check.cut_short)
         lines.push_back(CutShortLine(cut, check.names));
     },
     [](MessageCode code, const FolderCheck& check, Json& notes) {
       for (const CutShortArchive& cut : check.cut_short)
         notes.push_back(CutShortJson(code, cut, check.names));
     }},
    {MessageCode::folder_at_archive_name, 2,
     [](MessageCode code, const FolderCheck& check, Lines& lines) {
       for (const int slot : check.folder_slots)
         lines.push_back(Note(FolderNote(code, slot, check.names)));
     },
     [](MessageCode code, const FolderCheck& check, Json& notes) {
       for (const int slot : check.folder_slots)
         notes.push_back(FolderJson(code, slot, check.names));
     }},
    {MessageCode::index_file_without_archive, 0,
     [](MessageCode code, const FolderCheck& check, Lines& lines) {
       for (const int slot : check.lone_bh_slots)
         lines.push_back(Note(LoneBhNote(code, slot, check.names)));
     },
     [](MessageCode code, const FolderCheck& check, Json& notes) {
       for (const int slot : check.lone_bh_slots)
         notes.push_back(LoneBhJson(code, slot, check.names));
     }},
    {MessageCode::run_leftover, 3,
     [](MessageCode code, const FolderCheck& check, Lines& lines) {
       for (const Leftover& leftover : check.leftovers.runs)
         lines.push_back(Note(LeftoverNote(code, leftover.name)));
     },
     [](MessageCode code, const FolderCheck& check, Json& notes) {
       for (const Leftover& leftover : check.leftovers.runs)
         notes.push_back(LeftoverJson(code, leftover.name));
     }},
    {MessageCode::users_file_at_run_name, 4,
     [](MessageCode code, const FolderCheck& check, Lines& lines) {
       for (const std::filesystem::path& name : check.leftovers.users)
         lines.push_back(Note(LeftoverNote(code, name)));
     },
     [](MessageCode code, const FolderCheck& check, Json& notes) {
       for (const std::filesystem::path& name : check.leftovers.users)
         notes.push_back(LeftoverJson(code, name));
     }},
    {MessageCode::shared_name, 6,
     [](MessageCode code, const FolderCheck& check, Lines& lines) {
       for (const NamedEntries& named : check.clashes.shared_names)
         lines.push_back(Note(SharedNameNote(code, named, check.names)));
     },
     [](MessageCode code, const FolderCheck& check, Json& notes) {
       for (const NamedEntries& named : check.clashes.shared_names)
         notes.push_back(SharedNameJson(code, named, check.names));
     }},
    {MessageCode::shared_hash, 7,
     [](MessageCode code, const FolderCheck& check, Lines& lines) {
       for (const SharedHash& shared : check.clashes.shared_hashes)
         lines.push_back(Note(SharedHashNote(code, shared, check.names)));
     },
     [](MessageCode code, const FolderCheck& check, Json& notes) {
       for (const SharedHash& shared : check.clashes.shared_hashes)
         notes.push_back(SharedHashJson(code, shared, check.names));
     }},
    // The cure follows the copies, in the lines alone.
    {MessageCode::virtual_store_copy, 5,
     [](MessageCode code, const FolderCheck& check, Lines& lines) {
       for (const ShadowCopy& copy : check.shadows) lines.push_back(Note(ShadowNote(code, copy)));
       if (!check.shadows.empty()) lines.push_back(Note({MessageCode::virtual_store_cure, {}}));
     },
     [](MessageCode code, const FolderCheck& check, Json& notes) {
       for (const ShadowCopy& copy : check.shadows) notes.push_back(ShadowJson(code, copy));
     }},
};

// Each kind has one place among the JSON notes.
constexpr bool EveryJsonPlaceOnce() {
  for (size_t place = 0; place < std::size(kNoteKinds); ++place) {
    size_t kinds = 0;
    for (const NoteKind& kind : kNoteKinds) kinds += kind.json_place == place ? 1 : 0;
    if (kinds != 1) return false;
  }
  return true;
}
static_assert(EveryJsonPlaceOnce(), "a JSON place for each kind of note, from 0");

}  // namespace

Lines CheckLines(const FolderCheck& check) {
  Lines lines;
  for (const IndexFileReport& report : check.index_files) lines.push_back(IndexFileLine(report));
  for (const NoteKind& kind : kNoteKinds) kind.add_lines(kind.code, check, lines);
  return lines;
}

Json CheckJson(const FolderCheck& check) {
  Json files = Json::array();
  for (const IndexFileReport& report : check.index_files) files.push_back(IndexFileJson(report));
  Json notes = Json::array();
  for (size_t place = 0; place < std::size(kNoteKinds); ++place) {
    for (const NoteKind& kind : kNoteKinds)
      if (kind.json_place == place) kind.add_json(kind.code, check, notes);
  }
  return {{"up_to_date", check.up_to_date},
          {"index_files", std::move(files)},
          {"notes", std::move(notes)}};
}

}  // namespace bigindex
