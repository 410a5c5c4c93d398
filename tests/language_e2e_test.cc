// The player's language on the real executable: what a player meets (the
// failures, a warning, the help, the completion) in each way a system names
// a language, and the reports for programs, which no language changes. The
// mingw build's ctest runs this suite on bigindex.exe under Wine too
// (BIGINDEX_EXE then the script that runs it there), which takes the
// Windows language from the Unix locale.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "catalogue/slot_names.h"
#include "support/archive_builder.h"
#include "support/byte_edits.h"
#include "support/case_name.h"
#include "support/run_program.h"
#include "support/scoped.h"
#include "support/temp_folder.h"
#include "support/test_locales.h"

namespace bigindex {
namespace {

using testing::ProgramResult;
using testing::RunBigindex;
using testing::SampleArchive;
using testing::ScopedVariable;
using testing::Snapshot;
using testing::TempFolder;

using Path = std::filesystem::path;

bool UnderWine() { return std::getenv("BIGINDEX_WINDOWS_EXE") != nullptr; }

enum class Speaks { kItalian, kEnglish };

// One way a system names the player's language: the variables that gettext
// reads, in its order, and what bigindex must then speak.
struct Setting {
  const char* what;
  std::optional<std::string> language = {};
  std::optional<std::string> lc_all = {};
  std::optional<std::string> lc_messages = {};
  std::optional<std::string> lang = {};
  Speaks speaks;
  char decimal_separator;  // of the locale, for the seconds
  bool needs_locales;      // Italian or German, which this machine need not have
};

void PrintTo(const Setting& s, std::ostream* out) { *out << s.what; }

const Setting kItalian = {.what = "Italian",
                          .lang = "it_IT.UTF-8",
                          .speaks = Speaks::kItalian,
                          .decimal_separator = ',',
                          .needs_locales = true};
const Setting kEnglish = {.what = "English",
                          .lang = "en_US.UTF-8",
                          .speaks = Speaks::kEnglish,
                          .decimal_separator = '.',
                          .needs_locales = false};

const Setting kSettings[] = {
    kItalian,
    kEnglish,
    {.what = "German",
     .lang = "de_DE.UTF-8",
     .speaks = Speaks::kEnglish,
     .decimal_separator = ',',
     .needs_locales = true},
    // Windows has no LANGUAGE: Wine gives bigindex.exe the UI language of the
    // locale alone, German here, which has no catalogue.
    {.what = "German then Italian",
     .language = "de:it",
     .lang = "de_DE.UTF-8",
     .speaks = UnderWine() ? Speaks::kEnglish : Speaks::kItalian,
     .decimal_separator = ',',
     .needs_locales = true},
    // The messages' category decides the language; the numbers follow LANG.
    {.what = "Italian messages in Germany",
     .lc_messages = "it_IT.UTF-8",
     .lang = "de_DE.UTF-8",
     .speaks = Speaks::kItalian,
     .decimal_separator = ',',
     .needs_locales = true},
    {.what = "C over Italian",
     .lc_all = "C",
     .lang = "it_IT.UTF-8",
     .speaks = Speaks::kEnglish,
     .decimal_separator = '.',
     .needs_locales = false},
};

// The setting's variables, and LOCPATH for the test locales, for the
// programs this process starts while the object lives. A setting whose
// locales this machine cannot compile skips the test.
class InLanguage {
 public:
  explicit InLanguage(const Setting& setting)
      : locales_(testing::CompiledTestLocales()),
        locpath_("LOCPATH",
                 locales_.folder.empty() ? std::nullopt : std::optional(locales_.folder.string())),
        language_("LANGUAGE", setting.language),
        lc_all_("LC_ALL", setting.lc_all),
        lc_messages_("LC_MESSAGES", setting.lc_messages),
        lang_("LANG", setting.lang) {}

  // Why the setting cannot be had here, or "".
  std::string WhyNot(const Setting& setting) const {
    return setting.needs_locales ? locales_.why_not : "";
  }

