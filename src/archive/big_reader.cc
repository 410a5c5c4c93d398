#include "archive/big_reader.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "archive/big_layout.h"
#include "archive/compression.h"
#include "archive/name_hash.h"
#include "archive/read_plan.h"
#include "base/error.h"

namespace bigindex {
namespace {

// The entry index in fifa.fat has three bytes.
constexpr int64_t kMaxEntriesPerArchive = int64_t{1} << 24;
// More than real archives hold; beyond it the directory grows as it is read.
constexpr size_t kEntriesReservedAtOnce = size_t{1} << 16;

// Reads the directory front to back through a window of the file, so that
// memory grows with the directory and not with the archive. Each load asks for
// what the remaining records are expected to take, up to 1 MiB: a directory
// then takes a few loads (each a wait for the disk when the cache is cold),
// and the window seldom reaches far into the entries' data.
class DirectoryCursor {
 public:
  DirectoryCursor(const RandomAccessFile& file, std::vector<uint8_t>& window)
      : file_(file), window_(window) {
    window_.clear();  // it may hold another archive's bytes
  }

  // The directory holds count records from kBigDirectoryStart on, which are
  // then read in order, each announced by BeginRecord.
  void Start(int32_t count) {
    count_ = count;
    records_begun_ = 0;
  }

  // The next record begins at position.
  void BeginRecord(uint64_t position) {
    record_start_ = position;
    ++records_begun_;
  }

  // The window's bytes from position on, at least n of them unless the file
  // ends first.
  std::span<const uint8_t> View(uint64_t position, uint64_t n) {
    if (position >= file_.Size()) return {};
    const uint64_t window_end = window_start_ + window_.size();
    if (position < window_start_ || position + n > window_end) {
      Load(position, std::max(n, std::min(ExpectedRemaining(position), kChunkBytes)));
    }
    return std::span<const uint8_t>(window_).subspan(position - window_start_);
  }

 private:
  static constexpr uint64_t kChunkBytes = 1 << 20;
  // A load is read in pieces of this size, all at once.
  static constexpr uint64_t kPieceBytes = 64 * 1024;

  void Load(uint64_t position, uint64_t length) {
    window_.resize(std::min(length, file_.Size() - position));
    std::vector<RandomAccessFile::ReadRequest> pieces;
    for (uint64_t at = 0; at < window_.size(); at += kPieceBytes) {
      const uint64_t piece = std::min<uint64_t>(kPieceBytes, window_.size() - at);
      pieces.push_back({position + at, std::span(window_).subspan(at, piece)});
    }
    file_.ReadMany(pieces);
    window_start_ = position;
  }

  // The bytes the directory is expected to hold from position on, within the
  // current record: its remaining records take as many as the records before
  // them took on average, and never fewer than the shortest records would.
  uint64_t ExpectedRemaining(uint64_t position) const {
    const uint64_t done = uint64_t(records_begun_ - 1);
    const uint64_t mean =
        done == 0 ? kBigRecordFixedBytes : (record_start_ - kBigDirectoryStart + done - 1) / done;
    const uint64_t from_record = std::max(mean, kBigRecordFixedBytes) * uint64_t(count_ - done);
    return from_record - std::min(from_record, position - record_start_);
  }

  const RandomAccessFile& file_;
  std::vector<uint8_t>& window_;
  uint64_t window_start_ = 0;
  int32_t count_ = 0;
  int32_t records_begun_ = 0;
  uint64_t record_start_ = kBigDirectoryStart;
};

class ArchiveReader {
 public:
  ArchiveReader(const RandomAccessFile& file, std::string_view name, ReadBuffers& buffers)
      : file_(file), name_(name), cursor_(file, buffers.directory), heads_buffer_(buffers.heads) {}

  // Every failure names the archive first.
  [[noreturn]] void Fail(MessageCode code, MessageFields fields) const {
    fields.archive = name_;
    throw Error(code, std::move(fields));
  }

