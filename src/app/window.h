#pragma once

#include <memory>
#include <string>

#include "app/progress.h"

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

// A command-line error, where a player who double-clicked the program (or
// dropped something on it) sees it: a message box in the Windows build. The
// Linux build, whose options are typed in a terminal, leaves it to stderr.
void ShowCommandLineError(const std::string& message);

}  // namespace bigindex
