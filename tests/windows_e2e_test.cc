// bigindex.exe under Wine on real folders, against the Linux build beside
// these tests: the ways a player names a folder, the failures, the reports
// and the command line, each as the Linux build answers them on a copy of the
// same folder. The mingw build's ctest runs it, with $BIGINDEX_WINDOWS_EXE
// naming bigindex.exe and the caller's Wine prefix. What needs cmd, a network
// share, a scanner, VirtualStore or the release zip stays in
// scripts/test-windows.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "catalogue/catalogue.h"
#include "catalogue/slot_names.h"
#include "support/archive_builder.h"
#include "support/byte_edits.h"
#include "support/case_name.h"
#include "support/run_program.h"
#include "support/scoped.h"
#include "support/temp_folder.h"

namespace bigindex {
namespace {

using testing::ArchiveBuilder;
using testing::CaseName;
using testing::FolderSnapshot;
using testing::ProgramResult;
using testing::RunCommand;
using testing::SampleArchive;
using testing::Snapshot;
using testing::TempFolder;

using Path = std::filesystem::path;

Path WindowsExe() {
  const char* exe = std::getenv("BIGINDEX_WINDOWS_EXE");
  if (exe == nullptr) throw std::runtime_error("BIGINDEX_WINDOWS_EXE names no bigindex.exe");
  return exe;
}

// The Windows name of a Linux path, as Wine's Z: drive shows it.
std::string WindowsPath(const Path& path) {
  std::string name = "Z:" + path.string();
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// The program's output as written, carriage returns and all.
ProgramResult RunExeRaw(const Path& exe, const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {exe.string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunCommand("/usr/bin/wine", command, std::chrono::seconds(120));
}

// bigindex.exe's output without the carriage returns of Windows' text mode.
ProgramResult RunWindows(const std::vector<std::string>& arguments,
                         const Path& exe = WindowsExe()) {
  ProgramResult result = RunExeRaw(exe, arguments);
  result.out = WithoutCarriageReturns(result.out);
  result.err = WithoutCarriageReturns(result.err);
  return result;
}

// The Linux build's answer; BIGINDEX_EXE is left unset for this suite.
ProgramResult RunLinux(const std::vector<std::string>& arguments) {
  return testing::RunBigindex(arguments);
}

// Skips the digits at text[at]; whether there were any.
bool SkipDigits(const std::string& text, size_t& at) {
  const size_t start = at;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
  return at > start;
}

// The number of the line "Time taken   N seconds." in text (or the line of
// another language, from start to end), or "".
std::string ElapsedNumber(const std::string& text, const std::string& start = "Time taken   ",
                          const std::string& end = " seconds.") {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(start) && line.ends_with(end) && line.size() > start.size() + end.size())
      return line.substr(start.size(), line.size() - start.size() - end.size());
  }
  return "";
}

// Digits, then the separator and digits if fraction says so.
bool IsDecimal(const std::string& number, size_t& at, char separator, bool fraction) {
  if (!SkipDigits(number, at)) return false;
  if (at < number.size() && number[at] == separator) return SkipDigits(number, ++at);
  return !fraction;
}

// As the elapsed time is written: "0.25", "3", "3.5E-05".
bool IsElapsedTime(const std::string& number) {
  size_t at = 0;
  if (!IsDecimal(number, at, '.', false)) return false;
  if (at < number.size() && number[at] == 'E') {
    if (++at < number.size() && (number[at] == '-' || number[at] == '+')) ++at;
    if (!SkipDigits(number, at)) return false;
  }
  return at == number.size();
}

// A run that completed: the completion message on stdout, and on stderr
// one line, naming the folder and the files written.
void ExpectCompleted(const ProgramResult& result) {
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.err.starts_with("bigindex: Index files written in ") &&
              result.err.ends_with("fifa.fat.\n") && result.err.find('\n') == result.err.size() - 1)
      << result.err;
  EXPECT_NE(result.out.find("The fat and bh files were rebuilt successfully!!!\n"),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(IsElapsedTime(ElapsedNumber(result.out))) << result.out;
}

// A copy of folder beside it, for the Linux build.
Path LinuxCopy(const Path& folder) {
  const Path copy = folder.parent_path() / ("linux-" + folder.filename().string());
  std::filesystem::copy(folder, copy, std::filesystem::copy_options::recursive);
  return copy;
}

void WriteBytes(const Path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteSamples(const Path& folder, std::initializer_list<int> slots) {
  std::filesystem::create_directories(folder);
  for (const int slot : slots) WriteBytes(folder / ArchiveName(slot), SampleArchive(slot));
}

// How a player names the folder: the working folder and the argument, or no
// argument at all (the program in the folder, as a double-click starts it).
struct FolderForm {
  const char* what;
  const char* folder;  // its name in the case's temp folder
  std::function<std::vector<std::string>(const Path& folder)> arguments;
  bool own_copy = false;  // bigindex.exe copied into the folder
};

void PrintTo(const FolderForm& c, std::ostream* out) { *out << c.what; }

class FolderFormTest : public ::testing::TestWithParam<FolderForm> {};

// bigindex.exe completes and writes the files the Linux build writes on a copy.
TEST_P(FolderFormTest, WritesWhatLinuxWrites) {
  const FolderForm& form = GetParam();
  const TempFolder work;
  const Path folder = work / form.folder;
  WriteSamples(folder, {3, 12, 40});
  WriteSamples(work / "sample", {1});  // a neighbour, for paths through it
  const Path linux_copy = LinuxCopy(folder);
  ExpectCompleted(RunLinux({"--no-window", linux_copy.string()}));
  Path exe = WindowsExe();
  if (form.own_copy) {
    std::filesystem::copy_file(exe, folder / "bigindex.exe");
    exe = folder / "bigindex.exe";
  }
  const testing::ScopedWorkingFolder in(work.path());
  std::vector<std::string> arguments = {"--no-window"};
  for (std::string& given : form.arguments(folder)) arguments.push_back(std::move(given));
  ExpectCompleted(RunWindows(arguments, exe));
  FolderSnapshot windows = Snapshot(folder);
  windows.erase("bigindex.exe");
  EXPECT_EQ(windows, Snapshot(linux_copy));
}

INSTANTIATE_TEST_SUITE_P(
    WindowsEndToEndTest, FolderFormTest,
    ::testing::Values(
        FolderForm{"backslashes", "data",
                   [](const Path& f) { return std::vector<std::string>{WindowsPath(f)}; }},
        FolderForm{"non-ASCII name with backslashes", "Calcio ñ",
                   [](const Path& f) { return std::vector<std::string>{WindowsPath(f)}; }},
        FolderForm{"non-ASCII name as a relative path", "Giochi è ü 日本",
                   [](const Path& f) { return std::vector<std::string>{f.filename().string()}; }},
        FolderForm{"Linux path", "data",
                   [](const Path& f) { return std::vector<std::string>{f.string()}; }},
        FolderForm{
            "long path prefix", "forms",
            [](const Path& f) { return std::vector<std::string>{"\\\\?\\" + WindowsPath(f)}; }},
        FolderForm{
            "the drive's own working folder", "forms",
            [](const Path& f) { return std::vector<std::string>{"Z:" + f.filename().string()}; }},
        FolderForm{"path through ..", "forms",
                   [](const Path& f) {
                     return std::vector<std::string>{WindowsPath(f.parent_path() / "sample") +
                                                     "\\..\\" + f.filename().string()};
                   }},
        FolderForm{"program in its own non-ASCII folder", "Calcio ñ 2",
                   [](const Path&) { return std::vector<std::string>{}; }, true}),
    CaseName<FolderForm>);

// What a folder holds: bigindex.exe, given it with backslashes, completes
// and leaves the folder as the Linux build leaves a copy.
struct Contents {
  const char* what;
  std::function<void(const Path&)> fill;
};

void PrintTo(const Contents& c, std::ostream* out) { *out << c.what; }

class FolderContentsTest : public ::testing::TestWithParam<Contents> {};

TEST_P(FolderContentsTest, WritesWhatLinuxWrites) {
  const TempFolder work;
  const Path folder = work / "data";
  std::filesystem::create_directory(folder);
  GetParam().fill(folder);
  const Path linux_copy = LinuxCopy(folder);
  ExpectCompleted(RunLinux({"--no-window", linux_copy.string()}));
  ExpectCompleted(RunWindows({"--no-window", WindowsPath(folder)}));
  EXPECT_EQ(Snapshot(folder), Snapshot(linux_copy));
}

void FillEverySlot(const Path& folder) {
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) WriteSamples(folder, {slot});
}

INSTANTIATE_TEST_SUITE_P(
    WindowsEndToEndTest, FolderContentsTest,
    ::testing::Values(Contents{"all 98 slots", FillEverySlot},
                      Contents{"fifa.fat and no archive",
                               [](const Path& f) {
                                 WriteBytes(f / "fifa.fat", {'s', 't', 'a', 'l', 'e'});
                               }},
                      // Stale index files longer than the new ones, strays that must stay
                      // as they are, an empty archive.
                      Contents{"stale index files and strays",
                               [](const Path& f) {
                                 WriteSamples(f, {40, 41, 42});
                                 WriteBytes(f / "zdata_40.bh", std::vector<uint8_t>(5000, 0xAA));
                                 WriteBytes(f / "fifa.fat", std::vector<uint8_t>(9000, 0xAA));
                                 for (const char* stray :
                                      {"zdata_00.big", "zdata_99.big", "zdata_5.big", "zdata_41.bh",
                                       "notes.txt"}) {
                                   WriteBytes(f / stray, std::vector<uint8_t>(300, 0x5A));
                                 }
                                 WriteBytes(f / "zdata_45.big", {});
                               }}),
    CaseName<Contents>);

// Wine takes the Windows locale from LC_ALL.
TEST(WindowsEndToEndTest, AnItalianUserReadsTheElapsedTimeWithADecimalComma) {
  const TempFolder work;
  WriteSamples(work.path(), {3});
  const testing::ScopedVariable italian("LC_ALL", "it_IT.UTF-8");
  const ProgramResult result = RunWindows({"--no-window", WindowsPath(work.path())});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string number = ElapsedNumber(result.out, "Tempo impiegato   ", " secondi.");
  size_t at = 0;
  EXPECT_TRUE(IsDecimal(number, at, ',', true) && at == number.size()) << result.out;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
}

// The sentence with the folder written as FOLDER, and the separator after it
// as '/', whichever way the folder is named.
std::string Normalised(std::string text, const std::string& folder, char separator) {
  ReplaceAll(text, folder + separator, "FOLDER/");
  ReplaceAll(text, folder, "FOLDER");
  return text;
}

// A folder a run refuses: bigindex.exe ends with status 2, one sentence on
// stderr naming named, nothing on stdout, the folder exactly as it was; and,
// where the two systems word it alike, the Linux build's very sentence.
struct Refused {
  const char* what;
  std::function<void(const Path&)> prepare;
  std::string named;
  bool as_on_linux = true;
};

void PrintTo(const Refused& c, std::ostream* out) { *out << c.what; }

class RefusedFolderTest : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedFolderTest, FailsWithOneSentenceAndChangesNothing) {
  const Refused& c = GetParam();
  const TempFolder work;
  const Path folder = work / "data";
  std::filesystem::create_directory(folder);
  c.prepare(folder);
  const FolderSnapshot before = Snapshot(folder);
  const ProgramResult windows = RunWindows({"--no-window", WindowsPath(folder)});
  EXPECT_EQ(windows.status, 2);
  EXPECT_NE(windows.err.find(c.named), std::string::npos) << windows.err;
  EXPECT_EQ(std::count(windows.err.begin(), windows.err.end(), '\n'), 1) << windows.err;
  EXPECT_EQ(windows.out, "");
  EXPECT_EQ(Snapshot(folder), before);
  if (!c.as_on_linux) return;
  const Path linux_copy = LinuxCopy(folder);
  const ProgramResult linux_result = RunLinux({"--no-window", linux_copy.string()});
  EXPECT_EQ(Normalised(windows.err, WindowsPath(folder), '\\'),
            Normalised(linux_result.err, linux_copy.string(), '/'));
}

void Regenerated(const Path& folder, std::initializer_list<int> slots) {
  WriteSamples(folder, slots);
  ASSERT_EQ(RunLinux({"--no-window", folder.string()}).status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    WindowsEndToEndTest, RefusedFolderTest,
    ::testing::Values(
        Refused{"broken archive",
                [](const Path& f) {
                  Regenerated(f, {1, 2, 3, 4});
                  std::filesystem::resize_file(f / "zdata_03.big", 100);
                },
                "zdata_03.big"},
        Refused{
            "read-only fifa.fat",
            [](const Path& f) {
              Regenerated(f, {1, 2});
              std::filesystem::permissions(f / "fifa.fat",
                                           std::filesystem::perms::owner_write |
                                               std::filesystem::perms::group_write |
                                               std::filesystem::perms::others_write,
                                           std::filesystem::perm_options::remove);
            },
            "fifa.fat is read-only, so it cannot be replaced; right-click it, choose "
            "\"Properties\", untick \"Read-only\", then run bigindex again. Nothing was changed.",
            false},  // the cure is each system's own
        Refused{
            "folder with no archive and no fifa.fat", [](const Path&) {},
            "data holds none of the archives zdata_01.big to zdata_98.big; give the game's data "
            "folder, the one that holds them. Nothing was changed."},
        // Opening it must not wait for a writer; Windows words "not a regular
        // file" without the FIFO.
        Refused{"FIFO at an archive's name",
                [](const Path& f) {
                  WriteSamples(f, {1});
                  ASSERT_EQ(::mkfifo((f / "zdata_03.big").c_str(), 0644), 0);
                },
                "zdata_03.big", false}),
    CaseName<Refused>);

TEST(WindowsEndToEndTest, AnArchiveOfSixBytesIsIndexedWithAWarning) {
  const TempFolder work;
  WriteSamples(work.path(), {1});
  work.Write("zdata_02.big", {'B', 'I', 'G', 'F', 0, 0});
  const ProgramResult result = RunWindows({"--no-window", WindowsPath(work.path())});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "bigindex: warning: " + WindowsPath(work / "zdata_02.big") +
                            " is too short to be an archive (its size in bytes: 6), so the game "
                            "will find nothing in it; copy or download it again, or remove it.\n" +
                            "bigindex: Index files written in " + WindowsPath(work.path()) +
                            ": zdata_01.bh, zdata_02.bh, fifa.fat.\n");
}

// A folder of archives for the reports, and what is done to it first.
struct Reported {
  const char* what;
  std::function<void(const Path&)> prepare;
};

void PrintTo(const Reported& c, std::ostream* out) { *out << c.what; }

class ReportTest : public ::testing::TestWithParam<Reported> {};

// --list, --list --json and --check: the Linux build's status and very bytes,
// but for the carriage return that Windows' text mode puts before each line
// break.
TEST_P(ReportTest, TheSameBytesAsLinuxButForCarriageReturns) {
  const TempFolder work;
  const Path folder = work / "data";
  std::filesystem::create_directory(folder);
  GetParam().prepare(folder);
  const std::vector<std::vector<std::string>> modes = {
      {"--list"}, {"--list", "--json"}, {"--check"}};
  for (const std::vector<std::string>& mode : modes) {
    SCOPED_TRACE(mode.back());
    std::vector<std::string> linux_arguments = mode;
    linux_arguments.push_back(folder.string());
    std::vector<std::string> windows_arguments = mode;
    windows_arguments.push_back(WindowsPath(folder));
    const ProgramResult linux_result = RunLinux(linux_arguments);
    const ProgramResult windows = RunExeRaw(WindowsExe(), windows_arguments);
    EXPECT_EQ(windows.status, linux_result.status) << windows.err;
    std::string expected;
    for (const char c : linux_result.out)
      expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(windows.out, expected);
  }
}

std::vector<uint8_t> ArchiveOfNames(std::initializer_list<std::string> names) {
  ArchiveBuilder builder;
  for (const std::string& name : names) builder.Add(name, {'a', 'b', 'c'});
  return builder.Build();
}

INSTANTIATE_TEST_SUITE_P(
    WindowsEndToEndTest, ReportTest,
    ::testing::Values(
        Reported{"every slot", FillEverySlot},
        Reported{"names of every kind",
                 [](const Path& f) {
                   WriteBytes(f / "zdata_02.big",
                              ArchiveOfNames({"caf\xe9/\xc0 la carte.txt", "\x80\x81\x9f\xa0\xff",
                                              "tab\there", "line\nbreak\r", "back\\slash",
                                              "\x01\x1f\x7f", "data/kits/kitBA.fsh"}));
                   WriteBytes(f / "zdata_31.big",
                              ArchiveOfNames({"data/kits/kitAb.fsh", "caf\xe9/\xc0 la carte.txt"}));
                 }},
        Reported{"regenerated",
                 [](const Path& f) {
                   Regenerated(f, {3, 12});
                 }},
        Reported{"a .bh edited by hand",
                 [](const Path& f) {
                   Regenerated(f, {3, 12});
                   std::fstream bh(f / "zdata_03.bh",
                                   std::ios::in | std::ios::out | std::ios::binary);
                   bh.seekp(20);
                   bh.put('\x7f');
                 }}),
    CaseName<Reported>);

// Output to a file or pipe is UTF-8, whatever the console's code page.
TEST(WindowsEndToEndTest, ANonAsciiFolderInAMessageReachesAPipeAsUtf8) {
  const TempFolder work;
  const std::string missing = WindowsPath(work / "Nessuna cartella ñ");
  const ProgramResult result = RunWindows({"--check", missing});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "bigindex: There is no folder " + missing +
                            "; check its name, with quotes around it if it has spaces. Nothing "
                            "was changed.\n");
}

