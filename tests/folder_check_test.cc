/*
 * Tests the read-only folder check against an in-memory file system. The fixture writes archives 3
 * and 12, then builds index images through the same catalogue, OpenArchives and BuildImages path a
 * run uses, so each test starts with all three index files up to date. Each test then plants
 * something (a read-only or in-use file, a missing file, a folder at a file's name, leftovers
 * named by a journal, copies in a virtual store) and compares CheckLines, CheckJson and
 * up_to_date. ExpectNothingChanged checks that the check itself never wrote, renamed or removed
 * anything.
 */
#include "report/folder_check.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "report/check_report.h"
#include "run/data_folder.h"
#include "run/index_images.h"
#include "run/journal.h"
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
  // Archive 3 holds one entry "a" and archive 12 one entry "b". The built images are moved into
  // the file map, so the fixture's index files match a run's byte for byte.
  FolderCheckTest() {
    files_.folders.insert(kFolder);
    files_.files[ArchivePath(kFolder, 3)] = ArchiveBuilder().Add("a", {1, 2}).Build();
    files_.files[ArchivePath(kFolder, 12)] = ArchiveBuilder().Add("b", {3, 4}).Build();
    ArchiveCatalogue catalogue;
    InitCatalogue(catalogue);
    const FoundArchives found = OpenArchives(files_, kFolder);
    // The progress callback is ignored because only the images matter here.
    for (IndexImage& image : BuildImages(found, catalogue, [](int) {}).images)
      files_.files[image.path] = std::move(image.bytes);
  }

  // The counts cover the whole test, so any write, rename or remove by CheckFolder fails it, even
  // one that is later undone.
  void ExpectNothingChanged() const {
    for (const Operation operation : {Operation::kWrite, Operation::kRename, Operation::kRemove})
      EXPECT_EQ(files_.Calls(operation), 0);
  }

  const std::filesystem::path kFolder = "/data";
  MemoryFileSystem files_;
};

// A read-only .bh and an in-use fifa.fat would block a run's replacement, yet both are still
// compared and reported up to date. The stray zdata_50.bh adds only a note, so up_to_date stays
// true.
TEST_F(FolderCheckTest, IndexFilesARunMayNotReplaceAreStillCompared) {
  files_.read_only.insert(BhPath(kFolder, 3));
  files_.in_use.insert(FatPath(kFolder));
  files_.files[BhPath(kFolder, 50)] = {1};
  const FolderCheck check = CheckFolder(files_, kFolder);
  EXPECT_EQ(CheckLines(check),
            (Lines{"zdata_03.bh: up to date", "zdata_12.bh: up to date", "fifa.fat: up to date",
                   "note: zdata_50.bh has no archive zdata_50.big beside it"}));
  EXPECT_TRUE(check.up_to_date);
  ExpectNothingChanged();
}

// A stopped run's files, as its journal names them, and a file of the
// user's at a name of that kind that the journal does not name; both are
// notes, in the lines and in the JSON, and nothing is removed.
TEST_F(FolderCheckTest, AStoppedRunsFilesAndTheUsersAreTold) {
  files_.files["/data/fifa.fat.bigindex-tmp"] = {1};
  files_.files["/data/zdata_03.bh.bigindex-old"] = {2};
  // The journal names only the temporary file, with 40 as its size. The .bigindex-old file is
  // therefore treated as the user's own file, not a run's leftover.
  const Leftover leftover = {Leftover::Kind::kTemporary, "fifa.fat.bigindex-tmp", "fifa.fat", 40,
                             std::nullopt};
  const std::string journal = JournalText(std::span(&leftover, 1));
  files_.files[JournalPath(kFolder)].assign(journal.begin(), journal.end());
  const FolderCheck check = CheckFolder(files_, kFolder);
  const Lines lines = CheckLines(check);
  // Only the last two lines are compared, because the three index-file verdicts come first.
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
            (Lines{"note: fifa.fat.bigindex-tmp was left by a run of bigindex that was stopped; "
                   "the next run removes it",
                   "note: zdata_03.bh.bigindex-old was not made by bigindex, though its name "
                   "looks so; no run removes or uses it"}));
  EXPECT_EQ(CheckJson(check)["notes"],
            nlohmann::ordered_json::parse(
                R"([{"kind": "run_leftover", "file": "fifa.fat.bigindex-tmp"},
                    {"kind": "users_file_at_run_name", "file": "zdata_03.bh.bigindex-old"}])"));
  EXPECT_TRUE(check.up_to_date);
  ExpectNothingChanged();
}

// Slot 12's index name holds a folder, which is reported as "not a file" rather than "missing".
TEST_F(FolderCheckTest, MissingAndBlockedIndexFilesAreNotUpToDate) {
  files_.files.erase(BhPath(kFolder, 3));
  files_.files.erase(BhPath(kFolder, 12));
  files_.folders.insert(BhPath(kFolder, 12));
  const FolderCheck check = CheckFolder(files_, kFolder);
  EXPECT_EQ(CheckLines(check),
            (Lines{"zdata_03.bh: missing", "zdata_12.bh: not a file", "fifa.fat: up to date"}));
  EXPECT_FALSE(check.up_to_date);
  ExpectNothingChanged();
}

