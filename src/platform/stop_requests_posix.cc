#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "platform/stop_requests.h"

namespace bigindex {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The last request's signal, or 0.
volatile std::sig_atomic_t requested = 0;

void Note(int signal) { requested = signal; }

void Handle(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Reads and writes under way go on; the run looks at the request itself.
  action.sa_flags = SA_RESTART;
  for (const int signal : kStopSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace

void WatchStopRequests() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  Handle(Note);
}

void EndWatchingStopRequests() { Handle(SIG_DFL); }

bool StopRequested() { return requested != 0; }

void EndAsRequested() {
  const int signal = requested != 0 ? int(requested) : SIGTERM;
  EndWatchingStopRequests();
  std::raise(signal);
  // A signal whose default is to be ignored cannot be among the requests;
  // this is for one blocked by the caller.
  ::_exit(128 + signal);
}

}  // namespace bigindex
