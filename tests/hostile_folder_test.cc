// Folders that would make a careless run lie, hang or break what it promised,
// on the real executable: whatever stands at an archive's name, index files
// and folders that cannot be replaced, a second run, limits, the wrong folder.
// A failure exits 2 with one sentence and leaves the folder exactly as it was.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <system_error>

#include "archive/big_layout.h"
#include "run/run.h"
#include "support/archive_builder.h"
#include "support/byte_edits.h"
#include "support/case_name.h"
#include "support/error_of.h"
#include "support/expected_index.h"
#include "support/recording_progress.h"
#include "support/run_program.h"
#include "support/scoped.h"
#include "support/temp_folder.h"

namespace bigindex {
namespace {

using testing::ArchiveBuilder;
using testing::BigindexExecutable;
using testing::ErrorOf;
using testing::ExpectedIndexFiles;
using testing::FolderSnapshot;
using testing::ProgramResult;
using testing::Resized;
using testing::RunBigindex;
using testing::RunBigindexIn;
using testing::RunCommand;
using testing::SampleArchive;
using testing::Snapshot;
using testing::TempFolder;

using Path = std::filesystem::path;

// Each case's set-up: what a run should meet, or why this machine cannot make
// it (a reason that names what is missing or refused); "" when it is made.
using SetUp = std::function<std::string(const TempFolder&)>;

// A set-up step that should never fail: a failure is the test's, not the machine's.
void Must(bool done, const std::string& what) {
  if (!done) throw std::system_error(errno, std::generic_category(), what);
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string WhyNoDevice(const Path& path) {
  if (::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0) return "";
  return "cannot make a device here: " + std::string(std::strerror(errno));
}

void MakeSocket(const Path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  Must(bound, "bind " + path.string());
}

// chattr works only where the file system keeps attributes, and where the
// capability to set them has not been taken away.
std::string WhyNoAttributes(const char* flags, const Path& path) {
  if (::access("/usr/bin/chattr", X_OK) != 0) return "needs chattr";
  const ProgramResult chattr = RunCommand("/usr/bin/chattr", {flags, path.string()});
  if (chattr.status == 0) return "";
  return std::string("chattr ") + flags + " is refused here: " + FirstLine(chattr.err);
}
void ClearAttributes(const char* flags, const Path& path) {
  if (::access("/usr/bin/chattr", X_OK) == 0) RunCommand("/usr/bin/chattr", {flags, path.string()});
}

// The script that mounts the folder ($1) read-only in a mount namespace of
// its own, then runs the rest of its arguments, if any.
constexpr const char* kReadOnlyMount =
    "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && shift && "
    "{ [ $# -eq 0 ] || exec \"$@\"; }";

ProgramResult InReadOnlyMount(const Path& folder, const std::vector<std::string>& command) {
  std::vector<std::string> arguments = {"-m", "sh", "-c", kReadOnlyMount, "sh", folder.string()};
  arguments.insert(arguments.end(), command.begin(), command.end());
  return RunCommand("/usr/bin/unshare", arguments);
}

// unshare may be refused (a chroot cannot change its root's propagation; a
// container may lack the capability), and so may the mounts.
std::string WhyNoReadOnlyMount(const TempFolder& folder) {
  if (::access("/usr/bin/unshare", X_OK) != 0) return "needs unshare";
  const ProgramResult probe = InReadOnlyMount(folder.path(), {});
  if (probe.status == 0) return "";
  return "cannot mount a folder read-only here: " + FirstLine(probe.err);
}

// A folder that nobody may enter and read, and write in as mode says.
SetUp OpenToNobody(mode_t mode, std::function<void(const TempFolder&)> more = {}) {
  return [mode, more](const TempFolder& folder) {
    if (std::string why = testing::WhyNobodyCannotRunBigindex(); !why.empty()) return why;
    if (more) more(folder);
    Must(::chmod(folder.path().c_str(), mode) == 0, "chmod " + folder.path().string());
    return std::string();
  };
}

void AddArchiveOnlyRootReads(const TempFolder& folder) {
  folder.Write("zdata_03.big", SampleArchive(3));
  Must(::chmod((folder / "zdata_03.big").c_str(), 0600) == 0, "chmod zdata_03.big");
}

// A lock file left by root's --check, which the folder's own user may not open
// for writing.
void AddLockFileOnlyRootWrites(const TempFolder& folder) {
  folder.Write(kLockFileName, {});
  Must(::chmod((folder / kLockFileName).c_str(), 0644) == 0, "chmod bigindex.lock");
}

// A set-up that this machine can always make.
SetUp Always(std::function<void(const TempFolder&)> make) {
  return [make](const TempFolder& folder) {
    make(folder);
    return std::string();
  };
}

struct Failure {
  const char* what;
  SetUp make;
  std::function<ProgramResult(const TempFolder&)> run;
  std::string message;  // what stderr must hold; FOLDER stands for the folder
  // Undoes what make did that would outlive the folder; runs whatever happens.
  std::function<void(const TempFolder&)> undo = [](const TempFolder&) {};
};

void PrintTo(const Failure& c, std::ostream* out) { *out << c.what; }

ProgramResult RunIn(const TempFolder& folder) { return RunBigindexIn(folder.path()); }
ProgramResult RunInAsNobody(const TempFolder& folder) {
  return testing::RunBigindexAsNobody({"--no-window", folder.path().string()});
}
ProgramResult CheckIn(const TempFolder& folder) {
  return RunBigindex({"--check", folder.path().string()});
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
}

class HostileFailureTest : public ::testing::TestWithParam<Failure> {};

TEST_P(HostileFailureTest, IsOneSentenceAndChangesNothing) {
  const Failure& c = GetParam();
  const TempFolder folder;
  const testing::AtExit undo([&] { c.undo(folder); });  // before the folder goes
  folder.Write("zdata_01.big", SampleArchive(1));
  folder.Write("zdata_01.bh", {1, 2, 3});
  folder.Write("fifa.fat", {4, 5, 6});
  if (const std::string why = c.make(folder); !why.empty()) GTEST_SKIP() << why;
  const FolderSnapshot before = Snapshot(folder.path());
  const ProgramResult result = c.run(folder);
  std::string message = c.message;
  Replace(message, "FOLDER", folder.path().string());
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_EQ(Snapshot(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    HostileFolderTest, HostileFailureTest,
    ::testing::Values(
        Failure{"dangling link at an archive's name", Always([](const TempFolder& f) {
                  std::filesystem::create_symlink("/media/usb/zdata_03.big", f / "zdata_03.big");
                }),
                RunIn, "FOLDER/zdata_03.big is a link to a file that is not there"},
        Failure{"link loop at an archive's name", Always([](const TempFolder& f) {
                  std::filesystem::create_symlink(f / "zdata_03.big", f / "zdata_03.big");
                }),
                RunIn, "Cannot examine FOLDER/zdata_03.big: Too many levels of symbolic links."},
        Failure{"FIFO at an archive's name", Always([](const TempFolder& f) {
                  Must(::mkfifo((f / "zdata_03.big").c_str(), 0644) == 0, "mkfifo");
                }),
                RunIn, "FOLDER/zdata_03.big is not a file but a FIFO, a device or a socket"},
        Failure{"device at an archive's name",
                [](const TempFolder& f) { return WhyNoDevice(f / "zdata_03.big"); }, RunIn,
                "FOLDER/zdata_03.big is not a file but a FIFO, a device or a socket"},
        Failure{"socket at an archive's name",
                Always([](const TempFolder& f) { MakeSocket(f / "zdata_03.big"); }), RunIn,
                "FOLDER/zdata_03.big is not a file but a FIFO, a device or a socket"},
        Failure{"archive the user may not read", OpenToNobody(0777, AddArchiveOnlyRootReads),
                RunInAsNobody, "Cannot open FOLDER/zdata_03.big: Permission denied."},
        Failure{"immutable fifa.fat",
                [](const TempFolder& f) { return WhyNoAttributes("+i", f / "fifa.fat"); }, RunIn,
                "FOLDER/fifa.fat is marked immutable or append-only, so it cannot be replaced",
                [](const TempFolder& f) { ClearAttributes("-i", f / "fifa.fat"); }},
        Failure{"append-only .bh",
                [](const TempFolder& f) { return WhyNoAttributes("+a", f / "zdata_01.bh"); }, RunIn,
                "FOLDER/zdata_01.bh is marked immutable or append-only",
                [](const TempFolder& f) { ClearAttributes("-a", f / "zdata_01.bh"); }},
        Failure{"index file of another user in a sticky folder", OpenToNobody(01777), RunInAsNobody,
                "FOLDER/zdata_01.bh belongs to another user"},
        Failure{"folder the user may not write", OpenToNobody(0755), RunInAsNobody,
                "Cannot write in FOLDER: this user may not create files there"},
        Failure{"lock file the user may not write", OpenToNobody(0777, AddLockFileOnlyRootWrites),
                RunInAsNobody, "Cannot lock the folder FOLDER: Permission denied."},
        Failure{"read-only file system", WhyNoReadOnlyMount,
                [](const TempFolder& f) {
                  return InReadOnlyMount(
                      f.path(), {BigindexExecutable().string(), "--no-window", f.path().string()});
                },
                "Cannot write in FOLDER: it lies on a disk that is read-only"},
        Failure{"folder argument that names a file", Always([](const TempFolder&) {}),
                [](const TempFolder& f) { return RunBigindexIn(f / "zdata_01.big"); },
                "FOLDER/zdata_01.big is a file, not a folder"},
        Failure{"folder argument that is a dangling link", Always([](const TempFolder& f) {
                  std::filesystem::create_symlink("/media/usb/data", f / "data");
                }),
                [](const TempFolder& f) { return RunBigindexIn(f / "data"); },
                "There is no folder FOLDER/data; check its name, with quotes around it if it "
                "has spaces. Nothing was changed.\n"},
        Failure{"--check of a dangling link", Always([](const TempFolder& f) {
                  std::filesystem::create_symlink("/media/usb/data", f / "data");
                }),
                [](const TempFolder& f) {
                  return RunBigindex({"--check", (f / "data").string()});
                },
                "There is no folder FOLDER/data; check its name, with quotes around it if it "
                "has spaces. Nothing was changed.\n"},
        Failure{"folder with no archive and no fifa.fat",
                Always([](const TempFolder& f) { std::filesystem::create_directory(f / "empty"); }),
                [](const TempFolder& f) { return RunBigindexIn(f / "empty"); },
                "FOLDER/empty holds none of the archives zdata_01.big to zdata_98.big; give the "
                "game's data folder, the one that holds them. Nothing was changed.\n"},
        Failure{"empty folder argument", Always([](const TempFolder&) {}),
                [](const TempFolder&) {
                  return RunBigindex({"--no-window", ""});
                },
                // A mistake on the command line: no folder was looked at.
                "bigindex: The folder's name is empty; give the game's data folder, or no folder "
                "at all (see bigindex --help).\n"}),
    testing::CaseName<Failure>);

// A FIFO put where an archive was, after the run looked: opening it must not
// wait for a writer that never comes.
TEST(HostileFolderTest, OpeningAFifoNeverWaits) {
  const TempFolder folder;
  ASSERT_EQ(::mkfifo((folder / "zdata_01.big").c_str(), 0644), 0);
  EXPECT_EQ(ErrorOf([&] { NewDiskFileSystem()->OpenForRead(folder / "zdata_01.big"); }),
            "Cannot read " + (folder / "zdata_01.big").string() + ": it is not a regular file.");
}

// Where no lock file can be made, --check and --list read the folder
// unheld, and leave it as it was: no run can change it either.
struct UnlockableFolder {
  const char* what;
  SetUp make;
  std::function<ProgramResult(const TempFolder&, const char* report)> run;
};

void PrintTo(const UnlockableFolder& c, std::ostream* out) { *out << c.what; }

class UnlockableFolderTest : public ::testing::TestWithParam<UnlockableFolder> {};

TEST_P(UnlockableFolderTest, ReadersGoOnUnheld) {
  const UnlockableFolder& c = GetParam();
  const TempFolder folder;
  folder.Write("zdata_01.big", SampleArchive(1));
  if (const std::string why = c.make(folder); !why.empty()) GTEST_SKIP() << why;
  for (const char* report : {"--check", "--list"}) {
    const ProgramResult result = c.run(folder, report);
    EXPECT_NE(result.status, 2) << report << ": " << result.err;
    EXPECT_FALSE(folder.Has(kLockFileName)) << report;
  }
}

INSTANTIATE_TEST_SUITE_P(
    HostileFolderTest, UnlockableFolderTest,
    ::testing::Values(UnlockableFolder{"read-only file system", WhyNoReadOnlyMount,
                                       [](const TempFolder& f, const char* report) {
                                         return InReadOnlyMount(
                                             f.path(), {BigindexExecutable().string(), report,
                                                        f.path().string()});
                                       }},
                      UnlockableFolder{
                          "folder the user may not write", OpenToNobody(0755),
                          [](const TempFolder& f, const char* report) {
                            return testing::RunBigindexAsNobody({report, f.path().string()});
                          }}),
    testing::CaseName<UnlockableFolder>);

// A second run, or a reader, while a run holds the folder: it says so at
// once and changes nothing.
TEST(HostileFolderTest, ASecondRunAtOnceChangesNothing) {
  const TempFolder folder;
  folder.Write("zdata_01.big", SampleArchive(1));
  const FolderSnapshot before = Snapshot(folder.path());
  std::unique_ptr<FolderHold> held =
      NewDiskFileSystem()->HoldFolder(folder.path(), HoldKind::kExclusive);
  ASSERT_NE(held, nullptr);
  for (const char* mode : {"--no-window", "--check", "--list"}) {
    const ProgramResult result = RunBigindex({mode, folder.path().string()});
    EXPECT_EQ(result.status, 2) << mode;
    EXPECT_EQ(result.err, "bigindex: Another run of bigindex is using " + folder.path().string() +
                              "; wait until it has finished, then run bigindex again. Nothing was "
                              "changed.\n");
  }
  held.reset();
  EXPECT_EQ(Snapshot(folder.path()), before);
  EXPECT_EQ(RunBigindexIn(folder.path()).status, 0);  // the hold died with its holder
}

// Eleven archives whose headers claim the most entries one archive may hold,
// in sparse files that bear them out: together more than fifa.fat can index.
// The run must say so before it reads a directory, in a small address space.
TEST(HostileFolderTest, TooManyEntriesFailBeforeAnyDirectoryIsRead) {
  if (const std::string why = testing::WhyNoAddressSpaceLimit(); !why.empty()) GTEST_SKIP() << why;
  const uint32_t count = 1 << 24;
  const TempFolder folder;
  for (int slot = 1; slot <= 11; ++slot) {
    const std::string name = ArchiveName(slot);
    folder.Write(name, ArchiveBuilder().DeclareCount(count).Build());
    std::filesystem::resize_file(folder / name,
                                 kBigDirectoryStart + kBigRecordFixedBytes * uint64_t{count});
  }
  const ProgramResult result = testing::RunBigindexInSmallAddressSpace(folder.path());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "bigindex: The archives hold too many files together for fifa.fat; remove a mod. "
            "(Their entries: 184549376; the bytes fifa.fat would need for them: 2214594124; the "
            "most it can hold: 2147483647.) Nothing was changed.\n");
}

struct Warned {
  const char* what;
  std::vector<uint8_t> archive;  // zdata_03.big
  std::string warning;           // after "bigindex: warning: FOLDER/zdata_03.big "
};

// Archives cut short still get their index files, with a warning in a run and
// a note in --check; a folder at an archive's name is skipped like a missing
// archive, and --check notes it.
TEST(HostileFolderTest, ArchivesCutShortAreIndexedWithAWarning) {
  const std::vector<uint8_t> whole =
      ArchiveBuilder().Add("a", {1, 2, 3}).Add("b", {4, 5, 6, 7}).Build();
  const std::vector<uint8_t> cut = Resized(whole, whole.size() - 2);
  const Warned cases[] = {
      {"five bytes",
       {1, 2, 3, 4, 5},
       "is too short to be an archive (its size in bytes: 5), so the game will find nothing in "
       "it; copy or download it again, or remove it."},
      {"the last entry's data cut off", cut,
       "is incomplete: copy or download it again. (Entry 2 runs past the end of the file; the "
       "bytes it needs from byte " +
           std::to_string(cut.size() - 2) + ": 4; those missing: 2.)"},
  };
  for (const Warned& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder folder;
    folder.Write("zdata_01.big", SampleArchive(1));
    folder.Write("zdata_03.big", c.archive);
    std::filesystem::create_directory(folder / "zdata_05.big");
    const ProgramResult run = RunBigindexIn(folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "bigindex: warning: " + (folder / "zdata_03.big").string() + " " +
                           c.warning + "\nbigindex: warning: " + (folder / "zdata_05.big").string() +
                           " is a folder, not an archive, so it is skipped.\nbigindex: Index files "
                           "written in " +
                           folder.path().string() + ": zdata_01.bh, zdata_03.bh, fifa.fat.\n");
    const auto expected = ExpectedIndexFiles(folder, {1, 3});
    for (const auto& [name, bytes] : expected) EXPECT_EQ(folder.Read(name), bytes) << name;
    EXPECT_FALSE(folder.Has("zdata_05.bh"));

    const ProgramResult check = CheckIn(folder);
    EXPECT_EQ(check.status, 0) << check.err;
    std::string note = c.warning;
    note.pop_back();
    EXPECT_EQ(check.out,
              "zdata_01.bh: up to date\nzdata_03.bh: up to date\nfifa.fat: up to date\n"
              "note: zdata_03.big " +
                  note +
                  "\n"
                  "note: zdata_05.big is a folder, not an archive, so it is skipped\n");
  }
}

// A folder named with controls (ESC, BEL, the C1 CSI, a line break) reaches
// the terminal escaped in every sentence, warning and verdict, each one line;
// the JSON document keeps the real name, its controls written as \u escapes.
TEST(HostileFolderTest, AFoldersControlCharactersReachNoTerminal) {
  const TempFolder base;
  const std::string name = "data\x1B[31m\a\xC2\x9B\nend";
  const std::string shown = "data\\x1B[31m\\x07\\xC2\\x9B\\x0Aend";
  std::filesystem::create_directory(base / name);
  base.Write(name + "/zdata_01.big", SampleArchive(1));
  base.Write(name + "/zdata_03.big", {1, 2, 3, 4, 5});
  const std::string folder = (base / name).string();
  const std::string folder_shown = (base / shown).string();
  const ProgramResult check = RunBigindex({"--check", folder});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.err,
            "bigindex: Index files of " + folder_shown +
                " to rebuild: 3 of 3 (zdata_01.bh, zdata_03.bh, fifa.fat); run bigindex in that "
                "folder.\n");
  const ProgramResult run = RunBigindex({"--no-window", "--json", folder});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find('\x1B'), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("warning: " + folder_shown + "/zdata_03.big is too short to be an"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("\\u001b[31m\\u0007\\u009b\\nend"), std::string::npos) << run.out;
  const nlohmann::json document = nlohmann::json::parse(run.out);
  const nlohmann::json& warning = document["warnings"][0];
  EXPECT_EQ(warning["archive"], folder + "/zdata_03.big");
  EXPECT_TRUE(warning["text"].get<std::string>().starts_with(folder_shown + "/zdata_03.big"))
      << warning;
}

TEST(HostileFolderTest, ReplacedIndexFilesKeepTheirPermissionBits) {
  const TempFolder folder;
  folder.Write("zdata_01.big", SampleArchive(1));
  folder.Write("zdata_01.bh", {1});
  folder.Write("fifa.fat", {2});
  ::chmod((folder / "zdata_01.bh").c_str(), 0640);
  ::chmod((folder / "fifa.fat").c_str(), 0604);
  const mode_t mask = ::umask(077);  // a new file would get 0600 from it
  const ProgramResult result = RunBigindexIn(folder.path());
  ::umask(mask);
  EXPECT_EQ(result.status, 0) << result.err;
  struct stat info;
  ::stat((folder / "zdata_01.bh").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  ::stat((folder / "fifa.fat").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0604u);
}

// A report lost on a full disk must not pass for one written.
TEST(HostileFolderTest, CheckWhoseReportCannotBeWrittenFails) {
  const TempFolder folder;
  folder.Write("zdata_01.big", SampleArchive(1));
  const ProgramResult result =
      RunCommand("/bin/sh", {"-c", "exec \"$0\" --check \"$1\" > /dev/full",
                             BigindexExecutable().string(), folder.path().string()});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "bigindex: Cannot write the report to the standard output: No space left "
            "on device. Nothing was changed.\n");
}

// Started through a link in the data folder without a folder argument, it
// works in the folder of the link, not in that of the program.
TEST(HostileFolderTest, StartedThroughALinkItWorksWhereTheLinkIs) {
  const TempFolder folder;
  folder.Write("zdata_01.big", SampleArchive(1));
  std::filesystem::create_symlink(BigindexExecutable(), folder / "bigindex");
  const ProgramResult result = RunCommand(folder / "bigindex", {"--no-window"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(folder.Read("fifa.fat"), ExpectedIndexFiles(folder, {1}).at("fifa.fat"));
}

// The disk's file services, but each archive is changed, as a copy still
// going on would change it, right after it has been opened.
class ChangingArchives final : public FileSystem {
 public:
  explicit ChangingArchives(std::function<void(const Path&)> change)
      : disk_(NewDiskFileSystem()), change_(std::move(change)) {}

  PathKind Examine(const Path& path) override { return disk_->Examine(path); }
  std::vector<std::vector<Path>> Spellings(const Path& folder,
                                           std::span<const Path> names) override {
    return disk_->Spellings(folder, names);
  }
  std::vector<Path> Entries(const Path& folder) override { return disk_->Entries(folder); }
  TargetState InspectTarget(const Path& path) override { return disk_->InspectTarget(path); }
  std::optional<FileIdentity> Identify(const Path& path) override { return disk_->Identify(path); }
  FolderAccess InspectFolder(const Path& folder) override { return disk_->InspectFolder(folder); }
  std::unique_ptr<FolderHold> HoldFolder(const Path& folder, HoldKind kind) override {
    return disk_->HoldFolder(folder, kind);
  }
  std::unique_ptr<RandomAccessFile> OpenForRead(const Path& path) override {
    std::unique_ptr<RandomAccessFile> file = disk_->OpenForRead(path);
    if (path.extension() == ".big") change_(path);
    return file;
  }
  void WriteDurably(const Path& path, std::span<const uint8_t> bytes, const Path& like) override {
    disk_->WriteDurably(path, bytes, like);
  }
  void Rename(const Path& from, const Path& to) override { disk_->Rename(from, to); }
  bool KeepCopy(const Path& path, const Path& copy) override { return disk_->KeepCopy(path, copy); }
  void Remove(const Path& path) override { disk_->Remove(path); }

 private:
  std::unique_ptr<FileSystem> disk_;
  std::function<void(const Path&)> change_;
};

// In-process: the moment between the open and the end of the reading cannot
// be hit from outside.
TEST(HostileFolderTest, AnArchiveThatChangesWhileItIsReadFailsTheRun) {
  const std::pair<const char*, std::function<void(const Path&)>> changes[] = {
      {"grown",
       [](const Path& path) {
         std::FILE* file = std::fopen(path.c_str(), "ab");
         std::fputc(0, file);
         std::fclose(file);
       }},
      {"replaced",
       [](const Path& path) {
         std::filesystem::copy_file(path, path.string() + ".new");
         std::filesystem::rename(path.string() + ".new", path);
       }},
      {"removed", [](const Path& path) { std::filesystem::remove(path); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    const TempFolder folder;
    folder.Write("zdata_02.big", SampleArchive(2));
    folder.Write("fifa.fat", {1});
    ChangingArchives files(change);
    const FolderSnapshot before = Snapshot(folder.path(), ".big");
    testing::RecordingProgress progress;
    EXPECT_EQ(StartRun(
                  files, [&] { return RunPlace{.folder = folder.path()}; }, progress)
                  .status,
              2);
    EXPECT_EQ(progress.error, (folder / "zdata_02.big").string() +
                                  " changed while it was being read; wait until the copy or the "
                                  "mod manager writing it has finished, then run bigindex "
                                  "again.");
    EXPECT_EQ(Snapshot(folder.path(), ".big"), before);
  }
}

}  // namespace
}  // namespace bigindex
