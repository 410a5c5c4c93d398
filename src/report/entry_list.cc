/*
 * Turns a catalogue's entries into --list output, either as tab-separated lines or as one JSON
 * object per archive. Both forms walk a slot's entries from 1 up to its count. ListFolder opens
 * the data folder as a run does and calls the output's BeginList. It then calls ListArchive once
 * for each archive as ReadArchives finishes it, and finally EndList, so the output grows while
 * reading. RecordedSize decodes the entry's record size field as a little-endian 32-bit value.
 */
#include "report/entry_list.h"

#include "index/fat_writer.h"
#include "report/name_text.h"
#include "run/data_folder.h"
#include "run/folder_reading.h"

namespace bigindex {

// The column order must match the order in which ListLines appends each entry's fields.
std::string ListHeader() {
  return "archive\tentry\tname\toffset\tsize\tcompressed\tfat_size\thash\n";
}

namespace {

nlohmann::ordered_json EntryJson(const CatalogueEntry& entry, int32_t n) {
  return {{"entry", n},
          {"name", Utf8FromWindows1252(entry.EntryName)},
          {"offset", entry.Offset},
          {"size", entry.Size},
          {"compressed", entry.Compressed},
          {"fat_size", RecordedSize(entry)},
          {"hash", HashText(entry.NameHash)}};
}

}  // namespace

nlohmann::ordered_json ArchiveJson(const ArchiveCatalogue& catalogue, int slot,
                                   const std::string& archive) {
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  // Entries are numbered from 1 through EntryCount[slot] inclusive, so a count of 0 gives an empty
  // "entries" array.
  for (int32_t n = 1; n <= catalogue.EntryCount[slot]; ++n)
    entries.push_back(EntryJson(catalogue.Entry(slot, n), n));
  return {{"archive", archive}, {"entries", std::move(entries)}};
}

uint32_t RecordedSize(const CatalogueEntry& entry) {
  return LoadLittleEndian32(RecordSizeField(entry));
}

std::string ListLines(const ArchiveCatalogue& catalogue, int slot, const std::string& archive) {
  std::string lines;
  for (int32_t n = 1; n <= catalogue.EntryCount[slot]; ++n) {
    const CatalogueEntry& entry = catalogue.Entry(slot, n);
    lines += archive + '\t';
    lines += std::to_string(n) + '\t';
    // The name is escaped so that a tab or line break inside it cannot split the line into extra
    // fields.
    lines += EscapedName(entry.EntryName) + '\t';
    lines += std::to_string(entry.Offset) + '\t';
    lines += std::to_string(entry.Size) + '\t';
    // Written as the words yes or no, not as 1 or 0.
    lines += entry.Compressed ? "yes\t" : "no\t";
    lines += std::to_string(RecordedSize(entry)) + '\t';
    lines += HashText(entry.NameHash) + '\n';
  }
  return lines;
}

void ListFolder(FileSystem& files, const std::filesystem::path& folder, ListOutput& output,
                const MomentWatcher& watch) {
  ArchiveCatalogue catalogue;
  // As a run reads it, held so that no run changes the archives half way
  // through the list, and with the index images built: their limits stop a run.
  FolderReading reading = OpenDataFolder(files, folder, {}, watch);
  // BeginList runs before any archive is read. If ReadArchives throws, the list has been opened
  // but not ended, and the archives read before the failure have already been written.
  output.BeginList();
  // The callback runs once per archive, after that slot has been read into the catalogue.
  ReadArchives(reading, catalogue, [&](int slot) {
    output.ListArchive(catalogue, slot, reading.found.names.ArchiveName(slot));
  });
  output.EndList();
}

}  // namespace bigindex
