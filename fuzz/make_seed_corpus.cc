// Writes the fuzzer's seed corpus into FOLDER: the archives the tests are
// built from, well formed and broken, so that fuzzing starts from every path
// the reader takes, and the index images of one of them, for the comparison
// of --check.
//
//   make_seed_corpus FOLDER

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "archive/big_reader.h"
#include "index/bh_writer.h"
#include "index/fat_writer.h"
#include "support/archive_builder.h"
#include "support/memory_file_system.h"

namespace {

using bigindex::testing::ArchiveBuilder;
using bigindex::testing::CompressedData;
using Bytes = std::vector<uint8_t>;

// The .bh and fifa.fat images of archive, read into the fuzzer's slot.
std::pair<Bytes, Bytes> IndexImages(const Bytes& archive) {
  // The same slot as the fuzzer's kSlot, since the slot number sets bits of the fifa.fat image;
  // with another slot the seeded images would not be the ones the fuzzer's comparison computes.
  constexpr int kFuzzedSlot = 98;
  bigindex::ArchiveCatalogue catalogue;
  bigindex::InitCatalogue(catalogue);
  bigindex::ReadBuffers buffers;
  // There is no catch here, so only an archive that reads without an Error may be passed; the
  // sample is one.
  bigindex::ReadBig(bigindex::testing::MemoryFile(archive), "seed", catalogue, kFuzzedSlot,
                    buffers);
  return {bigindex::WriteBh(catalogue, kFuzzedSlot), bigindex::WriteFat(catalogue)};
}

// Takes the bytes by value, so the caller's archive stays whole; shrinking to `length` drops the
// tail, e.g. Cut(sample, 60) keeps the first 60 bytes.
Bytes Cut(Bytes bytes, size_t length) {
  bytes.resize(length);
  return bytes;
}

std::vector<std::pair<std::string, Bytes>> Seeds() {
  const Bytes sample = bigindex::testing::SampleArchive(1);
  const auto [bh, fat] = IndexImages(sample);
  // Each name becomes a file name in FOLDER. The broken seeds are cut or declared so that the
  // reader stops at different places: in the directory, in the data, in a header, or at a count
  // past the directory.
  return {
      {"sample", sample},
      {"sample-bh", bh},
      {"sample-fat", fat},
      {"sample-cut-in-directory", Cut(sample, 60)},
      {"sample-cut-in-data", Cut(sample, sample.size() - 20)},
      {"eleven-bytes", Bytes(11, 0)},
      {"count-zero", Cut(ArchiveBuilder().Build(), 12)},
      {"one-empty-name", Cut(ArchiveBuilder().Add("", {}).Build(), 25)},
      {"packed-names", ArchiveBuilder().Add("a", {1}).Add("", {2}).Add("bc", {3}).Build()},
      {"fixed-size-names", ArchiveBuilder()
                               .Add("m228__morph_head", CompressedData(900))
                               .Add("m228_body", CompressedData(901))
                               .Add("m432_ball", CompressedData(902))
                               .Add("script.bin", CompressedData(903))
                               .Add("SETPLAYS.BIG", CompressedData(904))
                               .Build()},
      {"header-past-stored-size",
       ArchiveBuilder().Add("a", {0x10, 0xFB, 0x01}).Add("b", {2, 3}).Build()},
      {"header-cut-short", ArchiveBuilder().Add("a", {0x10, 0xFB, 0x01}).Build()},
      {"offset-at-last-byte", ArchiveBuilder().Add("a", {0x10}).Build()},
      {"empty-entry-far-away", ArchiveBuilder().AddRaw("nothing", 999999, 0).Build()},
      {"count-larger-than-directory", ArchiveBuilder().Add("a", {1}).DeclareCount(3).Build()},
      {"count-too-large", ArchiveBuilder().Add("a", {1}).DeclareCount(0x80000000).Build()},
  };
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument; a usage error exits with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seed_corpus FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  // Succeeds if FOLDER already exists.
  std::filesystem::create_directories(folder);
  for (const auto& [name, bytes] : Seeds()) {
    // `trunc` makes a second run replace older seeds of the same name.
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    // Checked after close, because close flushes the buffer, so a failed flush is caught too.
    if (!out) {
      std::fprintf(stderr, "make_seed_corpus: cannot write %s\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