// Wine runs as the Unix user (root here) and keeps no access lists: the
// nearest it has to a folder without the rights to write in it is an
// immutable folder (chattr +i), which refuses every new file as such a
// folder does.
TEST(WindowsEndToEndTest, AFolderWithoutTheRightsToWriteNamesTheCure) {
  const TempFolder work;
  WriteSamples(work.path(), {1, 2});
  const FolderSnapshot before = Snapshot(work.path());
  if (::access("/usr/bin/chattr", X_OK) != 0) GTEST_SKIP() << "needs chattr";
  const testing::AtExit undo([&] {  // before the folder goes
    RunCommand("/usr/bin/chattr", {"-i", work.path().string()});
  });
  const ProgramResult chattr = RunCommand("/usr/bin/chattr", {"+i", work.path().string()});
  if (chattr.status != 0) {
    GTEST_SKIP() << "chattr +i is refused here: " << chattr.err.substr(0, chattr.err.find('\n'));
  }
  const ProgramResult result = RunWindows({"--no-window", WindowsPath(work.path())});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "bigindex: Cannot change the files in " + WindowsPath(work.path()) +
                            ": your account may not write there; run bigindex as administrator "
                            "(right-click it, then \"Run as administrator\"), or give your account "
                            "write access to the folder. Nothing was changed.\n");
  EXPECT_EQ(Snapshot(work.path()), before);
}

