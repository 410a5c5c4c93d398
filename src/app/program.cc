#include "app/program.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "app/folder_check.h"
#include "app/run.h"
#include "app/text_progress.h"
#include "app/window.h"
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
  return AbsoluteFolder(PathFromUtf8(*line.folder));
}

// Whoever asks for the terminal reads the answer there.
bool WantsWindow(const std::vector<std::string>& arguments) {
  return std::ranges::none_of(arguments, [](const std::string& argument) {
    return argument == "--no-window" || argument == "--check";
  });
}

// The window, or the terminal when asked for or when there is no display.
std::unique_ptr<Progress> OpenDisplay(const CommandLine& line) {
  if (!line.no_window) {
    std::string why_not;
    if (std::unique_ptr<Progress> window = OpenProgressWindow(why_not)) return window;
    PrintError(stderr, why_not + ", so the run is shown in text mode.");
  }
  return std::make_unique<TextProgress>(stdout, stderr, IsTerminal(stderr));
}

// --check reports in the terminal in every build: its lines are for reading
// or for a script, like diff's.
int RunCheck(const CommandLine& line) {
  try {
    const std::unique_ptr<FileSystem> files = NewDiskFileSystem();
    const std::filesystem::path folder = WorkFolder(line);
    const FolderCheck check = CheckFolder(*files, folder, VirtualStoreFolder(folder));
    for (const std::string& text : check.lines) WriteText(stdout, text + "\n");
    return check.up_to_date ? 0 : 1;
  } catch (const Error& error) {
    PrintError(stderr, error.what());
  } catch (const std::exception& error) {
    PrintError(stderr, std::string("the check failed: ") + error.what() + ".");
  }
  return kFailure;
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments) {
  CommandLine line;
  try {
    line = ParseCommandLine(arguments);
  } catch (const Error& error) {
    PrintError(stderr, error.what());
    if (WantsWindow(arguments)) ShowCommandLineError(error.what());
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
  const std::unique_ptr<Progress> display = OpenDisplay(line);
  Progress& progress = *display;
  try {
    const std::unique_ptr<FileSystem> files = NewDiskFileSystem();
    const std::filesystem::path folder = WorkFolder(line);
    return Form_Load(*files, folder, progress, VirtualStoreFolder(folder));
  } catch (const Error& error) {
    progress.ShowError(error.what());
  } catch (const std::exception& error) {
    progress.ShowError(std::string("the run failed: ") + error.what() + ".");
  }
  return kFailure;
}

}  // namespace bigindex
