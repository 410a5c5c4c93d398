#pragma once

#include <cstdio>

#include "report/report_output.h"

namespace bigindex {

// The lines of --check and --list on out, failures on err.
class TextReport final : public ReportOutput {
 public:
  TextReport(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

  void BeginList() override;
  void ListArchive(const ArchiveCatalogue& catalogue, int slot,
                   const std::string& archive) override;
  void EndList() override {}
  void Check(const FolderCheck& check) override;
  void Fail(const Message& failure) override;

 private:
  std::FILE* out_;
  std::FILE* err_;
};

}  // namespace bigindex
