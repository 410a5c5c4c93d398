// Writes a data folder of realistic BIG archives: a "BIGF" header, a directory
// of assorted names, and entries whose data are real bytes, a third of them
// beginning with a compressed-stream header.
//
//   make_data_folder FOLDER [--archives N] [--first-slot S] [--entries MIN MAX]
//                           [--bytes TOTAL] [--seed SEED]
//   make_data_folder --help

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "support/stream_header.h"

namespace {

// By default: 4 archives starting at slot 1, 20 to 120 entries each, 4 << 20 = 4194304 bytes in
// total, and seed 1.
struct Options {
  std::filesystem::path folder;
  int archives = 4;
  int first_slot = 1;
  int min_entries = 20;
  int max_entries = 120;
  uint64_t total_bytes = 4 << 20;
  uint64_t seed = 1;
};

// xorshift64*: fast, and the same folder for the same seed on every machine.
class Random {
 public:
  // Seed 0 gives state 1 rather than 0, a state that xorshift could never leave.
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  // Returns a value in 0..n-1 by remainder, so n must not be zero.
  uint64_t Below(uint64_t n) { return Next() % n; }

 private:
  uint64_t state_;
};

const char* const kFolders[] = {"data/sceneassets/kits/",
                                "data/sceneassets/faces/",
                                "data/sceneassets/stadium/",
                                "audio/speech/it/",
                                "data/fe/",
                                "e:/FIFA/pc/obj/compressed/"};
const char* const kSpecialNames[] = {"m228__morph_head.fsh",
                                     "m228_body.fsh",
                                     "m432_ball.fsh",
                                     "m495_net.fsh",
                                     "m222_pitch.fsh",
                                     "m44_crowd.fsh",
                                     "m43_board.fsh",
                                     "m723_sky.fsh",
                                     "m316_kit.fsh",
                                     "setplays.big",
                                     "script.bin",
                                     "e:/FIFA/pc/obj/compressed/bescene.cs",
                                     "e:/FIFA/pc/obj/compressed/fescene.cs"};

std::string EntryName(Random& random, int archive, int entry) {
  // About one name in twenty comes from kSpecialNames, so the same name can appear in several
  // entries and archives.
  if (random.Below(20) == 0) return kSpecialNames[random.Below(std::size(kSpecialNames))];
  std::string name = kFolders[random.Below(std::size(kFolders))];
  // Other names are unique across the run; for example, archive 3 entry 12 might become
  // "data/fe/item_3_12.ini".
  name += "item_" + std::to_string(archive) + "_" + std::to_string(entry);
  static const char* const kExtensions[] = {".fsh", ".ini", ".loc", ".rx2", ".ska", ".dat"};
  name += kExtensions[random.Below(std::size(kExtensions))];
  return name;
}

// Stores the low 32 bits big-endian at bytes at..at+3, which the caller must have allocated.
void PutBigEndian32(std::vector<uint8_t>& bytes, size_t at, uint64_t value) {
  const auto stored = bigindex::StoreBigEndian32(uint32_t(value));
  std::copy(stored.begin(), stored.end(), bytes.begin() + std::ptrdiff_t(at));
}

void WriteData(std::ofstream& out, Random& random, uint64_t length, bool compressed) {
  // The buffer is at most 1 MiB; for length 0 it is empty and the loop never runs.
  std::vector<uint8_t> buffer(std::min<uint64_t>(length, 1 << 20));
  uint64_t left = length;
  bool first = true;
  while (left > 0) {
    const size_t chunk = size_t(std::min<uint64_t>(left, buffer.size()));
    // Each Next fills 8 bytes; the last word is cut short when chunk is not a multiple of 8.
    for (size_t i = 0; i < chunk; i += 8) {
      const uint64_t r = random.Next();
      for (size_t k = 0; k < 8 && i + k < chunk; ++k) buffer[i + k] = uint8_t(r >> (8 * k));
    }
    // Only the start of an entry gets the header, and only if there are at least 5 bytes. The
    // stated unpacked size is three times the length plus up to 999.
    if (first && compressed && chunk >= 5) {
      const uint64_t unpacked = length * 3 + random.Below(1000);
      const auto header = bigindex::testing::StreamHeader(uint32_t(unpacked));
      std::copy(header.begin(), header.end(), buffer.begin());
    } else if (first && chunk >= 2 && buffer[0] == 0x10 && buffer[1] == 0xFB) {
      buffer[1] = 0xFA;  // plain data must not look compressed by chance
    }
    out.write(reinterpret_cast<const char*>(buffer.data()), std::streamsize(chunk));
    left -= chunk;
    first = false;
  }
}

void WriteArchive(const Options& options, Random& random, int slot, uint64_t archive_bytes) {
  const int count = options.min_entries +
                    int(random.Below(uint64_t(options.max_entries - options.min_entries + 1)));
  std::vector<std::string> names;
  std::vector<uint64_t> sizes;
  // The 16 header bytes, then for each entry two 4-byte fields plus its name and a zero byte. For
  // example, "m228_body.fsh" (13 characters) takes 22 bytes.
  uint64_t directory = 16;
  for (int n = 0; n < count; ++n) {
    names.push_back(EntryName(random, slot, n));
    directory += 9 + names.back().size();
  }
  // One entry in ten is empty; the others share the archive's bytes.
  const uint64_t mean = std::max<uint64_t>(archive_bytes * 10 / (9 * uint64_t(count)), 8);
  for (int n = 0; n < count; ++n)
    sizes.push_back(random.Below(10) == 0 ? 0 : 5 + random.Below(2 * mean));

  // The vector starts zeroed, which supplies each name's terminating zero.
  std::vector<uint8_t> header(directory);
  header[0] = 'B', header[1] = 'I', header[2] = 'G', header[3] = 'F';
  // Entry data start right after the directory and follow one another in directory order.
  uint64_t offset = directory;
  size_t at = 16;
  for (int n = 0; n < count; ++n) {
    PutBigEndian32(header, at, offset);
    PutBigEndian32(header, at + 4, sizes[size_t(n)]);
    std::copy(names[size_t(n)].begin(), names[size_t(n)].end(),
              header.begin() + std::ptrdiff_t(at + 8));
    at += 9 + names[size_t(n)].size();
    offset += sizes[size_t(n)];
  }
  // The header fields are: total file size (the offset after the last entry), entry count, and
  // directory size.
  PutBigEndian32(header, 4, offset);
  PutBigEndian32(header, 8, uint64_t(count));
  PutBigEndian32(header, 12, directory);

  char file_name[32];
  // Parse keeps slots within 1 to 98, so the slot always prints as two digits.
  std::snprintf(file_name, sizeof file_name, "zdata_%02d.big", slot);
  std::ofstream out(options.folder / file_name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
  // Each entry is compressed with a one-in-three draw. Draws interleave with the data bytes, so a
  // seed fixes the whole folder only if this order of calls is kept.
  for (int n = 0; n < count; ++n) WriteData(out, random, sizes[size_t(n)], random.Below(3) == 0);
  out.close();
  // Checked after close, so a failure to open, write or flush all report here, with status 1
  // rather than the usage status 2.
  if (!out) {
    std::fprintf(stderr, "make_data_folder: cannot write %s\n", file_name);
    std::exit(1);
  }
}

// On stderr with status 2 for a mistake, on stdout with 0 when asked for.
[[noreturn]] void Usage(std::FILE* to = stderr, int status = 2) {
  std::fprintf(to,
               "usage: make_data_folder FOLDER [--archives N] [--first-slot S] "
               "[--entries MIN MAX] [--bytes TOTAL] [--seed SEED]\n");
  std::exit(status);
}

bool IsHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

Options Parse(int argc, char** argv) {
  Options options;
  if (argc < 2) Usage();
  options.folder = argv[1];
  // An option is never taken for the folder (a folder named -x is ./-x).
  if (IsHelp(argv[1])) Usage(stdout, 0);
  if (argv[1][0] == '-') Usage();
  for (int i = 2; i < argc; ++i) {
    const std::string flag = argv[i];
    if (IsHelp(flag)) Usage(stdout, 0);
    // Moves i past the value. Text that is not a number reads as 0, which the range check then
    // rejects for counts and slots.
    auto value = [&]() -> uint64_t {
      if (++i >= argc) Usage();
      return std::strtoull(argv[i], nullptr, 10);
    };
    if (flag == "--archives") {
      options.archives = int(value());
    } else if (flag == "--first-slot") {
      options.first_slot = int(value());
    } else if (flag == "--entries") {
      options.min_entries = int(value());
      options.max_entries = int(value());
    } else if (flag == "--bytes") {
      options.total_bytes = value();
    } else if (flag == "--seed") {
      options.seed = value();
    } else {
      Usage();
    }
  }
  // The slots first..first+archives-1 must lie in 1 to 98; for example, --first-slot 95 --archives
  // 5 reaches 99 and is refused.
  if (options.archives < 1 || options.first_slot < 1 ||
      options.first_slot + options.archives - 1 > 98 || options.min_entries < 1 ||
      options.max_entries < options.min_entries) {
    Usage();
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  // An existing folder is fine; existing archives of the same names are overwritten.
  std::filesystem::create_directories(options.folder);
  Random random(options.seed);
  // Each archive gets an equal share of the total, with any remainder dropped. One Random runs
  // through all the archives, so they differ from one another.
  for (int i = 0; i < options.archives; ++i) {
    WriteArchive(options, random, options.first_slot + i,
                 options.total_bytes / uint64_t(options.archives));
  }
  return 0;
}
