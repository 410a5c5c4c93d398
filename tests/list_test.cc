// --list and the check's notes on names, from the real executable on real
// folders: the exact lines, the JSON documents parsed back, and the folder
// left as it was.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/version.h"
#include "support/archive_builder.h"
#include "support/byte_edits.h"
#include "support/case_name.h"
#include "support/json_schema.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace bigindex {
namespace {

using nlohmann::json;
using testing::ArchiveBuilder;
using testing::CaseName;
using testing::CompressedData;
using testing::ProgramResult;
using testing::Resized;
using testing::RunBigindex;
using testing::SampleArchive;
using testing::Snapshot;
using testing::TempFolder;

// Fills n bytes with one fixed value, so an uncompressed entry built from it is listed with size
// and fat_size both n, as Bytes(10) gives 10 and 10 in the first case.
std::vector<uint8_t> Bytes(size_t n) { return std::vector<uint8_t>(n, 0x55); }

// The lines of text that begin with "note: ".
std::string Notes(const std::string& text) {
  // Keeps each matching line whole, newline included, in the order met, so the result compares as
  // one string with ListCase::notes; output with no notes gives an empty string, which is what
  // cases without clashes expect.
  std::string notes;
  size_t start = 0;
  while (start < text.size()) {
    // One past the newline, so the substring taken below includes the '\n' and the next scan
    // starts on the following line.
    const size_t end = text.find('\n', start) + 1;
    // compare checks at most six characters from start, so a line shorter than the prefix just
    // fails to match.
    if (text.compare(start, 6, "note: ") == 0) notes += text.substr(start, end - start);
    start = end;
  }
  return notes;
}

// The eight tab-separated columns that --list prints first; each case's list text is appended to
// this for the comparison, and Fields drops this line when splitting.
const std::string kHeader = "archive\tentry\tname\toffset\tsize\tcompressed\tfat_size\thash\n";

// A folder, what --list prints for it after the header, and the notes that
// --check adds once its index files are up to date.
struct ListCase {
  // Label that PrintTo writes when gtest shows this parameter in a failure.
  const char* what;
  // Writes the case's archives into the empty folder before the test's first run.
  std::function<void(const TempFolder&)> prepare;
  // Exact stdout of --list after the header: one tab-separated line per entry, entries numbered
  // from 1 within each archive.
  std::string list;
  // Exact "note: " lines of --check; empty when no name or hash is shared.
  std::string notes;
};

// gtest calls this overload to print a ListCase, so a failure names the case by its label.
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.what; }

class ListTest : public ::testing::TestWithParam<ListCase> {};

// The snapshot is taken only after the first run, because that run writes the index files; --list
// and --check must then change nothing.
TEST_P(ListTest, ListsEntriesAndNotesClashesChangingNothing) {
  const TempFolder folder;
  GetParam().prepare(folder);
  // ASSERT so a failed run ends the test, since --check's status 0 below expects every index file
  // to be up to date.
  ASSERT_EQ(testing::RunBigindexIn(folder.path()).status, 0);
  const testing::FolderSnapshot before = Snapshot(folder.path());

  const ProgramResult list = RunBigindex({"--list", folder.path().string()});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.err, "");
  EXPECT_EQ(list.out, kHeader + GetParam().list);

  const ProgramResult check = RunBigindex({"--check", folder.path().string()});
  EXPECT_EQ(check.status, 0) << check.err;  // notes leave the status alone
  EXPECT_EQ(Notes(check.out), GetParam().notes);
  // Both commands must leave every file as the first run left it.
  EXPECT_EQ(Snapshot(folder.path()), before);
}