// The read-only mark on a folder is no lack of rights: Windows ignores it for
// the files inside, and so does bigindex.
TEST(WindowsEndToEndTest, AFolderMarkedReadOnlyIsWrittenAsEver) {
  const TempFolder work;
  WriteSamples(work.path(), {1, 2});
  ASSERT_EQ(::chmod(work.path().c_str(), 0555), 0);
  ExpectCompleted(RunWindows({"--no-window", WindowsPath(work.path())}));
}

// Which build a command of the cases below is: the Linux one, bigindex.exe
// in the suite's Wine prefix, or in a copy of it, whose wineserver of its own
// knows nothing of the first's (as Proton's prefix and a mod manager's).
enum class Build { kLinux, kWine, kOtherPrefix };

Path WindowsTestableExe() {
  const char* exe = std::getenv("BIGINDEX_WINDOWS_TESTABLE_EXE");
  if (exe == nullptr) throw std::runtime_error("BIGINDEX_WINDOWS_TESTABLE_EXE names no program");
  return exe;
}

// A copy of the suite's Wine prefix beside it, its wineserver stopped and
// the copy removed when it goes. Its files are hard links to the suite's,
// but for the registry's, which the two wineservers write: a few megabytes
// instead of the prefix's hundreds. Wine saves the registry anew and
// renames it over the old file.
class OtherPrefix {
 public:
  OtherPrefix() {
    namespace fs = std::filesystem;
    const Path prefix = SuitePrefix();
    fs::remove_all(path_);
    fs::copy(prefix, path_,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                 fs::copy_options::create_hard_links);
    for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
      if (entry.path().extension() != ".reg") continue;
      fs::remove(entry.path());
      fs::copy_file(Path(prefix) / entry.path().filename(), entry.path());
    }
  }
  ~OtherPrefix() {
    const testing::ScopedVariable in_prefix("WINEPREFIX", path_.string());
    RunCommand("/usr/bin/wineserver", {"-k"});
    std::filesystem::remove_all(path_);
  }
  const Path& path() const { return path_; }

 private:
  static Path SuitePrefix() {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr) throw std::runtime_error("WINEPREFIX names no Wine prefix");
    return prefix;
  }

  Path path_ = SuitePrefix().string() + "-other";
};

