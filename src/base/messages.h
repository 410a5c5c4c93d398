#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bigindex {

// Every message bigindex gives, as data: a code, stable for programs (the
// JSON documents carry it; codes may be added, never renamed or removed
// without a new format), and the fields that the sentence names. Each code's
// kind, meaning and English sentence are in messages.cc, so that a changed
// sentence recompiles that file alone.

enum class MessageKind {
  kError,    // ends the command with status 2
  kWarning,  // a run that went on; some are also notes of --check
  kNote,     // a finding of --check that leaves its status alone
  kPhrase,   // a part of --check's lines or document, never a code of its own
};

// The codes, one a message, in the order of the sentences of messages.cc.
#define BIGINDEX_MESSAGE_CODES(C)        \
  C(unknown_option)                      \
  C(empty_folder_name)                   \
  C(two_folders)                         \
  C(check_with_list)                     \
  C(help_with_json)                      \
  C(no_such_folder)                      \
  C(folder_is_a_file)                    \
  C(not_a_folder)                        \
  C(folder_unusable)                     \
  C(program_folder_unknown)              \
  C(current_folder_unknown)              \
  C(program_folder_unlisted)             \
  C(not_a_data_folder)                   \
  C(archives_in_subfolder)               \
  C(folder_held_by_another_run)          \
  C(archive_link_dangling)               \
  C(archive_not_a_file)                  \
  C(archive_changed_while_read)          \
  C(archive_in_use)                      \
  C(table_too_large)                     \
  C(index_file_read_only)                \
  C(index_file_mode_read_only)           \
  C(index_file_in_use)                   \
  C(index_file_not_a_file)               \
  C(index_file_immutable)                \
  C(index_file_of_another_user)          \
  C(index_file_denied)                   \
  C(folder_denied)                       \
  C(folder_on_read_only_disk)            \
  C(folder_immutable)                    \
  C(no_write_access)                     \
  C(archive_entry_count_too_large)       \
  C(archive_entry_count_over_limit)      \
  C(archive_entry_count_beyond_file)     \
  C(entry_record_past_end)               \
  C(entry_offset_too_large)              \
  C(entry_size_too_large)                \
  C(entry_name_unterminated)             \
  C(entry_data_past_end)                 \
  C(entry_stream_header_past_end)        \
  C(cannot_examine)                      \
  C(cannot_list_folder)                  \
  C(cannot_open_folder)                  \
  C(cannot_lock_folder)                  \
  C(cannot_flush_folder)                 \
  C(cannot_open)                         \
  C(cannot_open_for_writing)             \
  C(cannot_read)                         \
  C(file_shrank_while_read)              \
  C(file_not_regular)                    \
  C(cannot_create)                       \
  C(cannot_write)                        \
  C(cannot_flush)                        \
  C(cannot_close)                        \
  C(cannot_replace)                      \
  C(cannot_remove)                       \
  C(cannot_write_output)                 \
  C(out_of_memory)                       \
  C(cannot_use)                          \
  C(internal_failure)                    \
  C(neither_folder_is_a_data_folder)     \
  C(program_folder_is_not_a_data_folder) \
  C(names_differ_only_in_case)           \
  C(folder_dialog_unavailable)           \
  C(run_stopped)                         \
  C(replace_failed_nothing_replaced)     \
  C(replace_failed_put_back)             \
  C(replace_failed_not_put_back)         \
  C(cannot_keep_copy)                    \
  C(archive_too_short)                   \
  C(archive_cut_short)                   \
  C(folder_not_flushed)                  \
  C(virtual_store_copies)                \
  C(window_unavailable)                  \
  C(message_box_unavailable)             \
  C(caption_unavailable)                 \
  C(stopped_after_the_renames)           \
  C(old_copy_left)                       \
  C(journal_left)                        \
  C(completion_not_written)              \
  C(document_not_written)                \
  C(failed_after_the_renames)            \
  C(folder_at_archive_name)              \
  C(index_file_without_archive)          \
  C(run_leftover)                        \
  C(users_file_at_run_name)              \
  C(virtual_store_copy)                  \
  C(shared_name)                         \
  C(shared_hash)                         \
  C(virtual_store_cure)                  \
  C(archive_too_short_detail)            \
  C(archive_cut_short_detail)

// The codes are the enumerators, spelled as programs read them.
enum class MessageCode {
#define BIGINDEX_MESSAGE_ENUMERATOR(code) code,
  BIGINDEX_MESSAGE_CODES(BIGINDEX_MESSAGE_ENUMERATOR)
#undef BIGINDEX_MESSAGE_ENUMERATOR
};

#define BIGINDEX_MESSAGE_COUNT(code) +1
inline constexpr size_t kMessageCodeCount = 0 BIGINDEX_MESSAGE_CODES(BIGINDEX_MESSAGE_COUNT);
#undef BIGINDEX_MESSAGE_COUNT

