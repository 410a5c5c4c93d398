#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "catalogue/catalogue.h"
#include "platform/file_system.h"
#include "report/report_output.h"
#include "run/stop_points.h"

namespace bigindex {

// The entry list is tab-separated text: a header line, then one line per
// entry in fifa.fat's order: its archive, its number from 1, its name
// (escaped), its data offset, its stored size, whether it is compressed
// (yes or no), the size fifa.fat records for it, and its name hash.

// The header line, with its newline.
std::string ListHeader();

// The lines of the entries of slot's archive, named archive, each with its
// newline.
std::string ListLines(const ArchiveCatalogue& catalogue, int slot, const std::string& archive);

// The same archive in the list's JSON document: {"archive": "zdata_03.big",
// "entries": [...]}.
nlohmann::ordered_json ArchiveJson(const ArchiveCatalogue& catalogue, int slot,
                                   const std::string& archive);

// The size fifa.fat records for an entry.
uint32_t RecordedSize(const CatalogueEntry& entry);

// Reads the archives of folder exactly as a run does, holding it shared with
// other readers (watch is told once it is held) and writing nothing but a
// missing lock file, and hands each to output once it is read. Throws Error
// on a failure that would stop a run; the archives before it have been
// handed over by then.
void ListFolder(FileSystem& files, const std::filesystem::path& folder, ListOutput& output,
                const MomentWatcher& watch = {});

}  // namespace bigindex
