#include "run/replace_files.h"

#include <string>
#include <utility>

#include "base/error.h"
#include "run/journal.h"
#include "run/stop_points.h"

namespace bigindex {
namespace {

// Cleaning up after a failure must not hide the failure itself. Returns
// whether the file is gone.
bool RemoveQuietly(FileSystem& files, const std::filesystem::path& path) {
  try {
    files.Remove(path);
    return true;
  } catch (const Error&) {
    return false;
  }
}

// The names of the two files that a run may put beside a target.
struct BesideNames {
  std::filesystem::path temporary;
  std::filesystem::path kept;
};

// What the run put beside the targets: the temporaries still there, from
// images[from] on, and the kept copies; then the journal, unless it still
// names a file left, for the next run to remove.
void RemoveBeside(FileSystem& files, const std::vector<BesideNames>& beside,
                  const std::vector<bool>& kept, size_t from) {
  bool all_gone = true;
  for (size_t i = from; i < beside.size(); ++i)
    all_gone = RemoveQuietly(files, beside[i].temporary) && all_gone;
  for (size_t i = 0; i < beside.size(); ++i) {
    if (kept[i]) all_gone = RemoveQuietly(files, beside[i].kept) && all_gone;
  }
  if (!all_gone) return;
  try {
    RemoveJournal(files, beside.front().temporary.parent_path());
  } catch (const Error&) {
  }
}

std::string FileName(const IndexImage& image) { return DisplayPath(image.path.filename()); }

// Puts back what the renames before images[failed] replaced: each kept copy
// over its file, and a file that had none removed. Returns the message for
// the failed rename, whose error is failure: its causes are that failure,
// then each failure to put a file back.
Message PutBack(FileSystem& files, const std::vector<IndexImage>& images,
                const std::vector<BesideNames>& beside, std::vector<bool>& kept, size_t failed,
                const Error& failure) {
  if (failed == 0) return {MessageCode::replace_failed_nothing_replaced, {}, {failure.message()}};
  std::vector<std::string> put_back;
  std::vector<std::string> left_new;
  std::vector<Message> causes{failure.message()};
  for (size_t i = 0; i < failed; ++i) {
    try {
      if (kept[i]) {
        files.Rename(beside[i].kept, images[i].path);
      } else {
        files.Remove(images[i].path);
      }
      kept[i] = false;
      put_back.push_back(FileName(images[i]));
    } catch (const Error& error) {
      left_new.push_back(FileName(images[i]));
      causes.push_back(error.message());
    }
  }
  if (left_new.empty())
    return {MessageCode::replace_failed_put_back, {.files = put_back}, std::move(causes)};
  std::vector<std::string> old = put_back;
  for (size_t i = failed; i < images.size(); ++i) old.push_back(FileName(images[i]));
  return {MessageCode::replace_failed_not_put_back,
          {.files = left_new, .unchanged_files = old},
          std::move(causes)};
}

// How many names of each file one listing looks for: the usual one and a
// few numbered ones, for a folder where a user's files hold some.
constexpr int kNamesAskedAtOnce = 4;

// For each of wanted (a target and a suffix), the first of its names that
// nothing in the folder bears, case aside, from one listing as a rule.
std::vector<std::filesystem::path> FreeNames(
    FileSystem& files, const std::filesystem::path& folder,
    const std::vector<std::pair<std::filesystem::path, std::string_view>>& wanted) {
  std::vector<std::filesystem::path> free(wanted.size());
  for (int first = 1;; first += kNamesAskedAtOnce) {
    std::vector<size_t> asked_for;
    std::vector<std::filesystem::path> asked;
    for (size_t i = 0; i < wanted.size(); ++i) {
      if (!free[i].empty()) continue;
      for (int n = first; n < first + kNamesAskedAtOnce; ++n) {
        asked_for.push_back(i);
        asked.push_back(BesidePath(wanted[i].first, wanted[i].second, n).filename());
      }
    }
    if (asked.empty()) return free;
    const std::vector<std::vector<std::filesystem::path>> spellings =
        files.Spellings(folder, asked);
    for (size_t k = 0; k < asked.size(); ++k) {
      if (free[asked_for[k]].empty() && spellings[k].empty())
        free[asked_for[k]] = folder / asked[k];
    }
  }
}

std::vector<BesideNames> NamesBeside(FileSystem& files, const std::filesystem::path& folder,
                                     const std::vector<IndexImage>& images) {
  std::vector<std::pair<std::filesystem::path, std::string_view>> wanted;
  for (const IndexImage& image : images) {
    wanted.emplace_back(image.path, kTemporarySuffix);
    wanted.emplace_back(image.path, kKeptSuffix);
  }
  const std::vector<std::filesystem::path> free = FreeNames(files, folder, wanted);
  std::vector<BesideNames> beside;
  for (size_t i = 0; i < images.size(); ++i) beside.push_back({free[2 * i], free[2 * i + 1]});
  return beside;
}

// What the journal names before anything is made: each temporary, and a
// kept copy of each target that stands there.
std::vector<Leftover> Planned(FileSystem& files, const std::vector<IndexImage>& images,
                              const std::vector<BesideNames>& beside) {
  std::vector<Leftover> leftovers;
  for (size_t i = 0; i < images.size(); ++i) {
    const std::filesystem::path target = images[i].path.filename();
    leftovers.push_back({Leftover::Kind::kTemporary, beside[i].temporary.filename(), target,
                         images[i].bytes.size(), std::nullopt});
    if (const std::optional<FileIdentity> old = files.Identify(images[i].path)) {
      leftovers.push_back(
          {Leftover::Kind::kKeptCopy, beside[i].kept.filename(), target, old->size, std::nullopt});
    }
  }
  return leftovers;
}

// Before the first rename: the journal written, every temporary written and
// flushed, every old file kept, and the journal told what each is. Returns
// which targets have a kept copy.
std::vector<bool> Prepare(FileSystem& files, FolderHold& folder,
                          const std::vector<IndexImage>& images,
                          const std::vector<BesideNames>& beside, const MomentWatcher& watch) {
  const std::filesystem::path data_folder = images.front().path.parent_path();
  std::vector<bool> kept(images.size(), false);
  try {
    std::vector<Leftover> leftovers = Planned(files, images, beside);
    WriteJournal(files, folder, data_folder, leftovers);
    for (size_t i = 0; i < images.size(); ++i) {
      StopIfRequested();
      files.WriteDurably(beside[i].temporary, images[i].bytes, images[i].path);
      if (i == 0 && watch) watch(RunMoment::kTemporaryWritten);
    }
    for (size_t i = 0; i < images.size(); ++i)
      kept[i] = files.KeepCopy(images[i].path, beside[i].kept);
    RecordMade(files, folder, data_folder, leftovers);
    StopIfRequested();
  } catch (const Error&) {
    RemoveBeside(files, beside, kept, 0);
    throw;
  }
  return kept;
}

}  // namespace

std::filesystem::path BesidePath(const std::filesystem::path& target, std::string_view suffix,
                                 int n) {
  std::filesystem::path beside = target;
  if (n > 1) beside += "." + std::to_string(n);
  beside += suffix;
  return beside;
}

std::filesystem::path TemporaryPath(const std::filesystem::path& target) {
  return BesidePath(target, kTemporarySuffix);
}

std::filesystem::path KeptPath(const std::filesystem::path& target) {
  return BesidePath(target, kKeptSuffix);
}

std::vector<Message> ReplaceFiles(FileSystem& files, FolderHold& folder,
                                  const std::vector<IndexImage>& images,
                                  const MomentWatcher& watch) {
  const std::filesystem::path data_folder = images.front().path.parent_path();
  const std::vector<BesideNames> beside = NamesBeside(files, data_folder, images);
  std::vector<bool> kept = Prepare(files, folder, images, beside, watch);
  for (size_t i = 0; i < images.size(); ++i) {
    try {
      files.Rename(beside[i].temporary, images[i].path);
    } catch (const Error& error) {
      Message message = PutBack(files, images, beside, kept, i, error);
      RemoveBeside(files, beside, kept, i);
      throw Error(std::move(message));
    }
    if (i == 0 && watch) watch(RunMoment::kFileReplaced);
  }
  std::vector<Message> warnings;
  try {
    folder.Sync();
  } catch (const Error& error) {
    warnings.push_back({MessageCode::folder_not_flushed, error.message().fields});
  }
  // After the flush, so that no copy goes before its new file is sure to stay.
  bool copy_left = false;
  for (size_t i = 0; i < images.size(); ++i) {
    if (!kept[i]) continue;
    try {
      files.Remove(beside[i].kept);
    } catch (const Error& error) {
      copy_left = true;
      warnings.push_back({MessageCode::old_copy_left, {}, {error.message()}});
    }
  }
  // Last, and only once nothing it names is left.
  if (copy_left) return warnings;
  try {
    RemoveJournal(files, data_folder);
  } catch (const Error& error) {
    warnings.push_back({MessageCode::journal_left, {}, {error.message()}});
  }
  return warnings;
}

}  // namespace bigindex
