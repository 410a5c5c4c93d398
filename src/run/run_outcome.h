#pragma once

#include <optional>

#include "base/messages.h"
#include "display/run_summary.h"

namespace bigindex {

// How a run ended: the exit status, what it did (up to a failure: the
// warnings shown), and the failure that stopped it.
struct RunOutcome {
  int status = 0;
  RunSummary summary;
  std::optional<Message> failure;
};

}  // namespace bigindex
