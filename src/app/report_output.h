#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "app/folder_check.h"
#include "catalogue/catalogue.h"

namespace bigindex {

// Where --check and --list report: lines of text for people and for scripts,
// or one JSON document for programs.
class ReportOutput {
 public:
  virtual ~ReportOutput() = default;

  // --list: its start, each archive in slot order once it is read (slot's,
  // named archive), its end.
  virtual void BeginList() = 0;
  virtual void ListArchive(const ArchiveCatalogue& catalogue, int slot,
                           const std::string& archive) = 0;
  virtual void EndList() = 0;

  // --check: what it found.
  virtual void Check(const FolderCheck& check) = 0;

  // A failure that ends the command: its sentence on stderr, and in a JSON
  // document too, which then still ends whole.
  virtual void Fail(const std::string& sentence) = 0;
};

// The text form writes the lines to out; the JSON form (json) one document
// for command, "check" or "list". Both write failures to err.
std::unique_ptr<ReportOutput> NewReportOutput(bool json, const std::string& command, std::FILE* out,
                                              std::FILE* err);

}  // namespace bigindex