 private:
  const testing::TestLocales& locales_;
  ScopedVariable locpath_;
  ScopedVariable language_;
  ScopedVariable lc_all_;
  ScopedVariable lc_messages_;
  ScopedVariable lang_;
};

void ExpectPhrases(const std::string& text, const std::vector<std::string>& present,
                   const std::vector<std::string>& absent) {
  for (const std::string& phrase : present)
    EXPECT_NE(text.find(phrase), std::string::npos) << "no \"" << phrase << "\" in:\n" << text;
  // A phrase both languages share tells nothing about which one spoke.
  for (const std::string& phrase : absent) {
    if (std::ranges::find(present, phrase) != present.end()) continue;
    EXPECT_EQ(text.find(phrase), std::string::npos) << "\"" << phrase << "\" in:\n" << text;
  }
}

// While it lives, a program started to hold something of a case's folder
// holds it: it has created ready, and is killed when the object goes.
class Holding {
 public:
  Holding(const Path& program, const std::vector<std::string>& arguments, const Path& ready)
      : program_(program, arguments) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(ready) && program_.Running() &&
           std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!std::filesystem::exists(ready)) throw std::runtime_error("nothing holds the folder");
  }

 private:
  testing::RunningProgram program_;
};

void WriteFile(const Path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Three archives: the folder of most cases.
void WriteArchives(const Path& folder) {
  for (const int slot : {1, 3, 12}) WriteFile(folder / ArchiveName(slot), SampleArchive(slot));
}

// The last entry's data end two bytes after the file.
std::vector<uint8_t> CutShortArchive() {
  const std::vector<uint8_t> whole =
      testing::ArchiveBuilder().Add("a", {1, 2, 3}).Add("b", {4, 5, 6, 7}).Build();
  return testing::Resized(whole, whole.size() - 2);
}

enum class Stream { kOut, kErr };

// What holds the folder while the case runs: another run (paused after its
// first archive, before it changes anything, by a test switch), or another
// program holding one of its files open without sharing it (Windows).
enum class Holder { kNone, kAnotherRun, kAnotherProgram };

// What a player meets: the folder, the command line, the status, and the
// phrases of each language's sentence, on the stream it goes to. A failure
// also leaves one line on stderr, nothing on stdout, and the folder as it was.
struct Met {
  const char* what;
  std::function<void(const Path&)> prepare = nullptr;
  std::vector<std::string> arguments;  // the folder follows them where prepare is set
  int status;
  Stream stream;
  std::string named;  // in every language
  std::vector<std::string> italian;
  std::vector<std::string> english;
  Holder holder = Holder::kNone;
  std::string held_file = "";  // what another program holds open
};

void PrintTo(const Met& c, std::ostream* out) { *out << c.what; }

// Every failure ends so, where its sentence says nothing else of the folder.
const std::string kNothingChangedIt = "Non è stato modificato nulla.";
const std::string kNothingChangedEn = "Nothing was changed.";

const Met kMet[] = {
    // What to do first; the entry and the byte, for a modder, in brackets after.
    {.what = "broken archive",
     .prepare =
         [](const Path& f) {
           WriteArchives(f);
           WriteFile(f / "zdata_05.big", testing::Resized(SampleArchive(5), 100));
         },
     .arguments = {"--no-window"},
     .status = 2,
     .stream = Stream::kErr,
     .named = "zdata_05.big",
     .italian = {"è danneggiato", "reinstalla", "voce 4", kNothingChangedIt},
     .english = {"is damaged", "reinstall the", "Entry 4", kNothingChangedEn}},
    {.what = "wrong folder",
     .prepare =
         [](const Path& f) {
           WriteFile(f / "notes.txt", {'h', 'i'});
         },
     .arguments = {"--no-window"},
     .status = 2,
     .stream = Stream::kErr,
     .named = "data",
     .italian = {"non contiene nessuno degli archivi", kNothingChangedIt},
     .english = {"holds none of the archives", kNothingChangedEn}},
    {.what = "folder in use",
     .prepare = WriteArchives,
     .arguments = {"--no-window"},
     .status = 2,
     .stream = Stream::kErr,
     .named = "data",
     .italian = {"Un'altra esecuzione di bigindex sta usando", kNothingChangedIt},
     .english = {"Another run of bigindex", kNothingChangedEn},
     .holder = Holder::kAnotherRun},
    {.what = "usage error",
     .arguments = {"--frobnicate"},
     .status = 2,
     .stream = Stream::kErr,
     .named = "--frobnicate",
     .italian = {"--frobnicate non è un'opzione"},
     .english = {"--frobnicate is not an option"}},
    {.what = "help",
     .arguments = {"--help"},
     .status = 0,
     .stream = Stream::kOut,
     .named = "-h, --help",
     .italian = {"Uso: bigindex", "mostra questo testo"},
     .english = {"Usage: bigindex", "show this text"}},
    {.what = "completion",
     .prepare = WriteArchives,
     .arguments = {"--no-window"},
     .status = 0,
     .stream = Stream::kOut,
     .named = "",
     .italian = {"Rigenerazione fat e bh completata con successo!!!\nTempo impiegato   ",
                 " secondi.\n"},
     .english = {"The fat and bh files were rebuilt successfully!!!\nTime taken   ",
                 " seconds.\n"}},
    {.what = "warning of an archive cut short",
     .prepare =
         [](const Path& f) {
           WriteArchives(f);
           WriteFile(f / "zdata_20.big", CutShortArchive());
         },
     .arguments = {"--no-window"},
     .status = 0,
     .stream = Stream::kErr,
     .named = "zdata_20.big",
     .italian = {"bigindex: attenzione: ", "è incompleto", "scaricalo di nuovo"},
     .english = {"bigindex: warning: ", "is incomplete", "download it again"}},
};

// Only Windows keeps a program from reading or replacing a file that another
// holds open.
const Met kMetOnWindows[] = {
    {.what = "index file in use",
     .prepare =
         [](const Path& f) {
           WriteArchives(f);
           WriteFile(f / "fifa.fat", {1, 2, 3});
         },
     .arguments = {"--no-window"},
     .status = 2,
     .stream = Stream::kErr,
     .named = "fifa.fat",
     .italian = {"è aperto in un altro programma", "chiudi quel programma", kNothingChangedIt},
     .english = {"is in use by another program", "close that program", kNothingChangedEn},
     .holder = Holder::kAnotherProgram,
     .held_file = "fifa.fat"},
    {.what = "archive in use",
     .prepare = WriteArchives,
     .arguments = {"--no-window"},
     .status = 2,
     .stream = Stream::kErr,
     .named = "zdata_03.big",
     .italian = {"è aperto in un altro programma", "non si può leggere", kNothingChangedIt},
     .english = {"is in use by another program", "cannot be read", kNothingChangedEn},
     .holder = Holder::kAnotherProgram,
     .held_file = "zdata_03.big"},
};

std::vector<Met> MetHere() {
  std::vector<Met> cases(std::begin(kMet), std::end(kMet));
  if (UnderWine()) cases.insert(cases.end(), std::begin(kMetOnWindows), std::end(kMetOnWindows));
  return cases;
}

// The holder of a Windows file: the mingw build's ctest names it.
const char* HoldFileExe() { return std::getenv("BIGINDEX_HOLD_FILE_EXE"); }

std::string WhyCannotHold(Holder holder) {
  if (holder != Holder::kAnotherProgram) return "";
  if (HoldFileExe() == nullptr) return "needs hold_file.exe, named by BIGINDEX_HOLD_FILE_EXE";
  return "";
}

std::optional<Holding> Hold(const Met& c, const Path& folder, const Path& ready) {
  switch (c.holder) {
    case Holder::kNone:
      return std::nullopt;
    case Holder::kAnotherRun: {
      const ScopedVariable pause("BIGINDEX_TEST_PAUSE", "read:" + ready.string());
      return std::optional<Holding>(std::in_place, testing::TestableExecutable(),
                                    std::vector<std::string>{"--no-window", folder.string()},
                                    ready);
    }
    case Holder::kAnotherProgram:
      return std::optional<Holding>(
          std::in_place, "/usr/bin/wine",
          std::vector<std::string>{HoldFileExe(), (folder / c.held_file).string(), ready.string()},
          ready);
  }
  return std::nullopt;
}

class MetTest : public ::testing::TestWithParam<std::tuple<Met, Setting>> {};

TEST_P(MetTest, InThePlayersLanguage) {
  const auto& [c, setting] = GetParam();
  const InLanguage in(setting);
  if (const std::string why = in.WhyNot(setting); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = WhyCannotHold(c.holder); !why.empty()) GTEST_SKIP() << why;
  const TempFolder work;
  const Path folder = work / "data";
  std::filesystem::create_directory(folder);
  std::vector<std::string> arguments = c.arguments;
  if (c.prepare) {
    c.prepare(folder);
    arguments.push_back(folder.string());
  }
  const testing::FolderSnapshot before = Snapshot(folder);
  const std::optional<Holding> holding = Hold(c, folder, work / "held");
  const ProgramResult result = RunBigindex(arguments);

  EXPECT_EQ(result.status, c.status) << result.err;
  const std::string& text = c.stream == Stream::kOut ? result.out : result.err;
  EXPECT_NE(text.find(c.named), std::string::npos) << text;
  const bool italian = setting.speaks == Speaks::kItalian;
  ExpectPhrases(text, italian ? c.italian : c.english, italian ? c.english : c.italian);
  if (c.status == 2) {
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::ranges::count(result.err, '\n'), 1) << result.err;
    EXPECT_EQ(Snapshot(folder), before);
  }
}

