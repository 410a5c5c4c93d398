#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bigindex::testing {

struct ProgramResult {
  int status = -1;  // the exit status, or -1 when the program did not exit
  std::string out;
  std::string err;
};

// Runs the program with the arguments, stdin closed and stdout and stderr
// captured, and waits for it. Gives up after timeout_seconds.
ProgramResult RunCommand(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments, int timeout_seconds = 60);

// The bigindex executable under test: $BIGINDEX_EXE, else the one built
// beside the tests.
std::filesystem::path BigindexExecutable();

}  // namespace bigindex::testing