struct CrossBuildCase {
  const char* what;
  Build holder;
  const char* holder_command;  // --no-window, --check
  Build other;
  const char* other_command;
  int other_status;
};

void PrintTo(const CrossBuildCase& c, std::ostream* out) { *out << c.what; }

class CrossBuildHoldTest : public ::testing::TestWithParam<CrossBuildCase> {
 protected:
  // The program and arguments of command over folder in build; testable for
  // the tests' build of the program.
  static std::pair<Path, std::vector<std::string>> Command(Build build, const char* command,
                                                           const Path& folder, bool testable) {
    if (build == Build::kLinux)
      return {testable ? testing::TestableExecutable() : testing::BigindexExecutable(),
              {command, folder.string()}};
    const Path exe = testable ? WindowsTestableExe() : WindowsExe();
    return {"/usr/bin/wine", {exe.string(), command, WindowsPath(folder)}};
  }

  static void TearDownTestSuite() { other_prefix_.reset(); }

  // WINEPREFIX as build needs it, for the programs started meanwhile.
  static std::optional<testing::ScopedVariable> PrefixOf(Build build) {
    if (build != Build::kOtherPrefix) return std::nullopt;
    if (!other_prefix_) other_prefix_ = std::make_unique<OtherPrefix>();
    return std::make_optional<testing::ScopedVariable>("WINEPREFIX",
                                                       other_prefix_->path().string());
  }