TEST_F(FolderCheckTest, CopiesInTheVirtualStoreAreNotesAndStaleOnesCount) {
  const std::filesystem::path store = "/store/Program Files (x86)/Game/data";
  const std::string cure =
      "note: the game may read these copies instead of the data folder's own files. Delete them "
      "to end it; if an archive among them is one you want, move that archive into the data "
      "folder first, then run bigindex again";
  const Lines own = {"zdata_03.bh: up to date", "zdata_12.bh: up to date", "fifa.fat: up to date"};
  EXPECT_EQ(CheckLines(CheckFolder(files_, kFolder, store)), own);  // no copies: no notes

  // The store's .bh copy is identical to the folder's file, so it is up to date. The store's
  // archive is three arbitrary bytes and is still called a copy of the archive. The advice line
  // comes once, after all copy notes, and up-to-date copies leave up_to_date true.
  files_.files[BhPath(store, 12)] = files_.files[BhPath(kFolder, 12)];
  files_.files[ArchivePath(store, 3)] = {1, 2, 3};
  FolderCheck check = CheckFolder(files_, kFolder, store);
  Lines expected = own;
  expected.insert(expected.end(),
                  {"note: " + DisplayPath(ArchivePath(store, 3)) + ": a copy of the archive",
                   "note: " + DisplayPath(BhPath(store, 12)) + ": up to date", cure});
  EXPECT_EQ(CheckLines(check), expected);
  EXPECT_TRUE(check.up_to_date);

  // A stale copy in the store alone makes the folder not up to date, yet the check removes
  // nothing.
  files_.files[FatPath(store)] = {1, 2};
  check = CheckFolder(files_, kFolder, store);
  // The element before the last is taken because the advice line always ends the notes.
  EXPECT_EQ(CheckLines(check).end()[-2],
            "note: " + DisplayPath(FatPath(store)) + ": stale at byte 0: the fixed header differs");
  EXPECT_FALSE(check.up_to_date);
  ExpectNothingChanged();
  EXPECT_TRUE(files_.files.contains(FatPath(store)));

  // The folder's own file spelled FIFA.FAT: its copy is still compared.
  files_.files[kFolder / "FIFA.FAT"] = files_.files[FatPath(kFolder)];
  // With the folder's own file found only under its uppercase spelling, the store copy is still
  // compared and reported stale.
  files_.files.erase(FatPath(kFolder));
  check = CheckFolder(files_, kFolder, store);
  EXPECT_EQ(CheckLines(check).end()[-2],
            "note: " + DisplayPath(FatPath(store)) + ": stale at byte 0: the fixed header differs");
}

// The notes' order differs between the lines and the document, and programs
// read both as they are; a cut archive's text is its warning after its name.
TEST_F(FolderCheckTest, EachKindOfNoteKeepsItsPlaceInTheLinesAndInTheDocument) {
  const std::filesystem::path store = "/store/data";
  files_.files[ArchivePath(kFolder, 20)] = {1, 2, 3};
  files_.folders.insert(ArchivePath(kFolder, 30));
  files_.files[ArchivePath(kFolder, 40)] = ArchiveBuilder().Add("a", {5, 6}).Build();
  files_.files[BhPath(kFolder, 50)] = {1};
  files_.files[ArchivePath(store, 3)] = {1};
  const FolderCheck check = CheckFolder(files_, kFolder, store);
  const Lines lines = CheckLines(check);
  // The notes begin right after one verdict line per index file.
  const Lines notes(lines.begin() + std::ptrdiff_t(check.index_files.size()), lines.end());
  const std::string store_archive = DisplayPath(ArchivePath(store, 3));
  EXPECT_EQ(notes,
            (Lines{"note: zdata_20.big is too short to be an archive (its size in bytes: 3), so "
                   "the game will find nothing in it; copy or download it again, or remove it",
                   "note: zdata_30.big is a folder, not an archive, so it is skipped",
                   "note: zdata_50.bh has no archive zdata_50.big beside it",
                   "note: a: zdata_03.big entry 1, zdata_40.big entry 1",
                   "note: " + store_archive + ": a copy of the archive",
                   "note: the game may read these copies instead of the data folder's own "
                   "files. Delete them to end it; if an archive among them is one you want, move "
                   "that archive into the data folder first, then run bigindex again"}));
  const nlohmann::ordered_json json = CheckJson(check);
  std::vector<std::string> kinds;
  for (const auto& note : json["notes"]) kinds.push_back(note["kind"]);
  // In the JSON, the orphan index file comes before the archive notes, while in the lines it comes
  // after them.
  EXPECT_EQ(kinds, (std::vector<std::string>{"index_file_without_archive", "archive_cut_short",
                                             "folder_at_archive_name", "virtual_store_copy",
                                             "shared_name"}));
  // In the JSON, the text of the cut-short archive note omits the archive's name and drops the
  // final period.
  EXPECT_EQ(json["notes"][1]["text"],
            "is too short to be an archive (its size in bytes: 3), so the game will find nothing "
            "in it; copy or download it again, or remove it");
}

TEST_F(FolderCheckTest, AFolderThatIsNotThereOrIsAFileIsAFailure) {
  const std::filesystem::path archive = ArchivePath(kFolder, 3);
  const struct {
    std::filesystem::path folder;
    std::string sentence;
  } cases[] = {
      {"/elsewhere", "There is no folder " + DisplayPath("/elsewhere") +
                         "; check its name, with quotes around it if it has spaces."},
      {archive, DisplayPath(archive) +
                    " is a file, not a folder; give the data folder that holds the archives, or "
                    "put bigindex in that folder and double-click it."},
  };
  for (const auto& c : cases) {
    // CheckFolder must throw an Error with exactly this sentence; returning normally counts as a
    // failure.
    try {
      CheckFolder(files_, c.folder);
      ADD_FAILURE() << "no error for " << c.folder;
    } catch (const Error& error) {
      EXPECT_EQ(error.what(), c.sentence);
    }
  }
}

}  // namespace
}  // namespace bigindex
