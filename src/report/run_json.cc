#include "report/run_json.h"

#include "report/message_json.h"
#include "report/report_output.h"

namespace bigindex {

using Json = nlohmann::ordered_json;

// Builds the run's JSON document from a RunOutcome. It always holds the header with command "run",
// the folder when known, and the warnings, with the virtual store note placed last. A failed run
// adds only the failure members. A successful one adds the archives, the index files and the
// totals before the warnings.
Json RunJson(const RunOutcome& outcome) {
  const RunSummary& summary = outcome.summary;
  Json document = JsonHeader("run");
  // Without a folder in the summary, the "folder" key is left out entirely rather than set to
  // null.
  if (summary.folder) document["folder"] = *summary.folder;
  Json warnings = Json::array();
  for (const Message& warning : summary.warnings) warnings.push_back(WarningJson(warning));
  // This note goes after all the other warnings.
  if (summary.virtual_store_copies) warnings.push_back(WarningJson(*summary.virtual_store_copies));
  if (outcome.failure) {
    // The early return means a failed run's document has no "archives", "index_files", "entries"
    // or "seconds" keys at all.
    document["warnings"] = std::move(warnings);
    AddFailure(document, *outcome.failure);
    return document;
  }
  Json archives = Json::array();
  for (const RunSummary::Archive& archive : summary.archives)
    archives.push_back({{"archive", archive.name}, {"entries", archive.entries}});
  Json files = Json::array();
  for (const RunSummary::IndexFile& file : summary.index_files)
    files.push_back({{"file", file.name}, {"bytes", file.bytes}});
  document["archives"] = std::move(archives);
  document["index_files"] = std::move(files);
  document["entries"] = summary.entries;
  document["seconds"] = summary.seconds;
  // Set last, so "warnings" follows the totals in the ordered document.
  document["warnings"] = std::move(warnings);
  return document;
}

}  // namespace bigindex
