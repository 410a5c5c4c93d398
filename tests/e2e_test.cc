// The real executable on real folders: what a user sees and what the folder
// holds afterwards.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "base/version.h"
#include "support/archive_builder.h"
#include "support/byte_edits.h"
#include "support/case_name.h"
#include "support/expected_index.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace bigindex {
namespace {

using testing::ArchiveBuilder;
using testing::CaseName;
using testing::ExpectedIndexFiles;
using testing::ProgramResult;
using testing::Resized;
using testing::RunBigindex;
using testing::SampleArchive;
using testing::Snapshot;
using testing::TempFolder;

// Runs the program on the given folder.
ProgramResult RunIn(const TempFolder& folder) { return testing::RunBigindexIn(folder.path()); }

TEST(EndToEndTest, FolderWithATableButNoArchiveGetsTheEmptyTable) {
  const TempFolder folder;
  // A table with no archive beside it; the run must still succeed and rewrite the table.
  folder.Write("fifa.fat", {1, 2, 3});
  const ProgramResult result = RunIn(folder);
  EXPECT_EQ(result.status, 0) << result.err;
  // The folder as the program under test names it: under Wine, as Z:\….
  EXPECT_TRUE(result.err.starts_with("bigindex: Index files written in ")) << result.err;
  EXPECT_TRUE(result.err.ends_with(folder.path().filename().string() + ": fifa.fat.\n"))
      << result.err;
  // stderr is exactly one line, ending with the folder's name and the one file written, fifa.fat.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_EQ(result.out.rfind("The fat and bh files were rebuilt successfully!!!\nTime taken   ", 0),
            0u)
      << result.out;
  // stdout ends in " seconds.\n", after the time taken.
  EXPECT_EQ(result.out.substr(result.out.size() - 10), " seconds.\n");
  // 1612 bytes is the table written when the folder holds no archive.
  EXPECT_EQ(folder.Read("fifa.fat").size(), 1612u);
  // Nothing else is left in the folder, not even a temporary file.
  EXPECT_EQ(Snapshot(folder.path()).size(), 1u);
}

TEST(EndToEndTest, WritesExactIndexFilesAndLeavesStrayFilesAlone) {
  const TempFolder folder;
  folder.Write("zdata_03.big", SampleArchive(3));
  folder.Write("zdata_12.big", SampleArchive(12));
  // An 11-byte archive is still given an index: 16 bytes, as checked below.
  folder.Write("zdata_20.big", std::vector<uint8_t>(11, 0xEE));  // too short for a count
  // Stale index files longer than the new ones: no old byte may survive.
  folder.Write("zdata_03.bh", std::vector<uint8_t>(5000, 0xAA));
  folder.Write("fifa.fat", std::vector<uint8_t>(9000, 0xAA));
  // Strays: a .bh with no archive, numbers outside 01 to 98, a number with one digit, and a file
  // of another kind. They hold archive bytes, so they are left alone because of their names, not
  // their contents.
  const std::vector<std::string> strays = {"zdata_05.bh", "zdata_00.big", "zdata_99.big",
                                           "zdata_5.big", "zdata_00.bh",  "notes.txt"};
  for (const std::string& stray : strays) folder.Write(stray, SampleArchive(1));
  const testing::FolderSnapshot before = Snapshot(folder.path());

  const ProgramResult result = RunIn(folder);
  ASSERT_EQ(result.status, 0) << result.err;

  const auto expected = ExpectedIndexFiles(folder, {3, 12, 20});
  testing::FolderSnapshot after = Snapshot(folder.path());
  // Each expected index file is compared byte for byte and then taken out of the snapshot, leaving
  // only the files that were already there.
  for (const auto& [name, bytes] : expected) {
    EXPECT_EQ(after[name].bytes, bytes) << name;
    after.erase(name);
  }
  EXPECT_EQ(expected.at("zdata_20.bh").size(), 16u);
  EXPECT_EQ(expected.at("fifa.fat").size(), 1612u + 12 * 10);
  // What remains is exactly what was there: archives and strays, no temporary file.
  testing::FolderSnapshot untouched = before;
  // The two stale index files were replaced; every other file must match the snapshot taken before
  // the run.
  untouched.erase("zdata_03.bh");
  untouched.erase("fifa.fat");
  EXPECT_EQ(after, untouched);
}

