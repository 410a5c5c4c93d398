#pragma once

#include <nlohmann/json.hpp>

#include "run/run_outcome.h"

namespace bigindex {

// The run's document: format, command "run", the summary's folder (when found),
// then for a run that succeeded the archives read ({"archive", "entries"}),
// the index files written ({"file", "bytes"}), the entries in fifa.fat, the
// seconds elapsed and the warnings; for one that failed, the warnings shown
// until then and the failure (message_json.h).
nlohmann::ordered_json RunJson(const RunOutcome& outcome);

}  // namespace bigindex