  static inline std::unique_ptr<OtherPrefix> other_prefix_;
};

// While one build's command holds the folder, the other's: a run refuses
// at once, changing nothing, and a reader beside a reader goes on; the
// holder then ends as it would alone. Never two runs writing at once.
TEST_P(CrossBuildHoldTest, OneLockForEveryBuildAndPrefix) {
  const CrossBuildCase& c = GetParam();
  const TempFolder work;
  WriteSamples(work.path(), {1, 2});
  ASSERT_EQ(RunLinux({"--no-window", work.path().string()}).status, 0);
  const auto [holder_program, holder_arguments] =
      Command(c.holder, c.holder_command, work.path(), true);
  std::unique_ptr<testing::HeldCommand> holder;
  {
    const auto prefix = PrefixOf(c.holder);
    holder = std::make_unique<testing::HeldCommand>(holder_program, holder_arguments);
  }
  ASSERT_TRUE(holder->Held());
  const FolderSnapshot before = Snapshot(work.path());
  const auto [other_program, other_arguments] =
      Command(c.other, c.other_command, work.path(), false);
  ProgramResult other;
  {
    const auto prefix = PrefixOf(c.other);
    other = RunCommand(other_program, other_arguments, std::chrono::seconds(120));
  }
  EXPECT_EQ(other.status, c.other_status) << other.err;
  if (c.other_status != 0) {
    EXPECT_NE(other.err.find("Another run of bigindex is using"), std::string::npos) << other.err;
    EXPECT_EQ(Snapshot(work.path()), before);
  }
  const ProgramResult held = holder->Release();
  EXPECT_EQ(held.status, 0) << held.err;
}

