#include "base/texts.h"

#include <iterator>

namespace bigindex {
namespace {

// One entry per code, in the order of BIGINDEX_TEXT_CODES (texts.h): the code
// and its English, where {name} stands for a field of MessageFields. Their
// counts come after a colon, never inside a sentence, so that no language
// needs plural forms.
#define BIGINDEX_TEXTS(T)                                                                         \
  /* The help: its synopsis ("Usage:", the name of the folder argument), */                       \
  /* what bigindex does, each option's help line (its line breaks kept, */                        \
  /* the lines after the first indented to the column of the first) and */                        \
  /* the exit status. Keep the line breaks: with its indent, no line may */                       \
  /* pass 80 columns, as a terminal shows them. */                                                \
  T(usage_word, "Usage:")                                                                         \
  T(folder_argument, "FOLDER")                                                                    \
  T(usage_description,                                                                            \
    "Rebuilds the index files of a game data folder from its archives:\n"                         \
    "zdata_NN.bh for every archive zdata_01.big to zdata_98.big, and fifa.fat.\n"                 \
    "Without FOLDER it works in the folder that holds the program when that holds\n"              \
    "an archive, else in the current folder when that does.\n"                                    \
    "Nothing in the folder changes unless every archive reads correctly.\n")                      \
  T(help_no_window, "run in the terminal: progress on stderr, the result on stdout")              \
  T(help_check,                                                                                   \
    "change nothing: read the archives as a run does and say on\n"                                \
    "stdout, one line per index file, whether it is up to date,\n"                                \
    "missing, or stale from which byte and in which field; notes\n"                               \
    "for names in more than one entry and for shared name hashes")                                \
  T(help_list,                                                                                    \
    "change nothing: list every entry of every archive, as fifa.fat\n"                            \
    "orders them, tab-separated with a header line")                                              \
  T(help_json,                                                                                    \
    "one JSON document on stdout for programs, the rest on stderr;\n"                             \
    "a run with it shows no window")                                                              \
  T(help_help, "show this text")                                                                  \
  T(help_version, "show the version")                                                             \
  T(usage_exit_status,                                                                            \
    "Exit status: 0 when the index files were rebuilt, 2 on any failure.\n"                       \
    "With --check: 0 when all are up to date, 1 when any is stale or missing,\n"                  \
    "2 on any failure that would stop a run.\n"                                                   \
    "With --list: 0 when every archive reads, 2 on any failure that would stop a run.\n")         \
  /* The end of a run, in two lines; the seconds are in the user's notation. */                   \
  /* The three spaces after "Time taken" and the "!!!" are meant: keep them. */                   \
  T(completion_done, "The fat and bh files were rebuilt successfully!!!")                         \
  T(completion_time, "Time taken   {seconds} seconds.")                                           \
  /* A run in the terminal: its last line, on stderr, after the completion. */                    \
  T(completion_folder, "Index files written in {folder}: {files}.")                               \
  /* Under the bar of the progress window: at most 480 pixels wide in its */                      \
  /* bold 17-pixel font, about 50 characters, or it runs off the window; */                       \
  /* a test measures every catalogue's. */                                                        \
  T(window_caption, "Rebuilding the fat and bh files...")                                         \
  /* The titles of the boxes; an error's and a warning's must differ from the */                  \
  /* others', since not every system draws the box's icon. */                                     \
  T(title_information, "bigindex")                                                                \
  T(title_warning, "bigindex: warning")                                                           \
  T(title_error, "bigindex: error")                                                               \
  /* A failure shown to a person, when its sentence does not say itself what */                   \
  /* became of the folder. */                                                                     \
  T(nothing_changed, "{reason} Nothing was changed.")                                             \
  /* A warning's line in the terminal. */                                                         \
  T(warning_line, "warning: {reason}")                                                            \
  /* Under a warning in its box, which the run waits for. */                                      \
  T(warning_box_goes_on, "The run goes on when you close this message.")                          \
  /* Why no window opened: the reason of window_unavailable. */                                   \
  T(no_display, "There is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)")               \
  T(display_unavailable, "The display cannot be opened")                                          \
  T(window_picture_unavailable, "The window's picture cannot be loaded")                          \
  T(window_unregistered, "The window cannot be registered")                                       \
  T(window_not_created, "The window cannot be created")                                           \
  T(sdl_unavailable, "SDL2 cannot be loaded")                                                     \
  T(library_incomplete, "{file} has no function {name}")                                          \
  /* Why the window has no caption: the reason of caption_unavailable. */                         \
  T(ttf_unavailable, "SDL2_ttf cannot be loaded")                                                 \
  T(caption_font_unavailable, "the font {file} cannot be opened")                                 \
  /* The folder dialog, and a player who runs the program from its zip. */                        \
  T(folder_dialog_title, "Choose the game's data folder")                                         \
  T(started_from_zip,                                                                             \
    "bigindex.exe is running from inside its zip file, from a temporary copy that Windows "       \
    "removes again. Extract bigindex.exe into the game's data folder (the folder that holds the " \
    "zdata_NN.big files) and double-click it there, or choose that folder now.")                  \
  T(list_needs_terminal,                                                                          \
    "bigindex --list writes its list for a terminal or a file, and there is neither here: run "   \
    "it in a command prompt, or send the list to a file (bigindex --list > entries.txt).")        \
  /* A run that finds --check or --list reading its folder, on stderr once. */                    \
  T(waiting_for_readers,                                                                          \
    "Another bigindex is reading {folder} (--check or --list); this run waits a few seconds for " \
    "it to finish.")                                                                              \
  /* --check's verdict for a person: in a box, and as its last line on stderr. */                 \
  T(check_up_to_date, "Every index file of {folder} is up to date.")                              \
  T(check_behind,                                                                                 \
    "Index files of {folder} to rebuild: {count} of {total} ({files}); run bigindex in that "     \
    "folder.")                                                                                    \
  T(check_notes,                                                                                  \
    "Notes on names shared by several entries and the like: {count}; bigindex --check shows "     \
    "them in a command prompt.")

struct TextEntry {
  TextCode code;
  std::string_view name;
  std::string_view english;
};

constexpr TextEntry kTexts[] = {
#define BIGINDEX_TEXT_ENTRY(code, english) {TextCode::code, #code, english},
    BIGINDEX_TEXTS(BIGINDEX_TEXT_ENTRY)
#undef BIGINDEX_TEXT_ENTRY
};

constexpr bool InTheOrderOfTheCodes() {
  for (size_t i = 0; i < std::size(kTexts); ++i)
    if (kTexts[i].code != TextCode(i)) return false;
  return std::size(kTexts) == kTextCodeCount;
}
static_assert(InTheOrderOfTheCodes(), "one English text for each code of texts.h, in its order");

}  // namespace

std::string_view CodeName(TextCode code) { return kTexts[size_t(code)].name; }

std::string_view English(TextCode code) { return kTexts[size_t(code)].english; }

std::vector<TextCode> AllTextCodes() {
  std::vector<TextCode> codes;
  for (size_t i = 0; i < std::size(kTexts); ++i) codes.push_back(TextCode(i));
  return codes;
}

}  // namespace bigindex
