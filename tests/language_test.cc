// The languages: which one a user's settings choose, the catalogues built in
// against the messages and texts, and the sentences made from them.

#include "language/language.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "display/completion_text.h"
#include "display/message_box_text.h"
#include "language/translations.h"

namespace bigindex {
namespace {

// The language of the texts for the life of the object; English after it.
class ScopedLanguage {
 public:
  explicit ScopedLanguage(std::string_view language) { UseLanguage(language); }
  ~ScopedLanguage() { UseLanguage(""); }
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;
};

TEST(LanguageTest, TheFirstLanguageWithACatalogueIsChosenAndEnglishEndsTheSearch) {
  struct Case {
    std::vector<std::string> preferred;
    std::string chosen;
  };
  const Case cases[] = {
      {{}, ""},
      {{"it_IT.UTF-8"}, "it"},
      {{"it_CH.utf8@euro"}, "it"},
      {{"it"}, "it"},
      {{"de_DE.UTF-8"}, ""},
      {{"de", "it"}, "it"},
      {{"en_GB", "it"}, ""},
      {{"pt_BR", "fr"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseLanguage(c.preferred), c.chosen) << testing::PrintToString(c.preferred);
  }
}

std::set<std::string> Placeholders(std::string_view text) {
  std::set<std::string> names;
  for (size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    names.insert(std::string(text.substr(open + 1, text.find('}', open) - open - 1)));
  }
  return names;
}

// Every catalogue's entries keep the fields of their English, which the
// program fills in. The Italian has each message and text, a copy of the
// English only where the English is no words of its own; another language
// may start with part of them.
TEST(LanguageTest, EachCatalogueKeepsTheFieldsAndTheItalianHasEveryText) {
  const std::set<std::string> may_be_copies = {"title_information"};
  bool italian_seen = false;
  for (const BuiltInCatalogue& catalogue : BuiltInCatalogues()) {
    const std::optional<Translations> translations = Translations::FromMo(catalogue.mo);
    ASSERT_TRUE(translations) << catalogue.language;
    const bool complete = catalogue.language == "it";
    italian_seen = italian_seen || complete;
    const auto expect_entry = [&](std::string_view code, std::string_view english) {
      const std::optional<std::string_view> text = translations->Find(code, english);
      if (!text) {
        EXPECT_FALSE(complete) << code << " has no Italian in po/it.po (or it is fuzzy)";
        return;
      }
      EXPECT_EQ(Placeholders(*text), Placeholders(english))
          << catalogue.language << " " << code << ": " << *text;
      if (complete && !may_be_copies.contains(std::string(code))) {
        EXPECT_NE(*text, english) << code;
      }
    };
    // --check's notes and phrases are lines for scripts, the same in every language.
    for (const MessageCode code : AllMessageCodes()) {
      const MessageKind kind = KindOf(code);
      if (kind != MessageKind::kNote && kind != MessageKind::kPhrase)
        expect_entry(CodeName(code), English(code));
    }
    for (const TextCode code : AllTextCodes()) expect_entry(CodeName(code), English(code));
  }
  EXPECT_TRUE(italian_seen) << "no Italian catalogue is built in";
}

TEST(LanguageTest, TheCompletionMessageInItalianIsTheSpecifiedOne) {
  RunSummary summary;
  summary.seconds = 3.5;
  {
    const ScopedLanguage italian("it");
    EXPECT_EQ(BoxLines(CompletionLines(summary, ',')),
              "Rigenerazione fat e bh completata con successo!!!\rTempo impiegato   3,5 secondi.");
  }
  EXPECT_EQ(BoxLines(CompletionLines(summary, '.')),
            "The fat and bh files were rebuilt successfully!!!\rTime taken   3.5 seconds.");
}

// The system's reason in the player's language goes into their sentence;
// in English the system's English stays.
TEST(LanguageTest, TheReasonInThePlayersLanguageIsTheirsAlone) {
  const Message denied{MessageCode::cannot_read,
                       {.file = "zdata_01.big",
                        .system_error = 13,
                        .reason = "Permission denied",
                        .local_reason = "Permesso negato"}};
  EXPECT_NE(Localized(denied).find("Permission denied"), std::string::npos) << Localized(denied);
  const ScopedLanguage italian("it");
  EXPECT_NE(Localized(denied).find("Permesso negato"), std::string::npos) << Localized(denied);
  EXPECT_EQ(Localized(denied).find("Permission"), std::string::npos) << Localized(denied);
}

TEST(TranslationsTest, BytesThatAreNotACatalogueGiveNone) {
  const std::vector<uint8_t> cases[] = {
      {},
      {0xde, 0x12, 0x04},
      {'n', 'o', 't', ' ', 'a', ' ', 'c', 'a', 't', 'a', 'l', 'o', 'g', 'u', 'e', '!'},
      // The magic number, then one string whose table lies past the end.
      {0xde, 0x12, 0x04, 0x95, 0, 0, 0, 0, 1, 0, 0, 0, 0xff, 0xff, 0, 0, 0xff, 0xff, 0, 0},
  };
  for (const std::vector<uint8_t>& bytes : cases) EXPECT_FALSE(Translations::FromMo(bytes));
}

}  // namespace
}  // namespace bigindex
