#include "catalogue/slot_names.h"

namespace bigindex {
namespace {

std::string SlotFileName(int slot, const char* extension) {
  return std::string("zdata_") + char('0' + slot / 10) + char('0' + slot % 10) + extension;
}

}  // namespace

std::string ArchiveName(int slot) { return SlotFileName(slot, ".big"); }

std::string BhName(int slot) { return SlotFileName(slot, ".bh"); }

}  // namespace bigindex
