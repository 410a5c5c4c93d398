#include "app/entry_list.h"

#include "app/data_folder.h"
#include "app/index_images.h"
#include "app/name_notes.h"
#include "app/name_text.h"
#include "index/fat_writer.h"

namespace bigindex {

std::string ListHeader() {
  return "archive\tentry\tname\toffset\tsize\tcompressed\tfat_size\thash\n";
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
    lines += EscapedName(entry.EntryName) + '\t';
    lines += std::to_string(entry.Offset) + '\t';
    lines += std::to_string(entry.Size) + '\t';
    lines += entry.Compressed ? "yes\t" : "no\t";
    lines += std::to_string(RecordedSize(entry)) + '\t';
    lines += HashText(entry.NameHash) + '\n';
  }
  return lines;
}

void ListFolder(FileSystem& files, const std::filesystem::path& folder, ReportOutput& output) {
  ArchiveCatalogue catalogue;
  InitCatalogue(catalogue);
  // Held and opened as a run does, so that a run cannot change the archives
  // half way through the list.
  const std::unique_ptr<FolderHold> hold = HoldDataFolder(files, folder);
  const FoundArchives found = OpenArchives(files, folder);
  output.BeginList();
  // The index images too, as a run builds them: their limits stop a run.
  BuildImages(found, catalogue, [&](int slot) {
    output.ListArchive(catalogue, slot, found.names.ArchiveName(slot));
  });
  output.EndList();
}

}  // namespace bigindex
