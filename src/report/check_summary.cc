#include "report/check_summary.h"

#include "language/language.h"
#include "report/check_report.h"

namespace bigindex {

std::string CheckVerdict(const FolderCheck& check, const std::filesystem::path& folder) {
  if (check.up_to_date)
    return Localized(TextCode::check_up_to_date, {.folder = DisplayPath(folder)});
  std::vector<std::string> behind;
  for (const IndexFileReport& report : check.index_files) {
    if (report.state != IndexState::kUpToDate) behind.push_back(report.file);
  }
  return Localized(TextCode::check_behind, {.folder = DisplayPath(folder),
                                            .count = behind.size(),
                                            .files = behind,
                                            .total = check.index_files.size()});
}

std::vector<std::string> CheckSummary(const FolderCheck& check,
                                      const std::filesystem::path& folder) {
  std::vector<std::string> lines = {CheckVerdict(check, folder)};
  const size_t notes = CheckLines(check).size() - check.index_files.size();
  if (notes > 0)
    lines.insert(lines.end(), {"", Localized(TextCode::check_notes, {.count = notes})});
  return lines;
}

}  // namespace bigindex
