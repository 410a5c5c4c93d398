// Files that bear the names a run gives its own temporaries and kept copies,
// but that no run made: the user's. A run never deletes, renames or uses them
// (it takes the next free name instead), --check names them, and every run
// after leaves the folder complete.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "catalogue/slot_names.h"
#include "support/archive_builder.h"
#include "support/expected_index.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace bigindex {
namespace {

using testing::FolderSnapshot;
using testing::RunBigindex;
using testing::RunBigindexIn;
using testing::SampleArchive;
using testing::Snapshot;
using testing::TempFolder;

struct Case {
  const char* name;
  std::string users_file;                         // what no run may touch
  std::function<void(const TempFolder&)> set_up;  // puts it there
  std::string fat = "fifa.fat";                   // fifa.fat as the folder spells it
};

void Populate(const TempFolder& folder) {
  for (int slot = 1; slot <= 3; ++slot) {
    folder.Write(ArchiveName(slot), SampleArchive(slot));
    folder.Write(BhName(slot), std::vector<uint8_t>(size_t(10 + slot), uint8_t(slot)));
  }
  folder.Write("fifa.fat", std::vector<uint8_t>(2000, 0xCC));
}

// The archives, their index files with the bytes they give, and the user's
// file as it was: nothing else.
void ExpectComplete(const TempFolder& folder, const Case& c, const FolderSnapshot& before) {
  FolderSnapshot now = Snapshot(folder.path());
  ASSERT_TRUE(now.contains(c.users_file));
  EXPECT_EQ(now.at(c.users_file), before.at(c.users_file));
  std::set<std::string> names;
  for (const auto& [name, entry] : now) names.insert(name);
  std::set<std::string> expected = {c.users_file, c.fat};
  for (int slot = 1; slot <= 3; ++slot) {
    expected.insert(ArchiveName(slot));
    expected.insert(BhName(slot));
  }
  EXPECT_EQ(names, expected);
  for (const auto& [name, bytes] : testing::ExpectedIndexFiles(folder, {1, 2, 3})) {
    const std::string on_disk = name == "fifa.fat" ? c.fat : name;
    EXPECT_EQ(folder.Read(on_disk), bytes) << on_disk;
  }
}

TEST(LeftoversTest, AUsersFileAtARunsNameIsNeverTouched) {
  const auto file = [](const std::string& name, std::vector<uint8_t> bytes) {
    return [=](const TempFolder& folder) { folder.Write(name, bytes); };
  };
  const Case cases[] = {
      {"kept copy's name", "zdata_01.bh.bigindex-old", file("zdata_01.bh.bigindex-old", {1, 2})},
      {"kept copy's name without its archive", "zdata_50.bh.bigindex-old",
       file("zdata_50.bh.bigindex-old", {5})},
      {"read-only, with fifa.fat missing", "fifa.fat.bigindex-old",
       [](const TempFolder& folder) {
         std::filesystem::remove(folder / "fifa.fat");
         folder.Write("fifa.fat.bigindex-old", {7, 7});
         folder.MakeReadOnly("fifa.fat.bigindex-old");
       }},
      {"a folder at a kept copy's name", "zdata_02.bh.bigindex-old",
       [](const TempFolder& folder) {
         std::filesystem::create_directory(folder / "zdata_02.bh.bigindex-old");
       }},
      {"temporary's name", "zdata_02.bh.bigindex-tmp", file("zdata_02.bh.bigindex-tmp", {2})},
      {"another case, beside FIFA.FAT", "Fifa.Fat.Bigindex-Old",
       [](const TempFolder& folder) {
         std::filesystem::rename(folder / "fifa.fat", folder / "FIFA.FAT");
         folder.Write("Fifa.Fat.Bigindex-Old", {'o'});
       },
       "FIFA.FAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    Populate(folder);
    c.set_up(folder);
    const FolderSnapshot before = Snapshot(folder.path());
    // Twice: the first run's result must not stop the next.
    for (int run = 1; run <= 2; ++run) {
      const testing::ProgramResult result = RunBigindexIn(folder.path());
      EXPECT_EQ(result.status, 0) << result.err;
      ExpectComplete(folder, c, before);
    }
    const testing::ProgramResult check = RunBigindex({"--check", folder.path().string()});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("note: " + c.users_file + " was not made by bigindex"),
              std::string::npos)
        << check.out;
  }
}

}  // namespace
}  // namespace bigindex
