#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "display/progress.h"

namespace bigindex {

// The progress window: borderless, without a task-bar button, centred, the
// background picture with the bar's track and fill over it. It repaints only
// in Show and ProcessEvents, that is between archives and after fifa.fat, and
// shows the completion message and errors in message boxes. Requests to close
// it during a run are ignored: a run cannot be stopped.
//
// Created hidden. Returns null, with the reason in why_not, when there is no
// display to open it on.
std::unique_ptr<Progress> OpenProgressWindow(std::string& why_not);

enum class BoxKind { kInformation, kError };

// A message box of its own, for a player who sees no terminal: one who
// double-clicked the program, dropped something on it, or started it from a
// shortcut. The Windows build shows it; the Linux build, whose options are
// typed in a terminal, leaves the text to stdout and stderr.
void ShowBox(BoxKind kind, const std::string& text);

// The system's dialog for choosing a folder.
class FolderDialog {
 public:
  virtual ~FolderDialog() = default;

  // The folder the player chose, the dialog opening in start, or nothing
  // when they cancelled. Throws Error when the dialog cannot be shown.
  virtual std::optional<std::filesystem::path> Choose(const std::filesystem::path& start) = 0;
};

// The dialog for choosing the game's data folder, first shown from program,
// the program's folder; null where the build has none (Linux: it would need
// a desktop toolkit or portal that the program does not carry).
std::unique_ptr<FolderDialog> NewDataFolderDialog(const std::filesystem::path& program);

}  // namespace bigindex
