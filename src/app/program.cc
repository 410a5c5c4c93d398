#include "app/program.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/options.h"
#include "base/error.h"
#include "base/version.h"
#include "display/message_box_text.h"
#include "display/text_progress.h"
#include "display/window.h"
#include "language/language.h"
#include "platform/file_system.h"
#include "platform/languages.h"
#include "platform/stop_requests.h"
#include "platform/system.h"
#include "report/check_summary.h"
#include "report/entry_list.h"
#include "report/folder_check.h"
#include "report/message_json.h"
#include "report/report_output.h"
#include "report/run_json.h"
#include "run/exit_status.h"
#include "run/run.h"
#include "run/work_folder.h"

namespace bigindex {
namespace {

// The folder a command works in: the one given, else the program's or the
// current folder when it is a data folder; nothing when neither is.
std::optional<std::filesystem::path> WorkFolder(FileSystem& files, const CommandLine& line) {
  if (line.folder) return AbsoluteFolder(PathFromUtf8(*line.folder));
  const std::filesystem::path program = ProgramFolder();
  return FindDataFolder(
      files, program, [&] { return CurrentFolder(program); },
      [](const Message& warning) { PrintLine(stderr, WarningText(warning)); });
}

std::filesystem::path FoundFolder(FileSystem& files, const CommandLine& line) {
  if (std::optional<std::filesystem::path> folder = WorkFolder(files, line)) return *folder;
  throw NoDataFolderFound(ProgramFolder(), CurrentFolder(ProgramFolder()));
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
  return AskForDataFolder(files, *dialog, ProgramFolder(),
                          [&](const Message& refusal) { display.ShowError(refusal); });
}

// Writes the document on stdout; returns the system's error number when it
// could not be written whole (a full disk, a closed stdout), else 0.
int WriteDocument(const nlohmann::ordered_json& document) {
  const std::string text = JsonText(document) + '\n';
  const bool whole = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && whole && !std::ferror(stdout)) return 0;
  return errno != 0 ? errno : EIO;
}

// The window, or the terminal when asked for or when there is no display.
// With --json, stdout holds the document alone: the rest goes to stderr.
std::unique_ptr<Progress> OpenDisplay(const CommandLine& line) {
  if (line.json) return std::make_unique<TextProgress>(stderr, stderr, IsTerminal(stderr));
  if (!line.no_window) {
    std::string why_not;
    if (std::unique_ptr<Progress> window = OpenProgressWindow(why_not)) return window;
    PrintLine(stderr, WarningText({MessageCode::window_unavailable, {.reason = why_not}}));
  }
  return std::make_unique<TextProgress>(stdout, stderr, IsTerminal(stderr));
}

// A report lost on a full disk must not pass for one written.
void FlushReport() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    throw Error(MessageCode::cannot_write_output, ErrnoFields({}, errno));
}

// The lines, then the verdict for a person.
int Check(FileSystem& files, const std::filesystem::path& folder, CheckOutput& output,
          const MomentWatcher& watch) {
  const FolderCheck check = CheckFolder(files, folder, VirtualStoreFolder(folder), watch);
  output.Check(check);
  FlushReport();
  PrintLine(stderr, CheckVerdict(check, folder));
  return check.up_to_date ? kSuccess : kOutOfDate;
}

int List(FileSystem& files, const std::filesystem::path& folder, ListOutput& output,
         const MomentWatcher& watch) {
  ListFolder(files, folder, output, watch);
  return kSuccess;
}

// --check and --list report in the terminal in every build: their lines are
// for reading or for a script, like diff's. report(files, folder, output,
// watch) makes the command's report, on its own output.
template <class Output, class MakeReport>
int RunReport(const CommandLine& line, std::unique_ptr<Output> output, MakeReport report,
              const ProgramSeams& seams) {
  return StatusOf(
      [&] {
        const std::unique_ptr<FileSystem> files = seams.new_file_system();
        const int status = report(*files, FoundFolder(*files, line), *output, seams.watch);
        FlushReport();
        return status;
      },
      [&](const Message& failure) { output->Fail(failure); });
}