  int32_t ReadCount(Bytes4& count_bytes) {
    file_.ReadAt(kBigCountStart, count_bytes);
    const std::optional<int32_t> count = DecodeBigEndian(count_bytes);
    if (!count)
      Fail(MessageCode::archive_entry_count_too_large, {.count = LoadBigEndian32(count_bytes)});
    if (*count == 0) return 0;
    if (*count > kMaxEntriesPerArchive) {
      Fail(MessageCode::archive_entry_count_over_limit,
           {.count = uint64_t(*count), .limit = uint64_t(kMaxEntriesPerArchive)});
    }
    const uint64_t least_bytes = kBigDirectoryStart + kBigRecordFixedBytes * uint64_t(*count);
    if (least_bytes > file_.Size()) {
      Fail(MessageCode::archive_entry_count_beyond_file,
           {.count = uint64_t(*count), .needed = least_bytes, .size = file_.Size()});
    }
    return *count;
  }

  // Memory grows with the records actually read, not with the count: a
  // corrupt count in a large archive must not claim gigabytes up front.
  std::vector<CatalogueEntry> ReadDirectory(int32_t count) {
    std::vector<CatalogueEntry> entries;
    entries.reserve(std::min(size_t(count), kEntriesReservedAtOnce));
    cursor_.Start(count);
    uint64_t position = kBigDirectoryStart;
    for (int32_t n = 1; n <= count; ++n) position = ReadRecord(n, position, entries.emplace_back());
    return entries;
  }

  // The storage of the names ReadDirectory read.
  NameArena TakeNames() { return std::move(names_); }

  // Flags the compressed entries. The first bytes of every examined entry are
  // asked for at once and read in file order; the checks then run in entry
  // order, so the first broken entry is the one reported.
  void DetectCompression(std::vector<CatalogueEntry>& entries) {
    std::vector<size_t> examined;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (IsExaminedForCompression(entries[i])) examined.push_back(i);
    }
    const std::vector<StreamHead> heads = ReadHeads(entries, examined);
    for (size_t k = 0; k < examined.size(); ++k) {
      const size_t i = examined[k];
      CheckAndApplyHead(i, heads[k], entries[i]);
    }
  }

 private:
  using StreamHead = std::array<uint8_t, kStreamHeaderBytes>;

  // The first bytes of each examined entry, heads[k] for examined[k]: those
  // that lie within the file, read in file order.
  std::vector<StreamHead> ReadHeads(const std::vector<CatalogueEntry>& entries,
                                    const std::vector<size_t>& examined) const {
    const auto offset = [&](size_t k) { return uint64_t(entries[examined[k]].Offset); };
    std::vector<size_t> in_file;  // positions in examined
    for (size_t k = 0; k < examined.size(); ++k) {
      if (offset(k) < file_.Size()) in_file.push_back(k);
    }
    std::sort(in_file.begin(), in_file.end(),
              [&](size_t a, size_t b) { return offset(a) < offset(b); });
    std::vector<WantedBytes> wanted;
    wanted.reserve(in_file.size());
    for (const size_t k : in_file) wanted.push_back({offset(k), HeadLength(offset(k))});
    std::vector<StreamHead> heads(examined.size());
    ReadWanted(
        file_, wanted,
        [&](size_t j, std::span<const uint8_t> bytes) {
          std::copy(bytes.begin(), bytes.end(), heads[in_file[j]].begin());
        },
        heads_buffer_);
    return heads;
  }

  uint64_t HeadLength(uint64_t offset) const {
    return std::min<uint64_t>(kStreamHeaderBytes, file_.Size() - offset);
  }

  void CheckAndApplyHead(size_t index, const StreamHead& head, CatalogueEntry& entry) const {
    const uint64_t offset = uint64_t(entry.Offset);
    if (offset + kSignatureBytes > file_.Size()) {
      Fail(MessageCode::entry_data_past_end,
           {.entry = index + 1, .byte = offset, .size = file_.Size()});
    }
    const auto available = std::span(head).first(HeadLength(offset));
    if (HasStreamSignature(available) && available.size() < kStreamHeaderBytes) {
      Fail(MessageCode::entry_stream_header_past_end, {.entry = index + 1,
                                                       .byte = offset,
                                                       .needed = offset + kStreamHeaderBytes - 1,
                                                       .size = file_.Size()});
    }
    ApplyStreamHeader(available, entry);
  }

