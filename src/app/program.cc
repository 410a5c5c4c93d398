#include "app/program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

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
  const std::filesystem::path given = PathFromUtf8(*line.folder);
  std::error_code error;
  std::filesystem::path folder = std::filesystem::absolute(given, error);
  if (error) throw Error("Cannot use " + DisplayPath(given) + ": " + error.message() + ".");
  return folder;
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

void ShowOnStderr(const std::string& message) {
  std::fprintf(stderr, "bigindex: %s\n", message.c_str());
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

// --check reports in the terminal in every build: its lines are for reading
// or for a script, like diff's.
int RunCheck(const CommandLine& line) {
  return Guarded(
      [&] {
        const std::unique_ptr<FileSystem> files = NewDiskFileSystem();
        const FolderCheck check = CheckFolder(*files, WorkFolder(line));
        for (const std::string& text : check.lines) std::puts(text.c_str());
        // A report lost on a full disk must not pass for one written.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
          throw Error(std::string("Cannot write the report to the standard output: ") +
                      std::strerror(errno) + ".");
        }
        return check.up_to_date ? 0 : 1;
      },
      ShowOnStderr);
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments) {
  CommandLine line;
  const int parsed = Guarded(
      [&] {
        line = ParseCommandLine(arguments);
        return 0;
      },
      ShowOnStderr);
  if (parsed != 0) return parsed;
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
  return Guarded(
      [&] {
        const std::unique_ptr<FileSystem> files = NewDiskFileSystem();
        return Form_Load(*files, WorkFolder(line), progress);
      },
      [&](const std::string& message) { progress.ShowError(message); });
}

}  // namespace bigindex
