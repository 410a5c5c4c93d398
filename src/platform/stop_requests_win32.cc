#include "platform/stop_requests_win32.h"

#include <windows.h>

#include <atomic>

#include "platform/stop_requests.h"

namespace bigindex {
namespace {

std::atomic<bool> requested = false;

// Runs on a thread of its own. Ctrl-C and Ctrl-Break are handled by noting
// them. After a close, log-off or shutdown event the system ends the process
// as soon as the handler returns (or after a few seconds): the handler waits,
// so that the run reaches its next safe moment and ends the process itself.
BOOL WINAPI Note(DWORD event) {
  requested = true;
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void WatchStopRequests() { ::SetConsoleCtrlHandler(Note, TRUE); }

void EndWatchingStopRequests() { ::SetConsoleCtrlHandler(Note, FALSE); }

bool StopRequested() { return requested; }

void RequestStop() { requested = true; }

void EndAsRequested() { ::ExitProcess(2); }

}  // namespace bigindex
