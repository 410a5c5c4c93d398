#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bigindex::testing {

// Builds BIG archives in memory: "BIGF", the archive's length, the entry
// count, the header length, the directory, then each entry's data.
class ArchiveBuilder {
 public:
  // An entry whose offset and size follow from where its data land.
  ArchiveBuilder& Add(std::string name, std::vector<uint8_t> data);
  // An entry with the given offset and size; no data is laid out for it.
  ArchiveBuilder& AddRaw(std::string name, uint32_t offset, uint32_t size);
  // Stores this count instead of the number of entries added.
  ArchiveBuilder& DeclareCount(uint32_t count);

  std::vector<uint8_t> Build() const;

  // The first byte of the directory record of entry n (1-based).
  size_t RecordPosition(size_t n) const;

 private:
  struct Entry {
    std::string name;
    std::vector<uint8_t> data;
    bool raw = false;
    uint32_t offset = 0;
    uint32_t size = 0;
  };
  std::vector<Entry> entries_;
  bool count_declared_ = false;
  uint32_t declared_count_ = 0;
};

// Data that begins with the compressed-stream header for unpacked_size.
std::vector<uint8_t> CompressedData(uint32_t unpacked_size, size_t length = 16);

// An archive holding an entry of each kind the index files treat apart: plain,
// compressed, compressed under a fixed-size name, skipped by name, and empty.
// title_bytes sets the size of the plain entry.
std::vector<uint8_t> SampleArchive(int seed, size_t title_bytes = 300);

void PutBigEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);

// The archive with count stored as its entry count, its records unchanged.
std::vector<uint8_t> WithCount(std::vector<uint8_t> archive, uint32_t count);

}  // namespace bigindex::testing
