// --list's output: its lines, and its JSON document, which grows as the
// archives are read.
#include <utility>

#include "platform/system.h"
#include "report/entry_list.h"
#include "report/message_json.h"
#include "report/report_output.h"

namespace bigindex {
namespace {

// The text form writes the header line, then each archive's lines as soon as that archive is read.
// EndList has nothing to close.
class TextListOutput final : public ListOutput {
 public:
  TextListOutput(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

  void BeginList() override { WriteText(out_, ListHeader()); }
  void ListArchive(const ArchiveCatalogue& catalogue, int slot,
                   const std::string& archive) override {
    WriteText(out_, ListLines(catalogue, slot, archive));
  }
  void EndList() override {}
  // Only the sentence goes to err, after out is flushed. The lines already written stay as they
  // are.
  void Fail(const Message& failure) override { PrintFailure(out_, err_, failure); }

 private:
  std::FILE* out_;
  std::FILE* err_;
};

// One archive a line.
class JsonListOutput final : public ListOutput {
 public:
  JsonListOutput(std::string command, std::FILE* out, std::FILE* err)
      : command_(std::move(command)), out_(out), err_(err) {}

  // Opens the object and its "archives" array. in_list_ stays true until EndList or Fail closes
  // them.
  void BeginList() override {
    WriteJson(out_, "{" + JsonMembers(JsonHeader(command_)) + ",\"archives\":[");
    in_list_ = true;
  }
  void ListArchive(const ArchiveCatalogue& catalogue, int slot,
                   const std::string& archive) override {
    // A comma precedes every archive except the first, and each archive starts on a new line.
    WriteJson(out_,
              (archive_written_ ? ",\n" : "\n") + JsonText(ArchiveJson(catalogue, slot, archive)));
    archive_written_ = true;
  }
  void EndList() override {
    WriteJson(out_, "\n]}\n");
    in_list_ = false;
  }
  void Fail(const Message& failure) override {
    // With the array open, it is closed and the failure members are appended, so the document ends
    // whole. Otherwise a complete document with its header is written.
    if (in_list_) {
      WriteJson(out_, "\n]," + FailureMembers(failure) + "}\n");
    } else {
      WriteJson(out_, FailureDocument(command_, failure));
    }
    in_list_ = false;
    // The sentence goes to err after the JSON, because PrintFailure flushes out first.
    PrintFailure(out_, err_, failure);
  }

 private:
  std::string command_;
  std::FILE* out_;
  std::FILE* err_;
  bool in_list_ = false;
  bool archive_written_ = false;
};

}  // namespace

// With json set, the caller gets the streaming JSON writer; otherwise it gets the text form. The
// caller owns the result.
std::unique_ptr<ListOutput> NewListOutput(bool json, const std::string& command, std::FILE* out,
                                          std::FILE* err) {
  if (json) return std::make_unique<JsonListOutput>(command, out, err);
  return std::make_unique<TextListOutput>(out, err);
}

}  // namespace bigindex
