#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/messages.h"

namespace bigindex {

// What a run did, as data: each display renders it in its own form, in the
// player's language.
struct RunSummary {
  struct Archive {
    std::string name;  // zdata_NN.big
    int32_t entries = 0;
  };
  struct IndexFile {
    std::string name;  // zdata_NN.bh or fifa.fat
    uint64_t bytes = 0;
  };
  std::string folder;                  // the data folder, as messages name it
  std::vector<Archive> archives;       // read, in slot order
  std::vector<IndexFile> index_files;  // written: the .bh files in slot order, fifa.fat last
  int64_t entries = 0;                 // in fifa.fat
  double seconds =
      0;  // from the start of the run to the last file replaced, less the warnings' boxes
  std::vector<Message> warnings;                // shown as the run met them, in their order
  std::optional<Message> virtual_store_copies;  // shown with the completion
};

}  // namespace bigindex
