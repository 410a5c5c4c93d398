// The run's JSON document (--json), from the real executable on real
// folders: what it says on success, with warnings and for each kind of
// failure, each with its code and fields, and always valid against its schema.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>

#include "base/version.h"
#include "catalogue/slot_names.h"
#include "platform/file_system.h"
#include "support/archive_builder.h"
#include "support/byte_edits.h"
#include "support/case_name.h"
#include "support/document_fields.h"
#include "support/expected_index.h"
#include "support/json_schema.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace bigindex {
namespace {

using nlohmann::json;
using testing::ArchiveBuilder;
using testing::CaseName;
using testing::ProgramResult;
using testing::RunBigindex;
using testing::SampleArchive;
using testing::Snapshot;
using testing::TempFolder;

ProgramResult RunJson(const std::filesystem::path& folder) {
  return RunBigindex({"--json", folder.string()});
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

// The document on stdout, which holds nothing else, checked against the
// schema and for messages lacking a field they name; stderr holds what a run
// without --json would write.
json Document(const ProgramResult& result) {
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
  EXPECT_EQ(testing::SchemaViolations(result.out, "run"), "") << result.out;
  EXPECT_EQ(testing::MissingFieldsIn(result.out), "") << result.out;
  return json::parse(result.out);
}

// Every document is checked by two validators; each of them finds a name
// out of the slots' range, a mistyped member and a missing one.
TEST(RunJsonTest, BothValidatorsFindWhatIsWrongWithADocument) {
  if (const std::string why = testing::AjvUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const json valid = {{"format", 1},
                      {"command", "run"},
                      {"version", "1.0.0"},
                      {"folder", "/d"},
                      {"archives", {{{"archive", "ZDATA_02.BIG"}, {"entries", 1}}}},
                      {"index_files", json::array()},
                      {"entries", 1},
                      {"seconds", 0.5},
                      {"warnings", json::array()}};
  ASSERT_EQ(testing::SchemaViolations(valid.dump(), "run"), "");
  for (const auto& [what, change] : std::vector<std::pair<std::string, std::function<void(json&)>>>{
           {"zdata_99.big", [](json& d) { d["archives"][0]["archive"] = "zdata_99.big"; }},
           {"a mistyped member",
            [](json& d) {
              d["entires"] = d["entries"];
              d.erase("entries");
            }},
           {"a missing member", [](json& d) { d.erase("warnings"); }}}) {
    SCOPED_TRACE(what);
    json broken = valid;
    change(broken);
    const std::string violations = testing::SchemaViolations(broken.dump(), "run");
    EXPECT_NE(violations.find("jsonschema: "), std::string::npos) << violations;
    EXPECT_NE(violations.find("ajv: "), std::string::npos) << violations;
  }
}

TEST(RunJsonTest, ASuccessfulRunSaysWhatItReadAndWrote) {
  const TempFolder folder;
  folder.Write("zdata_01.big", SampleArchive(1));
  folder.Write("zdata_09.big", ArchiveBuilder().Add("a", {1, 2}).Build());
  const ProgramResult result = RunJson(folder.path());
  EXPECT_EQ(result.status, 0) << result.err;
  // The completion message goes to stderr, the progress nowhere (no terminal).
  EXPECT_EQ(result.err.rfind("The fat and bh files were rebuilt successfully!!!\n", 0), 0u)
      << result.err;
  json document = Document(result);
  EXPECT_GE(document["seconds"].get<double>(), 0.0);
  document.erase("seconds");
  const auto expected = testing::ExpectedIndexFiles(folder, {1, 9});
  EXPECT_EQ(document,
            json({{"format", 1},
                  {"command", "run"},
                  {"version", ProgramVersion()},
                  {"folder", folder.path().string()},
                  {"archives",
                   {{{"archive", "zdata_01.big"}, {"entries", 5}},
                    {{"archive", "zdata_09.big"}, {"entries", 1}}}},
                  {"index_files",
                   {{{"file", "zdata_01.bh"}, {"bytes", expected.at("zdata_01.bh").size()}},
                    {{"file", "zdata_09.bh"}, {"bytes", expected.at("zdata_09.bh").size()}},
                    {{"file", "fifa.fat"}, {"bytes", expected.at("fifa.fat").size()}}}},
                  {"entries", 6},
                  {"warnings", json::array()}}));
  for (const auto& [name, bytes] : expected) EXPECT_EQ(folder.Read(name), bytes) << name;
}

TEST(RunJsonTest, WarningsCarryTheirCodesFieldsAndSentences) {
  const TempFolder folder;
  const std::vector<uint8_t> whole =
      ArchiveBuilder().Add("a", {1, 2, 3}).Add("b", {4, 5, 6, 7}).Build();
  folder.Write("zdata_03.big", testing::Resized(whole, whole.size() - 2));
  folder.Write("zdata_04.big", {1, 2, 3, 4, 5});
  std::filesystem::create_directory(folder / "zdata_05.big");
  const ProgramResult result = RunJson(folder.path());
  EXPECT_EQ(result.status, 0) << result.err;
  const json document = Document(result);
  const std::string cut = (folder / "zdata_03.big").string();
  const std::string tiny = (folder / "zdata_04.big").string();
  const uint64_t offset = whole.size() - 4;
  const std::string cut_text = cut +
                               " is incomplete: copy or download it again. (Entry 2 runs past the "
                               "end of the file; the bytes it needs from byte " +
                               std::to_string(offset) + ": 4; those missing: 2.)";
  const std::string tiny_text = tiny +
                                " is too short to be an archive (its size in bytes: 5), so the "
                                "game will find nothing in it; copy or download it again, or "
                                "remove it.";
  const std::string skipped = (folder / "zdata_05.big").string();
  const std::string skipped_text = skipped + " is a folder, not an archive, so it is skipped.";
  EXPECT_EQ(
      document["warnings"],
      json({{{"code", "archive_cut_short"},
             {"archive", cut},
             {"entry", 2},
             {"byte", offset},
             {"needed", 4},
             {"missing", 2},
             {"text", cut_text}},
            {{"code", "archive_too_short"}, {"archive", tiny}, {"size", 5}, {"text", tiny_text}},
            {{"code", "folder_at_archive_name"}, {"archive", skipped}, {"text", skipped_text}}}));
  EXPECT_NE(result.err.find("bigindex: warning: " + cut_text + "\n"), std::string::npos);
  EXPECT_NE(result.err.find("bigindex: warning: " + tiny_text + "\n"), std::string::npos);
  EXPECT_NE(result.err.find("bigindex: warning: " + skipped_text + "\n"), std::string::npos);
}

// A failure: the folder, the warnings (none here), the sentence of stderr as
// "error", its code, and its fields, where FOLDER stands for the folder.
struct FailureCase {
  const char* what;
  std::function<void(const TempFolder&)> prepare;
  std::string code;
  std::string fields;
  std::string ran_in = "FOLDER";  // the folder given
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

class RunJsonFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RunJsonFailureTest, GivesTheCodeAndFieldsOfTheFailure) {
  const FailureCase& c = GetParam();
  const TempFolder folder;
  folder.Write("zdata_01.big", SampleArchive(1));
  folder.Write("zdata_01.bh", {1, 2, 3});
  folder.Write("fifa.fat", {4, 5, 6});
  c.prepare(folder);
  const testing::FolderSnapshot before = Snapshot(folder.path(), ".big");
  std::string ran_in = c.ran_in;
  Replace(ran_in, "FOLDER", folder.path().string());
  std::string fields = c.fields;
  Replace(fields, "FOLDER", folder.path().string());

  const ProgramResult result = RunJson(ran_in);
  EXPECT_EQ(result.status, 2);
  const json document = Document(result);
  EXPECT_EQ(document["error_code"], c.code);
  EXPECT_EQ(document["error_fields"], json::parse(fields));
  // A person reads that nothing was changed; a program, the sentence alone.
  EXPECT_EQ("bigindex: " + document["error"].get<std::string>() + " Nothing was changed.\n",
            result.err);
  EXPECT_EQ(document["folder"], ran_in);
  EXPECT_EQ(document["warnings"], json::array());
  EXPECT_FALSE(document.contains("archives"));
  EXPECT_EQ(Snapshot(folder.path(), ".big"), before);
}

// Sparse archives that claim the most entries one archive may hold.
void ElevenHugeArchives(const TempFolder& f) {
  const uint32_t count = 1 << 24;
  for (int slot = 1; slot <= 11; ++slot) {
    const std::string name = ArchiveName(slot);
    f.Write(name, ArchiveBuilder().DeclareCount(count).Build());
    std::filesystem::resize_file(f / name, 16 + 9 * uint64_t{count});
  }
}

INSTANTIATE_TEST_SUITE_P(
    EndToEndTest, RunJsonFailureTest,
    ::testing::Values(
        FailureCase{"broken directory",
                    [](const TempFolder& f) {
                      f.Write("zdata_05.big", testing::Resized(SampleArchive(5), 100));
                    },
                    "entry_record_past_end",
                    R"({"archive": "FOLDER/zdata_05.big", "entry": 4, "byte": 104, "size": 100})"},
        FailureCase{"hostile count",
                    [](const TempFolder& f) {
                      f.Write("zdata_05.big", {'B',  'I',  'G', 'F', 0, 0,  0, 20, 0x7F, 0xFF,
                                               0xFF, 0xFF, 0,   0,   0, 16, 0, 0,  0,    0});
                    },
                    "archive_entry_count_over_limit",
                    R"({"archive": "FOLDER/zdata_05.big", "count": 2147483647,
                        "limit": 16777216})"},
        FailureCase{"count too large for any archive",
                    [](const TempFolder& f) {
                      f.Write("zdata_98.big", testing::WithCount(SampleArchive(2), 0x80000005));
                    },
                    "archive_entry_count_too_large",
                    R"({"archive": "FOLDER/zdata_98.big", "count": 2147483653})"},
        FailureCase{"count too large for the file",
                    [](const TempFolder& f) {
                      f.Write("zdata_05.big", testing::WithCount(SampleArchive(5), 1000));
                    },
                    "archive_entry_count_beyond_file",
                    R"({"archive": "FOLDER/zdata_05.big", "count": 1000, "needed": 9016,
                        "size": 546})"},
        FailureCase{"data offset past the end",
                    [](const TempFolder& f) {
                      f.Write("zdata_05.big", ArchiveBuilder().AddRaw("a", 99999, 8).Build());
                    },
                    "entry_data_past_end",
                    R"({"archive": "FOLDER/zdata_05.big", "entry": 1, "byte": 99999,
                        "size": 26})"},
        FailureCase{"data offset beyond the numbers' limit",
                    [](const TempFolder& f) {
                      f.Write("zdata_05.big", ArchiveBuilder().AddRaw("a", 0xFFFFFFFF, 1).Build());
                    },
                    "entry_offset_too_large",
                    R"({"archive": "FOLDER/zdata_05.big", "entry": 1, "byte": 16,
                        "value": 4294967295})"},
        FailureCase{"read-only .bh", [](const TempFolder& f) { f.MakeReadOnly("zdata_01.bh"); },
                    "index_file_mode_read_only", R"({"file": "FOLDER/zdata_01.bh"})"},
        FailureCase{"index file that is a folder",
                    [](const TempFolder& f) {
                      f.Write("zdata_09.big", SampleArchive(9));
                      std::filesystem::create_directory(f / "zdata_09.bh");
                    },
                    "index_file_not_a_file", R"({"file": "FOLDER/zdata_09.bh"})"},
        FailureCase{"dangling link at an archive's name",
                    [](const TempFolder& f) {
                      std::filesystem::create_symlink("/media/usb/zdata_03.big",
                                                      f / "zdata_03.big");
                    },
                    "archive_link_dangling", R"({"archive": "FOLDER/zdata_03.big"})"},
        FailureCase{"FIFO at an archive's name",
                    [](const TempFolder& f) { ::mkfifo((f / "zdata_03.big").c_str(), 0644); },
                    "archive_not_a_file", R"({"archive": "FOLDER/zdata_03.big"})"},
        FailureCase{"link loop at an archive's name",
                    [](const TempFolder& f) {
                      std::filesystem::create_symlink(f / "zdata_03.big", f / "zdata_03.big");
                    },
                    "cannot_examine",
                    R"({"archive": "FOLDER/zdata_03.big", "system_error": )" +
                        std::to_string(ELOOP) + R"(, "reason": ")" + std::strerror(ELOOP) +
                        R"("})"},
        FailureCase{"more entries than fifa.fat can index", ElevenHugeArchives, "table_too_large",
                    R"({"count": 184549376, "limit": 2147483647, "size": 2214594124})"},
        FailureCase{"folder with no archive and no fifa.fat",
                    [](const TempFolder& f) { std::filesystem::create_directory(f / "empty"); },
                    "not_a_data_folder", R"({"folder": "FOLDER/empty"})", "FOLDER/empty"},
        FailureCase{"folder that is not there", [](const TempFolder&) {}, "no_such_folder",
                    R"({"folder": "FOLDER/absent"})", "FOLDER/absent"},
        FailureCase{"folder argument that names a file", [](const TempFolder&) {},
                    "folder_is_a_file", R"({"folder": "FOLDER/zdata_01.big"})",
                    "FOLDER/zdata_01.big"}),
    CaseName<FailureCase>);

