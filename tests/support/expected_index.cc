#include "support/expected_index.h"

#include <cstdio>

#include "archive/big_reader.h"
#include "index/bh_writer.h"
#include "index/fat_writer.h"
#include "support/memory_file_system.h"

namespace bigindex::testing {

std::map<std::string, std::vector<uint8_t>> ExpectedIndexFiles(const TempFolder& folder,
                                                               const std::vector<int>& slots) {
  ArchiveCatalogue catalogue;
  InitCatalogue(catalogue);
  std::map<std::string, std::vector<uint8_t>> expected;
  ReadBuffers buffers;
  for (const int slot : slots) {
    char name[32];
    std::snprintf(name, sizeof name, "zdata_%02d", slot);
    ReadBig(MemoryFile(folder.Read(std::string(name) + ".big")), name, catalogue, slot, buffers);
    expected[std::string(name) + ".bh"] = WriteBh(catalogue, slot);
  }
  expected["fifa.fat"] = WriteFat(catalogue);
  return expected;
}

}  // namespace bigindex::testing
