/*
 * Tests how bigindex finds a game data folder, asks the user for one and summarises a folder
 * check, all against a MemoryFileSystem that each test builds afresh. Fill stocks a folder with
 * one of the Holds layouts. Find runs FindDataFolder, collects the rendered warnings and notes
 * whether the current folder was asked for. ScriptedDialog plays back a fixed list of folder
 * choices and records where each dialog opened, so a test can check both the chosen folder and the
 * order in which dialogs were shown.
 */
#include "run/work_folder.h"

#include <gtest/gtest.h>

#include <deque>

#include "report/check_summary.h"
#include "run/data_folder.h"
#include "support/archive_builder.h"
#include "support/memory_file_system.h"

namespace bigindex {
namespace {

using testing::ArchiveBuilder;
using testing::MemoryFileSystem;
using Path = std::filesystem::path;

const Path kProgram = "/opt/bigindex";
const Path kCurrent = "/games/data";

// What Fill puts in a folder besides notes.txt: nothing, a real archive in slot 7, only the index
// file at FatPath, or a subfolder sitting where slot 7's archive would be.
enum class Holds { kNothing, kArchive, kFatOnly, kFolderAtArchiveName };

// Every folder gets notes.txt, so a folder that "holds nothing" still has a file in it and is
// never simply empty.
void Fill(MemoryFileSystem& files, const Path& folder, Holds holds) {
  files.folders.insert(folder);
  files.files[folder / "notes.txt"] = {1};
  switch (holds) {
    case Holds::kNothing:
      break;
    case Holds::kArchive:
      files.files[ArchivePath(folder, 7)] = ArchiveBuilder().Add("a", {1}).Build();
      break;
    case Holds::kFatOnly:
      // A one-byte index file with no archive beside it; the case table expects such a folder
      // never to count as a data folder.
      files.files[FatPath(folder)] = {0};
      break;
    case Holds::kFolderAtArchiveName:
      // A folder under the archive's name must not count as an archive; the table expects no
      // folder found in this case.
      files.folders.insert(ArchivePath(folder, 7));
      break;
  }
}

// The folder found, and the warnings given on the way.
struct Found {
  std::optional<Path> folder;
  std::vector<std::string> warnings;
  // Set only by the callback, so it shows whether FindDataFolder needed the current folder at all.
  bool current_asked = false;
};

// FindDataFolder gets kProgram as the program's folder, a callback that yields kCurrent and
// records the call, and a sink that renders each warning to text.
Found Find(FileSystem& files) {
  Found found;
  found.folder = FindDataFolder(
      files, kProgram,
      [&] {
        found.current_asked = true;
        return kCurrent;
      },
      [&](const Message& warning) { found.warnings.push_back(Render(warning)); });
  return found;
}

TEST(FindDataFolderTest, TheProgramsFolderFirstThenTheCurrentOne) {
  struct Case {
    Holds program;
    Holds current;
    std::optional<Path> found;
  };
  // The program's folder wins whenever it holds an archive; otherwise the current folder is used
  // if it holds one; otherwise nothing is found. For example, {kFatOnly, kArchive} gives kCurrent
  // because an index file alone does not make a data folder.
  const Case cases[] = {
      {Holds::kArchive, Holds::kArchive, kProgram},
      {Holds::kArchive, Holds::kNothing, kProgram},
      {Holds::kNothing, Holds::kArchive, kCurrent},
      {Holds::kNothing, Holds::kNothing, std::nullopt},
      // A stray fifa.fat (in Downloads, say) is no data folder.
      {Holds::kFatOnly, Holds::kArchive, kCurrent},
      {Holds::kNothing, Holds::kFatOnly, std::nullopt},
      {Holds::kFolderAtArchiveName, Holds::kNothing, std::nullopt},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    Fill(files, kProgram, c.program);
    Fill(files, kCurrent, c.current);
    const Found found = Find(files);
    // The two Holds values are printed so that a failure names its row.
    EXPECT_EQ(found.folder, c.found) << int(c.program) << " " << int(c.current);
    // None of these layouts is unreadable, so none of them should produce a warning.
    EXPECT_TRUE(found.warnings.empty());
    // A current folder since deleted has no name: a program in its data
    // folder works there all the same.
    EXPECT_EQ(found.current_asked, found.folder != kProgram);
  }
}

TEST(FindDataFolderTest, AProgramsFolderThatCannotBeListedIsPassedOverWithAWarning) {
  for (const Holds current : {Holds::kArchive, Holds::kNothing}) {
    MemoryFileSystem files;
    Fill(files, kProgram, Holds::kArchive);
    Fill(files, kCurrent, current);
    // Marked after Fill, so the archive exists but listing the folder fails; the search has to
    // move on to kCurrent and say why.
    files.unexaminable.insert(kProgram);
    const Found found = Find(files);
    // Although kProgram holds an archive, the result depends only on what kCurrent holds.
    EXPECT_EQ(found.folder, current == Holds::kArchive ? std::optional(kCurrent) : std::nullopt);
    EXPECT_EQ(found.warnings,
              std::vector<std::string>{DisplayPath(kProgram) +
                                       ", the folder of bigindex, cannot be listed (Access is "
                                       "denied), so bigindex looks in the current folder, " +
                                       DisplayPath(kCurrent) + "."});
  }
}

// Paths as the platform writes them in messages.
const std::string kShownProgram = DisplayPath(kProgram);
const std::string kShownCurrent = DisplayPath(kCurrent);

TEST(NoDataFolderFoundTest, NamesBothFoldersOrTheOneAndTheCure) {
  // With two different folders, the message names each one with its role.
  EXPECT_EQ(NoDataFolderFound(kProgram, kCurrent).what(),
            "Neither " + kShownProgram + ", the folder of bigindex, nor " + kShownCurrent +
                ", the current folder, holds any of the archives zdata_01.big to zdata_98.big; put "
                "bigindex in the game's data folder and run it there, or give that folder after "
                "bigindex (bigindex FOLDER).");
  // When both arguments are the same folder, it is named once with both roles.
  EXPECT_EQ(NoDataFolderFound(kCurrent, kCurrent).what(),
            kShownCurrent +
                ", the folder of bigindex and the current folder, holds none of the archives "
                "zdata_01.big to zdata_98.big; put bigindex in the game's data folder and run it "
                "there, or give that folder after bigindex (bigindex FOLDER).");
}

// Answers with the folders it was given, one per dialog, then cancels.
class ScriptedDialog final : public FolderDialog {
 public:
  explicit ScriptedDialog(std::deque<Path> answers) : answers_(std::move(answers)) {}
  // The start is recorded before the queue is checked, so the final cancelling dialog also appears
  // in starts.
  std::optional<Path> Choose(const Path& start) override {
    starts.push_back(start);
    if (answers_.empty()) return std::nullopt;
    Path answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  std::vector<Path> starts;  // where each dialog opened

 private:
  std::deque<Path> answers_;
};

// The game's folder, whose subfolder data (kCurrent) is its data folder.
const Path kGame = "/games";

TEST(AskForDataFolderTest, ARefusalNamesTheSubfolderWithArchivesAndTheDialogComesBackThere) {
  MemoryFileSystem files;
  Fill(files, kProgram, Holds::kNothing);
  Fill(files, kGame, Holds::kFatOnly);  // a stray fifa.fat makes no data folder
  Fill(files, kCurrent, Holds::kArchive);
  // Looked at first, by name, and passed over: a hint never fails the dialog.
  files.folders.insert(kGame / "backup");
  // The backup subfolder cannot be listed and docs has no archives, so data is the only subfolder
  // the hint can name.
  files.unexaminable.insert(kGame / "backup");
  Fill(files, kGame / "docs", Holds::kNothing);
  // kProgram is refused because it has no archives. kGame is refused, but the refusal hints at its
  // data subfolder. kCurrent is accepted.
  ScriptedDialog dialog({kProgram, kGame, kCurrent});
  std::vector<std::string> shown;
  EXPECT_EQ(AskForDataFolder(files, dialog, kProgram,
                             [&](const Message& m) { shown.push_back(Render(m)); }),
            kCurrent);
  // The first dialog opens at the given start, and each later one reopens at the folder the user
  // just refused.
  EXPECT_EQ(dialog.starts, (std::vector<Path>{kProgram, kProgram, kGame}));
  EXPECT_EQ(
      shown,
      (std::vector<std::string>{
          kShownProgram + " holds none of the archives zdata_01.big to zdata_98.big; give the "
                          "game's data folder, the one that holds them.",
          DisplayPath(kGame) + " holds none of the archives zdata_01.big to zdata_98.big, but its "
                               "subfolder data does: that subfolder is the game's data folder."}));
}

TEST(AskForDataFolderTest, CancelGivesNothingAndShowsNothing) {
  MemoryFileSystem files;
  Fill(files, kProgram, Holds::kNothing);
  // The single answer is refused, which is one message; the second dialog finds the queue empty
  // and cancels, and the cancel itself adds no message.
  ScriptedDialog dialog({kProgram});
  int shown = 0;
  EXPECT_EQ(AskForDataFolder(files, dialog, kProgram, [&](const Message&) { ++shown; }),
            std::nullopt);
  EXPECT_EQ(dialog.starts.size(), 2u);
  EXPECT_EQ(shown, 1);
}

IndexFileReport Report(const char* file, IndexState state = IndexState::kUpToDate) {
  IndexFileReport report;
  report.file = file;
  report.state = state;
  // A stale file always has its finding: the lines write it.
  if (state == IndexState::kStale) report.difference = IndexDifference{};
  return report;
}

TEST(CheckSummaryTest, SaysWhichIndexFilesAreBehindAndHowManyNotesThereAre) {
  FolderCheck fresh;
  fresh.index_files = {Report("zdata_03.bh"), Report("fifa.fat")};
  EXPECT_EQ(CheckSummary(fresh, kCurrent),
            std::vector<std::string>{"Every index file of " + kShownCurrent + " is up to date."});

  FolderCheck stale;
  // Only the stale check clears up_to_date; fresh keeps its default.
  stale.up_to_date = false;
  // Two of the three reports need rebuilding (missing and stale), and they are listed in their
  // original order. zdata_07.bh is up to date and is left out.
  stale.index_files = {Report("zdata_03.bh", IndexState::kMissing), Report("zdata_07.bh"),
                       Report("fifa.fat", IndexState::kStale)};
  // Two shared names give a notes count of 2, printed after a blank line.
  stale.clashes.shared_names = {{"a", {}}, {"b", {}}};
  EXPECT_EQ(CheckSummary(stale, kCurrent),
            (std::vector<std::string>{
                "Index files of " + kShownCurrent +
                    " to rebuild: 2 of 3 (zdata_03.bh, fifa.fat); run bigindex in that folder.",
                "",
                "Notes on names shared by several entries and the like: 2; bigindex --check "
                "shows them in a command prompt."}));
}

}  // namespace
}  // namespace bigindex
