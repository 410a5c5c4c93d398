#include "support/archive_builder.h"

#include <algorithm>

#include "archive/big_layout.h"
#include "base/byte_order.h"
#include "support/stream_header.h"

namespace bigindex::testing {
namespace {

void AppendBigEndian32(std::vector<uint8_t>& bytes, uint32_t value) {
  const auto stored = StoreBigEndian32(value);
  bytes.insert(bytes.end(), stored.begin(), stored.end());
}

}  // namespace

void PutBigEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  const auto stored = StoreBigEndian32(value);
  std::copy(stored.begin(), stored.end(), bytes.begin() + std::ptrdiff_t(at));
}

std::vector<uint8_t> WithCount(std::vector<uint8_t> archive, uint32_t count) {
  PutBigEndian32(archive, kBigCountStart, count);
  return archive;
}

ArchiveBuilder& ArchiveBuilder::Add(std::string name, std::vector<uint8_t> data) {
  entries_.push_back({std::move(name), std::move(data)});
  return *this;
}

ArchiveBuilder& ArchiveBuilder::AddRaw(std::string name, uint32_t offset, uint32_t size) {
  entries_.push_back({std::move(name), {}, true, offset, size});
  return *this;
}

ArchiveBuilder& ArchiveBuilder::DeclareCount(uint32_t count) {
  count_declared_ = true;
  declared_count_ = count;
  return *this;
}

size_t ArchiveBuilder::RecordPosition(size_t n) const {
  size_t position = kBigDirectoryStart;
  for (size_t i = 0; i + 1 < n; ++i) position += kBigRecordFixedBytes + entries_[i].name.size();
  return position;
}

std::vector<uint8_t> ArchiveBuilder::Build() const {
  const size_t directory_end = RecordPosition(entries_.size() + 1);
  std::vector<uint8_t> bytes = {'B', 'I', 'G', 'F'};
  AppendBigEndian32(bytes, 0);  // the archive's length, filled in below
  AppendBigEndian32(bytes, count_declared_ ? declared_count_ : uint32_t(entries_.size()));
  AppendBigEndian32(bytes, uint32_t(directory_end));  // the header's length
  size_t data_position = directory_end;
  for (const Entry& entry : entries_) {
    AppendBigEndian32(bytes, entry.raw ? entry.offset : uint32_t(data_position));
    AppendBigEndian32(bytes, entry.raw ? entry.size : uint32_t(entry.data.size()));
    bytes.insert(bytes.end(), entry.name.begin(), entry.name.end());
    bytes.push_back(0);
    if (!entry.raw) data_position += entry.data.size();
  }
  for (const Entry& entry : entries_)
    bytes.insert(bytes.end(), entry.data.begin(), entry.data.end());
  PutBigEndian32(bytes, kBigLengthStart, uint32_t(bytes.size()));
  return bytes;
}

std::vector<uint8_t> CompressedData(uint32_t unpacked_size, size_t length) {
  const std::array<uint8_t, 5> header = StreamHeader(unpacked_size);
  std::vector<uint8_t> data(header.begin(), header.end());
  data.resize(std::max<size_t>(length, data.size()), 0xAB);
  return data;
}

std::vector<uint8_t> SampleArchive(int seed, size_t title_bytes) {
  ArchiveBuilder builder;
  builder
      .Add("data/fe/title" + std::to_string(seed) + ".fsh",
           std::vector<uint8_t>(title_bytes, uint8_t(seed)))
      .Add("m316_kit.fsh", CompressedData(0x123456, 64))
      .Add("audio/speech/it/goal.rx2", CompressedData(77, 40))
      .Add("setplays.big", CompressedData(5, 10))
      .Add("empty", {});
  return builder.Build();
}

}  // namespace bigindex::testing
