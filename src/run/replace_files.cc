#include "run/replace_files.h"

#include "base/error.h"
#include "run/stop_points.h"

namespace bigindex {
namespace {

// Cleaning up after a failure must not hide the failure itself.
void RemoveQuietly(FileSystem& files, const std::filesystem::path& path) {
  try {
    files.Remove(path);
  } catch (const Error&) {
  }
}

// What the run put beside the targets: the temporaries still there, from
// images[from] on, and the kept copies.
void RemoveBeside(FileSystem& files, const std::vector<IndexImage>& images,
                  const std::vector<bool>& kept, size_t from) {
  for (size_t i = from; i < images.size(); ++i) RemoveQuietly(files, TemporaryPath(images[i].path));
  for (size_t i = 0; i < images.size(); ++i) {
    if (kept[i]) RemoveQuietly(files, KeptPath(images[i].path));
  }
}

std::string FileName(const IndexImage& image) { return DisplayPath(image.path.filename()); }

// Puts back what the renames before images[failed] replaced: each kept copy
// over its file, and a file that had none removed. Returns the message for
// the failed rename, whose error is failure: its causes are that failure,
// then each failure to put a file back.
Message PutBack(FileSystem& files, const std::vector<IndexImage>& images, std::vector<bool>& kept,
                size_t failed, const Error& failure) {
  if (failed == 0) return {MessageCode::replace_failed_nothing_replaced, {}, {failure.message()}};
  std::vector<std::string> put_back;
  std::vector<std::string> left_new;
  std::vector<Message> causes{failure.message()};
  for (size_t i = 0; i < failed; ++i) {
    try {
      if (kept[i]) {
        files.Rename(KeptPath(images[i].path), images[i].path);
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

// Before the first rename: every temporary written and flushed, every old
// file kept. Returns which targets have a kept copy.
std::vector<bool> Prepare(FileSystem& files, const std::vector<IndexImage>& images,
                          const MomentWatcher& watch) {
  std::vector<bool> kept(images.size(), false);
  try {
    for (size_t i = 0; i < images.size(); ++i) {
      StopIfRequested();
      files.WriteDurably(TemporaryPath(images[i].path), images[i].bytes, images[i].path);
      if (i == 0 && watch) watch(RunMoment::kTemporaryWritten);
    }
    for (size_t i = 0; i < images.size(); ++i)
      kept[i] = files.KeepCopy(images[i].path, KeptPath(images[i].path));
    StopIfRequested();
  } catch (const Error&) {
    RemoveBeside(files, images, kept, 0);
    throw;
  }
  return kept;
}

}  // namespace

std::filesystem::path TemporaryPath(const std::filesystem::path& target) {
  std::filesystem::path temporary = target;
  temporary += ".bigindex-tmp";
  return temporary;
}

std::filesystem::path KeptPath(const std::filesystem::path& target) {
  std::filesystem::path kept = target;
  kept += ".bigindex-old";
  return kept;
}

std::vector<Message> ReplaceFiles(FileSystem& files, FolderHold& folder,
                                  const std::vector<IndexImage>& images,
                                  const MomentWatcher& watch) {
  std::vector<bool> kept = Prepare(files, images, watch);
  for (size_t i = 0; i < images.size(); ++i) {
    try {
      files.Rename(TemporaryPath(images[i].path), images[i].path);
    } catch (const Error& error) {
      Message message = PutBack(files, images, kept, i, error);
      RemoveBeside(files, images, kept, i);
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
  for (size_t i = 0; i < images.size(); ++i) {
    if (!kept[i]) continue;
    try {
      files.Remove(KeptPath(images[i].path));
    } catch (const Error& error) {
      warnings.push_back({MessageCode::old_copy_left, {}, {error.message()}});
    }
  }
  return warnings;
}

}  // namespace bigindex
