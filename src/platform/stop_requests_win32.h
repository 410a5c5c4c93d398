#pragma once

namespace bigindex {

// Notes a request to stop that came through the window: a log-off or
// shutdown, which reaches a program with a window as WM_QUERYENDSESSION and
// not as a console event.
void RequestStop();

}  // namespace bigindex
