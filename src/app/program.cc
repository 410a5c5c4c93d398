#include "app/program.h"

#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "app/folder_check.h"
#include "app/run.h"
#include "app/text_progress.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/system.h"

#ifndef BIGINDEX_VERSION
#define BIGINDEX_VERSION "0"
#endif

namespace bigindex {
namespace {

constexpr int kFailure = 2;

std::filesystem::path WorkFolder(const CommandLine& line) {
  if (!line.folder) return ProgramFolder();
  return std::filesystem::absolute(PathFromUtf8(*line.folder));
}

// --check reports in the terminal in every build: its lines are for reading
// or for a script, like diff's.
int RunCheck(const CommandLine& line) {
  try {
    const std::unique_ptr<FileSystem> files = NewDiskFileSystem();
    const FolderCheck check = CheckFolder(*files, WorkFolder(line));
    for (const std::string& text : check.lines) std::puts(text.c_str());
    return check.up_to_date ? 0 : 1;
  } catch (const Error& error) {
    std::fprintf(stderr, "bigindex: %s\n", error.what());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bigindex: the check failed: %s.\n", error.what());
  }
  return kFailure;
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments) {
  CommandLine line;
  try {
    line = ParseCommandLine(arguments);
  } catch (const Error& error) {
    std::fprintf(stderr, "bigindex: %s\n", error.what());
    return kFailure;
  }
  if (line.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (line.version) {
    std::puts("bigindex " BIGINDEX_VERSION);
    return 0;
  }
  if (line.check) return RunCheck(line);
  TextProgress text(stdout, stderr, IsTerminal(stderr));
  Progress& progress = text;
  try {
    const std::unique_ptr<FileSystem> files = NewDiskFileSystem();
    return Form_Load(*files, WorkFolder(line), progress);
  } catch (const Error& error) {
    progress.ShowError(error.what());
  } catch (const std::exception& error) {
    progress.ShowError(std::string("the run failed: ") + error.what() + ".");
  }
  return kFailure;
}

}  // namespace bigindex
