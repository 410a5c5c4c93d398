#include "app/name_notes.h"

#include <cstdio>

#include "app/data_folder.h"
#include "app/name_text.h"

namespace bigindex {
namespace {

std::string PlaceText(const EntryPlace& place, const FolderNames& names) {
  return names.ArchiveName(place.slot) + " entry " + std::to_string(place.entry);
}

std::string PlacesText(const std::vector<EntryPlace>& places, const FolderNames& names) {
  std::string text;
  for (const EntryPlace& place : places)
    text += (text.empty() ? "" : ", ") + PlaceText(place, names);
  return text;
}

// "a, b and c".
std::string Enumeration(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

std::string SharedHashNote(const SharedHash& shared, const FolderNames& names) {
  std::vector<std::string> entries;
  for (const NamedEntries& named : shared.names)
    entries.push_back(EscapedName(named.name) + " (" + PlacesText(named.places, names) + ")");
  return "note: name hash " + HashText(shared.hash) + ": " + Enumeration(entries);
}

}  // namespace

std::vector<std::string> NameNotes(const NameClashes& clashes, const FolderNames& names) {
  std::vector<std::string> notes;
  for (const NamedEntries& named : clashes.shared_names)
    notes.push_back("note: " + EscapedName(named.name) + ": " + PlacesText(named.places, names));
  for (const SharedHash& shared : clashes.shared_hashes)
    notes.push_back(SharedHashNote(shared, names));
  return notes;
}

std::string HashText(int32_t hash) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", unsigned(uint32_t(hash)));
  return text;
}

}  // namespace bigindex
