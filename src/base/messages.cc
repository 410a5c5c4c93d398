/*
 * Holds the one table of message codes, each with its name, kind, meaning and English sentence,
 * and turns a Message into text. The table is written once as an X-macro and expanded into kCodes,
 * whose order a static_assert ties to MessageCode so that lookups index it directly. Render fills
 * a code's sentence by splitting it into text and {name} parts, and takes each name's text from
 * the message's causes or fields, or failing those, from the name itself in words. Causes are
 * rendered recursively with their full stop dropped, so a nested failure reads as a clause of the
 * outer sentence. MissingFields walks the same parts to list what a message would leave as words.
 */
#include "base/messages.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "base/terminal_text.h"

namespace bigindex {
namespace {

// A broken archive's sentence starts with what a player can do; the detail
// that a modder needs follows in brackets.
#define BIGINDEX_BROKEN_ARCHIVE                                                                 \
  "{archive} is damaged, or is not an archive of the game: reinstall the mod that brought it, " \
  "or remove that mod. "
// What follows a cut archive's name, in its warning and in --check's note.
#define BIGINDEX_TOO_SHORT                                                                   \
  "is too short to be an archive (its size in bytes: {size}), so the game will find nothing " \
  "in it; copy or download it again, or remove it"
// Shared by archive_cut_short and archive_cut_short_detail, so the warning and --check's phrase
// read alike. Unlike BIGINDEX_TOO_SHORT it ends with its own full stop inside the bracket, which
// is why archive_cut_short appends nothing. Its four fields are those DescribeCutShort fills: for
// an entry at byte 100 of size 50 in a 120-byte file, needed is 50 and missing is 30.
#define BIGINDEX_CUT_SHORT                                                                   \
  "is incomplete: copy or download it again. (Entry {entry} runs past the end of the file; " \
  "the bytes it needs from byte {byte}: {needed}; those missing: {missing}.)"
// What to do about copies in the VirtualStore, in the warning and in --check.
#define BIGINDEX_VIRTUAL_STORE_CURE                                                              \
  "the game may read these copies instead of the data folder's own files. Delete them to end " \
  "it; if an archive among them is one you want, move that archive into the data folder "      \
  "first, then run bigindex again"
// One entry per code, in the order of BIGINDEX_MESSAGE_CODES (messages.h):
// the code, its kind, what it means, and the English sentence, where {name}
// stands for the field of that name (MessageFields).
#define BIGINDEX_MESSAGES(M)                                                                       \
  /* The command line. */                                                                          \
  M(unknown_option, kError, "an option bigindex does not know",                                    \
    "{option} is not an option of bigindex; bigindex --help lists the options it has.")            \
  M(empty_folder_name, kError, "an empty text was given as the folder",                            \
    "The folder's name is empty; give the game's data folder, or no folder at all (see "           \
    "bigindex --help).")                                                                           \
  M(two_folders, kError, "more than one folder was given",                                         \
    "Only one folder may be given, but {folder} and {other_folder} were; if that is one folder "   \
    "whose name has spaces, put quotes around it: \"{folder} {other_folder}\".")                   \
  M(check_with_list, kError, "--check and --list were given together",                             \
    "--check and --list cannot be given together; give one of them (see bigindex --help).")        \
  M(help_with_json, kError, "--help and --json were given together",                               \
    "--help is for people and has no JSON document; a program learns which bigindex this is from " \
    "bigindex --version --json.")                                                                  \
  /* The data folder. */                                                                           \
  M(no_such_folder, kError, "the folder is not there (or is a link to nothing)",                   \
    "There is no folder {folder}; check its name, with quotes around it if it has spaces.")        \
  M(folder_is_a_file, kError, "a file was given as the folder (an archive dropped on bigindex)",   \
    "{folder} is a file, not a folder; give the data folder that holds the archives, or put "      \
    "bigindex in that folder and double-click it.")                                                \
  M(not_a_folder, kError, "a FIFO, a device or a socket was given as the folder",                  \
    "{folder} is not a folder; give the game's data folder.")                                      \
  M(folder_unusable, kError, "the system cannot make the folder's name a whole path",              \
    "Cannot use the folder {folder}: {reason}; give its whole path.")                              \
  M(program_folder_unknown, kError, "the system does not say where the program is",                \
    "Cannot find the folder bigindex is in ({reason}); give the game's data folder after "         \
    "bigindex (bigindex FOLDER).")                                                                 \
  /* Without FOLDER: the program's folder that cannot be listed, the current one that is gone. */  \
  M(current_folder_unknown, kError,                                                                \
    "without FOLDER, the program's folder holds no archive and the current folder cannot be used", \
    "{folder}, the folder of bigindex, holds none of the archives zdata_01.big to zdata_98.big, "  \
    "and the current folder cannot be used ({reason}); give the game's data folder "               \
    "after bigindex (bigindex FOLDER).")                                                           \
  M(program_folder_unlisted, kWarning,                                                             \
    "the program's folder cannot be listed, so the current folder is looked at instead",           \
    "{folder}, the folder of bigindex, cannot be listed ({reason}), so bigindex looks in the "     \
    "current folder, {other_folder}.")                                                             \
  M(not_a_data_folder, kError,                                                                     \
    "the folder holds no archive (and, when given as FOLDER, no fifa.fat)",                        \
    "{folder} holds none of the archives zdata_01.big to zdata_98.big; give the game's data "      \
    "folder, the one that holds them.")                                                            \
  M(archives_in_subfolder, kError, "the folder holds no archive, but one of its subfolders does",  \
    "{folder} holds none of the archives zdata_01.big to zdata_98.big, but its subfolder {name} "  \
    "does: that subfolder is the game's data folder.")                                             \
  M(folder_held_by_another_run, kError, "another bigindex is using the folder: wait, then retry",  \
    "Another run of bigindex is using {folder}; wait until it has finished, then run bigindex "    \
    "again.")                                                                                      \
  M(archive_link_dangling, kError, "an archive's name is a link to a missing file",                \
    "{archive} is a link to a file that is not there (on a drive that is not plugged in, "         \
    "perhaps); plug the drive in, or remove the link.")                                            \
  M(archive_not_a_file, kError, "a FIFO, a device or a socket stands at an archive's name",        \
    "{archive} is not a file but a FIFO, a device or a socket; take it out of the data folder.")   \
  M(archive_changed_while_read, kError, "an archive changed while it was read: retry later",       \
    "{archive} changed while it was being read; wait until the copy or the mod manager writing "   \
    "it has finished, then run bigindex again.")                                                   \
  M(archive_in_use, kError,                                                                        \
    "another program holds an archive (or, for --check, an index file) open so that it cannot "    \
    "be read: close it, then retry",                                                               \
    "{path} is in use by another program (a mod manager or the game, perhaps), so it cannot be "   \
    "read; close that program and run bigindex again.")                                            \
  M(table_too_large, kError, "the archives together hold more entries than fifa.fat can index",    \
    "The archives hold too many files together for fifa.fat; remove a mod. (Their entries: "       \
    "{count}; the bytes fifa.fat would need for them: {size}; the most it can hold: {limit}.)")    \
  /* What a run would replace, checked before anything changes. */                                 \
  M(index_file_read_only, kError, "an index file is marked read-only",                             \
    "{file} is read-only, so it cannot be replaced; right-click it, choose \"Properties\", "       \
    "untick \"Read-only\", then run bigindex again.")                                              \
  M(index_file_mode_read_only, kError, "an index file's mode lets nobody write it (POSIX)",        \
    "{file} is read-only, so it cannot be replaced; make it writable (chmod u+w {quoted_file}), "  \
    "then run bigindex again.")                                                                    \
  M(index_file_in_use, kError, "another program holds an index file open: close it, then retry",   \
    "{file} is in use by another program (the game, perhaps); close that program and run "         \
    "bigindex again.")                                                                             \
  M(index_file_not_a_file, kError, "a folder or another object stands at an index file's name",    \
    "{file} is not a file, so it cannot be replaced by an index file; move it out of the data "    \
    "folder, then run bigindex again.")                                                            \
  M(index_file_immutable, kError, "an index file is marked immutable or append-only",              \
    "{file} is marked immutable or append-only, so it cannot be replaced; clear the mark "         \
    "(chattr -i -a {quoted_file}), then run bigindex again.")                                      \
  M(index_file_of_another_user, kError, "an index file of another user in a sticky folder",        \
    "{file} belongs to another user, and its folder lets only a file's owner replace it; run "     \
    "bigindex as that user, or have them remove the file.")                                        \
  M(index_file_denied, kError, "an index file's permissions deny replacing it",                    \
    "{file} may not be replaced: its permissions deny it; give your account full control of "      \
    "the file, then run bigindex again.")                                                          \
  M(folder_denied, kError, "this user may not create files in the folder",                         \
    "Cannot write in {folder}: this user may not create files there; run bigindex as a user "      \
    "who may, or give your account write access to the folder.")                                   \
  M(folder_on_read_only_disk, kError, "the folder lies on a read-only file system",                \
    "Cannot write in {folder}: it lies on a disk that is read-only; mount it for writing, or "     \
    "copy the game's folder where it can be written.")                                             \
  M(folder_immutable, kError, "the folder is marked immutable or append-only",                     \
    "Cannot write in {folder}: the folder is marked immutable or append-only; clear the mark "     \
    "(chattr -i -a {quoted_folder}), then run bigindex again.")                                    \
  M(no_write_access, kError, "the account may not write in the folder (Program Files, UAC)",       \
    "Cannot change the files in {folder}: your account may not write there; run bigindex as "      \
    "administrator (right-click it, then \"Run as administrator\"), or give your account write "   \
    "access to the folder.")                                                                       \
  /* A broken archive: its directory cannot be read. */                                            \
  M(archive_entry_count_too_large, kError, "the entry count is 2^31 or more",                      \
    BIGINDEX_BROKEN_ARCHIVE "(Its entry count, {count}, is too large.)")                           \
  M(archive_entry_count_over_limit, kError, "more entries than fifa.fat can index in one archive", \
    BIGINDEX_BROKEN_ARCHIVE                                                                        \
    "(Its entry count, {count}, is more than fifa.fat can index in one archive: "                  \
    "{limit}.)")                                                                                   \
  M(archive_entry_count_beyond_file, kError, "the entry count needs more bytes than the file has", \
    BIGINDEX_BROKEN_ARCHIVE                                                                        \
    "(Its entry count, {count}, needs more bytes than the file has: at least "                     \
    "{needed}, where the file has {size}.)")                                                       \
  M(entry_record_past_end, kError, "an entry's record runs past the end of the file",              \
    BIGINDEX_BROKEN_ARCHIVE                                                                        \
    "(Entry {entry}'s record needs byte {byte}, past the end of the file; the file's size in "     \
    "bytes: {size}.)")                                                                             \
  M(entry_offset_too_large, kError, "an entry's data offset is 2^31 or more",                      \
    BIGINDEX_BROKEN_ARCHIVE                                                                        \
    "(Entry {entry}'s data offset {value}, at byte {byte}, is more than "                          \
    "2147483647.)")                                                                                \
  M(entry_size_too_large, kError, "an entry's stored size is 2^31 or more",                        \
    BIGINDEX_BROKEN_ARCHIVE                                                                        \
    "(Entry {entry}'s stored size {value}, at byte {byte}, is more than "                          \
    "2147483647.)")                                                                                \
  M(entry_name_unterminated, kError, "an entry's name has no zero byte before the file ends",      \
    BIGINDEX_BROKEN_ARCHIVE                                                                        \
    "(Entry {entry}'s name, from byte {byte}, has no terminating zero "                            \
    "byte before the end of the file; the file's size in bytes: {size}.)")                         \
  M(entry_data_past_end, kError, "an entry's data begin past the end of the file",                 \
    BIGINDEX_BROKEN_ARCHIVE                                                                        \
    "(Entry {entry}'s data offset {byte} lies past the end of the file, which cannot hold the "    \
    "data's first 2 bytes; the file's size in bytes: {size}.)")                                    \
  M(entry_stream_header_past_end, kError, "an entry's compressed-stream header is cut off",        \
    BIGINDEX_BROKEN_ARCHIVE                                                                        \
    "(Entry {entry}'s compressed-stream header at byte {byte} needs byte "                         \
    "{needed}, past the end of the file; the file's size in bytes: {size}.)")                      \
  /* The system refused: {reason} is its own text, {system_error} its number. */                   \
  M(cannot_examine, kError, "the system cannot say what stands at a path",                         \
    "Cannot examine {path}: {reason}.")                                                            \
  M(cannot_list_folder, kError, "the folder cannot be listed", "Cannot list {folder}: {reason}.")  \
  M(cannot_open_folder, kError, "the folder cannot be opened",                                     \
    "Cannot open the folder {folder}: {reason}.")                                                  \
  M(cannot_lock_folder, kError, "the folder cannot be held for this run",                          \
    "Cannot lock the folder {folder}: {reason}.")                                                  \
  M(cannot_flush_folder, kError, "the folder's renames cannot be made durable",                    \
    "Cannot save the changes in {folder} to the disk: {reason}.")                                  \
  M(cannot_open, kError, "a file cannot be opened for reading", "Cannot open {path}: {reason}.")   \
  M(cannot_open_for_writing, kError,                                                               \
    "an index file cannot be opened to see if it may be replaced",                                 \
    "Cannot open {file} for writing: {reason}.")                                                   \
  M(cannot_read, kError, "a file cannot be read", "Cannot read {path}: {reason}.")                 \
  M(file_shrank_while_read, kError, "a file became shorter while it was read",                     \
    "{path} became shorter while it was being read; wait until the program writing it has "        \
    "finished, then run bigindex again.")                                                          \
  M(file_not_regular, kError, "what was opened is not a regular file",                             \
    "Cannot read {path}: it is not a regular file.")                                               \
  M(cannot_create, kError, "a new index file cannot be created",                                   \
    "Cannot create {file}: {reason}.")                                                             \
  M(cannot_write, kError, "a new index file cannot be written (a full disk, say)",                 \
    "Cannot write {file}: {reason}; if the disk is full, free some space, then run bigindex "      \
    "again.")                                                                                      \
  M(cannot_flush, kError, "a new index file cannot be flushed to the disk",                        \
    "Cannot save {file} to the disk: {reason}.")                                                   \
  M(cannot_close, kError, "a new index file cannot be closed", "Cannot close {file}: {reason}.")   \
  M(cannot_replace, kError, "an index file cannot be renamed into place",                          \
    "Cannot replace {file}: {reason}.")                                                            \
  M(cannot_remove, kError, "a temporary file cannot be removed",                                   \
    "Cannot remove {file}: {reason}.")                                                             \
  M(cannot_write_output, kError, "the report cannot be written to the standard output",            \
    "Cannot write the report to the standard output: {reason}.")                                   \
  M(out_of_memory, kError, "there is not enough memory for the archives' directories",             \
    "There is not enough memory for the archives of this folder; close other programs, then "      \
    "run bigindex again.")                                                                         \
  M(cannot_use, kError, "the system refused a path in a way bigindex does not name",               \
    "Cannot use {path}: {reason}.")                                                                \
  M(internal_failure, kError, "a failure bigindex did not foresee",                                \
    "Something unforeseen went wrong: {reason}; please report it to {bug_address}.")               \
  M(neither_folder_is_a_data_folder, kError,                                                       \
    "without FOLDER, neither the program's folder nor the current one holds an archive",           \
    "Neither {folder}, the folder of bigindex, nor {other_folder}, the current folder, holds any " \
    "of the archives zdata_01.big to zdata_98.big; put bigindex in the game's data "               \
    "folder and run it there, or give that folder after bigindex (bigindex FOLDER).")              \
  M(program_folder_is_not_a_data_folder, kError,                                                   \
    "without FOLDER, the program's folder, which is also the current one, holds no archive",       \
    "{folder}, the folder of bigindex and the current folder, holds none of the archives "         \
    "zdata_01.big to zdata_98.big; put bigindex in the game's data folder and run "                \
    "it there, or give that folder after bigindex (bigindex FOLDER).")                             \
  M(names_differ_only_in_case, kError,                                                             \
    "two files of the folder have names that differ only in case",                                 \
    "{folder} holds files whose names differ only in case ({files}), so the game may read any "    \
    "of them; keep one, remove the others, then run bigindex again.")                              \
  M(folder_dialog_unavailable, kError, "the folder dialog could not be shown",                     \
    "The folder dialog cannot be shown ({reason}); put bigindex.exe in the game's data folder "    \
    "and double-click it there, or give that folder after bigindex.exe.")                          \
  M(run_stopped, kError,                                                                           \
    "the run was stopped (Ctrl-C, a closed terminal, a signal) before it replaced any index file", \
    "The run was stopped before it replaced any index file, so nothing was changed.")              \
  /* The renames: {cause} is the failed rename's own sentence, without its */                      \
  /* full stop; {files} names files, separated by ", ". */                                         \
  M(replace_failed_nothing_replaced, kError,                                                       \
    "a rename failed before any index file was replaced; nothing changed",                         \
    "{cause}; no index file had been replaced yet, so nothing was changed.")                       \
  M(replace_failed_put_back, kError,                                                               \
    "a rename failed; the index files replaced before it were put back",                           \
    "{cause}; the index files replaced before it were put back ({files}), so nothing was "         \
    "changed.")                                                                                    \
  /* {other_causes} are why putting back failed (sentences of their own); */                       \
  /* {unchanged_files} are the files left as they were. */                                         \
  M(replace_failed_not_put_back, kError,                                                           \
    "a rename failed, and putting back the files replaced before it failed too",                   \
    "{cause}, and putting back the files replaced before it failed too ({other_causes}); these "   \
    "are new: {files}; these are as they were: {unchanged_files}. Run bigindex again once the "    \
    "cause is gone.")                                                                              \
  M(cannot_keep_copy, kError,                                                                      \
    "an old index file could not be kept beside itself before the renames",                        \
    "Cannot keep a copy of {file} before replacing it: {reason}; close any program that may be "   \
    "using the file (a virus scanner or a backup tool, perhaps), then run bigindex again.")        \
  /* A run that went on. */                                                                        \
  M(archive_too_short, kWarning, "an archive of 1 to 11 bytes is indexed with no entries",         \
    "{archive} " BIGINDEX_TOO_SHORT ".")                                                           \
  M(archive_cut_short, kWarning, "an entry's data run past the archive's end; still indexed",      \
    "{archive} " BIGINDEX_CUT_SHORT)                                                               \
  M(folder_not_flushed, kWarning, "every index file is new, but the folder could not be flushed",  \
    "Cannot save the changes in {folder} to the disk: {reason}. Every index file is new and "      \
    "complete, but a power cut now could undo some of the replacements.")                          \
  M(virtual_store_copies, kWarning, "copies of the folder's files in Windows' VirtualStore",       \
    "Copies of this folder's files lie in {folder}: {files}; " BIGINDEX_VIRTUAL_STORE_CURE ".")    \
  /* {reason}: one of the texts no_display to sdl_unavailable, or the system's. */                 \
  M(window_unavailable, kWarning, "no window could be opened, so the run shows in the terminal",   \
    "{reason}, so the run is shown in text mode.")                                                 \
  M(message_box_unavailable, kWarning, "the result's message box could not be shown",              \
    "The message box cannot be shown ({reason}), so the result follows here.")                     \
  M(caption_unavailable, kWarning,                                                                 \
    "the window shows no words under its bar (no SDL2_ttf or font)",                               \
    "The window shows no words under its bar: {reason}.")                                          \
  M(stopped_after_the_renames, kWarning,                                                           \
    "a stop was asked for during the renames; the run finished them first",                        \
    "The run was asked to stop while it replaced the index files, so it finished them first: "     \
    "every index file is new.")                                                                    \
  /* {reason}, here and below, is another message's sentence, without its full stop. */            \
  M(old_copy_left, kWarning,                                                                       \
    "every index file is new, but a kept copy of an old one could not be removed",                 \
    "{cause}; every index file is new and complete, and the next run removes this copy of the "    \
    "old one.")                                                                                    \
  M(journal_left, kWarning, "every index file is new, but the run's journal could not be removed", \
    "{cause}; every index file is new and complete, and the next run removes this journal.")      \
  M(completion_not_written, kWarning,                                                              \
    "every index file is new, but the completion message could not be written",                    \
    "The completion message cannot be written to the standard output ({reason}); every index "     \
    "file is new.")                                                                                \
  M(document_not_written, kWarning,                                                                \
    "the run's JSON document could not be written to the standard output; the status still holds", \
    "The JSON document cannot be written to the standard output ({reason}); the exit status "      \
    "still "                                                                                       \
    "tells how the run ended.")                                                                    \
  M(failed_after_the_renames, kWarning,                                                            \
    "every index file is new, but a look at the folder after the renames failed",                  \
    "{cause}; every index file is new and complete all the same.")                                 \
  M(folder_at_archive_name, kWarning, "a folder stands at an archive's name and is skipped",       \
    "{archive} is a folder, not an archive, so it is skipped.")                                    \
  /* --check's notes (archive_cut_short and folder_at_archive_name too, warnings of a run). */     \
  M(index_file_without_archive, kNote, "a .bh file whose archive is not there",                    \
    "{file} has no archive {archive} beside it")                                                   \
  M(run_leftover, kNote, "a file that a stopped run left; the next run removes it",                \
    "{file} was left by a run of bigindex that was stopped; the next run removes it")              \
  M(users_file_at_run_name, kNote,                                                                 \
    "a file that bigindex did not make bears the name of one of its own; it is left alone",        \
    "{file} was not made by bigindex, though its name looks so; no run removes or uses it")        \
  M(virtual_store_copy, kNote, "a copy of one of the folder's files in the VirtualStore",          \
    "{file}: {state}")                                                                             \
  M(shared_name, kNote, "more than one entry bears a name", "{name}: {entries}")                   \
  M(shared_hash, kNote, "distinct names share a name hash", "name hash {hash}: {names}")           \
  /* Parts of --check's lines and document. */                                                     \
  M(virtual_store_cure, kPhrase, "the last note of copies in the VirtualStore",                    \
    BIGINDEX_VIRTUAL_STORE_CURE)                                                                   \
  M(archive_too_short_detail, kPhrase, "archive_too_short after the archive, as --json has it",    \
    BIGINDEX_TOO_SHORT)                                                                            \
  M(archive_cut_short_detail, kPhrase, "archive_cut_short after the archive, as --json has it",    \
    BIGINDEX_CUT_SHORT)

// One row of kCodes. name is the code as written in the table, made by stringizing, and is what
// CodeName returns; kind is one of the MessageKind values the table uses (kError, kWarning, kNote,
// kPhrase).
struct CodeEntry {
  MessageCode code;
  std::string_view name;
  MessageKind kind;
  // A short description of when the code is used, kept apart from the sentence a user sees;
  // Meaning returns it.
  std::string_view meaning;
  // The sentence pattern whose {name} parts FillIn replaces; a name the message cannot fill is
  // rendered as its own words.
  std::string_view english;
};

// Built at compile time from the one macro list, so a row added to BIGINDEX_MESSAGES gets its
// entry here without a second list to keep in step; #code turns the code's identifier, e.g.
// archive_in_use, into its name string.
constexpr CodeEntry kCodes[] = {
#define BIGINDEX_MESSAGE_ENTRY(code, kind, meaning, english) \
  {MessageCode::code, #code, MessageKind::kind, meaning, english},
    BIGINDEX_MESSAGES(BIGINDEX_MESSAGE_ENTRY)
#undef BIGINDEX_MESSAGE_ENTRY
};

// Checked by the static_assert below: each row must sit at the index equal to its code's value, so
// a row out of order, a duplicated row or a code skipped before the last row fails the loop.
constexpr bool InTheOrderOfTheCodes() {
  for (size_t i = 0; i < std::size(kCodes); ++i)
    if (kCodes[i].code != MessageCode(i)) return false;
  // The loop stops at the table's end, so only this size test catches codes at the end of
  // MessageCode that have no row.
  return std::size(kCodes) == kMessageCodeCount;
}
static_assert(InTheOrderOfTheCodes(), "one sentence for each code of messages.h, in its order");

// Indexes kCodes by the code's value, which the static_assert makes match its row; code must be
// one of MessageCode's values below kMessageCodeCount.
const CodeEntry& EntryOf(MessageCode code) { return kCodes[size_t(code)]; }

// The text of the field called name as a sentence puts it (see FillIn), or
// nothing when the message has none and the program no such fact.
std::optional<std::string> FieldText(const MessageFields& fields, std::string_view name) {
  // {path} has no field of its own: it takes the first of archive, file and folder that the
  // message holds, in that order, so a message with both a file and a folder shows the file. When
  // none is held, path counts as missing and is rendered as the word itself.
  if (name == kPathField) {
    for (const std::string_view field : {"archive", "file", "folder"}) {
      if (std::optional<std::string> text = FieldText(fields, field)) return text;
    }
    return std::nullopt;
  }
  // A name beginning with kQuotedFieldPrefix asks for the field named by the rest, written with
  // ShellQuoted instead of TerminalSafe; only text fields heed this, because numbers and lists
  // ignore the flag.
  const bool quoted = name.starts_with(kQuotedFieldPrefix);
  if (quoted) name.remove_prefix(kQuotedFieldPrefix.size());
  std::optional<std::string> found;
  // ForEachField calls the lambda with each field's name and value, whatever its type, so the
  // branch below is chosen at compile time; only the field whose name matches sets found, and
  // found stays empty when none does.
  ForEachField(fields, [&](std::string_view field, const auto& value) {
    // Names are compared exactly, after the quoted prefix has been removed from name.
    if (field != name) return;
    using Value = std::decay_t<decltype(value)>;
    // A number is written in decimal with no separators, e.g. a size of 1048576 as "1048576".
    if constexpr (std::is_same_v<Value, uint64_t>) {
      found = std::to_string(value);
    } else if constexpr (std::is_same_v<Value, std::string>) {
      found = quoted ? ShellQuoted(value) : TerminalSafe(value);
    } else {
      // Any other value is taken as a list of strings, joined with ", " after each item has gone
      // through TerminalSafe: items a.big and b.big give "a.big, b.big". An empty list gives an
      // empty text, which counts as present, not as missing.
      std::string list;
      for (const std::string& item : value) list += (list.empty() ? "" : ", ") + TerminalSafe(item);
      found = list;
    }
  });
  // BugAddress is used only when the fields carry no value under kBugAddressName, so a message's
  // own field wins over it.
  if (!found && name == kBugAddressName) found = std::string(BugAddress());
  return found;
}

// A field's name as words: "other folder" for {other_folder}.
std::string InWords(std::string_view name) {
  // The quoted prefix is dropped first, so a missing quoted field reads as the plain field's
  // words; each underscore then becomes a space, and nothing else changes.
  if (name.starts_with(kQuotedFieldPrefix)) name.remove_prefix(kQuotedFieldPrefix.size());
  std::string words(name);
  std::ranges::replace(words, '_', ' ');
  return words;
}

// Calls visit(name, text) for each {name} of pattern and the text between
// them (name empty), in order.
template <class Visit>
void ForEachPart(std::string_view pattern, const Visit& visit) {
  // Splits the pattern at braces: the text before a '{' is visited as text, and what lies between
  // that brace and the next '}' as a name. A '{' with no '}' after it, together with everything
  // that follows, is visited as text, so an unmatched brace shows unchanged. Trace: "Cannot open
  // {path}: {reason}." visits "Cannot open ", path, ": ", reason, then ".".
  size_t at = 0;
  while (at < pattern.size()) {
    const size_t open = pattern.find('{', at);
    // When open is npos, a find starting from npos also returns npos, so the one test below covers
    // both a missing '{' and a missing '}'.
    const size_t close = pattern.find('}', open);
    if (open == std::string_view::npos || close == std::string_view::npos) {
      visit(std::string_view(), pattern.substr(at));
      return;
    }
    // The text before the brace is visited even when it is empty, as for a pattern that begins
    // with a name; FillInWith then appends nothing.
    visit(std::string_view(), pattern.substr(at, open - at));
    // The name excludes both braces: for "{archive}" at position 0, open is 0 and close is 8, so
    // the name is the 7 characters from position 1, and at moves to 9.
    visit(pattern.substr(open + 1, close - open - 1), std::string_view());
    // A '}' that comes before any '{' is plain text, and a name ends only at the first '}' after
    // its '{'.
    at = close + 1;
  }
}

// pattern with each {name} replaced by text_of(name), or by the name in
// words where the message lacks it (see MissingFields).
template <class TextOf>
std::string FillInWith(std::string_view pattern, const TextOf& text_of) {
  // Text parts are copied as they stand, and each name is passed to text_of, which answers from
  // the message or from the fields alone depending on the caller.
  std::string text;
  ForEachPart(pattern, [&](std::string_view name, std::string_view between) {
    if (name.empty()) {
      text += between;
    } else {
      const std::optional<std::string> value = text_of(name);
      // A name that yields nothing becomes its words, not a blank, so the sentence still reads:
      // without a reason, "Cannot open {path}: {reason}." gives "Cannot open x: reason." for a
      // path x, and a missing {other_folder} reads "other folder".
      text += value ? *value : InWords(name);
    }
  });
  return text;
}

// The text of {name} in message's sentence: a field, or its causes'
// sentences as sentence_of writes them.
std::optional<std::string> MessageText(const Message& message, std::string_view name,
                                       std::string (*sentence_of)(const Message&)) {
  // Joins the sentences of the causes from index from onward with "; ", each stripped of its full
  // stop; e.g. causes rendered "Cannot read a." and "Cannot read b." give "Cannot read a; Cannot
  // read b".
  const auto reasons = [&](size_t from) {
    std::string text;
    for (size_t i = from; i < message.causes.size(); ++i)
      text += (text.empty() ? "" : "; ") + AsReason(sentence_of(message.causes[i]));
    return text;
  };
  const size_t count = message.causes.size();
  // The cause placeholder is the first cause's sentence without its full stop, so that it can
  // begin the outer sentence, as in replace_failed_nothing_replaced's "{cause}; no index file had
  // been replaced yet"; with no cause it is missing.
  if (name == kCauseField)
    return count > 0 ? std::optional(AsReason(sentence_of(message.causes[0]))) : std::nullopt;
  // The other-causes placeholder is every cause after the first; with fewer than two causes it is
  // missing rather than empty.
  if (name == kOtherCausesField) return count > 1 ? std::optional(reasons(1)) : std::nullopt;
  // Every other name comes from the message's fields, including path and the bug address.
  return FieldText(message.fields, name);
}

}  // namespace

// Each accessor reads the code's row of kCodes; CodeName gives the identifier as written in the
// table, e.g. "archive_in_use".
std::string_view CodeName(MessageCode code) { return EntryOf(code).name; }

// The row's kind, e.g. kWarning for archive_cut_short.
MessageKind KindOf(MessageCode code) { return EntryOf(code).kind; }

// The row's description, e.g. "a file cannot be read" for cannot_read.
std::string_view Meaning(MessageCode code) { return EntryOf(code).meaning; }

// Every code from 0 upward, in table order; the static_assert makes this MessageCode's own order
// and count.
std::vector<MessageCode> AllMessageCodes() {
  std::vector<MessageCode> codes;
  for (size_t i = 0; i < std::size(kCodes); ++i) codes.push_back(MessageCode(i));
  return codes;
}

// The pattern with its {name} placeholders still in it.
std::string_view English(MessageCode code) { return EntryOf(code).english; }

// FieldText falls back on this when a message gives no bug address of its own.
std::string_view BugAddress() { return BIGINDEX_BUG_ADDRESS; }

// The user's sentence: the English pattern filled from the message, with Render itself passed on
// to write the causes, so each cause, and each of its own causes in turn, is rendered the same way
// and nested without its full stop. Error's what() text is made by this.
std::string Render(const Message& message) {
  return FillIn(English(message.code), message, &Render);
}

// Drops one trailing full stop so that a sentence can be set inside another: "Cannot read x: y."
// becomes "Cannot read x: y", and a sentence ending in "..." keeps two dots. A sentence that ends
// otherwise, e.g. in ".)" as archive_cut_short does, stays unchanged.
std::string AsReason(std::string sentence) {
  if (sentence.ends_with('.')) sentence.pop_back();
  return sentence;
}

// Fills a pattern from fields alone, with no message around it, as a kPhrase row needs; every
// placeholder, the cause ones included, is looked up as an ordinary field, with path and the bug
// address still resolved by FieldText.
std::string FillIn(std::string_view pattern, const MessageFields& fields) {
  return FillInWith(pattern, [&](std::string_view name) { return FieldText(fields, name); });
}

// Fills a pattern from a whole message and writes its causes with sentence_of; Render passes
// itself, while another caller may pass its own writer for the causes' sentences.
std::string FillIn(std::string_view pattern, const Message& message,
                   std::string (*sentence_of)(const Message&)) {
  return FillInWith(pattern,
                    [&](std::string_view name) { return MessageText(message, name, sentence_of); });
}

// Lists, in order of appearance, each placeholder of the message's sentence that it cannot fill,
// then those of each cause in turn, by the same lookup Render uses. A name that appears twice and
// is missing both times is listed twice; an empty list means the rendered sentence puts no
// placeholder into words.
std::vector<std::string> MissingFields(const Message& message) {
  std::vector<std::string> missing;
  ForEachPart(English(message.code), [&](std::string_view name, std::string_view) {
    // A cause placeholder counts as filled whenever a first cause exists, whatever that cause
    // itself lacks; the cause's own gaps are found by the loop below.
    if (!name.empty() && !MessageText(message, name, &Render)) missing.emplace_back(name);
  });
  for (const Message& cause : message.causes) {
    for (std::string& name : MissingFields(cause)) missing.push_back(std::move(name));
  }
  return missing;
}

}  // namespace bigindex
