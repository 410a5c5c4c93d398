#include "report/check_summary.h"

#include "report/check_report.h"

namespace bigindex {
namespace {

std::string Counted(size_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Verdict(const FolderCheck& check, const std::string& folder) {
  if (check.up_to_date) {
    return "Every index file of " + folder + " is up to date (" +
           Counted(check.index_files.size(), "file", "files") + ").";
  }
  std::string names;
  size_t behind = 0;
  for (const IndexFileReport& report : check.index_files) {
    if (report.state == IndexState::kUpToDate) continue;
    names += (behind++ == 0 ? "" : ", ") + report.file;
  }
  return Counted(behind, "index file", "index files") + " of " + folder +
         (behind == 1 ? " is" : " are") + " stale or missing: " + names +
         "; run bigindex in that folder to rebuild " + (behind == 1 ? "it." : "them.");
}

}  // namespace

std::string CheckSummary(const FolderCheck& check, const std::filesystem::path& folder) {
  std::string summary = Verdict(check, DisplayPath(folder));
  const size_t notes = CheckLines(check).size() - check.index_files.size();
  if (notes > 0) {
    summary += "\r\r" + Counted(notes, "note", "notes") +
               " (names shared by several entries, and the like): bigindex --check shows " +
               (notes == 1 ? "it" : "them") + " in a command prompt.";
  }
  return summary;
}

}  // namespace bigindex
