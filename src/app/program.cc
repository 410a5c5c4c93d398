#include "app/program.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "app/command_line.h"
#include "app/entry_list.h"
#include "app/folder_check.h"
#include "app/report_output.h"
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

// Runs action; any failure becomes one sentence on show, and status 2. Never
// a library's own text alone: it would name no file and no cure.
int Guarded(const std::function<int()>& action,
            const std::function<void(const std::string&)>& show) {
  try {
    return action();
  } catch (const Error& error) {
    show(error.what());
  } catch (const std::bad_alloc&) {
    show(
        "There is not enough memory for the archives of this folder; close other programs "
        "and run again.");
  } catch (const std::filesystem::filesystem_error& error) {
    show("Cannot use " + DisplayPath(error.path1()) + ": " + error.code().message() + ".");
  } catch (const std::exception& error) {
    show(std::string("the run failed: ") + error.what() + ".");
  }
  return kFailure;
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
  return check.up_to_date ? 0 : 1;
}

int List(FileSystem& files, const std::filesystem::path& folder, ReportOutput& output) {
  ListFolder(files, folder, output);
  return 0;
}

// --check and --list report in the terminal in every build: their lines are
// for reading or for a script, like diff's.
int RunReport(const CommandLine& line, const std::string& command, const Report& report) {
  const std::unique_ptr<ReportOutput> output = NewReportOutput(line.json, command, stdout, stderr);
  return Guarded(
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
  const int parsed = Guarded(
      [&] {
        line = ParseCommandLine(arguments);
        return 0;
      },
      [&](const std::string& message) {
        PrintError(stderr, message);
        if (WantsWindow(arguments)) ShowCommandLineError(message);
      });
  if (parsed != 0) return parsed;
  if (line.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (line.version) {
    std::puts("bigindex " BIGINDEX_VERSION);
    return 0;
  }
  if (line.check) return RunReport(line, "check", Check);
  if (line.list) return RunReport(line, "list", List);
  const std::unique_ptr<Progress> display = OpenDisplay(line);
  Progress& progress = *display;
  return Guarded(
      [&] {
        const std::unique_ptr<FileSystem> files = NewDiskFileSystem();
        const std::filesystem::path folder = WorkFolder(line);
        return Form_Load(*files, folder, progress, VirtualStoreFolder(folder));
      },
      [&](const std::string& message) { progress.ShowError(message); });
}

}  // namespace bigindex
