#include "app/report_output.h"

#include "app/entry_list.h"
#include "app/json_report.h"
#include "app/text_progress.h"
#include "platform/system.h"

namespace bigindex {
namespace {

void Write(std::FILE* out, const std::string& text) { WriteText(out, text); }

class TextReport final : public ReportOutput {
 public:
  TextReport(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

  void BeginList() override { Write(out_, ListHeader()); }
  void ListArchive(const ArchiveCatalogue& catalogue, int slot,
                   const std::string& archive) override {
    Write(out_, ListLines(catalogue, slot, archive));
  }
  void EndList() override {}

  void Check(const FolderCheck& check) override {
    for (const std::string& line : check.lines) Write(out_, line + '\n');
  }

  void Fail(const std::string& sentence) override {
    std::fflush(out_);
    PrintError(err_, sentence);
  }

 private:
  std::FILE* out_;
  std::FILE* err_;
};

}  // namespace

std::unique_ptr<ReportOutput> NewReportOutput(bool json, const std::string& command, std::FILE* out,
                                              std::FILE* err) {
  if (json) return std::make_unique<JsonReport>(command, out, err);
  return std::make_unique<TextReport>(out, err);
}

}  // namespace bigindex
