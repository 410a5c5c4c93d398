#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "report/report_output.h"

namespace bigindex {

// The JSON documents of the run, --check and --list (the README gives their
// members, schema/ their schemas). Its "format" changes only when a member
// changes its meaning or type, or goes away.
inline constexpr int kJsonFormat = 1;

// {"format": 1, "command": command}, which every document begins with.
nlohmann::ordered_json JsonHeader(const std::string& command);

// An archive of the list: {"archive": "zdata_03.big", "entries": [...]}.
nlohmann::ordered_json ArchiveJson(const ArchiveCatalogue& catalogue, int slot,
                                   const std::string& archive);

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
  void Fail(const Message& failure) override;

 private:
  void Write(const std::string& text);

  std::string command_;
  std::FILE* out_;
  std::FILE* err_;
  bool in_list_ = false;
  bool archive_written_ = false;
};

}  // namespace bigindex
