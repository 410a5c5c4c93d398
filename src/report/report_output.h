#pragma once

#include "base/messages.h"
#include "catalogue/catalogue.h"
#include "report/folder_check.h"

namespace bigindex {

// Where --check and --list report: lines of text for people and for scripts
// (text_report.h), or one JSON document for programs (json_report.h).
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
  virtual void Fail(const Message& failure) = 0;
};

}  // namespace bigindex