  // Decodes the record of entry n at position; returns the next record's.
  uint64_t ReadRecord(int32_t n, uint64_t position, CatalogueEntry& entry) {
    cursor_.BeginRecord(position);
    const std::span<const uint8_t> numbers = cursor_.View(position, kBigNameInRecord);
    if (numbers.size() < kBigNameInRecord) {
      Fail(MessageCode::entry_record_past_end,
           {.entry = uint64_t(n), .byte = position + kBigNameInRecord - 1, .size = file_.Size()});
    }
    std::copy_n(numbers.begin() + kBigOffsetInRecord, kBigNumberBytes, entry.OffsetBytes.begin());
    std::copy_n(numbers.begin() + kBigSizeInRecord, kBigNumberBytes, entry.SizeBytes.begin());
    entry.Offset = DecodeField(n, MessageCode::entry_offset_too_large, entry.OffsetBytes,
                               position + kBigOffsetInRecord);
    entry.Size = DecodeField(n, MessageCode::entry_size_too_large, entry.SizeBytes,
                             position + kBigSizeInRecord);
    const uint64_t name_position = position + kBigNameInRecord;
    const std::span<const uint8_t> name = FindName(n, name_position);
    entry.EntryName = names_.Store({reinterpret_cast<const char*>(name.data()), name.size()});
    entry.NameHash = NameHash(entry.EntryName);
    return name_position + name.size() + 1;
  }

  // too_large: the failure of this field.
  int32_t DecodeField(int32_t n, MessageCode too_large, const Bytes4& bytes,
                      uint64_t position) const {
    const std::optional<int32_t> value = DecodeBigEndian(bytes);
    if (!value) {
      Fail(too_large, {.entry = uint64_t(n), .byte = position, .value = LoadBigEndian32(bytes)});
    }
    return *value;
  }

  // The bytes of the name that starts at position, up to its zero byte.
  std::span<const uint8_t> FindName(int32_t n, uint64_t position) {
    for (uint64_t want = 1;; want *= 2) {
      const std::span<const uint8_t> bytes = cursor_.View(position, want);
      const auto zero = std::find(bytes.begin(), bytes.end(), uint8_t{0});
      if (zero != bytes.end()) return bytes.first(size_t(zero - bytes.begin()));
      if (position + bytes.size() >= file_.Size()) {
        Fail(MessageCode::entry_name_unterminated,
             {.entry = uint64_t(n), .byte = position, .size = file_.Size()});
      }
      want = std::max<uint64_t>(want, bytes.size());
    }
  }

  const RandomAccessFile& file_;
  std::string_view name_;
  DirectoryCursor cursor_;
  std::vector<uint8_t>& heads_buffer_;
  NameArena names_;
};

}  // namespace

void ReadBig(const RandomAccessFile& file, std::string_view archive_name,
             ArchiveCatalogue& catalogue, int slot, ReadBuffers& buffers) {
  if (file.Size() < kBigLeastArchiveBytes) return;
  ArchiveReader reader(file, archive_name, buffers);
  Bytes4 count_bytes{};
  const int32_t count = reader.ReadCount(count_bytes);
  std::vector<CatalogueEntry> entries = reader.ReadDirectory(count);
  reader.DetectCompression(entries);
  EnsureEntryCapacity(catalogue, count);
  catalogue.StoreSlot(slot, count_bytes, std::move(entries), reader.TakeNames());
}

int64_t DeclaredEntryCount(const RandomAccessFile& file) {
  if (file.Size() < kBigLeastArchiveBytes) return 0;
  Bytes4 count_bytes{};
  file.ReadAt(kBigCountStart, count_bytes);
  const std::optional<int32_t> count = DecodeBigEndian(count_bytes);
  if (!count || kBigDirectoryStart + kBigRecordFixedBytes * uint64_t(*count) > file.Size())
    return 0;
  return *count;
}

}  // namespace bigindex