// Runs program with the arguments from the folder start, which is deleted
// first when deleted: a shell's current folder since removed.
ProgramResult RunFrom(const std::filesystem::path& start, bool deleted,
                      const std::filesystem::path& program,
                      const std::vector<std::string>& arguments) {
  // The script goes to $1, removes it if $2 says "deleted", drops those two words and runs $0,
  // which is the program, with the remaining arguments. rmdir works only because the start folder
  // is empty.
  std::vector<std::string> words = {
      "-c", R"(cd "$1" && if [ "$2" = deleted ]; then rmdir "$1"; fi && shift 2 && exec "$0" "$@")",
      program.string(), start.string(), deleted ? "deleted" : "kept"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return testing::RunCommand("/bin/sh", words);
}

// Started from another folder, even one since deleted, a program in its data
// folder works there; one that is not fails naming both.
TEST(EndToEndTest, WorksInTheProgramsOwnFolderByDefault) {
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "current folder deleted" : "current folder elsewhere");
    const TempFolder folder;
    folder.Write("zdata_01.big", SampleArchive(1));
    // The executable is copied into the data folder, so that folder is the program's own.
    std::filesystem::copy_file(testing::BigindexExecutable(), folder / "bigindex");
    const TempFolder elsewhere;
    std::filesystem::create_directory(elsewhere / "start");
    const ProgramResult run =
        RunFrom(elsewhere / "start", deleted, folder / "bigindex", {"--no-window"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "bigindex: Index files written in " + folder.path().string() +
                           ": zdata_01.bh, fifa.fat.\n");
    EXPECT_EQ(folder.Read("zdata_01.bh"), ExpectedIndexFiles(folder, {1}).at("zdata_01.bh"));
    // The start folder is made again for the check, since the first run removed it when deleted is
    // true; when it already exists, create_directory just returns false.
    std::filesystem::create_directory(elsewhere / "start");
    const ProgramResult check =
        RunFrom(elsewhere / "start", deleted, folder / "bigindex", {"--check"});
    EXPECT_EQ(check.status, 0) << check.err;
    // --check finds the index files just written up to date.
    EXPECT_EQ(check.out, "zdata_01.bh: up to date\nfifa.fat: up to date\n");
  }
  const TempFolder empty;
  std::filesystem::copy_file(testing::BigindexExecutable(), empty / "bigindex");
  const TempFolder elsewhere;
  std::filesystem::create_directory(elsewhere / "start");
  // The program's folder holds no archive and the current folder has been deleted: the run fails
  // with status 2, and its sentence names both folders and the system's reason.
  const ProgramResult run = RunFrom(elsewhere / "start", true, empty / "bigindex", {"--no-window"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "bigindex: " + empty.path().string() +
                         ", the folder of bigindex, holds none of the archives zdata_01.big to "
                         "zdata_98.big, and the current folder cannot be used (No such file or "
                         "directory); give the game's data folder after bigindex (bigindex "
                         "FOLDER). Nothing was changed.\n");
}

// A bigindex in Downloads beside a stray fifa.fat, started from a terminal in
// the data folder, rebuilds the data folder, and its last line says so.
TEST(EndToEndTest, AStrayTableBesideTheProgramMakesNoDataFolder) {
  const TempFolder downloads;
  downloads.Write("fifa.fat", {1, 2, 3});
  std::filesystem::copy_file(testing::BigindexExecutable(), downloads / "bigindex");
  const TempFolder data;
  data.Write("zdata_01.big", SampleArchive(1));
  // The stray fifa.fat beside the program does not make the Downloads folder a data folder, so the
  // current folder is used.
  const ProgramResult run = RunFrom(data.path(), false, downloads / "bigindex", {"--no-window"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "bigindex: Index files written in " + data.path().string() +
                         ": zdata_01.bh, fifa.fat.\n");
  EXPECT_EQ(data.Read("fifa.fat"), ExpectedIndexFiles(data, {1}).at("fifa.fat"));
  // The Downloads fifa.fat keeps its three bytes.
  EXPECT_EQ(downloads.Read("fifa.fat"), (std::vector<uint8_t>{1, 2, 3}));
}

// Every failure: status 2, one line on stderr naming the file, and the folder
// exactly as it was, names and bytes.
struct FailureCase {
  // The case's name, as printed by PrintTo and used for the test's name.
  const char* what;
  std::function<void(const TempFolder&)> prepare;
  std::string named;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, ABadArchiveOrAnUnwritableIndexFileLeavesTheFolderAsItWas) {
  const TempFolder folder;
  folder.Write("zdata_01.big", SampleArchive(1));
  folder.Write("zdata_01.bh", {1, 2, 3});
  folder.Write("zdata_09.big", SampleArchive(9));
  folder.Write("fifa.fat", {4, 5, 6});
  // Each case damages one file after the common setup and before the snapshot, so the snapshot
  // holds the damaged folder.
  GetParam().prepare(folder);
  const testing::FolderSnapshot before = Snapshot(folder.path());

  const ProgramResult result = RunIn(folder);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find(GetParam().named), std::string::npos) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  // The folder must be unchanged: no index file replaced and no temporary file left.
  EXPECT_EQ(Snapshot(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    EndToEndTest, FailureTest,
    ::testing::Values(
        FailureCase{
            "broken directory",
            [](const TempFolder& f) { f.Write("zdata_05.big", Resized(SampleArchive(5), 100)); },
            "zdata_05.big is damaged, or is not an archive of the game: reinstall the mod"},
        FailureCase{"hostile count",
                    [](const TempFolder& f) {
                      f.Write("zdata_05.big", {'B',  'I',  'G', 'F', 0, 0,  0, 20, 0x7F, 0xFF,
                                               0xFF, 0xFF, 0,   0,   0, 16, 0, 0,  0,    0});
                    },
                    "(Its entry count, 2147483647, is more than fifa.fat can index"},
        FailureCase{"data offset past the end",
                    [](const TempFolder& f) {
                      // One entry whose data offset, 99999, lies past the end of the archive built
                      // here.
                      f.Write("zdata_05.big", ArchiveBuilder().AddRaw("a", 99999, 8).Build());
                    },
                    "zdata_05.big is damaged, or is not an archive of the game: reinstall the "
                    "mod that brought it, or remove that mod. (Entry 1's data offset 99999 "
                    "lies past the end"},
        FailureCase{"count too large",
                    [](const TempFolder& f) {
                      // The count is changed to 0x80000005, above 2^31.
                      f.Write("zdata_98.big", testing::WithCount(SampleArchive(2), 0x80000005));
                    },
                    "zdata_98.big is damaged"},
        FailureCase{"read-only .bh", [](const TempFolder& f) { f.MakeReadOnly("zdata_01.bh"); },
                    "zdata_01.bh is read-only, so it cannot be replaced"},
        FailureCase{"read-only fifa.fat", [](const TempFolder& f) { f.MakeReadOnly("fifa.fat"); },
                    "fifa.fat is read-only"},
        FailureCase{
            "index file that is a folder",
            [](const TempFolder& f) { std::filesystem::create_directory(f / "zdata_09.bh"); },
            "zdata_09.bh is not a file"}),
    CaseName<FailureCase>);

TEST(EndToEndTest, UnreadableArchive) {
  // A process running as root reads a file with mode 0, so in that case the program is run as
  // nobody instead.
  const bool root = ::geteuid() == 0;  // root reads anything: run as nobody
  // The test is skipped only when root cannot run the program as nobody, and the reason is
  // reported.
  if (const std::string why = root ? testing::WhyNobodyCannotRunBigindex() : ""; !why.empty())
    GTEST_SKIP() << why;
  const TempFolder folder;
  folder.Write("zdata_02.big", SampleArchive(2));
  folder.Write("zdata_04.big", SampleArchive(4));
  ::chmod(folder.path().c_str(), 0777);
  ::chmod((folder / "zdata_04.big").c_str(), 0);
  const testing::FolderSnapshot before = Snapshot(folder.path());
  const std::vector<std::string> arguments = {"--no-window", folder.path().string()};
  const ProgramResult result =
      root ? testing::RunBigindexAsNobody(arguments) : RunBigindex(arguments);
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("zdata_04.big"), std::string::npos) << result.err;
  EXPECT_EQ(Snapshot(folder.path()), before);
}

TEST(EndToEndTest, HelpVersionAndEachMisuseOfTheArguments) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out_starts;
    std::string err_starts;
  };
  // Each case checks the exit status and the start of both streams; an empty expected start
  // matches any output.
  const Case cases[] = {
      {{"--help"}, 0, "Usage: bigindex", ""},
      {{"/?"}, 0, "Usage: bigindex", ""},
      {{"--version"}, 0, "bigindex ", ""},
      {{"--frobnicate"}, 2, "", "bigindex: --frobnicate is not an option of bigindex"},
      {{"--no-window", "a", "b"}, 2, "", "bigindex: Only one folder may be given"},
      {{"--check", "/nonexistent/bigindex-folder"},
       2,
       "",
       "bigindex: There is no folder /nonexistent/bigindex-folder; check its name, with quotes "
       "around it if it has spaces. Nothing was changed.\n"},
      {{"--list", "/nonexistent/bigindex-folder"},
       2,
       "",
       "bigindex: There is no folder /nonexistent/bigindex-folder; check its name, with quotes "
       "around it if it has spaces. Nothing was changed.\n"},
      {{"--json", "--frobnicate"},
       2,
       R"({"format":1,"command":"run","version":")" + std::string(ProgramVersion()) +
           R"(","warnings":[],"error":"--frobnicate is not an option of bigindex;)"
           R"( bigindex --help lists the options it has.")",
       // No folder was looked at: nothing to say of one.
       "bigindex: --frobnicate is not an option of bigindex; bigindex --help lists the options it "
       "has.\n"},
      {{"--check", "--list"}, 2, "", "bigindex: --check and --list cannot be given together"},
  };
  for (const Case& c : cases) {
    const ProgramResult result = RunBigindex(c.arguments);
    // The first argument tells which case failed.
    EXPECT_EQ(result.status, c.status) << c.arguments[0];
    EXPECT_EQ(result.out.rfind(c.out_starts, 0), 0u) << result.out;
    EXPECT_EQ(result.err.rfind(c.err_starts, 0), 0u) << result.err;
  }
}

