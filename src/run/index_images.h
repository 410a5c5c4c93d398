#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "run/data_folder.h"
#include "run/replace_files.h"

namespace bigindex {

// An archive that falls short of its own directory: the warning, its
// archive not named yet.
struct CutShortArchive {
  int slot = 0;
  Message what;
};

// The images of the index files and the archives cut short.
struct Rebuild {
  std::vector<IndexImage> images;  // the .bh files in slot order, fifa.fat last
  std::vector<CutShortArchive> cut_short;
};

// Reads every archive into the catalogue and builds the images. Throws Error
// when an archive is broken or changed while it was read. Calls step with
// each archive's slot once it is read.
Rebuild BuildImages(const FoundArchives& found, ArchiveCatalogue& catalogue,
                    const std::function<void(int slot)>& step);

}  // namespace bigindex
