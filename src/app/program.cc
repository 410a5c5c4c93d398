#include "app/program.h"

#include <cstdio>
#include <functional>
#include <memory>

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
  return std::filesystem::absolute(PathFromUtf8(*line.folder));
}

// The window, or the terminal when asked for or when there is no display.
std::unique_ptr<Progress> OpenDisplay(const CommandLine& line) {
  if (!line.no_window) {
    std::string why_not;
    if (std::unique_ptr<Progress> window = OpenProgressWindow(why_not)) return window;
    std::fprintf(stderr, "bigindex: %s, so the run is shown in text mode.\n", why_not.c_str());
  }
  return std::make_unique<TextProgress>(stdout, stderr, IsTerminal(stderr));
}

using Report = std::function<int(FileSystem&, const std::filesystem::path&, ReportOutput&)>;

int Check(FileSystem& files, const std::filesystem::path& folder, ReportOutput& output) {
  const FolderCheck check = CheckFolder(files, folder);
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
  try {
    const std::unique_ptr<FileSystem> files = NewDiskFileSystem();
    return report(*files, WorkFolder(line), *output);
  } catch (const Error& error) {
    output->Fail(error.what());
  } catch (const std::exception& error) {
    output->Fail("the " + command + " failed: " + error.what() + ".");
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
  if (line.check) return RunReport(line, "check", Check);
  if (line.list) return RunReport(line, "list", List);
  const std::unique_ptr<Progress> display = OpenDisplay(line);
  Progress& progress = *display;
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
