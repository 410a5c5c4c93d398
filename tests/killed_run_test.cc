// Runs of the real executable over a folder of large archives, killed with
// SIGKILL at random moments: after each kill every index file is whole, old
// or new, never torn, and the next run rebuilds the folder and leaves no
// temporary file.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <random>
#include <utility>

#include "run/run.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace bigindex {
namespace {

using testing::FolderSnapshot;
using testing::ProgramResult;
using testing::RunBigindexIn;
using testing::Snapshot;
using testing::TempFolder;

constexpr int kKills = 100;
constexpr int kArchives = 40;
// Snapshots leave the archives out: they never change, and they are large.
constexpr std::string_view kArchiveSuffix = ".big";
constexpr std::string_view kTemporarySuffix = ".bigindex-tmp";
constexpr std::string_view kKeptSuffix = ".bigindex-old";
constexpr std::string_view kJournalName = "bigindex.journal";

void MakeLargeArchives(const TempFolder& folder) {
  const ProgramResult made = testing::RunCommand(
      BIGINDEX_MAKE_DATA_FOLDER, {folder.path().string(), "--archives", std::to_string(kArchives),
                                  "--entries", "10", "40", "--bytes", "180000000", "--seed", "11"});
  ASSERT_EQ(made.status, 0) << made.err;
}

// Index files that the run must replace: each .bh of another length than the
// new one, one .bh missing, and a stale fifa.fat.
void MakeStaleIndexFiles(const TempFolder& folder) {
  for (int slot = 2; slot <= kArchives; ++slot) {
    folder.Write(BhPath(folder.path(), slot).filename().string(),
                 std::vector<uint8_t>(size_t(100 + slot), uint8_t(slot)));
  }
  std::filesystem::remove(BhPath(folder.path(), 1));
  folder.Write("fifa.fat", std::vector<uint8_t>(5000, 0xEE));
}

struct TimedRun {
  ProgramResult result;
  std::chrono::microseconds took;
};

// A run over folder, killed once timeout has passed.
TimedRun RunTimed(const TempFolder& folder,
                  std::chrono::microseconds timeout = std::chrono::seconds(60)) {
  const auto start = std::chrono::steady_clock::now();
  ProgramResult result = RunBigindexIn(folder.path(), timeout);
  return {std::move(result), std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now() - start)};
}

bool HasTemporary(const FolderSnapshot& snapshot) {
  for (const auto& [name, entry] : snapshot) {
    if (name.ends_with(kTemporarySuffix)) return true;
  }
  return false;
}

TEST(KilledRunTest, EveryIndexFileIsWholeAfterAKillAndTheNextRunRepairs) {
  const TempFolder folder;
  MakeLargeArchives(folder);
  MakeStaleIndexFiles(folder);
  const FolderSnapshot old_files = Snapshot(folder.path(), kArchiveSuffix);
  // How long a whole run takes, as of the last one: the kills follow the
  // machine as it gets busier or quieter, so that few are aimed past a
  // run's end.
  TimedRun whole = RunTimed(folder);
  ASSERT_EQ(whole.result.status, 0);
  std::chrono::microseconds run_time = whole.took;
  const FolderSnapshot new_files = Snapshot(folder.path(), kArchiveSuffix);

  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  int kills = 0;
  int mixed = 0;
  int with_temporaries = 0;
  for (int attempt = 0; kills < kKills && attempt < 10 * kKills; ++attempt) {
    MakeStaleIndexFiles(folder);
    // Every other kill lands in the last third of a run, where the index
    // files are written and renamed: the moments that matter most, and the
    // shortest.
    const int64_t from = attempt % 2 ? run_time.count() * 2 / 3 : 0;
    const std::chrono::microseconds delay(
        std::uniform_int_distribution<int64_t>(from, run_time.count())(random));
    SCOPED_TRACE("seed " + std::to_string(seed) + ", killed after " +
                 std::to_string(delay.count()) + " us");
    const ProgramResult killed = RunBigindexIn(folder.path(), delay);
    FolderSnapshot after_kill = Snapshot(folder.path(), kArchiveSuffix);
    // A copy of an old file kept while the set was replaced holds its old
    // bytes; the run's journal names what it made.
    std::erase_if(after_kill, [&](const auto& item) {
      const std::string& name = item.first;
      if (name.starts_with(kJournalName)) return true;
      if (!name.ends_with(kKeptSuffix)) return false;
      const auto old_file = old_files.find(name.substr(0, name.size() - kKeptSuffix.size()));
      EXPECT_TRUE(old_file != old_files.end() && old_file->second.bytes == item.second.bytes)
          << name;
      return true;
    });
    EXPECT_EQ(testing::NeitherOldNorNew(old_files, new_files, after_kill, kTemporarySuffix),
              std::vector<std::string>{});
    if (killed.signal == SIGKILL) {
      ++kills;
      with_temporaries += HasTemporary(after_kill);
      FolderSnapshot without_temporaries = after_kill;
      std::erase_if(without_temporaries,
                    [](const auto& item) { return item.first.ends_with(kTemporarySuffix); });
      mixed += without_temporaries != old_files && without_temporaries != new_files;
    }

    whole = RunTimed(folder);
    EXPECT_EQ(whole.result.status, 0) << whole.result.err;
    EXPECT_EQ(Snapshot(folder.path(), kArchiveSuffix), new_files);
    run_time = whole.took;
  }
  EXPECT_EQ(kills, kKills);
  std::cout << "Kills survived: " << kills << " (last run time " << run_time.count() / 1000
            << " ms; " << with_temporaries << " left temporary files, " << mixed
            << " left old and new index files side by side)\n";
  RecordProperty("kills", kills);
}

}  // namespace
}  // namespace bigindex
