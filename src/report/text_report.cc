/*
 * Writes --list and --check as lines on out, and a failure's sentence on err. The list's header
 * line goes out at BeginList, and each archive's lines go out as that archive is read.
 */
#include "report/text_report.h"

#include "language/language.h"
#include "platform/system.h"
#include "platform/terminal_lines.h"
#include "report/check_report.h"
#include "report/entry_list.h"

namespace bigindex {

void TextReport::BeginList() { WriteText(out_, ListHeader()); }

void TextReport::ListArchive(const ArchiveCatalogue& catalogue, int slot,
                             const std::string& archive) {
  WriteText(out_, ListLines(catalogue, slot, archive));
}

void TextReport::Check(const FolderCheck& check) {
  // Each line from CheckLines gets its newline here, at the moment it is written.
  for (const std::string& line : CheckLines(check)) WriteText(out_, line + '\n');
}

void TextReport::Fail(const Message& failure) {
  // Flushed first so the lines already on out come before the failure's sentence.
  std::fflush(out_);
  PrintLine(err_, FailureText(failure));
}

}  // namespace bigindex
