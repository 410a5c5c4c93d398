#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"

namespace bigindex {

// fifa.fat finds an entry by its name hash alone, so entries that share a
// name, or distinct names that share a hash, cannot be told apart by it.

// An entry's place in the folder: its archive slot and its 1-based index.
struct EntryPlace {
  int slot = 0;
  int32_t entry = 0;
  bool operator==(const EntryPlace&) const = default;
};

// One name and the entries that bear it, in slot then directory order.
struct NamedEntries {
  std::string name;  // the name's bytes
  std::vector<EntryPlace> places;
  bool operator==(const NamedEntries&) const = default;
};

// Distinct names with one hash, ordered by where each first appears.
struct SharedHash {
  int32_t hash = 0;
  std::vector<NamedEntries> names;
  bool operator==(const SharedHash&) const = default;
};

struct NameClashes {
  std::vector<NamedEntries> shared_names;  // names borne by more than one entry
  std::vector<SharedHash> shared_hashes;   // hashes of more than one name
};

// Every clash among the entries of the catalogue's slots; each list ordered
// by the first entry of its members in slot then directory order.
NameClashes FindNameClashes(const ArchiveCatalogue& catalogue);

}  // namespace bigindex