TEST(RunJsonTest, ASecondRunAtOnceSaysWhoHoldsTheFolder) {
  const TempFolder folder;
  folder.Write("zdata_01.big", SampleArchive(1));
  std::unique_ptr<FolderHold> held =
      NewDiskFileSystem()->HoldFolder(folder.path(), HoldKind::kExclusive);
  ASSERT_NE(held, nullptr);
  const ProgramResult result = RunJson(folder.path());
  held.reset();
  EXPECT_EQ(result.status, 2);
  const json document = Document(result);
  EXPECT_EQ(document["error_code"], "folder_held_by_another_run");
  EXPECT_EQ(document["error_fields"], json({{"folder", folder.path().string()}}));
}

// A full disk, made by a file-size limit smaller than fifa.fat with SIGXFSZ
// ignored: the write fails with EFBIG, and the document gives its number.
TEST(RunJsonTest, AFullDiskGivesTheSystemsErrorNumberAndReason) {
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "needs prlimit";
  const TempFolder folder;
  folder.Write("zdata_01.big", SampleArchive(1));
  folder.Write("zdata_02.big", SampleArchive(2));
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  const ProgramResult result = testing::RunCommand(
      "/usr/bin/prlimit", {"--fsize=1500", "--", testing::BigindexExecutable().string(), "--json",
                           folder.path().string()});
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result.status, 2);
  const json document = Document(result);
  EXPECT_EQ(document["error_code"], "cannot_write");
  EXPECT_EQ(document["error_fields"], json({{"file", (folder / "fifa.fat.bigindex-tmp").string()},
                                            {"system_error", EFBIG},
                                            {"reason", std::strerror(EFBIG)}}));
}

