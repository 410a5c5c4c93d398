// The catalogue of messages against what programs are promised: every code
// in the schemas' source and the README, every field a sentence names a field that
// exists, and the sentences rendered from the fields.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "base/messages.h"
#include "base/texts.h"
#include "support/source_text.h"

namespace bigindex {
namespace {

using Names = std::set<std::string>;

// The definitions that the schemas of every document share.
nlohmann::json SchemaDefinitions() {
  return nlohmann::json::parse(SourceText("schema/documents.json"))["$defs"];
}

Names Enum(const nlohmann::json& values) { return values.get<Names>(); }

Names Codes(MessageKind kind) {
  Names codes;
  for (const MessageCode code : AllMessageCodes()) {
    if (KindOf(code) == kind) codes.insert(std::string(CodeName(code)));
  }
  return codes;
}

// The names of the fields that fields sets.
Names NamesOf(const MessageFields& fields) {
  Names names;
  ForEachField(fields,
               [&](std::string_view name, const auto&) { names.insert(std::string(name)); });
  return names;
}

// A message that sets every field that holds a number.
MessageFields EveryNumber() {
  MessageFields all;
  all.entry = all.byte = all.count = all.value = all.limit = all.needed = all.size = all.missing =
      all.system_error = all.total = 1;
  return all;
}

// Every field's name, from a message that sets them all.
Names FieldNames() {
  MessageFields all = EveryNumber();
  all.archive = all.file = all.folder = all.other_folder = all.option = "x";
  all.name = all.hash = all.state = all.entries = all.names = all.reason = all.seconds = "x";
  all.files = all.unchanged_files = {"x"};
  return NamesOf(all);
}

Names PropertyNames(const nlohmann::json& object) {
  Names names;
  for (const auto& [name, value] : object["properties"].items()) names.insert(name);
  return names;
}

// Lower-case words of letters and digits joined by single underscores.
bool IsSnakeCase(const std::string& name) {
  if (name.empty() || name.front() == '_' || name.back() == '_' ||
      name.find("__") != std::string::npos || !std::islower(static_cast<unsigned char>(name[0])))
    return false;
  return std::ranges::all_of(name, [](char c) {
    return c == '_' || std::islower(static_cast<unsigned char>(c)) ||
           std::isdigit(static_cast<unsigned char>(c));
  });
}

// The names between braces in a sentence.
Names Placeholders(const std::string& sentence) {
  Names names;
  for (size_t open = sentence.find('{'); open != std::string::npos;
       open = sentence.find('{', open + 1)) {
    names.insert(sentence.substr(open + 1, sentence.find('}', open) - open - 1));
  }
  return names;
}

TEST(MessageCatalogueTest, EachCodeIsOneSnakeCaseNameWithAMeaningAndFieldsThatExist) {
  const Names fields = FieldNames();
  Names seen;
  for (const MessageCode code : AllMessageCodes()) {
    const std::string name(CodeName(code));
    EXPECT_TRUE(IsSnakeCase(name)) << name;
    EXPECT_TRUE(seen.insert(name).second) << name << " twice";
    EXPECT_FALSE(Meaning(code).empty()) << name;
    for (std::string placeholder : Placeholders(std::string(English(code)))) {
      if (placeholder.starts_with(kQuotedFieldPrefix))
        placeholder.erase(0, kQuotedFieldPrefix.size());
      if (placeholder == kPathField || placeholder == kCauseField ||
          placeholder == kOtherCausesField || placeholder == kBugAddressName)
        continue;
      EXPECT_TRUE(fields.contains(placeholder)) << name << " names {" << placeholder << "}";
    }
  }
}

// A message without a field its sentence names is a fault of the place that
// made it, which MissingFields tells; the sentence still shows no braces.
TEST(MessageCatalogueTest, AFieldMissingIsToldAndWrittenInWords) {
  for (const MessageCode code : AllMessageCodes()) {
    const std::string name(CodeName(code));
    const std::vector<std::string> missing = MissingFields({code, {}});
    Names wanted = Placeholders(std::string(English(code)));
    wanted.erase(std::string(kBugAddressName));  // a fact of the program's, never missing
    EXPECT_EQ(Names(missing.begin(), missing.end()), wanted) << name;
    EXPECT_EQ(Render({code, {}}).find('{'), std::string::npos) << name;
  }
  const Message lacking_cause{MessageCode::old_copy_left, {}, {{MessageCode::cannot_remove, {}}}};
  EXPECT_EQ(MissingFields(lacking_cause), (std::vector<std::string>{"file", "reason"}));
  EXPECT_EQ(Render({MessageCode::two_folders, {.folder = "a"}}),
            "Only one folder may be given, but a and other folder were; if that is one folder "
            "whose name has spaces, put quotes around it: \"a other folder\".");
}

// "1 bytes", "1 entries": a count before a plural noun is wrong once in
// English and needs plural forms elsewhere, so counts come after a colon.
TEST(MessageCatalogueTest, NoCountComesBeforeAPluralNoun) {
  Names numbers = NamesOf(EveryNumber());
  // Places ("entry 7", "byte 39") and the system's number, never counts.
  for (const char* label : {"entry", "byte", "system_error"}) numbers.erase(label);
  std::vector<std::pair<std::string, std::string>> sentences;
  for (const MessageCode code : AllMessageCodes())
    sentences.emplace_back(CodeName(code), English(code));
  for (const TextCode code : AllTextCodes()) sentences.emplace_back(CodeName(code), English(code));
  for (const auto& [name, sentence] : sentences) {
    for (const std::string& number : numbers) {
      const std::string placeholder = "{" + number + "} ";
      for (size_t at = sentence.find(placeholder); at != std::string::npos;
           at = sentence.find(placeholder, at + 1)) {
        const size_t word = at + placeholder.size();
        size_t end = word;
        while (end < sentence.size() && std::isalpha(static_cast<unsigned char>(sentence[end])))
          ++end;
        EXPECT_FALSE(end > word && sentence[end - 1] == 's')
            << name << ": " << sentence.substr(at, end - at);
      }
    }
  }
}

TEST(MessageCatalogueTest, TheSchemasListEveryCodeAndEveryField) {
  const nlohmann::json definitions = SchemaDefinitions();
  Names fields = FieldNames();
  fields.insert("causes");
  EXPECT_EQ(Enum(definitions["error_code"]["codes"]), Codes(MessageKind::kError));
  EXPECT_EQ(Enum(definitions["warning_code"]["codes"]), Codes(MessageKind::kWarning));
  EXPECT_EQ(PropertyNames(definitions["fields"]), fields);
  // A warning is its fields, its code and its sentence.
  EXPECT_EQ(definitions["warning"]["$ref"], "#/$defs/fields");
  EXPECT_EQ(PropertyNames(definitions["warning"]), (Names{"code", "text"}));
  // Both warnings of an archive cut short are one kind of note; a folder at
  // an archive's name is a run's warning and --check's note.
  Names note_kinds = Codes(MessageKind::kNote);
  note_kinds.insert({"archive_cut_short", "folder_at_archive_name"});
  EXPECT_EQ(Enum(definitions["note_kind"]["codes"]), note_kinds);
}

TEST(MessageCatalogueTest, TheReadmeGivesEveryCodeItsMeaning) {
  const std::string readme = SourceText("README.md");
  for (const MessageCode code : AllMessageCodes()) {
    if (KindOf(code) == MessageKind::kPhrase) continue;  // no code a program sees
    const std::string line =
        "- `" + std::string(CodeName(code)) + "`: " + std::string(Meaning(code));
    EXPECT_NE(readme.find(line), std::string::npos) << line;
  }
}

// The README's table of fields: for each field, the codes that carry it,
// one row a field ("| `archive` | what it holds | `code`, `code`* |"). A code
// marked * names its path under archive, file or folder as the case is.
std::map<std::string, Names> ReadmeFieldTable() {
  const std::string readme = SourceText("README.md");
  const size_t table = readme.find("\n### Fields\n");
  std::map<std::string, Names> carried;
  std::istringstream lines(readme.substr(table, readme.find("\n#", table + 1) - table));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("| `")) continue;
    const std::string field = line.substr(3, line.find('`', 3) - 3);
    const std::string codes = line.substr(line.rfind(" | ") + 3);
    for (size_t at = codes.find('`'); at != std::string::npos; at = codes.find('`', at + 1)) {
      const size_t end = codes.find('`', at + 1);
      const bool any_path = codes.compare(end + 1, 1, "*") == 0;
      carried[field].insert(codes.substr(at + 1, end - at - 1) + (any_path ? "*" : ""));
      at = end;
    }
  }
  return carried;
}

