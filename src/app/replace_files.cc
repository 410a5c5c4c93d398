#include "app/replace_files.h"

#include "base/error.h"

namespace bigindex {
namespace {

// Cleaning up after a failure must not hide the failure itself.
void RemoveQuietly(FileSystem& files, const std::filesystem::path& path) {
  try {
    files.Remove(path);
  } catch (const Error&) {
  }
}

void RemoveTemporaries(FileSystem& files, const std::vector<IndexImage>& images, size_t from) {
  for (size_t i = from; i < images.size(); ++i) RemoveQuietly(files, TemporaryPath(images[i].path));
}

}  // namespace

std::filesystem::path TemporaryPath(const std::filesystem::path& target) {
  std::filesystem::path temporary = target;
  temporary += ".bigindex-tmp";
  return temporary;
}

std::optional<Message> ReplaceFiles(FileSystem& files, FolderHold& folder,
                                    const std::vector<IndexImage>& images) {
  try {
    for (const IndexImage& image : images)
      files.WriteDurably(TemporaryPath(image.path), image.bytes, image.path);
  } catch (const Error&) {
    RemoveTemporaries(files, images, 0);
    throw;
  }
  for (size_t i = 0; i < images.size(); ++i) {
    try {
      files.Rename(TemporaryPath(images[i].path), images[i].path);
    } catch (const Error&) {
      RemoveTemporaries(files, images, i);
      throw;
    }
  }
  try {
    folder.Sync();
  } catch (const Error& error) {
    return error.message();
  }
  return std::nullopt;
}

}  // namespace bigindex