std::string DocumentCommand(const CommandLine& line) {
  return std::string(CommandName(CommandOf(line)));
}

// --check for a player who sees no terminal: its verdict in a box.
int CheckInBox(const CommandLine& line, const ProgramSeams& seams) {
  return StatusOf(
      [&] {
        const std::unique_ptr<FileSystem> files = seams.new_file_system();
        const std::filesystem::path folder = FoundFolder(*files, line);
        const FolderCheck check =
            CheckFolder(*files, folder, VirtualStoreFolder(folder), seams.watch);
        ShowBox(BoxKind::kInformation, BoxLines(CheckSummary(check, folder)));
        return check.up_to_date ? kSuccess : kOutOfDate;
      },
      [](const Message& failure) { ShowBox(BoxKind::kError, FailureText(failure)); });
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

// The run, on the display; with --json, its document on stdout at the end.
int Run(const CommandLine& line, OutputTarget output, const ProgramSeams& seams) {
  std::unique_ptr<Progress> display = OpenDisplay(line);
  Progress& progress = *display;
  WatchStopRequests();
  const std::unique_ptr<FileSystem> files = seams.new_file_system();
  const bool may_ask = !line.no_window && !line.json && output != OutputTarget::kFileOrPipe;
  const RunOutcome outcome = StartRun(
      *files,
      [&]() -> std::optional<RunPlace> {
        const std::optional<std::filesystem::path> folder =
            RunFolder(*files, line, progress, may_ask);
        if (!folder) return std::nullopt;  // the player cancelled the dialog
        return RunPlace{.folder = *folder, .virtual_store = VirtualStoreFolder(*folder)};
      },
      progress, seams.watch);
  // The index files are as the status says whether or not a program reads
  // of it, so a lost document is a warning.
  if (line.json) {
    if (const int error = WriteDocument(RunJson(outcome)))
      progress.ShowWarning({MessageCode::document_not_written, ErrnoFields({}, error)});
  }
  if (outcome.status == kFailure && StopRequested()) {
    display.reset();
    EndAsRequested();
  }
  return outcome.status;
}

// A command line that cannot be parsed still gets the document it asked for.
// No folder was looked at yet, so "Nothing was changed" would only puzzle.
void ShowCommandLineFailure(const CommandLine& line, const Message& failure) {
  const std::string sentence = Localized(failure);
  PrintLine(stderr, sentence);
  if (!AsksForTerminal(line)) ShowBox(BoxKind::kError, sentence);
  if (!line.json) return;
  const Command command = CommandOf(line);
  // The failure is on stderr and in the status whether or not this is written.
  if (command == kRun) {
    WriteDocument(RunJson({kFailure, {}, failure}));
    return;
  }
  nlohmann::ordered_json document = JsonHeader(std::string(CommandName(command)));
  AddFailure(document, failure);
  WriteDocument(document);
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments, const ProgramSeams& seams) {
  UseLanguages(ChooseLanguages(PreferredLanguages()));
  const auto [line, failure] = ParseCommandLine(arguments);
  if (failure) {
    ShowCommandLineFailure(line, *failure);
    return kFailure;
  }
  const OutputTarget output = StandardOutputTarget();
  // Started from a shortcut or Explorer, nobody would see the output; a
  // program that reads it never gets a box.
  const bool unseen = output == OutputTarget::kNowhere && !line.json;
  if (line.help) return Tell(UsageText(), unseen);
  if (line.version && line.json) {
    WriteDocument(JsonHeader("version"));
    return kSuccess;
  }
  if (line.version) return Tell("bigindex " + std::string(ProgramVersion()) + "\n", unseen);
  if (line.check)
    return unseen
               ? CheckInBox(line, seams)
               : RunReport(line, NewCheckOutput(line.json, DocumentCommand(line), stdout, stderr),
                           Check, seams);
  if (line.list && unseen) {
    ShowBox(BoxKind::kInformation, Localized(TextCode::list_needs_terminal));
    return kFailure;
  }
  if (line.list)
    return RunReport(line, NewListOutput(line.json, DocumentCommand(line), stdout, stderr), List,
                     seams);
  return Run(line, output, seams);
}

}  // namespace bigindex
