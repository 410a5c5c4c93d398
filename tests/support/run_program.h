#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace bigindex::testing {

struct ProgramResult {
  int status = -1;  // the exit status, or -1 when the program did not exit
  int signal = 0;   // the signal that ended the program, or 0
  bool core_dumped = false;  // whether that signal left a core dump
  std::string out;
  std::string err;
};

// Runs the program with the arguments, stdin closed and stdout and stderr
// captured, and waits for it. Kills it (SIGKILL) once timeout has passed.
ProgramResult RunCommand(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         std::chrono::microseconds timeout = std::chrono::seconds(60));

// A program started with stdin closed and its output captured, left running
// while a test goes on. It has a process group of its own, which is killed
// (SIGKILL) when the object goes unfinished: whatever it started goes with
// it.
class RunningProgram {
 public:
  RunningProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Whether it has not ended yet.
  bool Running() const;
  // What it has written to stderr so far.
  std::string ErrSoFar() const;
  // Waits for it to end, as RunCommand does, and gives what it wrote.
  ProgramResult Finish(std::chrono::microseconds timeout = std::chrono::seconds(60));

 private:
  TempFolder capture_;
  int pid_;
};

// Whether condition became true, asked every few milliseconds for at most a
// minute: a step of another process that a test waits for, never a result.
bool WaitUntil(const std::function<bool()>& condition);

// A command of the tests' build of the program (program: TestableExecutable,
// or one under Wine) that stops once it holds its folder
// (BIGINDEX_TEST_PAUSE=held:FILE) and stays there, holding it, until
// released: what meets it meanwhile is the test's to choose.
class HeldCommand {
 public:
  HeldCommand(const std::filesystem::path& program, const std::vector<std::string>& arguments);

  // Whether it has come to hold its folder (waiting a minute when it never
  // does).
  bool Held() const;
  std::string ErrSoFar() const { return program_->ErrSoFar(); }
  // Lets it go on, and waits for it to end.
  ProgramResult Release();

 private:
  TempFolder capture_;
  std::filesystem::path marker_;
  std::unique_ptr<RunningProgram> program_;
};

// Runs bigindex with the arguments.
ProgramResult RunBigindex(const std::vector<std::string>& arguments);

// Runs bigindex over folder in the terminal (--no-window).
ProgramResult RunBigindexIn(const std::filesystem::path& folder,
                            std::chrono::microseconds timeout = std::chrono::seconds(60));

// The bigindex executable under test: $BIGINDEX_EXE, else the one built
// beside the tests.
std::filesystem::path BigindexExecutable();

// The tests' build of the program (tests/testable/), which can pause a run at
// one of its moments: $BIGINDEX_TESTABLE_EXE, else the one built beside the
// tests.
std::filesystem::path TestableExecutable();

// Why bigindex cannot be run here as an unprivileged user, for whom
// permission bits count as they do not for root (no setpriv, no right to
// change user, a program that user may not reach), or "" when it can.
std::string WhyNobodyCannotRunBigindex();

// Runs bigindex with the arguments as that user.
ProgramResult RunBigindexAsNobody(const std::vector<std::string>& arguments);

// Why a run in a small address space cannot be had here (no prlimit, or
// AddressSanitizer, which reserves terabytes), or "" when it can.
std::string WhyNoAddressSpaceLimit();

// RunBigindexIn with the program's address space limited to 256 MiB, so that
// a run that sizes memory by a hostile count fails instead of passing.
ProgramResult RunBigindexInSmallAddressSpace(const std::filesystem::path& folder);

}  // namespace bigindex::testing