// --version --json: which bigindex this is, for a program, as the one line
// of a document whose format every document has.
TEST(RunJsonTest, TheVersionIsADocument) {
  const ProgramResult result = RunBigindex({"--version", "--json"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(testing::SchemaViolations(result.out, "version"), "") << result.out;
  EXPECT_EQ(result.out, R"({"format":1,"command":"version","version":")" +
                            std::string(ProgramVersion()) + "\"}\n");
  EXPECT_EQ(RunBigindex({"--version"}).out, "bigindex " + std::string(ProgramVersion()) + "\n");
}

// A document that cannot be written: a run's index files are new all the
// same, so it keeps status 0 and warns; --check and --list wrote nothing
// else, so for them it is a failure.
TEST(RunJsonTest, ADocumentThatCannotBeWrittenIsARunsWarningAndAReportsFailure) {
  struct Case {
    std::string command;  // the options before the folder
    std::string stdout_to;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"--no-window --json", ">/dev/full", 0,
       "warning: The JSON document cannot be written to the standard output (" +
           std::string(std::strerror(ENOSPC)) +
           "); the exit status still tells how the run ended."},
      {"--no-window --json", ">&-", 0,
       "warning: The JSON document cannot be written to the standard output (" +
           std::string(std::strerror(EBADF)) + "); the exit status still tells how the run ended."},
      {"--check --json", ">/dev/full", 2,
       "Cannot write the report to the standard output: " + std::string(std::strerror(ENOSPC))},
      {"--list --json", ">/dev/full", 2,
       "Cannot write the report to the standard output: " + std::string(std::strerror(ENOSPC))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.stdout_to);
    const TempFolder folder;
    folder.Write("zdata_01.big", SampleArchive(1));
    const ProgramResult result = testing::RunCommand(
        "/bin/sh", {"-c", "exec \"$0\" " + c.command + " \"$1\" " + c.stdout_to,
                    testing::BigindexExecutable().string(), folder.path().string()});
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
}

// Whatever the command line asked for, a program that asked for JSON gets a
// document, the command's own, also when the line cannot be parsed.
TEST(RunJsonTest, AMisusedCommandLineStillGivesTheDocumentAskedFor) {
  struct Case {
    std::vector<std::string> arguments;
    std::string schema;
    std::string code;
    json fields;
  };
  const Case cases[] = {
      {{"--json", "--frobnicate"}, "run", "unknown_option", {{"option", "--frobnicate"}}},
      {{"--json", "a", "b"}, "run", "two_folders", {{"folder", "a"}, {"other_folder", "b"}}},
      {{"--json", ""}, "run", "empty_folder_name", json::object()},
      {{"--check", "--json", "--list"}, "check", "check_with_list", json::object()},
      // The help is for people: a program asks for the version document.
      {{"--help", "--json"}, "run", "help_with_json", json::object()},
      {{"--list", "--json", "--frobnicate"},
       "list",
       "unknown_option",
       {{"option", "--frobnicate"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const ProgramResult result = RunBigindex(c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(testing::SchemaViolations(result.out, c.schema), "") << result.out;
    EXPECT_EQ(testing::MissingFieldsIn(result.out), "") << result.out;
    const json document = json::parse(result.out);
    EXPECT_EQ(document["command"], c.schema);
    EXPECT_EQ(document["error_code"], c.code);
    EXPECT_EQ(document["error_fields"], c.fields);
    // No folder was looked at: a person reads the sentence alone too.
    EXPECT_EQ("bigindex: " + document["error"].get<std::string>() + "\n", result.err);
  }
}

}  // namespace
}  // namespace bigindex