// Each field a code's sentence names is in the README's table under that
// code, so that a manager's author reads there what every code carries.
TEST(MessageCatalogueTest, TheReadmeListsEveryFieldOfEveryCode) {
  const std::map<std::string, Names> carried = ReadmeFieldTable();
  const auto listed = [&](const std::string& field, const std::string& code) {
    const auto row = carried.find(field);
    return row != carried.end() && row->second.contains(code);
  };
  for (const MessageCode code : AllMessageCodes()) {
    const MessageKind kind = KindOf(code);
    if (kind == MessageKind::kNote || kind == MessageKind::kPhrase) continue;  // their own members
    const std::string name(CodeName(code));
    for (std::string placeholder : Placeholders(std::string(English(code)))) {
      if (placeholder.starts_with(kQuotedFieldPrefix))
        placeholder.erase(0, kQuotedFieldPrefix.size());
      if (placeholder == kBugAddressName) continue;  // the program's, in no document
      if (placeholder == kPathField) {
        for (const char* field : {"archive", "file", "folder"})
          EXPECT_TRUE(listed(field, name + "*")) << name << " under " << field << "*";
        continue;
      }
      if (placeholder == kCauseField || placeholder == kOtherCausesField) placeholder = "causes";
      EXPECT_TRUE(listed(placeholder, name)) << name << " under " << placeholder;
    }
  }
}