// data/kits/kitBA.fsh, kitAb.fsh and kitC .fsh share the hash 0xB2F0C56F:
// their two differing bytes add up to 66 x 33 + 65 = 65 x 33 + 98 = 67 x 33
// + 32, and the hash multiplies by 33 per byte.
INSTANTIATE_TEST_SUITE_P(
    EndToEndTest, ListTest,
    ::testing::Values(
        ListCase{
            "names in more than one archive",
            [](const TempFolder& f) {
              // data/kit.fsh appears once here and twice in zdata_40.big, so one note lists all
              // three entries, by archive and then entry; its hash 0x76294C82 is the same on every
              // line whatever the entry's size.
              f.Write(
                  "zdata_03.big",
                  ArchiveBuilder().Add("data/kit.fsh", Bytes(10)).Add("fe/a", Bytes(2)).Build());
              // Offsets run on by the previous entry's size: 71 + 3 = 74 and 74 + 4 = 78.
              f.Write("zdata_40.big", ArchiveBuilder()
                                          .Add("data/kit.fsh", Bytes(3))
                                          .Add("fe/a", Bytes(4))
                                          .Add("data/kit.fsh", Bytes(5))
                                          .Build());
            },
            "zdata_03.big\t1\tdata/kit.fsh\t50\t10\tno\t10\t0x76294C82\n"
            "zdata_03.big\t2\tfe/a\t60\t2\tno\t2\t0xE04533BD\n"
            "zdata_40.big\t1\tdata/kit.fsh\t71\t3\tno\t3\t0x76294C82\n"
            "zdata_40.big\t2\tfe/a\t74\t4\tno\t4\t0xE04533BD\n"
            "zdata_40.big\t3\tdata/kit.fsh\t78\t5\tno\t5\t0x76294C82\n",
            "note: data/kit.fsh: zdata_03.big entry 1, zdata_40.big entry 1, zdata_40.big "
            "entry 3\n"
            "note: fe/a: zdata_03.big entry 2, zdata_40.big entry 2\n"},
        ListCase{"distinct names with one hash",
                 [](const TempFolder& f) {
                   // Two of the names sharing a hash sit here and the third in two other archives;
                   // only kitAb.fsh, repeated across archives, gets a shared-name note, while the
                   // hash note groups all three names in the order first met (kitBA, kitC ,
                   // kitAb), not sorted, each with its own entries.
                   f.Write("zdata_05.big", ArchiveBuilder()
                                               .Add("data/kits/kitBA.fsh", Bytes(6))
                                               .Add("data/kits/kitC .fsh", Bytes(7))
                                               .Build());
                   // Same name as in zdata_20.big but another size, so the shared-name note
                   // depends on the name alone.
                   f.Write("zdata_12.big",
                           ArchiveBuilder().Add("data/kits/kitAb.fsh", Bytes(8)).Build());
                   f.Write("zdata_20.big",
                           ArchiveBuilder().Add("data/kits/kitAb.fsh", Bytes(9)).Build());
                 },
                 "zdata_05.big\t1\tdata/kits/kitBA.fsh\t72\t6\tno\t6\t0xB2F0C56F\n"
                 "zdata_05.big\t2\tdata/kits/kitC .fsh\t78\t7\tno\t7\t0xB2F0C56F\n"
                 "zdata_12.big\t1\tdata/kits/kitAb.fsh\t44\t8\tno\t8\t0xB2F0C56F\n"
                 "zdata_20.big\t1\tdata/kits/kitAb.fsh\t44\t9\tno\t9\t0xB2F0C56F\n",
                 "note: data/kits/kitAb.fsh: zdata_12.big entry 1, zdata_20.big entry 1\n"
                 "note: name hash 0xB2F0C56F: data/kits/kitBA.fsh (zdata_05.big entry 1), "
                 "data/kits/kitC .fsh (zdata_05.big entry 2) and data/kits/kitAb.fsh "
                 "(zdata_12.big entry 1, zdata_20.big entry 1)\n"},
        ListCase{"non-ASCII and control bytes in names",
                 [](const TempFolder& f) {
                   // The expected lines show how names are written: a byte with a character prints
                   // as that character (\xE9 as é), while 0x81, control bytes and 0x7F become \x
                   // escapes, tab, newline and carriage return become \t, \n and \r, and a
                   // backslash is doubled so escapes stay unambiguous; the empty name leaves an
                   // empty field between two tabs. All seven names differ, so --check gives no
                   // notes.
                   f.Write("zdata_07.big", ArchiveBuilder()
                                               .Add("caf\xE9/\xC0 la carte.txt", Bytes(2))
                                               .Add("\x80\x81\x9F\xA0\xFF", Bytes(2))
                                               .Add("tab\there", Bytes(2))
                                               .Add("line\nbreak\r", Bytes(2))
                                               .Add("back\\slash", Bytes(2))
                                               .Add("\x01\x1F\x7F", Bytes(2))
                                               .Add("", Bytes(2))
                                               .Build());
                 },
                 "zdata_07.big\t1\tcafé/À la carte.txt\t135\t2\tno\t2\t0x3A5CEDEE\n"
                 "zdata_07.big\t2\t€\\x81Ÿ\u00A0ÿ\t137\t2\tno\t2\t0x27CB1121\n"
                 "zdata_07.big\t3\ttab\\there\t139\t2\tno\t2\t0x60F11086\n"
                 "zdata_07.big\t4\tline\\nbreak\\r\t141\t2\tno\t2\t0x99FECC66\n"
                 "zdata_07.big\t5\tback\\\\slash\t143\t2\tno\t2\t0x6B230C6A\n"
                 "zdata_07.big\t6\t\\x01\\x1F\\x7F\t145\t2\tno\t2\t0x5426AE01\n"
                 "zdata_07.big\t7\t\t147\t2\tno\t2\t0x0047B8A2\n",
                 ""},
        ListCase{
            "skip-list and fixed-size names",
            [](const TempFolder& f) {
              // Each CompressedData(n, 10) takes 10 bytes; the columns show names changing what is
              // reported: setplays.big and script.bin are listed uncompressed with fat_size 10,
              // data/setplays.big compressed with its first argument 7, and m316_kit.fsh and
              // m228_face.fsh get fixed fat sizes (25952, 75920) whatever their argument, while
              // M316_kit.fsh and m228__morph1.fsh, differing by case or an extra underscore, keep
              // theirs. Plain entries and the zero-length "empty" have fat_size equal to size.
              f.Write("zdata_01.big", ArchiveBuilder()
                                          .Add("setplays.big", CompressedData(5, 10))
                                          .Add("script.bin", CompressedData(6, 10))
                                          .Add("data/setplays.big", CompressedData(7, 10))
                                          .Add("m316_kit.fsh", CompressedData(0x123456, 10))
                                          .Add("m316_plain.fsh", Bytes(11))
                                          .Add("m228__morph1.fsh", CompressedData(77, 10))
                                          .Add("m228_face.fsh", CompressedData(78, 10))
                                          .Add("M316_kit.fsh", CompressedData(79, 10))
                                          .Add("e:/FIFA/pc/obj/compressed/bescene.cs", Bytes(3))
                                          .Add("e:/FIFA/pc/obj/compressed/fescene.cs", Bytes(3))
                                          .Add("empty", {})
                                          .Build());
            },
            "zdata_01.big\t1\tsetplays.big\t298\t10\tno\t10\t0x7187B537\n"
            "zdata_01.big\t2\tscript.bin\t308\t10\tno\t10\t0x4AA7885E\n"
            "zdata_01.big\t3\tdata/setplays.big\t318\t10\tyes\t7\t0x3B9C9660\n"
            "zdata_01.big\t4\tm316_kit.fsh\t328\t10\tyes\t25952\t0xB7113A3F\n"
            "zdata_01.big\t5\tm316_plain.fsh\t338\t11\tno\t11\t0x7485AA8B\n"
            "zdata_01.big\t6\tm228__morph1.fsh\t349\t10\tyes\t77\t0x1908E64F\n"
            "zdata_01.big\t7\tm228_face.fsh\t359\t10\tyes\t75920\t0x3CBAD548\n"
            "zdata_01.big\t8\tM316_kit.fsh\t369\t10\tyes\t79\t0xCB300A1F\n"
            "zdata_01.big\t9\te:/FIFA/pc/obj/compressed/bescene.cs\t379\t3\tno\t3\t0xB775AF04\n"
            "zdata_01.big\t10\te:/FIFA/pc/obj/compressed/fescene.cs\t382\t3\tno\t3\t0xCCE88408\n"
            "zdata_01.big\t11\tempty\t385\t0\tno\t0\t0xE74B4BD1\n",
            ""}),
    CaseName<ListCase>);

