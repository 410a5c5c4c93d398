#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace bigindex {

// The journal of a run: a small file in the data folder that names, before
// the run makes anything beside the index files, each file it is about to
// make there, and, once they are made, what recognises each. A run that is
// killed leaves it behind; the next run removes what it names and nothing
// else, so that a file of the user's that bears the same kind of name is
// never deleted, renamed or made an index file. It is written whole and
// flushed, file and folder, before the first file it names is made, and
// removed last. A journal cut short, by a kill while it was written, lacks
// its last line and stands for nothing made.

// A file that a run makes beside an index file.
struct Leftover {
  enum class Kind { kTemporary, kKeptCopy };
  Kind kind = Kind::kTemporary;
  std::filesystem::path name;        // its file name, as spelled on disk
  std::filesystem::path target;      // the index file's name, as spelled on disk
  uint64_t size = 0;                 // the most it holds while it is being made
  std::optional<FileIdentity> made;  // once made
};

// The journal's path in folder.
std::filesystem::path JournalPath(const std::filesystem::path& folder);

// Where the journal with each file's identity is written before it replaces
// the journal of the plan.
std::filesystem::path NewJournalPath(const std::filesystem::path& folder);

std::string JournalText(std::span<const Leftover> leftovers);

// The leftovers of a journal's text; nothing when it was cut short.
std::optional<std::vector<Leftover>> ParseJournal(std::string_view text);

// Writes the journal of what is about to be made, flushed file and folder.
void WriteJournal(FileSystem& files, FolderHold& hold, const std::filesystem::path& folder,
                  std::span<const Leftover> leftovers);

// Once every file is made: records what recognises each, dropping those that
// were not made, in a journal that replaces the first in one step, flushed.
void RecordMade(FileSystem& files, FolderHold& hold, const std::filesystem::path& folder,
                std::vector<Leftover>& leftovers);

// Removes the journal, the one being written first. Last, so that a kill
// before leaves a journal of what is still there.
void RemoveJournal(FileSystem& files, const std::filesystem::path& folder);

// What a journal left in folder names: none without one, or when it was cut
// short before anything it names was made.
std::vector<Leftover> ReadJournal(FileSystem& files, const std::filesystem::path& folder);

// Whether what stands at the leftover's name is the file the run made: the
// same file where the journal recorded it; else, as the run was killed while
// it made them, a file or link no longer than the leftover was to be.
bool IsRunsOwn(FileSystem& files, const std::filesystem::path& folder, const Leftover& leftover);

}  // namespace bigindex