TEST(MessageCatalogueTest, SentencesAreRenderedFromTheFields) {
  struct Case {
    Message message;
    std::string sentence;
  };
  const Case cases[] = {
      {{MessageCode::entry_offset_too_large,
        {.archive = "/d/zdata_05.big", .entry = 7, .byte = 72, .value = 4294967295}},
       "/d/zdata_05.big is damaged, or is not an archive of the game: reinstall the mod that "
       "brought it, or remove that mod. (Entry 7's data offset 4294967295, at byte 72, is more "
       "than 2147483647.)"},
      {{MessageCode::archive_entry_count_beyond_file,
        {.archive = "a.big", .count = 9, .needed = 97, .size = 20}},
       "a.big is damaged, or is not an archive of the game: reinstall the mod that brought it, or "
       "remove that mod. (Its entry count, 9, needs more bytes than the file has: at least 97, "
       "where the file has 20.)"},
      {{MessageCode::virtual_store_copies,
        {.folder = "C:\\VS", .files = {"zdata_01.bh", "fifa.fat"}}},
       "Copies of this folder's files lie in C:\\VS: zdata_01.bh, fifa.fat; the game may read "
       "these copies instead of the data folder's own files. Delete them to end it; if an archive "
       "among them is one you want, move that archive into the data folder first, then run "
       "bigindex again."},
      {{MessageCode::cannot_write,
        {.file = "/d/fifa.fat", .system_error = 27, .reason = "Too big"}},
       "Cannot write /d/fifa.fat: Too big; if the disk is full, free some space, then run bigindex "
       "again."},
      // A code any path may meet names whichever of archive, file and folder is set.
      {{MessageCode::cannot_open, {.archive = "/d/zdata_01.big", .reason = "No"}},
       "Cannot open /d/zdata_01.big: No."},
      {{MessageCode::cannot_examine, {.folder = "/d", .reason = "No"}}, "Cannot examine /d: No."},
  };
  for (const Case& c : cases) EXPECT_EQ(Render(c.message), c.sentence);
}

}  // namespace
}  // namespace bigindex