// The fields of the lines of --list after its header, one vector a line.
std::vector<std::vector<std::string>> Fields(const std::string& list) {
  // The first line read is the header and is dropped; each later line becomes one vector of cells.
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(list);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    // getline with a tab delimiter keeps empty cells between tabs, so an empty name still yields
    // "" at index 2 and the later columns keep their positions.
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    lines.push_back(fields);
  }
  return lines;
}

TEST(EndToEndTest, ListAsJsonHoldsWhatTheLinesSay) {
  const TempFolder folder;
  // A tab in one name and a byte without a character in the other make their text fields escaped,
  // which the loop below must allow for; the second entry's fat_size 1193046 is 0x123456, its
  // first argument, since its name gets no fixed size.
  folder.Write("zdata_03.big", ArchiveBuilder()
                                   .Add("tab\there", Bytes(2))
                                   .Add("\x81\xE9", CompressedData(0x123456, 10))
                                   .Build());
  // A second archive, so the walk below crosses from one archive's entries to the next.
  folder.Write("zdata_12.big", SampleArchive(12));
  const testing::FolderSnapshot before = Snapshot(folder.path());

  const ProgramResult result = RunBigindex({"--list", "--json", folder.path().string()});
  ASSERT_EQ(result.status, 0) << result.err;
  // The document must meet the list schema before its values are read.
  EXPECT_EQ(testing::SchemaViolations(result.out, "list"), "") << result.out;
  const json document = json::parse(result.out);
  EXPECT_EQ(document["format"], 1);
  EXPECT_EQ(document["command"], "list");
  EXPECT_EQ(document["version"], ProgramVersion());
  EXPECT_FALSE(document.contains("error"));
  ASSERT_EQ(document["archives"].size(), 2u);
  // Offsets 44 and 46 differ by the first entry's size 2; the JSON name holds the raw characters,
  // a real tab and U+0081, where the text line has escapes.
  EXPECT_EQ(document["archives"][0], json::parse(R"({"archive": "zdata_03.big", "entries": [
      {"entry": 1, "name": "tab\there", "offset": 44, "size": 2, "compressed": false,
       "fat_size": 2, "hash": "0x60F11086"},
      {"entry": 2, "name": "\u0081é", "offset": 46, "size": 10, "compressed": true,
       "fat_size": 1193046, "hash": "0x311AABEC"}]})"));

  // Every entry as its line gives it.
  const auto lines = Fields(RunBigindex({"--list", folder.path().string()}).out);
  // Advanced once per JSON entry, so both outputs must give the same entries in the same order.
  size_t line = 0;
  for (const json& archive : document["archives"]) {
    for (const json& entry : archive["entries"]) {
      // More JSON entries than text lines would otherwise index past the vector.
      ASSERT_LT(line, lines.size());
      const std::vector<std::string>& fields = lines[line++];
      EXPECT_EQ(fields[0], archive["archive"]);
      EXPECT_EQ(fields[1], std::to_string(int(entry["entry"])));
      // A field holding a backslash is escaped in the text and cannot equal the raw JSON name, so
      // only names without one are compared.
      if (fields[2].find('\\') == std::string::npos) {
        EXPECT_EQ(fields[2], entry["name"]);
      }
      EXPECT_EQ(fields[3], std::to_string(int(entry["offset"])));
      EXPECT_EQ(fields[4], std::to_string(int(entry["size"])));
      // The text column spells the JSON boolean as yes or no.
      EXPECT_EQ(fields[5], entry["compressed"] ? "yes" : "no");
      EXPECT_EQ(fields[6], std::to_string(int(entry["fat_size"])));
      EXPECT_EQ(fields[7], entry["hash"]);
    }
  }
  // No text line may be left over once the JSON entries run out.
  EXPECT_EQ(line, lines.size());
  EXPECT_EQ(Snapshot(folder.path()), before);
}

