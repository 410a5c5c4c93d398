#pragma once

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "base/messages.h"
#include "catalogue/catalogue.h"
#include "report/folder_check.h"

namespace bigindex {

// Where a command reports: lines of text for people and for scripts, or one
// JSON document for programs (the README gives its members, schema/ the
// source of its schema), the rest on err. Each command has its own output,
// its text and JSON writers side by side (list_output.cc, check_output.cc).
class ReportOutput {
 public:
  virtual ~ReportOutput() = default;

  // A failure that ends the command: its sentence on err, and in a JSON
  // document too, which then still ends whole.
  virtual void Fail(const Message& failure) = 0;
};

// --list: its start, each archive in slot order once it is read (slot's,
// named archive), its end.
class ListOutput : public ReportOutput {
 public:
  virtual void BeginList() = 0;
  virtual void ListArchive(const ArchiveCatalogue& catalogue, int slot,
                           const std::string& archive) = 0;
  virtual void EndList() = 0;
};

// --check: what it found.
class CheckOutput : public ReportOutput {
 public:
  virtual void Check(const FolderCheck& check) = 0;
};

// The outputs on out and err, as lines or, with json, as the document of
// command ("list", "check").
std::unique_ptr<ListOutput> NewListOutput(bool json, const std::string& command, std::FILE* out,
                                          std::FILE* err);
std::unique_ptr<CheckOutput> NewCheckOutput(bool json, const std::string& command, std::FILE* out,
                                            std::FILE* err);

// The failure's sentence on err for a person, after what out holds so far.
void PrintFailure(std::FILE* out, std::FILE* err, const Message& failure);

// The JSON document's "format": it changes only when a member changes its
// meaning or type, or goes away.
inline constexpr int kJsonFormat = 1;

// {"format": 1, "command": command, "version": the program's}, which every
// document begins with.
nlohmann::ordered_json JsonHeader(const std::string& command);

// The members' text without the object's braces, to go on an open document.
std::string JsonMembers(const nlohmann::ordered_json& members);

// Writes a document's text to out, byte for byte.
void WriteJson(std::FILE* out, const std::string& text);

// The members of a failure that ends a document, without their braces.
std::string FailureMembers(const Message& failure);

// The whole document of a command that failed before it found anything, with
// its newline.
std::string FailureDocument(const std::string& command, const Message& failure);

}  // namespace bigindex