INSTANTIATE_TEST_SUITE_P(
    WindowsEndToEndTest, CrossBuildHoldTest,
    ::testing::Values(CrossBuildCase{"Wine run during a Linux run", Build::kLinux, "--no-window",
                                     Build::kWine, "--no-window", 2},
                      CrossBuildCase{"Linux run during a Wine run", Build::kWine, "--no-window",
                                     Build::kLinux, "--no-window", 2},
                      CrossBuildCase{"run of another prefix during a Wine run", Build::kWine,
                                     "--no-window", Build::kOtherPrefix, "--no-window", 2},
                      CrossBuildCase{"Linux check during a Wine check", Build::kWine, "--check",
                                     Build::kLinux, "--check", 0},
                      CrossBuildCase{"check of another prefix during a Linux check", Build::kLinux,
                                     "--check", Build::kOtherPrefix, "--check", 0}),
    CaseName<CrossBuildCase>);

TEST(WindowsEndToEndTest, TheCommandLineAnswersAsOnLinux) {
  const std::vector<std::vector<std::string>> cases = {
      {"--version"}, {"--help"}, {"--frobnicate"}, {"--no-window", "a", "b"}};
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments[0]);
    const ProgramResult linux_result = RunLinux(arguments);
    const ProgramResult windows = RunWindows(arguments);
    EXPECT_EQ(windows.status, linux_result.status);
    EXPECT_EQ(windows.out, linux_result.out);
    EXPECT_EQ(windows.err, linux_result.err);
  }
}

}  // namespace
}  // namespace bigindex
