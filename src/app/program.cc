#include "app/program.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "app/check_summary.h"
#include "app/command_line.h"
#include "app/entry_list.h"
#include "app/exit_status.h"
#include "app/folder_check.h"
#include "app/message_box_text.h"
#include "app/report_output.h"
#include "app/run.h"
#include "app/text_progress.h"
#include "app/window.h"
#include "app/work_folder.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/stop_requests.h"
#include "platform/system.h"

#ifndef BIGINDEX_VERSION
#define BIGINDEX_VERSION "0"
#endif

namespace bigindex {
namespace {

// The folder a command works in: the one given, else the program's or the
// current folder when it is a data folder; nothing when neither is.
std::optional<std::filesystem::path> WorkFolder(FileSystem& files, const CommandLine& line) {
  if (line.folder) return AbsoluteFolder(PathFromUtf8(*line.folder));
  return FindDataFolder(files, ProgramFolder(), std::filesystem::current_path());
}

std::filesystem::path FoundFolder(FileSystem& files, const CommandLine& line) {
  if (std::optional<std::filesystem::path> folder = WorkFolder(files, line)) return *folder;
  throw NoDataFolderFound(ProgramFolder(), std::filesystem::current_path());
}

// A run's folder. A player before the window, when no data folder is found,
// chooses one in the system's dialog where there is one; nothing when they
// cancel.
std::optional<std::filesystem::path> RunFolder(FileSystem& files, const CommandLine& line,
                                               Progress& display, bool may_ask) {
  const std::unique_ptr<FolderDialog> dialog =
      may_ask && !line.folder ? NewDataFolderDialog(ProgramFolder()) : nullptr;
  if (!dialog) return FoundFolder(files, line);
  if (std::optional<std::filesystem::path> folder = WorkFolder(files, line)) return folder;
  return AskForDataFolder(files, *dialog,
                          [&](const std::string& sentence) { display.ShowError(sentence); });
}

// Whoever asks for the terminal, or is a program reading the output, reads
// the answer there.
bool WantsWindow(const std::vector<std::string>& arguments) {
  return std::ranges::none_of(arguments, [](const std::string& argument) {
    return argument == "--no-window" || argument == "--check" || argument == "--list" ||
           argument == "--json";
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
        const int status = report(*files, FoundFolder(*files, line), *output);
        // A report lost on a full disk must not pass for one written.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
          throw Error(std::string("Cannot write the report to the standard output: ") +
                      std::strerror(errno) + ".");
        }
        return status;
      },
      [&](const std::string& message) { output->Fail(message); });
}

// --check for a player who sees no terminal: its verdict in a box.
int CheckInBox(const CommandLine& line) {
  return StatusOf(
      [&] {
        const std::unique_ptr<FileSystem> files = NewDiskFileSystem();
        const std::filesystem::path folder = FoundFolder(*files, line);
        const FolderCheck check = CheckFolder(*files, folder, VirtualStoreFolder(folder));
        ShowBox(BoxKind::kInformation, CheckSummary(check, folder));
        return check.up_to_date ? kSuccess : kOutOfDate;
      },
      [](const std::string& message) { ShowBox(BoxKind::kError, message); });
}

// Lines for the standard output, or for a box when no terminal shows them.
int Tell(const std::string& lines, bool unseen) {
  if (unseen) {
    ShowBox(BoxKind::kInformation, TerminalTextForBox(lines));
  } else {
    WriteText(stdout, lines);
  }
  return kSuccess;
}

int Run(const CommandLine& line, OutputTarget output) {
  std::unique_ptr<Progress> display = OpenDisplay(line);
  Progress& progress = *display;
  WatchStopRequests();
  const int status = StatusOf(
      [&] {
        const std::unique_ptr<FileSystem> files = NewDiskFileSystem();
        const std::optional<std::filesystem::path> folder = RunFolder(
            *files, line, progress, !line.no_window && output != OutputTarget::kFileOrPipe);
        if (!folder) return kFailure;  // the player cancelled the dialog
        return Form_Load(*files, *folder, progress, VirtualStoreFolder(*folder));
      },
      [&](const std::string& message) { progress.ShowError(message); });
  if (status == kFailure && StopRequested()) {
    display.reset();
    EndAsRequested();
  }
  return status;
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
        if (WantsWindow(arguments)) ShowBox(BoxKind::kError, message);
      });
  if (parsed != kSuccess) return parsed;
  const OutputTarget output = StandardOutputTarget();
  // Started from a shortcut or Explorer, nobody would see the output; a
  // program that reads it never gets a box.
  const bool unseen = output == OutputTarget::kNowhere && !line.json;
  if (line.help) return Tell(UsageText(), unseen);
  if (line.version) return Tell("bigindex " BIGINDEX_VERSION "\n", unseen);
  if (line.check) return unseen ? CheckInBox(line) : RunReport(line, "check", Check);
  if (line.list && unseen) {
    ShowBox(BoxKind::kInformation,
            "bigindex --list writes its list for a terminal or a file, and there is neither "
            "here: run it in a command prompt, or send the list to a file (bigindex --list > "
            "entries.txt).");
    return kFailure;
  }
  if (line.list) return RunReport(line, "list", List);
  return Run(line, output);
}

}  // namespace bigindex
