#include "app/replace_files.h"

#include "app/stop_points.h"
#include "platform/error.h"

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

std::string WithoutFullStop(std::string sentence) {
  if (sentence.ends_with('.')) sentence.pop_back();
  return sentence;
}

std::string FileName(const IndexImage& image) { return DisplayPath(image.path.filename()); }

// "a, b, c".
std::string NameList(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Puts back what the renames before images[failed] replaced: each kept copy
// over its file, and a file that had none removed. Returns the sentence for
// the failed rename, whose error is failure.
std::string PutBack(FileSystem& files, const std::vector<IndexImage>& images,
                    std::vector<bool>& kept, size_t failed, const std::string& failure) {
  const std::string reason = WithoutFullStop(failure);
  if (failed == 0)
    return reason + "; no index file had been replaced yet, so the folder is as it was.";
  std::vector<std::string> put_back;
  std::vector<std::string> left_new;
  std::string restore_failure;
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
      if (restore_failure.empty()) restore_failure = WithoutFullStop(error.what());
    }
  }
  if (left_new.empty()) {
    return reason + "; what was replaced before it has been put back (" + NameList(put_back) +
           "), so the folder is as it was.";
  }
  std::vector<std::string> old = put_back;
  for (size_t i = failed; i < images.size(); ++i) old.push_back(FileName(images[i]));
  return reason + ", and putting back the files replaced before it failed too (" + restore_failure +
         "), so these are new: " + NameList(left_new) +
         "; and these as they were: " + NameList(old) +
         "; run bigindex again once the cause is gone.";
}

// Before the first rename: every temporary written and flushed, every old
// file kept. Returns which targets have a kept copy.
std::vector<bool> Prepare(FileSystem& files, const std::vector<IndexImage>& images) {
  std::vector<bool> kept(images.size(), false);
  try {
    for (size_t i = 0; i < images.size(); ++i) {
      StopIfRequested();
      files.WriteDurably(TemporaryPath(images[i].path), images[i].bytes, images[i].path);
      if (i == 0) PauseForTest("write");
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

std::vector<std::string> ReplaceFiles(FileSystem& files, FolderHold& folder,
                                      const std::vector<IndexImage>& images) {
  std::vector<bool> kept = Prepare(files, images);
  for (size_t i = 0; i < images.size(); ++i) {
    try {
      files.Rename(TemporaryPath(images[i].path), images[i].path);
    } catch (const Error& error) {
      const std::string sentence = PutBack(files, images, kept, i, error.what());
      RemoveBeside(files, images, kept, i);
      throw Error(sentence);
    }
    if (i == 0) PauseForTest("rename");
  }
  std::vector<std::string> warnings;
  try {
    folder.Sync();
  } catch (const Error& error) {
    warnings.push_back(std::string(error.what()) +
                       " Every index file is new and complete, but a power cut now could undo "
                       "some of the replacements.");
  }
  // After the flush, so that no copy goes before its new file is sure to stay.
  for (size_t i = 0; i < images.size(); ++i) {
    if (!kept[i]) continue;
    try {
      files.Remove(KeptPath(images[i].path));
    } catch (const Error& error) {
      warnings.push_back(WithoutFullStop(error.what()) +
                         "; every index file is new and complete, and the next run removes "
                         "this copy of the old one.");
    }
  }
  return warnings;
}

}  // namespace bigindex
