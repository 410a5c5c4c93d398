// --check's output: its lines, and its JSON document.
#include <utility>

#include "platform/system.h"
#include "report/check_report.h"
#include "report/message_json.h"
#include "report/report_output.h"

namespace bigindex {
namespace {

class TextCheckOutput final : public CheckOutput {
 public:
  TextCheckOutput(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

  void Check(const FolderCheck& check) override {
    for (const std::string& line : CheckLines(check)) WriteText(out_, line + '\n');
  }
  void Fail(const Message& failure) override { PrintFailure(out_, err_, failure); }

 private:
  std::FILE* out_;
  std::FILE* err_;
};

class JsonCheckOutput final : public CheckOutput {
 public:
  JsonCheckOutput(std::string command, std::FILE* out, std::FILE* err)
      : command_(std::move(command)), out_(out), err_(err) {}

  void Check(const FolderCheck& check) override {
    nlohmann::ordered_json document = JsonHeader(command_);
    document.update(CheckJson(check));
    WriteJson(out_, JsonText(document) + '\n');
  }
  void Fail(const Message& failure) override {
    WriteJson(out_, FailureDocument(command_, failure));
    PrintFailure(out_, err_, failure);
  }

 private:
  std::string command_;
  std::FILE* out_;
  std::FILE* err_;
};

}  // namespace

std::unique_ptr<CheckOutput> NewCheckOutput(bool json, const std::string& command, std::FILE* out,
                                            std::FILE* err) {
  if (json) return std::make_unique<JsonCheckOutput>(command, out, err);
  return std::make_unique<TextCheckOutput>(out, err);
}

}  // namespace bigindex