TEST(EndToEndTest, CheckAsJsonGivesStatesBytesFieldsAndNotes) {
  const TempFolder folder;
  folder.Write("zdata_03.big", SampleArchive(3));
  folder.Write("zdata_12.big", SampleArchive(12));
  folder.Write("zdata_20.big", ArchiveBuilder()
                                   .Add("data/kits/kitBA.fsh", Bytes(2))
                                   .Add("m316_kit.fsh", Bytes(2))
                                   .Add("data/kits/kitAb.fsh", Bytes(2))
                                   .Build());
  // The first run writes up-to-date index files; the three edits after it make zdata_12.bh and the
  // .fat file stale, zdata_20.bh missing, and add an index file whose archive is absent.
  ASSERT_EQ(testing::RunBigindexIn(folder.path()).status, 0);
  // The second argument makes entry 1's size 301 where the run recorded 300, as "300 on disk, 301
  // expected" shows; that field sits at byte 23 of zdata_12.bh and byte 1676 of the .fat file.
  folder.Write("zdata_12.big", SampleArchive(12, 301));
  std::filesystem::remove(folder / "zdata_20.bh");
  folder.Write("zdata_50.bh", {1, 2, 3});

  const ProgramResult result = RunBigindex({"--check", "--json", folder.path().string()});
  // Status 1 when an index file is not up to date, distinct from the 2 of a failure in
  // ListStopsWhereARunWould.
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(testing::SchemaViolations(result.out, "check"), "") << result.out;
  // Compared as one document, so the order of index files and notes is checked too; zdata_20.big's
  // two kit names get a shared_hash note, and m316_kit.fsh, found in all three archives, one
  // shared_name note.
  json expected = json::parse(R"json({
    "format": 1, "command": "check", "version": "VERSION", "up_to_date": false,
    "index_files": [
      {"file": "zdata_03.bh", "state": "up_to_date"},
      {"file": "zdata_12.bh", "state": "stale", "byte": 23, "field": "the size of entry 1",
       "text": "stale at byte 23: the size of entry 1 differs (300 on disk, 301 expected)"
},
      {"file": "zdata_20.bh", "state": "missing"},
      {"file": "fifa.fat", "state": "stale", "byte": 1676,
       "field": "the size of record 6 (zdata_12.big, entry 1)",
       "text": "stale at byte 1676: the size of record 6 (zdata_12.big, entry 1) differs (300 on disk, 301 expected)"}],
    "notes": [
      {"kind": "index_file_without_archive", "file": "zdata_50.bh", "archive": "zdata_50.big"},
      {"kind": "shared_name", "name": "m316_kit.fsh", "entries": [
        {"archive": "zdata_03.big", "entry": 2}, {"archive": "zdata_12.big", "entry": 2},
        {"archive": "zdata_20.big", "entry": 2}]},
      {"kind": "shared_name", "name": "audio/speech/it/goal.rx2", "entries": [
        {"archive": "zdata_03.big", "entry": 3}, {"archive": "zdata_12.big", "entry": 3}]},
      {"kind": "shared_name", "name": "setplays.big", "entries": [
        {"archive": "zdata_03.big", "entry": 4}, {"archive": "zdata_12.big", "entry": 4}]},
      {"kind": "shared_name", "name": "empty", "entries": [
        {"archive": "zdata_03.big", "entry": 5}, {"archive": "zdata_12.big", "entry": 5}]},
      {"kind": "shared_hash", "hash": "0xB2F0C56F", "names": [
        {"name": "data/kits/kitBA.fsh", "entries": [{"archive": "zdata_20.big", "entry": 1}]},
        {"name": "data/kits/kitAb.fsh", "entries": [{"archive": "zdata_20.big", "entry": 3}]}]}]
})json");
  // The placeholder version in the literal is replaced by the program's own before comparing.
  expected["version"] = ProgramVersion();
  EXPECT_EQ(json::parse(result.out), expected);
}

