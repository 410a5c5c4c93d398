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
#include "app/entry_list.h"
#include "app/exit_status.h"
#include "app/folder_check.h"
#include "app/json_report.h"
#include "app/message_json.h"
#include "app/run.h"
#include "app/run_json.h"
#include "app/text_progress.h"
#include "app/text_report.h"
#include "app/window.h"
#include "base/error.h"
#include "platform/file_system.h"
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

// The arguments before "--", which may be options.
std::vector<std::string> Options(const std::vector<std::string>& arguments) {
  return {arguments.begin(), std::ranges::find(arguments, "--")};
}

bool HasOption(const std::vector<std::string>& arguments, const std::string& option) {
  const std::vector<std::string> options = Options(arguments);
  return std::ranges::find(options, option) != options.end();
}

// Whoever asks for the terminal, or a program that reads the JSON document,
// reads the answer there.
bool WantsWindow(const std::vector<std::string>& arguments) {
  return !HasOption(arguments, "--no-window") && !HasOption(arguments, "--check") &&
         !HasOption(arguments, "--json");
}

// The command of the JSON document that the arguments ask for, even when
// they cannot be parsed; nothing without --json.
std::optional<std::string> JsonCommand(const std::vector<std::string>& arguments) {
  if (!HasOption(arguments, "--json")) return std::nullopt;
  if (HasOption(arguments, "--check")) return "check";
  if (HasOption(arguments, "--list")) return "list";
  return "run";
}

void WriteDocument(const nlohmann::ordered_json& document) {
  const std::string text = JsonText(document) + '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// The window, or the terminal when asked for or when there is no display.
// With --json, stdout holds the document alone: the rest goes to stderr.
std::unique_ptr<Progress> OpenDisplay(const CommandLine& line) {
  if (line.json) return std::make_unique<TextProgress>(stderr, stderr, IsTerminal(stderr));
  if (!line.no_window) {
    std::string why_not;
    if (std::unique_ptr<Progress> window = OpenProgressWindow(why_not)) return window;
    PrintError(stderr, Render({MessageCode::window_unavailable, {.reason = why_not}}));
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

std::unique_ptr<ReportOutput> NewReportOutput(const CommandLine& line, const std::string& command) {
  if (line.json) return std::make_unique<JsonReport>(command, stdout, stderr);
  return std::make_unique<TextReport>(stdout, stderr);
}

// --check and --list report in the terminal in every build: their lines are
// for reading or for a script, like diff's.
int RunReport(const CommandLine& line, const std::string& command, const Report& report) {
  const std::unique_ptr<ReportOutput> output = NewReportOutput(line, command);
  return StatusOf(
      [&] {
        const std::unique_ptr<FileSystem> files = NewDiskFileSystem();
        const int status = report(*files, WorkFolder(line), *output);
        // A report lost on a full disk must not pass for one written.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
          throw Error(MessageCode::cannot_write_output,
                      SystemFields({}, uint64_t(errno), std::strerror(errno)));
        }
        return status;
      },
      [&](const Message& failure) { output->Fail(failure); });
}

// The run, on the display; with --json, its document on stdout at the end.
int RunFolder(const CommandLine& line) {
  const std::unique_ptr<Progress> display = OpenDisplay(line);
  Progress& progress = *display;
  std::optional<std::string> folder_name;
  RunOutcome outcome;
  outcome.status = StatusOf(
      [&] {
        const std::unique_ptr<FileSystem> files = NewDiskFileSystem();
        const std::filesystem::path folder = WorkFolder(line);
        folder_name = DisplayPath(folder);
        outcome = StartRun(*files, folder, progress, VirtualStoreFolder(folder));
        return outcome.status;
      },
      [&](const Message& failure) {
        progress.ShowError(failure);
        outcome.failure = failure;
      });
  if (line.json) WriteDocument(RunJson(folder_name, outcome));
  return outcome.status;
}

// A command line that cannot be parsed still gets the document it asked for.
void ShowCommandLineFailure(const std::vector<std::string>& arguments, const Message& failure) {
  const std::string sentence = Render(failure);
  PrintError(stderr, sentence);
  if (WantsWindow(arguments)) ShowCommandLineError(sentence);
  const std::optional<std::string> command = JsonCommand(arguments);
  if (!command) return;
  if (*command == "run") return WriteDocument(RunJson(std::nullopt, {kFailure, {}, failure}));
  nlohmann::ordered_json document = JsonHeader(*command);
  AddFailure(document, failure);
  WriteDocument(document);
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments) {
  CommandLine line;
  const int parsed = StatusOf(
      [&] {
        line = ParseCommandLine(arguments);
        return kSuccess;
      },
      [&](const Message& failure) { ShowCommandLineFailure(arguments, failure); });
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
  return RunFolder(line);
}

}  // namespace bigindex
