#include <signal.h>
#include <sys/resource.h>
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
  // SIGQUIT's default action dumps core: a file the size of the run's memory
  // in the current folder, often the data folder. A stop is no crash, so it
  // leaves none, whatever limit the shell set (the programs that take cores
  // through a pipe honour the limit too).
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  std::raise(signal);
  // A signal whose default is to be ignored cannot be among the requests;
  // this is for one blocked by the caller.
  ::_exit(128 + signal);
}

}  // namespace bigindex