std::string MetName(const ::testing::TestParamInfo<std::tuple<Met, Setting>>& info) {
  const std::string what =
      std::string(std::get<0>(info.param).what) + " in " + std::get<1>(info.param).what;
  struct Named {
    const char* what;
  };
  return testing::CaseName<Named>({Named{what.c_str()}, info.index});
}

INSTANTIATE_TEST_SUITE_P(LanguageTest, MetTest,
                         ::testing::Combine(::testing::ValuesIn(MetHere()),
                                            ::testing::ValuesIn(kSettings)),
                         MetName);

class SettingTest : public ::testing::TestWithParam<Setting> {};

// Digits, then the separator and digits, then an exponent, the last two
// each if there: the seconds as the completion message writes them.
bool IsSeconds(std::string_view text, char separator) {
  size_t at = 0;
  const auto digits = [&] {
    const size_t start = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    return at > start;
  };
  if (!digits()) return false;
  if (at < text.size() && text[at] == separator && (++at, !digits())) return false;
  if (at < text.size() && text[at] == 'E') {
    if (++at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    if (!digits()) return false;
  }
  return at == text.size();
}

// The completion message exactly, the seconds as the locale writes numbers.
TEST_P(SettingTest, TheCompletionMessageIsExact) {
  const Setting& setting = GetParam();
  const InLanguage in(setting);
  if (const std::string why = in.WhyNot(setting); !why.empty()) GTEST_SKIP() << why;
  const TempFolder folder;
  WriteArchives(folder.path());
  const ProgramResult result = testing::RunBigindexIn(folder.path());
  EXPECT_EQ(result.status, 0) << result.err;
  const bool italian = setting.speaks == Speaks::kItalian;
  // The folder as the program under test names it: under Wine, as Z:\….
  EXPECT_TRUE(
      result.err.starts_with(std::string("bigindex: ") +
                             (italian ? "File indice scritti in " : "Index files written in ")) &&
      result.err.find(folder.path().filename().string() + ": zdata_") != std::string::npos &&
      result.err.ends_with(", fifa.fat.\n"))
      << result.err;
  const std::string done = italian ? "Rigenerazione fat e bh completata con successo!!!\n"
                                   : "The fat and bh files were rebuilt successfully!!!\n";
  const std::string before = italian ? "Tempo impiegato   " : "Time taken   ";
  const std::string after = italian ? " secondi.\n" : " seconds.\n";
  const std::string& out = result.out;
  ASSERT_TRUE(out.starts_with(done + before) && out.ends_with(after)) << out;
  const size_t from = done.size() + before.size();
  EXPECT_TRUE(
      IsSeconds(out.substr(from, out.size() - after.size() - from), setting.decimal_separator))
      << out;
}

INSTANTIATE_TEST_SUITE_P(LanguageTest, SettingTest, ::testing::ValuesIn(kSettings),
                         testing::CaseName<Setting>);

// A failure whose sentence carries the system's own reason, as each system
// gives one: how to run bigindex with a command line on the failing path,
// the name the sentence gives, and the reason in each language.
struct SystemReason {
  std::function<ProgramResult(const std::vector<std::string>&)> run;
  std::string named;
  std::string italian;
  std::string english;
};

// Under Wine, a name that Windows refuses and Linux takes. Natively, an
// archive that the user may not read: as root, permission bits do not count,
// so the run is made as nobody.
std::optional<SystemReason> SystemReasonHere(const TempFolder& folder, std::string& why_not) {
  if (UnderWine()) {
    const std::string refused = (folder / "a<b").string();
    return SystemReason{[refused](std::vector<std::string> arguments) {
                          arguments.push_back(refused);
                          return RunBigindex(arguments);
                        },
                        "a<b", "Nome non valido", "Invalid name"};
  }
  const bool root = ::geteuid() == 0;
  if (root) why_not = testing::WhyNobodyCannotRunBigindex();
  if (!why_not.empty()) return std::nullopt;
  WriteArchives(folder.path());
  ::chmod(folder.path().c_str(), 0777);
  ::chmod((folder / "zdata_03.big").c_str(), 0);
  // Nobody may not look into every build's folder (a clone in a folder of
  // mode 0700, say), where the locales are: a copy of them in the data folder.
  const Path& compiled = testing::CompiledTestLocales().folder;
  const Path locales = folder / "locales";
  if (root && !compiled.empty())
    std::filesystem::copy(compiled, locales, std::filesystem::copy_options::recursive);
  return SystemReason{[root, &folder, locales](std::vector<std::string> arguments) {
                        arguments.push_back(folder.path().string());
                        if (!root) return RunBigindex(arguments);
                        const ScopedVariable path("LOCPATH", locales.string());
                        // Nor the sanitizer's suppressions: this run is no leak check.
                        const ScopedVariable leaks("LSAN_OPTIONS", "detect_leaks=0");
                        return testing::RunBigindexAsNobody(arguments);
                      },
                      "zdata_03.big", "Permesso negato", "Permission denied"};
}

// The system's reason, where it has one in the player's language, is in the
// sentence in that language; the JSON document keeps it in English.
TEST(LanguageTest, TheSystemsReasonIsInThePlayersLanguageAndInEnglishInJson) {
  const TempFolder folder;
  std::string why_not;
  const std::optional<SystemReason> c = SystemReasonHere(folder, why_not);
  if (!c) GTEST_SKIP() << why_not;
  for (const Setting& setting : {kItalian, kEnglish}) {
    SCOPED_TRACE(setting.what);
    const InLanguage in(setting);
    if (const std::string why = in.WhyNot(setting); !why.empty()) GTEST_SKIP() << why;
    const bool italian = setting.speaks == Speaks::kItalian;
    const std::vector<std::string> italian_phrases = {c->italian, kNothingChangedIt};
    const std::vector<std::string> english_phrases = {c->english, kNothingChangedEn};
    const ProgramResult result = c->run({"--no-window"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c->named), std::string::npos) << result.err;
    ExpectPhrases(result.err, italian ? italian_phrases : english_phrases,
                  italian ? english_phrases : italian_phrases);
    const ProgramResult json = c->run({"--json"});
    EXPECT_EQ(json.status, 2);
    ExpectPhrases(json.out, {c->english}, {c->italian});
    ExpectPhrases(json.err, {italian ? c->italian : c->english}, {});
  }
}

// A report for programs: the same folder, the same command line, in English
// and in Italian. Their stdout is the same, byte for byte (a run's seconds
// aside); their stderr, for people, is in each one's language.
struct Report {
  const char* what;
  std::function<void(const Path&)> prepare;
  std::vector<std::string> arguments;  // the folder follows them where prepare is set
  std::vector<std::string> italian_err = {};
  std::vector<std::string> english_err = {};
};

void PrintTo(const Report& c, std::ostream* out) { *out << c.what; }

class ReportTest : public ::testing::TestWithParam<Report> {};

// A run's document gives the seconds it took, which no two runs share.
std::string WithoutSeconds(const std::string& document) {
  const std::string key = "\"seconds\":";
  const size_t at = document.find(key);
  if (at == std::string::npos) return document;
  const size_t number = at + key.size();
  const size_t end = document.find_first_not_of("-+.0123456789eE", number);
  return document.substr(0, number) + "0" + document.substr(std::min(end, document.size()));
}

struct Answer {
  ProgramResult result;
  testing::FolderSnapshot folder;
};

// The command on a fresh folder, always at the same path, so that the paths
// in a report are the same in every language.
Answer AnswerIn(const Report& c, const Setting& setting, const Path& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  std::vector<std::string> arguments = c.arguments;
  if (c.prepare) {
    c.prepare(folder);
    arguments.push_back(folder.string());
  }
  const InLanguage in(setting);
  const ProgramResult result = RunBigindex(arguments);
  return {result, Snapshot(folder)};
}

TEST_P(ReportTest, TheSameBytesInEveryLanguage) {
  const Report& c = GetParam();
  if (const std::string why = InLanguage(kItalian).WhyNot(kItalian); !why.empty())
    GTEST_SKIP() << why;
  const TempFolder work;
  const Answer english = AnswerIn(c, kEnglish, work / "data");
  const Answer italian = AnswerIn(c, kItalian, work / "data");
  EXPECT_EQ(italian.result.status, english.result.status) << italian.result.err;
  EXPECT_EQ(WithoutSeconds(italian.result.out), WithoutSeconds(english.result.out));
  EXPECT_NE(english.result.out, "");
  EXPECT_EQ(italian.folder, english.folder);
  ExpectPhrases(italian.result.err, c.italian_err, c.english_err);
  ExpectPhrases(english.result.err, c.english_err, c.italian_err);
}

void Regenerated(const Path& folder) {
  WriteArchives(folder);
  ASSERT_EQ(testing::RunBigindexIn(folder).status, 0);
}

// Then an archive cut short added: warnings, notes, and an index file missing.
void RegeneratedThenCut(const Path& folder) {
  Regenerated(folder);
  WriteFile(folder / "zdata_20.big", CutShortArchive());
}

void Broken(const Path& folder) {
  WriteArchives(folder);
  WriteFile(folder / "zdata_05.big", testing::Resized(SampleArchive(5), 100));
}

INSTANTIATE_TEST_SUITE_P(
    LanguageTest, ReportTest,
    ::testing::Values(
        Report{"list", RegeneratedThenCut, {"--list"}},
        Report{"list as JSON", RegeneratedThenCut, {"--list", "--json"}},
        Report{"check",
               RegeneratedThenCut,
               {"--check"},
               {"da ricostruire: 2 su 5"},
               {"to rebuild: 2 of 5"}},
        Report{"check of an up to date folder",
               Regenerated,
               {"--check"},
               {"sono aggiornati"},
               {"is up to date"}},
        Report{"check as JSON", RegeneratedThenCut, {"--check", "--json"}},
        Report{"run as JSON", RegeneratedThenCut, {"--json"}, {"è incompleto"}, {"is incomplete"}},
        Report{"run of a broken archive as JSON",
               Broken,
               {"--json"},
               {"è danneggiato", kNothingChangedIt},
               {"is damaged", kNothingChangedEn}},
        Report{"check of a broken archive as JSON", Broken, {"--check", "--json"}},
        Report{"list of a broken archive as JSON", Broken, {"--list", "--json"}},
        Report{"usage error as JSON",
               nullptr,
               {"--json", "--frobnicate"},
               {"--frobnicate non è un'opzione"},
               {"--frobnicate is not an option"}}),
    testing::CaseName<Report>);

}  // namespace
}  // namespace bigindex
