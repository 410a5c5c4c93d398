#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/messages.h"

namespace bigindex {

// The texts a person reads that are not messages: the help, the completion
// message, the window's words and the boxes' own. Like the messages, each has
// a code, which keys its translations; its English is in texts.cc.
#define BIGINDEX_TEXT_CODES(C)  \
  C(usage_word)                 \
  C(folder_argument)            \
  C(usage_description)          \
  C(help_no_window)             \
  C(help_check)                 \
  C(help_list)                  \
  C(help_json)                  \
  C(help_help)                  \
  C(help_version)               \
  C(usage_exit_status)          \
  C(completion_done)            \
  C(completion_time)            \
  C(completion_folder)          \
  C(window_caption)             \
  C(title_information)          \
  C(title_warning)              \
  C(title_error)                \
  C(nothing_changed)            \
  C(warning_line)               \
  C(warning_box_goes_on)        \
  C(no_display)                 \
  C(display_unavailable)        \
  C(window_picture_unavailable) \
  C(window_unregistered)        \
  C(window_not_created)         \
  C(sdl_unavailable)            \
  C(library_incomplete)         \
  C(ttf_unavailable)            \
  C(caption_font_unavailable)   \
  C(folder_dialog_title)        \
  C(started_from_zip)           \
  C(list_needs_terminal)        \
  C(waiting_for_readers)        \
  C(check_up_to_date)           \
  C(check_behind)               \
  C(check_notes)

enum class TextCode {
#define BIGINDEX_TEXT_ENUMERATOR(code) code,
  BIGINDEX_TEXT_CODES(BIGINDEX_TEXT_ENUMERATOR)
#undef BIGINDEX_TEXT_ENUMERATOR
};

#define BIGINDEX_TEXT_COUNT(code) +1
inline constexpr size_t kTextCodeCount = 0 BIGINDEX_TEXT_CODES(BIGINDEX_TEXT_COUNT);
#undef BIGINDEX_TEXT_COUNT

std::string_view CodeName(TextCode code);
std::string_view English(TextCode code);

// Every code, in the order of the list.
std::vector<TextCode> AllTextCodes();

}  // namespace bigindex
