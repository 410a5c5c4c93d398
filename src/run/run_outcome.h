#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/messages.h"

namespace bigindex {

// What a run did.
struct RunSummary {
  struct Archive {
    std::string name;  // zdata_NN.big
    int32_t entries = 0;
  };
  struct IndexFile {
    std::string name;  // zdata_NN.bh or fifa.fat
    uint64_t bytes = 0;
  };
  std::vector<Archive> archives;       // read, in slot order
  std::vector<IndexFile> index_files;  // written: the .bh files in slot order, fifa.fat last
  int64_t entries = 0;                 // in fifa.fat
  double seconds = 0;                  // to the last file replaced, less the warnings' boxes
  std::vector<Message> warnings;       // in the order shown; the VirtualStore's copies last
};

// How a run ended: the exit status, what it did (up to a failure: the
// warnings shown), and the failure that stopped it.
struct RunOutcome {
  int status = 0;
  RunSummary summary;
  std::optional<Message> failure;
};

}  // namespace bigindex
