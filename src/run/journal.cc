/*
 * Writes, reads and checks the text journal a run leaves in the data folder: a header line, one
 * tab-separated line per leftover, then an end line. WriteJournal records the plan before anything
 * is made, and RecordMade replaces it with each made file's identity through a new file renamed
 * over the first. RemoveJournal deletes both names, and ReadJournal with IsRunsOwn lets the next
 * run tell its own files from the user's. Any text that does not parse whole stands for nothing
 * made.
 */
#include "run/journal.h"

#include <charconv>

namespace bigindex {
namespace {

constexpr std::string_view kHeader = "bigindex journal 1";
constexpr std::string_view kEnd = "end";

std::string_view KindName(Leftover::Kind kind) {
  return kind == Leftover::Kind::kTemporary ? "temporary" : "kept";
}

std::optional<Leftover::Kind> KindNamed(std::string_view name) {
  if (name == KindName(Leftover::Kind::kTemporary)) return Leftover::Kind::kTemporary;
  if (name == KindName(Leftover::Kind::kKeptCopy)) return Leftover::Kind::kKeptCopy;
  return std::nullopt;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  // Each separator ends one part, and the text after the last is always a part, so splitting the
  // word end followed by a line break on line breaks gives end and an empty string.
  for (size_t at; (at = text.find(separator)) != std::string_view::npos;) {
    parts.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  parts.push_back(text);
  return parts;
}

template <typename Number>
std::optional<Number> NumberIn(std::string_view text) {
  Number number{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // A field with trailing characters or a value out of range fails, not only an empty one: 12x
  // stops before the x and is refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// kind, name, target, size, then device, file, size, modified once made.
std::string LeftoverLine(const Leftover& leftover) {
  std::string line = std::string(KindName(leftover.kind)) + '\t' + leftover.name.string() + '\t' +
                     leftover.target.string() + '\t' + std::to_string(leftover.size);
  // The identity's four fields are added only once the file is made, giving 8 fields instead of 4;
  // LeftoverIn accepts just those two counts.
  if (const auto& made = leftover.made) {
    for (const std::string& field : {std::to_string(made->device), std::to_string(made->file),
                                     std::to_string(made->size), std::to_string(made->modified)}) {
      line += '\t' + field;
    }
  }
  return line + '\n';
}

std::optional<FileIdentity> IdentityIn(std::span<const std::string_view> fields) {
  const auto device = NumberIn<uint64_t>(fields[0]);
  const auto file = NumberIn<uint64_t>(fields[1]);
  const auto size = NumberIn<uint64_t>(fields[2]);
  const auto modified = NumberIn<int64_t>(fields[3]);
  if (!device || !file || !size || !modified) return std::nullopt;
  return FileIdentity{*device, *file, *size, *modified};
}

std::optional<Leftover> LeftoverIn(std::string_view line) {
  const std::vector<std::string_view> fields = Split(line, '\t');
  if (fields.size() != 4 && fields.size() != 8) return std::nullopt;
  const auto kind = KindNamed(fields[0]);
  const auto size = NumberIn<uint64_t>(fields[3]);
  if (!kind || !size || fields[1].empty() || fields[2].empty()) return std::nullopt;
  Leftover leftover{*kind, std::string(fields[1]), std::string(fields[2]), *size, std::nullopt};
  if (fields.size() == 8) {
    leftover.made = IdentityIn(std::span(fields).subspan(4));
    if (!leftover.made) return std::nullopt;
  }
  return leftover;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

std::filesystem::path JournalPath(const std::filesystem::path& folder) {
  return folder / "bigindex.journal";
}

std::filesystem::path NewJournalPath(const std::filesystem::path& folder) {
  return folder / "bigindex.journal-new";
}

std::string JournalText(std::span<const Leftover> leftovers) {
  std::string text = std::string(kHeader) + '\n';
  for (const Leftover& leftover : leftovers) text += LeftoverLine(leftover);
  return text + std::string(kEnd) + '\n';
}

std::optional<std::vector<Leftover>> ParseJournal(std::string_view text) {
  std::vector<std::string_view> lines = Split(text, '\n');
  // Whole, it ends with the end line and its line break.
  if (lines.size() < 3 || lines.front() != kHeader || lines.back() != "" ||
      lines[lines.size() - 2] != kEnd) {
    return std::nullopt;
  }
  std::vector<Leftover> leftovers;
  for (size_t i = 1; i + 2 < lines.size(); ++i) {
    std::optional<Leftover> leftover = LeftoverIn(lines[i]);
    // One unreadable line voids the whole journal, as if it were cut short.
    if (!leftover) return std::nullopt;
    leftovers.push_back(std::move(*leftover));
  }
  return leftovers;
}

void WriteJournal(FileSystem& files, FolderHold& hold, const std::filesystem::path& folder,
                  std::span<const Leftover> leftovers) {
  // Written straight to the journal's own path, as no earlier journal of this run stands to be
  // kept; hold.Sync then flushes the folder.
  files.WriteDurably(JournalPath(folder), Bytes(JournalText(leftovers)), JournalPath(folder));
  hold.Sync();
}

void RecordMade(FileSystem& files, FolderHold& hold, const std::filesystem::path& folder,
                std::vector<Leftover>& leftovers) {
  // A leftover whose file cannot be identified is dropped; the full record goes to the new path
  // and is renamed over, so a kill leaves the plan or the record, never half of one.
  for (Leftover& leftover : leftovers) leftover.made = files.Identify(folder / leftover.name);
  std::erase_if(leftovers, [](const Leftover& leftover) { return !leftover.made; });
  files.WriteDurably(NewJournalPath(folder), Bytes(JournalText(leftovers)), JournalPath(folder));
  files.Rename(NewJournalPath(folder), JournalPath(folder));
  hold.Sync();
}

void RemoveJournal(FileSystem& files, const std::filesystem::path& folder) {
  files.Remove(NewJournalPath(folder));
  files.Remove(JournalPath(folder));
}

std::vector<Leftover> ReadJournal(FileSystem& files, const std::filesystem::path& folder) {
  const std::filesystem::path journal = JournalPath(folder);
  if (files.Examine(journal) == PathKind::kMissing) return {};
  const std::unique_ptr<RandomAccessFile> file = files.OpenForRead(journal);
  std::vector<uint8_t> bytes(size_t(file->Size()));
  file->ReadAt(0, bytes);
  // A journal that does not parse gives no leftovers, so nothing is removed on its word.
  return ParseJournal(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
      .value_or(std::vector<Leftover>{});
}

bool IsRunsOwn(FileSystem& files, const std::filesystem::path& folder, const Leftover& leftover) {
  const std::optional<FileIdentity> there = files.Identify(folder / leftover.name);
  // Nothing stands at the name, so there is nothing of the run's to remove.
  if (!there) return false;
  // Once made the identity must match exactly; before that only the planned size bounds it, so a
  // 100-byte file at a name planned for 4096 bytes counts as the run's, while a 5000-byte one does
  // not.
  if (leftover.made) return *there == *leftover.made;
  return there->size <= leftover.size;
}

}  // namespace bigindex
