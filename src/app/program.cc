#include "app/program.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "app/command_line.h"
#include "app/entry_list.h"
#include "app/exit_status.h"
#include "app/folder_check.h"
#include "app/report_output.h"
#include "app/run.h"
#include "app/text_progress.h"
#include "app/window.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/stop_requests.h"
#include "platform/system.h"

#ifndef BIGINDEX_VERSION
#define BIGINDEX_VERSION "0"
#endif

namespace bigindex {
namespace {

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

using Report = std::function<int(FileSystem&, const std::filesystem::path&, ReportOutput&)>;

int Check(FileSystem& files, const std::filesystem::path& folder, ReportOutput& output) {
  const FolderCheck check = CheckFolder(files, folder, VirtualStoreFolder(folder));
  output.Check(check);
  return check.up_to_date ? kSuccess : kOutOfDate;
}

int List(FileSystem& files, const std::filesystem::path& folder, ReportOutput& output) {
  ListFolder(files, folder, output);
  return kSuccess;
}

// --check and --list report in the terminal in every build: their lines are
// for reading or for a script, like diff's.
int RunReport(const CommandLine& line, const std::string& command, const Report& report) {
  const std::unique_ptr<ReportOutput> output = NewReportOutput(line.json, command, stdout, stderr);
  return StatusOf(
      [&] {
        const std::unique_ptr<FileSystem> files = NewDiskFileSystem();
        const int status = report(*files, WorkFolder(line), *output);
        // A report lost on a full disk must not pass for one written.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
          throw Error(std::string("Cannot write the report to the standard output: ") +
                      std::strerror(errno) + ".");
        }
        return status;
      },
      [&](const std::string& message) { output->Fail(message); });
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments) {
  CommandLine line;
  const int parsed = StatusOf(
      [&] {
        line = ParseCommandLine(arguments);
        return kSuccess;
      },
      [&](const std::string& message) {
        PrintError(stderr, message);
        if (WantsWindow(arguments)) ShowCommandLineError(message);
      });
  if (parsed != kSuccess) return parsed;
  if (line.help) {
    std::fputs(UsageText().c_str(), stdout);
    return kSuccess;
  }
  if (line.version) {
    std::puts("bigindex " BIGINDEX_VERSION);
    return kSuccess;
  }
  if (line.check) return RunReport(line, "check", Check);
  if (line.list) return RunReport(line, "list", List);
  std::unique_ptr<Progress> display = OpenDisplay(line);
  Progress& progress = *display;
  WatchStopRequests();
  const int status = StatusOf(
      [&] {
        const std::unique_ptr<FileSystem> files = NewDiskFileSystem();
        const std::filesystem::path folder = WorkFolder(line);
        return Form_Load(*files, folder, progress, VirtualStoreFolder(folder));
      },
      [&](const std::string& message) { progress.ShowError(message); });
  if (status == kFailure && StopRequested()) {
    display.reset();
    EndAsRequested();
  }
  return status;
}

}  // namespace bigindex