// Names in capitals, as a folder copied from a Windows disk may hold them:
// each document keeps them as the folder spells them, and stays valid.
TEST(EndToEndTest, NamesInCapitalsAsJsonKeepTheirCase) {
  const TempFolder folder;
  folder.Write("ZDATA_02.BIG", SampleArchive(2));
  folder.Write("Zdata_03.Big", SampleArchive(3));
  // One-byte index files under capitalised names; that --check later finds the .FAT file up to
  // date shows the run rewrote it under that spelling.
  folder.Write("Zdata_02.BH", {1});
  folder.Write("FIFA.FAT", {1});
  folder.Write("ZDATA_50.BH", {1});
  // A folder with an archive's name does not stop the run, which still gives status 0, and --check
  // reports it as a note.
  std::filesystem::create_directory(folder / "ZDATA_07.BIG");

  const ProgramResult run = RunBigindex({"--json", folder.path().string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing::SchemaViolations(run.out, "run"), "") << run.out;
  const json ran = json::parse(run.out);
  EXPECT_EQ(ran["archives"][0]["archive"], "ZDATA_02.BIG");
  EXPECT_EQ(ran["archives"][1]["archive"], "Zdata_03.Big");
  EXPECT_EQ(ran["index_files"][0]["file"], "Zdata_02.BH");
  EXPECT_EQ(ran["index_files"][2]["file"], "FIFA.FAT");

  const ProgramResult check = RunBigindex({"--check", "--json", folder.path().string()});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(testing::SchemaViolations(check.out, "check"), "") << check.out;
  const json checked = json::parse(check.out);
  EXPECT_EQ(checked["index_files"][2], json({{"file", "FIFA.FAT"}, {"state", "up_to_date"}}));
  // The index file keeps its capitals, while the archive it lacks is given in lower case.
  EXPECT_EQ(checked["notes"][0], json({{"kind", "index_file_without_archive"},
                                       {"file", "ZDATA_50.BH"},
                                       {"archive", "zdata_50.big"}}));
  EXPECT_EQ(checked["notes"][1],
            json({{"kind", "folder_at_archive_name"}, {"archive", "ZDATA_07.BIG"}}));
  // The third note's second entry names Zdata_03.Big as spelled on disk.
  EXPECT_EQ(checked["notes"][2]["entries"][1], json({{"archive", "Zdata_03.Big"}, {"entry", 2}}));

  const ProgramResult list = RunBigindex({"--list", "--json", folder.path().string()});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(testing::SchemaViolations(list.out, "list"), "") << list.out;
  EXPECT_EQ(json::parse(list.out)["archives"][1]["archive"], "Zdata_03.Big");
}

// A failure that stops a run stops --list with the run's sentence; the
// archives before it are listed, and the JSON document still ends whole.
TEST(EndToEndTest, ListStopsWhereARunWould) {
  const TempFolder folder;
  // A sound archive first, so the output shows what --list gets through before it stops.
  folder.Write("zdata_03.big", ArchiveBuilder().Add("a", Bytes(2)).Build());
  // Cut to 100 bytes, so entry 4's record, at byte 105 by the error fields below, lies past the
  // end of the file.
  folder.Write("zdata_12.big", Resized(SampleArchive(12), 100));
  const testing::FolderSnapshot before = Snapshot(folder.path());
  const ProgramResult run = testing::RunBigindexIn(folder.path());
  // Status 2 marks a run that stops; stderr begins with "bigindex: " and ends with the closing
  // words, with the sentence between them.
  ASSERT_EQ(run.status, 2);
  ASSERT_EQ(run.err.rfind("bigindex: ", 0), 0u) << run.err;
  // The sentence alone, without what a person reads after it.
  const std::string shown_after = " Nothing was changed.\n";
  ASSERT_TRUE(run.err.ends_with(shown_after)) << run.err;
  // 10 is the length of "bigindex: ".
  const std::string sentence = run.err.substr(10, run.err.size() - 10 - shown_after.size());

  const ProgramResult list = RunBigindex({"--list", folder.path().string()});
  EXPECT_EQ(list.status, 2);
  // --list stops with the run's exact stderr, after listing zdata_03.big's single entry.
  EXPECT_EQ(list.err, run.err);
  EXPECT_EQ(list.out, kHeader + "zdata_03.big\t1\ta\t26\t2\tno\t2\t0x093ED963\n");

  const ProgramResult list_json = RunBigindex({"--list", "--json", folder.path().string()});
  EXPECT_EQ(list_json.status, 2);
  EXPECT_EQ(list_json.err, run.err);
  EXPECT_EQ(testing::SchemaViolations(list_json.out, "list"), "") << list_json.out;
  const json listed = json::parse(list_json.out);
  // The JSON error holds the bare sentence without stderr's prefix and closing words, and only the
  // archives before the failure are listed.
  EXPECT_EQ(listed["error"], sentence);
  ASSERT_EQ(listed["archives"].size(), 1u);
  EXPECT_EQ(listed["archives"][0]["archive"], "zdata_03.big");

  const ProgramResult check_json = RunBigindex({"--check", "--json", folder.path().string()});
  EXPECT_EQ(check_json.status, 2);
  EXPECT_EQ(check_json.err, run.err);
  EXPECT_EQ(testing::SchemaViolations(check_json.out, "check"), "") << check_json.out;
  // On failure --check's document holds only its header fields and the error, with no index_files
  // or notes, and carries the same error_fields as --list.
  EXPECT_EQ(json::parse(check_json.out), (json{{"format", 1},
                                               {"command", "check"},
                                               {"version", ProgramVersion()},
                                               {"error", sentence},
                                               {"error_code", "entry_record_past_end"},
                                               {"error_fields", listed["error_fields"]}}));
  // The archive's path as the system writes it: this test runs under Wine too.
  const json& fields = listed["error_fields"];
  // Only the file name is fixed; the rest of the path is in the system's own form.
  EXPECT_TRUE(fields["archive"].get<std::string>().ends_with("zdata_12.big")) << fields;
  EXPECT_EQ(fields,
            (json{{"archive", fields["archive"]}, {"entry", 4}, {"byte", 105}, {"size", 100}}));
  // The failing commands also leave the folder untouched.
  EXPECT_EQ(Snapshot(folder.path()), before);
}

}  // namespace
}  // namespace bigindex
