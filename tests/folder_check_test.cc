#include "app/folder_check.h"

#include <gtest/gtest.h>

#include "app/run.h"
#include "platform/error.h"
#include "support/archive_builder.h"
#include "support/memory_file_system.h"

namespace bigindex {
namespace {

using testing::ArchiveBuilder;
using testing::MemoryFileSystem;
using Operation = MemoryFileSystem::Operation;
using Lines = std::vector<std::string>;

// A folder whose index files are exactly what a run would write.
class FolderCheckTest : public ::testing::Test {
 protected:
  FolderCheckTest() {
    files_.folders.insert(kFolder);
    files_.files[ArchivePath(kFolder, 3)] = ArchiveBuilder().Add("a", {1, 2}).Build();
    files_.files[ArchivePath(kFolder, 12)] = ArchiveBuilder().Add("b", {3, 4}).Build();
    ArchiveCatalogue catalogue;
    InitCatalogue(catalogue);
    for (IndexImage& image : BuildImages(files_, kFolder, {3, 12}, catalogue, [](int) {}))
      files_.files[image.path] = std::move(image.bytes);
  }

  void ExpectNothingChanged() const {
    for (const Operation operation : {Operation::kWrite, Operation::kRename, Operation::kRemove})
      EXPECT_EQ(files_.Calls(operation), 0);
  }

  const std::filesystem::path kFolder = "/data";
  MemoryFileSystem files_;
};

TEST_F(FolderCheckTest, IndexFilesARunMayNotReplaceAreStillCompared) {
  files_.read_only.insert(BhPath(kFolder, 3));
  files_.in_use.insert(FatPath(kFolder));
  files_.files[BhPath(kFolder, 50)] = {1};
  const FolderCheck check = CheckFolder(files_, kFolder);
  EXPECT_EQ(check.lines,
            (Lines{"zdata_03.bh: up to date", "zdata_12.bh: up to date", "fifa.fat: up to date",
                   "note: zdata_50.bh has no archive zdata_50.big beside it"}));
  EXPECT_TRUE(check.up_to_date);
  ExpectNothingChanged();
}

TEST_F(FolderCheckTest, MissingAndBlockedIndexFilesAreNotUpToDate) {
  files_.files.erase(BhPath(kFolder, 3));
  files_.files.erase(BhPath(kFolder, 12));
  files_.folders.insert(BhPath(kFolder, 12));
  const FolderCheck check = CheckFolder(files_, kFolder);
  EXPECT_EQ(check.lines,
            (Lines{"zdata_03.bh: missing", "zdata_12.bh: not a file", "fifa.fat: up to date"}));
  EXPECT_FALSE(check.up_to_date);
  ExpectNothingChanged();
}

TEST_F(FolderCheckTest, FolderThatIsNotThereIsAFailure) {
  files_.folders.clear();
  try {
    CheckFolder(files_, kFolder);
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.what(), "Cannot use " + DisplayPath(kFolder) + ": there is no such folder.");
  }
}

}  // namespace
}  // namespace bigindex
