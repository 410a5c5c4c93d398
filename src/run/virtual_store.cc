/*
 * Looks in a VirtualStore folder for plain files named like each slot's archive and .bh file and
 * like fifa.fat, and turns any found into one warning listing their file names.
 */
#include "run/virtual_store.h"

#include "catalogue/catalogue.h"
#include "run/data_folder.h"

namespace bigindex {

std::vector<std::filesystem::path> ShadowFiles(FileSystem& files,
                                               const std::filesystem::path& store) {
  std::vector<std::filesystem::path> shadows;
  // Each slot from kFirstSlot to kLastSlot contributes its archive, then its .bh file, when
  // present; fifa.fat is checked last.
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    for (const std::filesystem::path& path : {ArchivePath(store, slot), BhPath(store, slot)}) {
      if (files.Examine(path) == PathKind::kFile) shadows.push_back(path);
    }
  }
  if (files.Examine(FatPath(store)) == PathKind::kFile) shadows.push_back(FatPath(store));
  return shadows;
}

std::optional<Message> ShadowWarning(FileSystem& files,
                                     const std::optional<std::filesystem::path>& store) {
  // No store, or a store with no such files, gives no warning.
  if (!store) return std::nullopt;
  const std::vector<std::filesystem::path> shadows = ShadowFiles(files, *store);
  if (shadows.empty()) return std::nullopt;
  Message warning{MessageCode::virtual_store_copies, {.folder = DisplayPath(*store)}};
  for (const std::filesystem::path& shadow : shadows)
    warning.fields.files.push_back(DisplayPath(shadow.filename()));
  return warning;
}

}  // namespace bigindex