// As when an archive is dropped on the program: the same status and sentence
// for a run and a check, nothing written.
TEST(EndToEndTest, AFileGivenAsTheFolderIsAFailure) {
  const TempFolder folder;
  folder.Write("zdata_02.big", SampleArchive(2));
  const testing::FolderSnapshot before = Snapshot(folder.path());
  // A run and a check on a file given as the folder fail the same way, with the same sentence and
  // nothing on stdout.
  for (const char* mode : {"--no-window", "--check"}) {
    const ProgramResult result = RunBigindex({mode, (folder / "zdata_02.big").string()});
    EXPECT_EQ(result.status, 2) << mode;
    EXPECT_EQ(result.out, "") << mode;
    EXPECT_NE(result.err.find("zdata_02.big is a file, not a folder; give the data folder"),
              std::string::npos)
        << result.err;
  }
  EXPECT_EQ(Snapshot(folder.path()), before);
}

TEST(EndToEndTest, MissingFolderIsAFailure) {
  const ProgramResult result = RunBigindex({"--no-window", "/nonexistent/bigindex-folder"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("/nonexistent/bigindex-folder"), std::string::npos) << result.err;
}

// --check on a folder just regenerated and then changed by one hand: the
// exact report, the status, and the folder byte for byte as it was.
struct CheckCase {
  const char* what;
  std::function<void(const TempFolder&)> prepare;
  int status;
  std::string out;
  // Left empty, err_names is found at position 0 of any stderr, so the name check below passes by
  // itself, and stderr must then be one line.
  std::string err_names = "";
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.what; }

class CheckTest : public ::testing::TestWithParam<CheckCase> {};

// The two sample archives share four names, which every report ends with.
const std::string kSampleNotes =
    "note: m316_kit.fsh: zdata_03.big entry 2, zdata_12.big entry 2\n"
    "note: audio/speech/it/goal.rx2: zdata_03.big entry 3, zdata_12.big entry 3\n"
    "note: setplays.big: zdata_03.big entry 4, zdata_12.big entry 4\n"
    "note: empty: zdata_03.big entry 5, zdata_12.big entry 5\n";

TEST_P(CheckTest, ReportsAndChangesNothing) {
  const TempFolder folder;
  folder.Write("zdata_03.big", SampleArchive(3));
  folder.Write("zdata_12.big", SampleArchive(12));
  // The folder is first brought up to date by a normal run; each case then changes one thing.
  ASSERT_EQ(RunIn(folder).status, 0);
  GetParam().prepare(folder);
  const testing::FolderSnapshot before = Snapshot(folder.path());

  const ProgramResult result = RunBigindex({"--check", folder.path().string()});
  EXPECT_EQ(result.status, GetParam().status) << result.err;
  // On failure stdout is empty; otherwise the case's report is followed by the notes of names the
  // two archives share.
  EXPECT_EQ(result.out, GetParam().status == 2 ? "" : GetParam().out + kSampleNotes);
  // stderr ends with the verdict for a person, after any sentence that names a file.
  if (GetParam().status != 2) {
    // Only a check that reaches a verdict ends with it: status 0 says up to date, status 1 asks
    // for a run in that folder.
    EXPECT_TRUE(result.err.ends_with(GetParam().status == 0 ? " is up to date.\n"
                                                            : "; run bigindex in that folder.\n"))
        << result.err;
  }
  if (GetParam().err_names.empty()) {
    EXPECT_EQ(std::ranges::count(result.err, '\n'), 1) << result.err;
  }
  EXPECT_NE(result.err.find(GetParam().err_names), std::string::npos) << result.err;
  EXPECT_EQ(Snapshot(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    EndToEndTest, CheckTest,
    ::testing::Values(
        CheckCase{"just regenerated", [](const TempFolder&) {}, 0,
                  "zdata_03.bh: up to date\n"
                  "zdata_12.bh: up to date\n"
                  "fifa.fat: up to date\n"},
        CheckCase{"archive edited afterwards",
                  [](const TempFolder& f) { f.Write("zdata_12.big", SampleArchive(12, 301)); }, 1,
                  "zdata_03.bh: up to date\n"
                  "zdata_12.bh: stale at byte 23: the size of entry 1 differs (300 on disk, 301 "
                  "expected)\n"
                  "fifa.fat: stale at byte 1676: the size of record 6 (zdata_12.big, entry 1) "
                  "differs (300 on disk, 301 expected)\n"},
        CheckCase{"missing .bh",
                  [](const TempFolder& f) { std::filesystem::remove(f / "zdata_03.bh"); }, 1,
                  "zdata_03.bh: missing\n"
                  "zdata_12.bh: up to date\n"
                  "fifa.fat: up to date\n"},
        CheckCase{"truncated fifa.fat",
                  [](const TempFolder& f) { std::filesystem::resize_file(f / "fifa.fat", 1668); },
                  1,
                  "zdata_03.bh: up to date\n"
                  "zdata_12.bh: up to date\n"
                  "fifa.fat: stale at byte 1668: the file ends 64 bytes early, before the name "
                  "hash of record 6 (zdata_12.big, entry 1)\n"},
        CheckCase{"read-only index files and a .bh without its archive",
                  [](const TempFolder& f) {
                    // A .bh without its archive gives only a note, and index files marked
                    // read-only are still reported up to date: status 0.
                    f.Write("zdata_50.bh", {1, 2, 3});
                    f.MakeReadOnly("zdata_03.bh");
                    f.MakeReadOnly("fifa.fat");
                  },
                  0,
                  "zdata_03.bh: up to date\n"
                  "zdata_12.bh: up to date\n"
                  "fifa.fat: up to date\n"
                  "note: zdata_50.bh has no archive zdata_50.big beside it\n"},
        CheckCase{
            "broken archive",
            [](const TempFolder& f) { f.Write("zdata_12.big", Resized(SampleArchive(12), 100)); },
            2, "", "zdata_12.big is damaged"}),
    CaseName<CheckCase>);

}  // namespace
}  // namespace bigindex
