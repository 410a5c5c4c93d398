// The languages: which one a user's settings choose, the catalogues built in
// against the messages and texts, and the sentences made from them.

#include "language/language.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "display/completion_text.h"
#include "display/message_box_text.h"
#include "language/translations.h"

namespace bigindex {
namespace {

// The languages of the texts for the life of the object; English after it.
class ScopedLanguage {
 public:
  explicit ScopedLanguage(const std::vector<std::string>& languages,
                          std::span<const BuiltInCatalogue> catalogues = BuiltInCatalogues()) {
    UseLanguages(languages, catalogues);
  }
  ~ScopedLanguage() { UseLanguages({}); }
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;
};

using Languages = std::vector<std::string>;

// A compiled catalogue, as msgfmt writes one, of (context, English,
// translation) entries.
std::vector<uint8_t> MoBytes(const std::vector<std::array<std::string, 3>>& entries) {
  std::vector<uint8_t> bytes;
  const auto word = [&](uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
  };
  const uint32_t count = uint32_t(entries.size());
  const uint32_t originals = 28, translated = originals + 8 * count;
  std::string strings;
  std::vector<std::pair<uint32_t, uint32_t>> places;  // length, offset
  const uint32_t start = translated + 8 * count;
  const auto add = [&](const std::string& text) {
    places.emplace_back(uint32_t(text.size()), start + uint32_t(strings.size()));
    strings += text + '\0';
  };
  for (const auto& [context, english, text] : entries) add(context + '\x04' + english);
  for (const auto& entry : entries) add(entry[2]);
  for (const uint32_t value : {0x950412deu, 0u, count, originals, translated, 0u, 0u}) word(value);
  for (const auto& [length, offset] : places) {
    word(length);
    word(offset);
  }
  bytes.insert(bytes.end(), strings.begin(), strings.end());
  return bytes;
}

// A Spanish begun: the dialog's title alone, beside the built-in Italian.
struct SomeSpanish {
  SomeSpanish() {
    for (const BuiltInCatalogue& built_in : BuiltInCatalogues()) catalogues.push_back(built_in);
    catalogues.push_back({"es", mo});
  }
  const std::vector<uint8_t> mo =
      MoBytes({{"folder_dialog_title", std::string(English(TextCode::folder_dialog_title)),
                "Elige la carpeta de datos del juego"}});
  std::vector<BuiltInCatalogue> catalogues;
};

TEST(LanguageTest, TheLanguagesWithACatalogueAreChosenInOrderAndEnglishEndsThem) {
  const SomeSpanish spanish;
  struct Case {
    Languages preferred;
    Languages chosen;
  };
  const Case cases[] = {
      {{}, {}},
      {{"it_IT.UTF-8"}, {"it"}},
      {{"it_CH.utf8@euro"}, {"it"}},
      {{"it"}, {"it"}},
      {{"de_DE.UTF-8"}, {}},
      {{"de", "it"}, {"it"}},
      {{"en_GB", "it"}, {}},
      {{"pt_BR", "fr"}, {}},
      {{"es", "it_IT", "it"}, {"es", "it"}},
      {{"es", "en", "it"}, {"es"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseLanguages(c.preferred, spanish.catalogues), c.chosen)
        << testing::PrintToString(c.preferred);
  }
}

// LANGUAGE=es:it with a Spanish begun: what it has is Spanish, the rest
// Italian, as gettext falls back message by message; English after es alone.
TEST(LanguageTest, EachTextFallsBackAlongTheLanguagesThenToEnglish) {
  const SomeSpanish spanish;
  {
    const ScopedLanguage spanish_then_italian(Languages{"es", "it"}, spanish.catalogues);
    EXPECT_EQ(Localized(TextCode::folder_dialog_title), "Elige la carpeta de datos del juego");
    EXPECT_EQ(Localized(TextCode::window_caption), "Rigenerazione dei file fat e bh in corso...");
  }
  const ScopedLanguage spanish_alone(Languages{"es"}, spanish.catalogues);
  EXPECT_EQ(Localized(TextCode::folder_dialog_title), "Elige la carpeta de datos del juego");
  EXPECT_EQ(Localized(TextCode::window_caption), English(TextCode::window_caption));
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
    const ScopedLanguage italian({"it"});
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
  const ScopedLanguage italian({"it"});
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
