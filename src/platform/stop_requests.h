#pragma once

namespace bigindex {

// Requests to stop a run from outside it: Ctrl-C, a closed terminal window,
// kill, a log-off or shutdown. Watched for, a request is only noted, and the
// run stops at its next safe moment (StopRequested) or, once it has begun to
// replace files, finishes first.

// From now on, notes the requests instead of letting them end the process:
// on POSIX SIGINT, SIGTERM, SIGHUP and SIGQUIT (SIGXFSZ and SIGPIPE are
// ignored, so that a file-size limit or a closed pipe is an ordinary failed
// write); on Windows the console's Ctrl-C, Ctrl-Break, close, log-off and
// shutdown events.
void WatchStopRequests();

// From now on, a request ends the process at once again, as it does before
// WatchStopRequests; one noted already stays noted.
void EndWatchingStopRequests();

// Whether a request has been noted.
bool StopRequested();

// Ends a process whose run stopped on request, once it has said so: on POSIX
// by the request's signal with its default action, so that the caller (a
// shell, a script under set -e, make) sees the process killed by it, and
// without a core dump (SIGQUIT's default); on Windows with status 2.
[[noreturn]] void EndAsRequested();

}  // namespace bigindex
