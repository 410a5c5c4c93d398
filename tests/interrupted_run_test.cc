// Runs of the real executable that are stopped, or whose renames fail, or
// that meet names in another case, another owner, limits and closed streams:
// one table of what the user sees (status, the sentences verbatim) and what
// the folder is left as, either exactly as it was or complete, with no
// temporary file or kept copy either way. A signal lands at a moment made
// certain by BIGINDEX_TEST_PAUSE, which the tests' build of the program
// (tests/testable/) waits at until it comes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

#include "catalogue/slot_names.h"
#include "platform/file_system.h"
#include "support/archive_builder.h"
#include "support/expected_index.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

extern char** environ;

namespace bigindex {
namespace {

using testing::BigindexExecutable;
using testing::FolderSnapshot;
using testing::ProgramResult;
using testing::ReadFileBytes;
using testing::SampleArchive;
using testing::Snapshot;
using testing::TempFolder;
using testing::TestableExecutable;

constexpr const char* kStopped =
    "bigindex: The run was stopped before it replaced any index file, so nothing was changed.\n";
constexpr const char* kFinishedFirst =
    "bigindex: warning: The run was asked to stop while it replaced the index files, so it "
    "finished them first: every index file is new.\n";
constexpr const char* kCompletion = "The fat and bh files were rebuilt successfully!!!\n";

// How a case starts the program: through sh -c command, "$0" being the
// program and "$1" the folder; with the environment changed (a null value
// unsets); paused at a moment and sent signals there; its standard output a
// file, or a pipe whose reader is gone.
struct Launch {
  // `exec` replaces the shell with the program, so the pid that Start spawned and signals is the
  // program's own pid. "$0" and "$1" are the program path and the folder, the two words Start
  // passes after the command.
  std::string command = R"(exec "$0" --no-window "$1")";
  // A null value removes that variable from the inherited environment; any other value replaces or
  // adds it.
  std::map<std::string, const char*> environment = {};
  // When set, Start runs TestableExecutable instead and sets BIGINDEX_TEST_PAUSE to this moment, a
  // colon, and the path of a marker file the program creates once it has paused.
  const char* pause = nullptr;  // "read", "write" or "rename"
  // Sent one after another, with no delay, as soon as the marker appears; ignored when pause is
  // null.
  std::vector<int> signals = {};
  // The read end is closed before the spawn, so any write to standard output meets a pipe with no
  // reader.
  bool stdout_to_closed_pipe = false;
};

// kAsItWas compares the folder after the run with the snapshot taken before it; kComplete compares
// it with Completed(before, c).
enum class Left { kAsItWas, kComplete };

// Thrown by a case's set-up that this machine cannot do; the other cases go on.
struct Unavailable {
  // Printed with the case's name when the case is skipped.
  std::string why;
};

struct Case {
  const char* what;
  Launch launch;
  int status;             // the exit status, or -1 when a signal ends it
  int signal;             // the signal that ends it, or 0
  std::string err;        // stderr exactly; FOLDER stands for the folder
  std::string out_start;  // what stdout begins with
  Left left;
  // The folder before the run, from the standard one: three archives and
  // their stale index files. May throw Unavailable.
  std::function<void(const TempFolder&)> make = [](const TempFolder&) {};
  // The index files' names on disk, where they are not the usual ones.
  std::map<std::string, std::string> spelled = {};
  // Runs after the snapshot comparison, for what a snapshot does not hold, such as owners, ACLs
  // and attributes.
  std::function<void(const TempFolder&)> verify = [](const TempFolder&) {};
};

// Builds an envp for posix_spawn: every inherited entry whose name is not in changes, then each
// change with a non-null value. For example, {"DISPLAY": nullptr} drops DISPLAY and adds nothing.
// The returned pointers point into storage, so storage must outlive them.
std::vector<char*> Environment(const std::map<std::string, const char*>& changes,
                               std::vector<std::string>& storage) {
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    // The name runs up to the first '='; an entry with no '=' is taken whole as its name.
    if (!changes.contains(entry.substr(0, entry.find('=')))) storage.push_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (value != nullptr) storage.push_back(name + "=" + value);
  }
  std::vector<char*> pointers;
  // The pointers are taken only once storage is full, since a later push_back could reallocate and
  // move the strings they point into.
  for (std::string& entry : storage) pointers.push_back(entry.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Polls every 2 ms, for up to 20 seconds, for the marker the paused program writes. Returns false
// early once waitpid with WNOHANG reports anything but a still-running child.
bool WaitFor(const std::filesystem::path& marker, pid_t pid) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    if (std::filesystem::exists(marker)) return true;
    if (::waitpid(pid, nullptr, WNOHANG) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Spawns /bin/sh with the case's command, standard input from /dev/null, and stderr (and stdout,
// unless it goes to a pipe) into files of a capture folder. That folder lives only for this call,
// so both files are read back before it returns.
ProgramResult Start(const Launch& launch, const TempFolder& folder) {
  const TempFolder capture;
  const std::filesystem::path out = capture / "out";
  const std::filesystem::path err = capture / "err";
  const std::filesystem::path marker = capture / "paused";
  std::map<std::string, const char*> environment = launch.environment;
  // Kept in a named string in this scope because the map below holds only its c_str() until
  // Environment copies it into storage.
  const std::string pause = launch.pause ? std::string(launch.pause) + ":" + marker.string() : "";
  if (launch.pause) environment["BIGINDEX_TEST_PAUSE"] = pause.c_str();
  std::vector<std::string> storage;
  std::vector<char*> envp = Environment(environment, storage);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is /dev/null, so the program never waits on the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  int pipe_ends[2] = {-1, -1};
  if (launch.stdout_to_closed_pipe) {
    // The parent closes the read end before spawning; the child gets only the write end, as fd 1.
    EXPECT_EQ(::pipe(pipe_ends), 0);
    ::close(pipe_ends[0]);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Only the testable build waits at BIGINDEX_TEST_PAUSE, so paused cases need it.
  const std::filesystem::path program = launch.pause ? TestableExecutable() : BigindexExecutable();
  std::vector<std::string> words = {"/bin/sh", "-c", launch.command, program.string(),
                                    folder.path().string()};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write end here leaves the child as the only holder of the pipe.
  if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);
  EXPECT_EQ(spawned, 0);

  if (launch.pause) {
    EXPECT_TRUE(WaitFor(marker, pid)) << "never paused at " << launch.pause;
    // Every signal is sent at the same pause, e.g. SIGINT twice for the "Ctrl-C twice" case.
    for (const int signal : launch.signals) ::kill(pid, signal);
  }
  int wait_status = 0;
  ::waitpid(pid, &wait_status, 0);
  ProgramResult result;
  // Exactly one of these two branches applies to a finished child: an exit fills status, a signal
  // fills signal.
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  result.core_dumped = WIFSIGNALED(wait_status) && WCOREDUMP(wait_status);
  const std::vector<uint8_t> out_bytes = ReadFileBytes(out);
  const std::vector<uint8_t> err_bytes = ReadFileBytes(err);
  result.out.assign(out_bytes.begin(), out_bytes.end());
  result.err.assign(err_bytes.begin(), err_bytes.end());
  return result;
}

// Every index file is stale: the .bh files are 11, 12 and 13 bytes, each filled with its slot
// number, and fifa.fat is 2000 bytes of 0xCC. A complete run must therefore rewrite all of them.
void Populate(const TempFolder& folder) {
  for (int slot = 1; slot <= 3; ++slot) {
    folder.Write(ArchiveName(slot), SampleArchive(slot));
    folder.Write(BhName(slot), std::vector<uint8_t>(size_t(10 + slot), uint8_t(slot)));
  }
  folder.Write("fifa.fat", std::vector<uint8_t>(2000, 0xCC));
}

// What a complete run leaves: the archives as they are, and each index file,
// under its name on disk, with the bytes the archives give.
FolderSnapshot Completed(const FolderSnapshot& before, const Case& c) {
  // The reference folder holds only freshly written archives, so the expected index files come
  // from the archives' bytes alone, under the usual names.
  const TempFolder reference;
  for (int slot = 1; slot <= 3; ++slot) reference.Write(ArchiveName(slot), SampleArchive(slot));
  FolderSnapshot complete;
  for (const auto& [name, entry] : before) {
    // Archives stay as they were, whatever their case.
    if (name.ends_with(".big") || name.ends_with(".BIG")) complete[name] = entry;
  }
  for (const auto& [name, bytes] : testing::ExpectedIndexFiles(reference, {1, 2, 3})) {
    const auto spelled = c.spelled.find(name);
    // spelled maps a usual name to the name on disk, e.g. "fifa.fat" to "FIFA.FAT"; names not in
    // the map keep the usual spelling.
    const std::string on_disk = spelled == c.spelled.end() ? name : spelled->second;
    const auto old = before.find(on_disk);
    // A replaced file is expected to keep its old permission bits; one that did not exist before
    // is expected at 0644.
    const auto perms = old != before.end() ? old->second.permissions : std::filesystem::perms(0644);
    complete[on_disk] = {"file", perms, bytes};
  }
  return complete;
}

void Rename(const TempFolder& folder, const std::string& from, const std::string& to) {
  std::filesystem::rename(folder / from, folder / to);
}

std::string WithFolder(std::string text, const TempFolder& folder) {
  // 6 is the length of "FOLDER"; the loop replaces every occurrence.
  for (size_t at; (at = text.find("FOLDER")) != std::string::npos;)
    text.replace(at, 6, folder.path().string());
  return text;
}

// A rename that fails: a file mounted over the index file, in a mount
// namespace of the run's own, is busy.
Launch BusyIndexFile(const std::string& name) {
  // Inside a mount namespace of its own, the shell copies the index file beside the folder and
  // bind-mounts that copy over the index file. It then removes the copy and execs the program, so
  // renaming onto the mount point fails with "Device or resource busy". "$$" gives the copy a name
  // per shell, and the outer "$0" "$1" become the inner shell's.
  return {R"(exec unshare -m sh -c 'cp "$1/)" + name + R"(" "$1/../busy-$$" &&
             mount --bind "$1/../busy-$$" "$1/)" +
          name + R"(" && rm "$1/../busy-$$" &&
             exec "$0" --no-window "$1"' "$0" "$1")"};
}

// Both checks are needed: the executable must exist, and the namespace must actually be created,
// which needs privilege.
void SkipWithoutUnshare(const TempFolder&) {
  if (::access("/usr/bin/unshare", X_OK) != 0 ||
      testing::RunCommand("/usr/bin/unshare", {"-m", "true"}).status != 0) {
    throw Unavailable{"needs unshare -m"};
  }
}

// An ACL that lets user 1234 write zdata_01.bh, and an attribute of the
// user's on it and on fifa.fat; the mode's group bits then show the ACL's
// mask (rw-), not the group's entry (r--).
constexpr const char* kAcl = "user::rw-\nuser:1234:rw-\ngroup::r--\nmask::rw-\nother::r--\n\n";
constexpr std::string_view kAttribute = "from the mod's installer";

// Without the header, the text is just the entries and is compared verbatim with kAcl.
std::string AclOf(const std::filesystem::path& file) {
  return testing::RunCommand("/usr/bin/getfacl",
                             {"--omit-header", "--absolute-names", file.string()})
      .out;
}

void GiveAclAndAttributes(const TempFolder& folder) {
  if (::access("/usr/bin/setfacl", X_OK) != 0 || ::access("/usr/bin/getfacl", X_OK) != 0)
    throw Unavailable{"needs setfacl and getfacl (scripts/deps disks)"};
  const ProgramResult acl = testing::RunCommand(
      "/usr/bin/setfacl", {"-m", "u:1234:rw-", (folder / "zdata_01.bh").string()});
  // A file system that refuses the ACL skips the case instead of failing it.
  if (acl.status != 0) throw Unavailable{"the file system refuses ACLs: " + acl.err};
  for (const char* name : {"zdata_01.bh", "fifa.fat"}) {
    if (::setxattr((folder / name).c_str(), "user.origin", kAttribute.data(), kAttribute.size(),
                   0) != 0) {
      throw Unavailable{std::string("the file system refuses user attributes: ") +
                        std::strerror(errno)};
    }
  }
  // An ASSERT here returns only from this function; the case itself still runs.
  ASSERT_EQ(AclOf(folder / "zdata_01.bh"), kAcl);
}

void ExpectAclAndAttributesKept(const TempFolder& folder) {
  EXPECT_EQ(AclOf(folder / "zdata_01.bh"), kAcl);
  for (const char* name : {"zdata_01.bh", "fifa.fat"}) {
    // getxattr returns -1 on failure; clamping that to 0 makes the value compared "", which then
    // fails the expectation for that file.
    std::string value(100, '\0');
    const ssize_t size = ::getxattr((folder / name).c_str(), "user.origin", value.data(), 100);
    EXPECT_EQ(value.substr(0, size_t(std::max<ssize_t>(size, 0))), kAttribute) << name;
  }
}

// Whether this process may let its children dump core.
void SkipWithoutCoreDumps(const TempFolder&) {
  rlimit limit{};
  // The hard limit must be unlimited so that the child shell's `ulimit -c unlimited` may raise its
  // soft limit.
  if (::getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_max != RLIM_INFINITY)
    throw Unavailable{"needs core dumps allowed (ulimit -H -c unlimited)"};
}

void GiveToNobody(const TempFolder& folder) {
  // Only root may give files and the folder to uid and gid 65534.
  if (::geteuid() != 0) throw Unavailable{"needs root"};
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    ASSERT_EQ(::chown(entry.path().c_str(), 65534, 65534), 0);
  // The folder itself is changed too, so that anything the run creates in it can be checked
  // against the same owner.
  ASSERT_EQ(::chown(folder.path().c_str(), 65534, 65534), 0);
}

void ExpectOwnedByNobody(const TempFolder& folder) {
  for (const char* name :
       {"zdata_01.bh", "zdata_02.bh", "zdata_03.bh", "fifa.fat", kLockFileName}) {
    struct stat info {};
    ASSERT_EQ(::stat((folder / name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_uid, 65534u) << name;
    EXPECT_EQ(info.st_gid, 65534u) << name;
  }
}

std::vector<Case> Cases() {
  // A case paused at moment in the testable build, with signals sent there.
  const auto stopped_at = [](const char* moment, std::vector<int> signals) {
    Launch launch;
    launch.pause = moment;
    launch.signals = std::move(signals);
    return launch;
  };
  // Removes all four index files, so the run must create each of them rather than replace it.
  const auto no_index_files = [](const TempFolder& f) {
    for (int slot = 1; slot <= 3; ++slot) std::filesystem::remove(f / BhName(slot));
    std::filesystem::remove(f / "fifa.fat");
  };
  // Core dumps allowed, into the data folder (the current one): a stop by
  // SIGQUIT, whose default action dumps core, still leaves none.
  const auto with_core_dumps = [](Launch launch) {
    // The shell moves into the data folder first, so a core file, if one were written, would
    // appear in the snapshot there.
    launch.command = R"(cd "$1" && ulimit -c unlimited && exec "$0" --no-window "$1")";
    return launch;
  };
  // Each initializer follows Case's field order: what, launch, status, signal, err, out_start,
  // left, then make, spelled and verify.
  return {
      {"SIGINT (Ctrl-C) during the reads", stopped_at("read", {SIGINT}), -1, SIGINT, kStopped, "",
       Left::kAsItWas},
      {"SIGTERM during the reads", stopped_at("read", {SIGTERM}), -1, SIGTERM, kStopped, "",
       Left::kAsItWas},
      {"SIGHUP (terminal closed) during the reads", stopped_at("read", {SIGHUP}), -1, SIGHUP,
       kStopped, "", Left::kAsItWas},
      {"SIGQUIT (Ctrl-\\) during the reads, core dumps allowed",
       with_core_dumps(stopped_at("read", {SIGQUIT})), -1, SIGQUIT, kStopped, "", Left::kAsItWas,
       SkipWithoutCoreDumps},
      {"SIGQUIT during the temporary writes, core dumps allowed",
       with_core_dumps(stopped_at("write", {SIGQUIT})), -1, SIGQUIT, kStopped, "", Left::kAsItWas,
       SkipWithoutCoreDumps},
      {"SIGINT during the temporary writes", stopped_at("write", {SIGINT}), -1, SIGINT, kStopped,
       "", Left::kAsItWas},
      {"SIGTERM during the temporary writes", stopped_at("write", {SIGTERM}), -1, SIGTERM, kStopped,
       "", Left::kAsItWas},
      {"SIGHUP during the temporary writes", stopped_at("write", {SIGHUP}), -1, SIGHUP, kStopped,
       "", Left::kAsItWas},
      {"Ctrl-C twice during the temporary writes", stopped_at("write", {SIGINT, SIGINT}), -1,
       SIGINT, kStopped, "", Left::kAsItWas},
      {"SIGINT during the renames", stopped_at("rename", {SIGINT}), 0, 0, kFinishedFirst,
       kCompletion, Left::kComplete},
      {"SIGTERM during the renames", stopped_at("rename", {SIGTERM}), 0, 0, kFinishedFirst,
       kCompletion, Left::kComplete},
      {"SIGHUP and SIGQUIT during the renames", stopped_at("rename", {SIGHUP, SIGQUIT}), 0, 0,
       kFinishedFirst, kCompletion, Left::kComplete},
      {"rename of zdata_01.bh fails (busy)", BusyIndexFile("zdata_01.bh"), 2, 0,
       "bigindex: Cannot replace FOLDER/zdata_01.bh: Device or resource busy; no index file had "
       "been replaced yet, so nothing was changed.\n",
       "", Left::kAsItWas, SkipWithoutUnshare},
      {"rename of zdata_02.bh fails (busy)", BusyIndexFile("zdata_02.bh"), 2, 0,
       "bigindex: Cannot replace FOLDER/zdata_02.bh: Device or resource busy; the index files "
       "replaced before it were put back (zdata_01.bh), so nothing was changed.\n",
       "", Left::kAsItWas, SkipWithoutUnshare},
      {"rename of zdata_03.bh fails (busy)", BusyIndexFile("zdata_03.bh"), 2, 0,
       "bigindex: Cannot replace FOLDER/zdata_03.bh: Device or resource busy; the index files "
       "replaced before it were put back (zdata_01.bh, zdata_02.bh), so nothing was changed.\n",
       "", Left::kAsItWas, SkipWithoutUnshare},
      {"rename of fifa.fat fails (busy)", BusyIndexFile("fifa.fat"), 2, 0,
       "bigindex: Cannot replace FOLDER/fifa.fat: Device or resource busy; the index files "
       "replaced before it were put back (zdata_01.bh, zdata_02.bh, zdata_03.bh), so nothing was "
       "changed.\n",
       "", Left::kAsItWas, SkipWithoutUnshare},
      {"one archive in capitals (ZDATA_02.BIG)",
       {},
       0,
       0,
       "",
       kCompletion,
       Left::kComplete,
       [](const TempFolder& f) { Rename(f, "zdata_02.big", "ZDATA_02.BIG"); }},
      {"every archive in capitals, no index file yet",
       {},
       0,
       0,
       "",
       kCompletion,
       Left::kComplete,
       [=](const TempFolder& f) {
         no_index_files(f);
         for (int slot = 1; slot <= 3; ++slot) {
           std::string name = ArchiveName(slot);
           // For example, zdata_01.big becomes ZDATA_01.BIG.
           for (char& c : name) c = char(std::toupper(c));
           Rename(f, ArchiveName(slot), name);
         }
       }},
      {"a stale FIFA.FAT and a Zdata_01.BH",
       {},
       0,
       0,
       "",
       kCompletion,
       Left::kComplete,
       [](const TempFolder& f) {
         // The run is expected to write to these spellings, which the spelled map below gives
         // Completed.
         Rename(f, "fifa.fat", "FIFA.FAT");
         Rename(f, "zdata_01.bh", "Zdata_01.BH");
       },
       {{"fifa.fat", "FIFA.FAT"}, {"zdata_01.bh", "Zdata_01.BH"}}},
      {"two spellings of one slot",
       {},
       2,
       0,
       "bigindex: FOLDER holds files whose names differ only in case (ZDATA_02.BIG, "
       "zdata_02.big), so the game may read any of them; keep one, remove the others, then run "
       "bigindex again. Nothing was changed.\n",
       "",
       Left::kAsItWas,
       [](const TempFolder& f) { f.Write("ZDATA_02.BIG", SampleArchive(9)); }},
      {"two spellings of fifa.fat",
       {},
       2,
       0,
       "bigindex: FOLDER holds files whose names differ only in case (Fifa.Fat, fifa.fat), so "
       "the game may read any of them; keep one, remove the others, then run bigindex again. "
       "Nothing was changed.\n",
       "",
       Left::kAsItWas,
       [](const TempFolder& f) { f.Write("Fifa.Fat", {1}); }},
      {"a run as root in a folder of another user's",
       {},
       0,
       0,
       "",
       kCompletion,
       Left::kComplete,
       GiveToNobody,
       {},
       ExpectOwnedByNobody},
      {"a run as root in a folder of another user's with no index file yet",
       {},
       0,
       0,
       "",
       kCompletion,
       Left::kComplete,
       [=](const TempFolder& f) {
         no_index_files(f);
         GiveToNobody(f);
       },
       {},
       ExpectOwnedByNobody},
      {"an index file with an ACL, and attributes of the user's",
       {},
       0,
       0,
       "",
       kCompletion,
       Left::kComplete,
       GiveAclAndAttributes,
       {},
       ExpectAclAndAttributesKept},
      {"ulimit -f (a file-size limit)",
       {R"(ulimit -f 2 && exec "$0" --no-window "$1")"},
       2,
       0,
       "bigindex: Cannot write FOLDER/fifa.fat.bigindex-tmp: File too large; if the disk is "
       "full, free some space, then run bigindex again. Nothing was changed.\n",
       "",
       Left::kAsItWas,
       [](const TempFolder& f) { f.Write("fifa.fat", std::vector<uint8_t>(100, 0xCC)); }},
      {"umask 222, a first run and a second",
       {R"(umask 222 && "$0" --no-window "$1" > /dev/null && exec "$0" --no-window "$1")"},
       0,
       0,
       "",
       kCompletion,
       Left::kComplete,
       no_index_files},
      {"stdout closed",
       {R"(exec "$0" --no-window "$1" >&-)"},
       0,
       0,
       "bigindex: warning: The completion message cannot be written to the standard output (Bad "
       "file descriptor); every index file is new.\n",
       "",
       Left::kComplete},
      {"stdout a pipe whose reader is gone",
       {.stdout_to_closed_pipe = true},
       0,
       0,
       "bigindex: warning: The completion message cannot be written to the standard output "
       "(Broken pipe); every index file is new.\n",
       "",
       Left::kComplete},
      {"a display that cannot be opened",
       {.command = R"(exec "$0" "$1")",
        .environment = {{"DISPLAY", nullptr},
                        {"WAYLAND_DISPLAY", "wayland-77"},
                        {"XDG_RUNTIME_DIR", nullptr}}},
       0,
       0,
       "bigindex: warning: The display cannot be opened (wayland not available), so the run is "
       "shown in "
       "text mode.\n",
       kCompletion,
       Left::kComplete,
       [](const TempFolder&) {
         // The case needs the SDL2 library at this path; without it the case is skipped.
         if (!std::filesystem::exists("/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0"))
           throw Unavailable{"needs SDL2"};
       }},
  };
}

// Each case gets a fresh, populated folder. An Unavailable thrown by make skips that case alone,
// with its reason printed.
TEST(InterruptedRunTest, WhatTheUserSeesAndWhatTheFolderIsLeftAs) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    const TempFolder folder;
    Populate(folder);
    try {
      c.make(folder);
    } catch (const Unavailable& unavailable) {
      std::cout << "skipped: " << c.what << ": " << unavailable.why << "\n";
      continue;
    }
    // The snapshot is taken after make, so the case's own changes are part of the baseline "as it
    // was".
    const FolderSnapshot before = Snapshot(folder.path());
    const ProgramResult result = Start(c.launch, folder);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.signal, c.signal);
    EXPECT_FALSE(result.core_dumped);
    // A complete run ends with a line naming its folder (the files' names
    // are the end-to-end tests'): the rest is the case's.
    const std::string written = "bigindex: Index files written in " + folder.path().string() + ": ";
    std::string err;
    bool named = false;
    // Splits stderr into lines that keep their '\n'; a last line without one runs to the end. Each
    // line starting with the "written" prefix is set aside and only counted; every other line is
    // kept in order.
    for (size_t at = 0, end; at < result.err.size(); at = end + 1) {
      end = std::min(result.err.find('\n', at), result.err.size());
      const std::string line = result.err.substr(at, end + 1 - at);
      if (line.starts_with(written)) {
        named = true;
      } else {
        err += line;
      }
    }
    EXPECT_EQ(err, WithFolder(c.err, folder));
    // The line naming the folder must be present exactly when the folder is expected complete.
    EXPECT_EQ(named, c.left == Left::kComplete);
    // Only the start of stdout is compared, since the rest (the time taken) varies; an empty
    // out_start accepts any output.
    EXPECT_EQ(result.out.substr(0, c.out_start.size()), c.out_start);
    const FolderSnapshot after = Snapshot(folder.path());
    // The expected complete folder is built from the before snapshot, so it carries over the
    // permissions of the replaced files.
    EXPECT_EQ(after, c.left == Left::kAsItWas ? before : Completed(before, c));
    c.verify(folder);
  }
}

// --check, --list and the JSON name the files as the run found them.
TEST(InterruptedRunTest, CheckAndListSeeTheNamesOnDisk) {
  // The folder holds one archive and one index file, both in capitals, and no lowercase name at
  // all.
  const TempFolder folder;
  folder.Write("ZDATA_02.BIG", testing::ArchiveBuilder().Add("a", {1, 2}).Build());
  folder.Write("FIFA.FAT", {1});
  const ProgramResult check = testing::RunBigindex({"--check", folder.path().string()});
  EXPECT_EQ(check.status, 1);
  // --check exits 1 and names each file as it is spelled on disk: zdata_02.bh, which is missing,
  // under the usual name, and FIFA.FAT as found.
  EXPECT_EQ(check.out,
            "zdata_02.bh: missing\nFIFA.FAT: stale at byte 0: the fixed header differs\n");
  ASSERT_EQ(testing::RunBigindexIn(folder.path()).status, 0);
  EXPECT_EQ(testing::RunBigindex({"--check", folder.path().string()}).out,
            "zdata_02.bh: up to date\nFIFA.FAT: up to date\n");
  const ProgramResult list = testing::RunBigindex({"--list", folder.path().string()});
  // Skips the header line, then takes 15 characters: the archive's name, a tab, its entry count of
  // 1, and a tab.
  EXPECT_EQ(list.out.substr(list.out.find('\n') + 1, 15), "ZDATA_02.BIG\t1\t");
  const ProgramResult json = testing::RunBigindex({"--list", "--json", folder.path().string()});
  EXPECT_NE(json.out.find(R"({"archive":"ZDATA_02.BIG","entries")"), std::string::npos) << json.out;
  // The rebuilt fat went into FIFA.FAT; no lowercase file appeared beside it.
  EXPECT_FALSE(folder.Has("fifa.fat"));
}

}  // namespace
}  // namespace bigindex
