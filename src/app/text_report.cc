#include "app/text_report.h"

#include "app/check_report.h"
#include "app/entry_list.h"
#include "app/text_progress.h"
#include "platform/system.h"

namespace bigindex {

void TextReport::BeginList() { WriteText(out_, ListHeader()); }

void TextReport::ListArchive(const ArchiveCatalogue& catalogue, int slot,
                             const std::string& archive) {
  WriteText(out_, ListLines(catalogue, slot, archive));
}

void TextReport::Check(const FolderCheck& check) {
  for (const std::string& line : CheckLines(check)) WriteText(out_, line + '\n');
}

void TextReport::Fail(const Message& failure) {
  std::fflush(out_);
  PrintError(err_, Render(failure));
}

}  // namespace bigindex
