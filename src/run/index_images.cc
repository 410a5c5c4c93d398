#include "run/index_images.h"

#include "archive/big_reader.h"
#include "archive/cut_short.h"
#include "base/error.h"
#include "index/bh_writer.h"
#include "index/fat_writer.h"

namespace bigindex {

Rebuild BuildImages(const FoundArchives& found, ArchiveCatalogue& catalogue,
                    const std::function<void(int slot)>& step) {
  Rebuild rebuild;
  ReadBuffers buffers;
  for (const ArchiveFile& archive : found.archives) {
    const std::string name = DisplayPath(found.names.Archive(archive.slot));
    ReadBig(*archive.file, name, catalogue, archive.slot, buffers);
    // A mod manager may still be copying it: an index of a moving file is
    // wrong for the file that stays.
    if (!archive.file->Unchanged())
      throw Error(MessageCode::archive_changed_while_read, {.archive = name});
    if (auto cut = DescribeCutShort(catalogue, archive.slot, archive.file->Size()))
      rebuild.cut_short.push_back({archive.slot, std::move(*cut)});
    rebuild.images.push_back(
        {found.names.Bh(archive.slot), WriteBh(catalogue, archive.slot), IndexKind::kBh});
    step(archive.slot);
  }
  rebuild.images.push_back({found.names.Fat(), WriteFat(catalogue), IndexKind::kFat});
  return rebuild;
}

}  // namespace bigindex
