#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "app/report_output.h"

namespace bigindex {

// The JSON document of --check and --list (the README gives its schema).
// Its "format" changes only when a member changes its meaning or goes away.
inline constexpr int kJsonFormat = 1;

// An archive of the list: {"archive": "zdata_03.big", "entries": [...]}.
nlohmann::ordered_json ArchiveJson(const ArchiveCatalogue& catalogue, int slot,
                                   const std::string& archive);

// The whole document of a check.
nlohmann::ordered_json CheckJson(const FolderCheck& check);

// Writes the document to out, the list archive by archive as it comes, and
// a failure's sentence to err as the text form does.
class JsonReport final : public ReportOutput {
 public:
  JsonReport(std::string command, std::FILE* out, std::FILE* err);

  void BeginList() override;
  void ListArchive(const ArchiveCatalogue& catalogue, int slot,
                   const std::string& archive) override;
  void EndList() override;
  void Check(const FolderCheck& check) override;
  void Fail(const std::string& sentence) override;

 private:
  void Write(const std::string& text);

  std::string command_;
  std::FILE* out_;
  std::FILE* err_;
  bool in_list_ = false;
  bool archive_written_ = false;
};

}  // namespace bigindex
