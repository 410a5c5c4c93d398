/*
 * Starts child processes with posix_spawn, stdin from /dev/null and stdout and stderr sent to
 * files in a temporary folder, then polls them with waitpid until they end or a deadline passes
 * and reads the files back into a ProgramResult. RunCommand spawns and waits in one call.
 * RunningProgram splits the two: it keeps the pid, in a process group of its own, until Finish
 * takes it or the destructor kills the group. HeldCommand sets BIGINDEX_TEST_PAUSE only while its
 * child is spawned, and removing the marker file lets that child go on. The bigindex helpers wrap
 * the executable in setpriv or prlimit.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <utility>

#include "support/run_program.h"
#include "support/scoped.h"
#include "support/temp_folder.h"

// Passed to posix_spawn, so the child inherits this process's environment as it stands at spawn
// time, including any ScopedVariable then in force.
extern char** environ;

namespace bigindex::testing {
namespace {

// An unprivileged user: uid and gid 65534.
constexpr const char* kNobody = "65534";
// Run by absolute path because posix_spawn, unlike posix_spawnp, does not search PATH.
constexpr const char* kSetpriv = "/usr/bin/setpriv";

// A file that cannot be opened gives an empty string, since the stream iterators then read
// nothing.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts program with stdin closed and stdout and stderr sent to the files;
// in a process group of its own if own_group.
pid_t Spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            const std::string& out_path, const std::string& err_path, bool own_group) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These actions run in the child before exec. A child that reads stdin sees end of file at once
  // instead of waiting on the test's terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // O_TRUNC empties a file left by an earlier spawn on the same path, so only this child's output
  // is read back.
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (own_group) {
    // Group 0 makes the child's pid its group id, so kill(-pid) reaches the child and everything
    // it starts, while the test process stays outside that group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  // argv points into words, so words must outlive the posix_spawn call. argv[0] is also the path
  // that is executed.
  std::vector<std::string> words = {program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  // Both objects are destroyed whatever the outcome, before any throw.
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn reports failure through its return value, not errno.
  if (spawned != 0) throw std::runtime_error("cannot start " + program.string());
  return pid;
}

// Waits for the program at pid to end, killing it (SIGKILL) once timeout has
// passed, and gives what it wrote to the files.
ProgramResult Await(pid_t pid, std::chrono::microseconds timeout, const std::string& out_path,
                    const std::string& err_path) {
  ProgramResult result;
  int wait_status = 0;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // With WNOHANG, waitpid gives 0 while the child still runs, so the loop polls instead of
  // blocking. With the default 60 s timeout it checks about once a millisecond until the deadline.
  while (::waitpid(pid, &wait_status, WNOHANG) == 0) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &wait_status, 0);
      // The blocking waitpid after SIGKILL reaps the child, so wait_status then records the
      // signal: status stays -1 and signal becomes 9.
      break;
    }
    // Short naps, so that a kill lands close to its moment.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        deadline - now, std::chrono::milliseconds(1)));
  }
  // For a reaped child only one of these holds. An exit leaves signal at 0, and a signal leaves
  // status at its default -1.
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  result.core_dumped = WIFSIGNALED(wait_status) && WCOREDUMP(wait_status);
  // Read only after the child has ended, so the files hold everything it wrote.
  result.out = ReadText(out_path);
  result.err = ReadText(err_path);
  return result;
}

}  // namespace

ProgramResult RunCommand(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         std::chrono::microseconds timeout) {
  // The folder lives only for this call; Await reads both files before it is removed.
  const TempFolder capture;
  const std::string out_path = (capture / "out").string();
  const std::string err_path = (capture / "err").string();
  // own_group is false here, so the child stays in the test's process group and a timeout kills
  // only the child itself.
  return Await(Spawn(program, arguments, out_path, err_path, false), timeout, out_path, err_path);
}

// capture_ is declared before pid_, so its folder already exists when Spawn opens files in it.
RunningProgram::RunningProgram(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments)
    : pid_(Spawn(program, arguments, (capture_ / "out").string(), (capture_ / "err").string(),
                 true)) {}

// A pid_ of 0 means Finish has already reaped the child. Otherwise the negative pid kills the
// whole group made in Spawn, and waitpid reaps the leader so no zombie is left.
RunningProgram::~RunningProgram() {
  if (pid_ == 0) return;
  ::kill(-pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

// Any result other than 0 counts as ended.
bool RunningProgram::Running() const { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }

// The file is read as it stands, so the output of a child that is still writing may end in a
// partial line.
std::string RunningProgram::ErrSoFar() const { return ReadText(capture_ / "err"); }

ProgramResult RunningProgram::Finish(std::chrono::microseconds timeout) {
  // exchange sets pid_ to 0 before the wait, so the destructor no longer acts. A timeout here
  // kills only the child, not its group.
  return Await(std::exchange(pid_, 0), timeout, (capture_ / "out").string(),
               (capture_ / "err").string());
}

// The condition is asked once before any sleep, so one that is already true returns at once.
// Otherwise it is asked again every 2 ms until a minute after the first call.
bool WaitUntil(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

HeldCommand::HeldCommand(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments)
    : marker_(capture_ / "held") {
  // Set only while RunningProgram spawns the child, which copies the environment then. It is
  // restored when the constructor returns, so later commands run without a pause.
  const ScopedVariable pause("BIGINDEX_TEST_PAUSE", "held:" + marker_.string());
  program_ = std::make_unique<RunningProgram>(program, arguments);
}

bool HeldCommand::Held() const {
  // The child creates the marker when it reaches the held moment; false means a minute passed
  // without it.
  return WaitUntil([&] { return std::filesystem::exists(marker_); });
}

ProgramResult HeldCommand::Release() {
  // Removing the marker ends the child's wait. Finish then waits with its default 60 s timeout.
  std::filesystem::remove(marker_);
  return program_->Finish();
}

ProgramResult RunBigindex(const std::vector<std::string>& arguments) {
  return RunCommand(BigindexExecutable(), arguments);
}

ProgramResult RunBigindexIn(const std::filesystem::path& folder,
                            std::chrono::microseconds timeout) {
  return RunCommand(BigindexExecutable(), {"--no-window", folder.string()}, timeout);
}

ProgramResult RunBigindexAsNobody(const std::vector<std::string>& arguments) {
  // setpriv sets the real and effective uid and gid to 65534, drops supplementary groups and execs
  // bigindex with the arguments, so the status is bigindex's own.
  std::vector<std::string> command = {"--reuid", kNobody,          "--regid",
                                      kNobody,   "--clear-groups", BigindexExecutable().string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunCommand(kSetpriv, command);
}

std::string WhyNobodyCannotRunBigindex() {
  // Without an executable setpriv, no probe is run.
  if (::access(kSetpriv, X_OK) != 0) return "needs setpriv";
  // A --version run is the probe: status 0 shows that the user can reach and start the executable.
  const ProgramResult probe = RunBigindexAsNobody({"--version"});
  if (probe.status == 0) return "";
  // The first line of stderr is given when there is one; otherwise the status, as in "setpriv
  // exits with status 1".
  const std::string why = probe.err.empty() ? "setpriv exits with status " +
                                                  std::to_string(probe.status)
                                            : probe.err.substr(0, probe.err.find('\n'));
  return "user " + std::string(kNobody) + " cannot run " + BigindexExecutable().string() +
         " here: " + why;
}

std::string WhyNoAddressSpaceLimit() {
#if defined(__SANITIZE_ADDRESS__)
  // __SANITIZE_ADDRESS__ is defined by the compiler under -fsanitize=address, so this choice is
  // fixed when the tests are built.
  return "address-space limits do not work under AddressSanitizer";
#else
  return ::access("/usr/bin/prlimit", X_OK) == 0 ? "" : "needs prlimit";
#endif
}

ProgramResult RunBigindexInSmallAddressSpace(const std::filesystem::path& folder) {
  // 268435456 bytes is 256 × 1024 × 1024, that is 256 MiB. prlimit sets RLIMIT_AS and runs the
  // command after "--", with 20 s instead of the default 60.
  return RunCommand(
      "/usr/bin/prlimit",
      {"--as=268435456", "--", BigindexExecutable().string(), "--no-window", folder.string()},
      std::chrono::seconds(20));
}

std::filesystem::path BigindexExecutable() {
  // The variable, when set, wins even if it is empty. BIGINDEX_BUILT_EXE must come from the
  // build's definitions.
  if (const char* configured = std::getenv("BIGINDEX_EXE")) return configured;
  return BIGINDEX_BUILT_EXE;
}

std::filesystem::path TestableExecutable() {
  if (const char* configured = std::getenv("BIGINDEX_TESTABLE_EXE")) return configured;
  return BIGINDEX_BUILT_TESTABLE_EXE;
}

}  // namespace bigindex::testing