// What a message names. A text left empty and a number left unset are absent;
// every member has its initializer, so that a designated one names only what
// it sets.
struct MessageFields {
  std::string archive{};              // an archive, as the sentence names it (in notes, its name)
  std::optional<uint64_t> entry{};    // an entry's number in its archive, from 1
  std::optional<uint64_t> byte{};     // a byte position in the file, from 0
  std::string file{};                 // an index file or any other file but an archive
  std::string folder{};               // a folder, as the sentence names it
  std::string other_folder{};         // a second folder given
  std::string option{};               // an option given
  std::optional<uint64_t> count{};    // an archive's entry count, or the archives' together
  std::optional<uint64_t> value{};    // a number read from the archive
  std::optional<uint64_t> limit{};    // the limit passed
  std::optional<uint64_t> needed{};   // bytes, or the byte position, needed
  std::optional<uint64_t> size{};     // a file's size in bytes
  std::optional<uint64_t> missing{};  // bytes missing
  std::vector<std::string> files{};   // names or paths of files, as the sentence names them
  std::vector<std::string> unchanged_files{};  // names of files left as they were
  // Notes' text, as their lines write it: an entry's name, its name hash,
  // a VirtualStore copy's verdict, the entries bearing a name, the names
  // sharing a hash.
  std::string name{};
  std::string hash{};
  std::string state{};
  std::string entries{};
  std::string names{};
  // The system's own reason, and its error number (errno, GetLastError).
  std::optional<uint64_t> system_error{};
  std::string reason{};
  // Texts' fields: the seconds a run took, as the user writes numbers, and a
  // count's whole.
  std::string seconds{};
  std::optional<uint64_t> total{};
  // For people only, never for programs: the system's reason in the
  // player's language where it has one (else empty).
  std::string local_reason{};
};

struct Message {
  MessageCode code = MessageCode::internal_failure;
  MessageFields fields;
  // The failures that caused this one, in the order its sentence names them
  // ({cause}, then {other_causes}); each may have causes of its own.
  std::vector<Message> causes{};
};

std::string_view CodeName(MessageCode code);
MessageKind KindOf(MessageCode code);
std::string_view Meaning(MessageCode code);

// Every code, in the order of the list.
std::vector<MessageCode> AllMessageCodes();

// The sentence in English: files named in it, numbers in decimal, a list of
// names separated by ", ", and its causes' sentences in it.
std::string Render(const Message& message);

// A sentence standing in another: without its full stop.
std::string AsReason(std::string sentence);

// The English of a code, with its {field}s unfilled.
std::string_view English(MessageCode code);

// Where bugs are reported, as the build sets it (cmake/addresses.cmake). A
// sentence names it as {bug_address}: a fact of the program, which no
// message's fields carry.
inline constexpr std::string_view kBugAddressName = "bug_address";
std::string_view BugAddress();

// pattern with each {name} replaced by the text of that field, as Render
// does: text from outside the program made safe for a terminal
// (TerminalSafe), and {quoted_name}, in the commands of cures, quoted for a
// shell (ShellQuoted); {bug_address} by BugAddress(). A field the message
// lacks is written as its name in words ("other folder"), never in braces:
// see MissingFields.
// {path}, in the sentences of codes that any path may meet, is the one of
// archive, file and folder that the message names.
inline constexpr std::string_view kQuotedFieldPrefix = "quoted_";
inline constexpr std::string_view kPathField = "path";
inline constexpr std::string_view kCauseField = "cause";
inline constexpr std::string_view kOtherCausesField = "other_causes";
std::string FillIn(std::string_view pattern, const MessageFields& fields);

// The same for a message, whose {cause} is the sentence of its first cause
// and {other_causes} those of the others, separated by "; ": each as
// sentence_of writes it, as a reason (AsReason).
std::string FillIn(std::string_view pattern, const Message& message,
                   std::string (*sentence_of)(const Message&));

// The {name}s of message's English sentence, and of its causes', that it
// has no field or cause for: a fault of the place that made the message.
std::vector<std::string> MissingFields(const Message& message);

// Calls visit(name, value) for each field that is set, in the order of
// MessageFields; value is a std::string, a uint64_t or a
// std::vector<std::string>.
template <class Visit>
void ForEachField(const MessageFields& f, Visit&& visit) {
  const auto text = [&](std::string_view name, const std::string& value) {
    if (!value.empty()) visit(name, value);
  };
  const auto number = [&](std::string_view name, const std::optional<uint64_t>& value) {
    if (value) visit(name, *value);
  };
  text("archive", f.archive);
  number("entry", f.entry);
  number("byte", f.byte);
  text("file", f.file);
  text("folder", f.folder);
  text("other_folder", f.other_folder);
  text("option", f.option);
  number("count", f.count);
  number("value", f.value);
  number("limit", f.limit);
  number("needed", f.needed);
  number("size", f.size);
  number("missing", f.missing);
  if (!f.files.empty()) visit(std::string_view("files"), f.files);
  if (!f.unchanged_files.empty()) visit(std::string_view("unchanged_files"), f.unchanged_files);
  text("name", f.name);
  text("hash", f.hash);
  text("state", f.state);
  text("entries", f.entries);
  text("names", f.names);
  number("system_error", f.system_error);
  text("reason", f.reason);
  text("seconds", f.seconds);
  number("total", f.total);
}

}  // namespace bigindex
