#include "catalogue/name_clashes.h"

#include <algorithm>
#include <tuple>

namespace bigindex {
namespace {

struct Placed {
  int32_t hash;
  std::string_view name;
  EntryPlace place;
};

// Sorted by hash, then name, then place: entries of one name lie together
// and in order, and the names of one hash next to each other.
std::vector<Placed> SortedEntries(const ArchiveCatalogue& catalogue) {
  std::vector<Placed> entries;
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    for (int32_t n = 1; n <= catalogue.EntryCount[slot]; ++n) {
      const CatalogueEntry& entry = catalogue.Entry(slot, n);
      entries.push_back({entry.NameHash, entry.EntryName, {slot, n}});
    }
  }
  const auto key = [](const Placed& p) {
    return std::tuple(p.hash, p.name, p.place.slot, p.place.entry);
  };
  std::ranges::sort(entries, [&](const Placed& a, const Placed& b) { return key(a) < key(b); });
  return entries;
}

// The names of one run of equal hashes, each with its places.
std::vector<NamedEntries> GroupByName(std::span<const Placed> same_hash) {
  std::vector<NamedEntries> names;
  for (const Placed& p : same_hash) {
    if (names.empty() || names.back().name != p.name) names.push_back({std::string(p.name), {}});
    names.back().places.push_back(p.place);
  }
  return names;
}

bool EarlierPlace(const EntryPlace& a, const EntryPlace& b) {
  return std::tie(a.slot, a.entry) < std::tie(b.slot, b.entry);
}

bool FirstSeenEarlier(const NamedEntries& a, const NamedEntries& b) {
  return EarlierPlace(a.places.front(), b.places.front());
}

}  // namespace

NameClashes FindNameClashes(const ArchiveCatalogue& catalogue) {
  const std::vector<Placed> entries = SortedEntries(catalogue);
  NameClashes clashes;
  for (auto run = entries.begin(); run != entries.end();) {
    const auto run_end =
        std::find_if(run, entries.end(), [&](const Placed& p) { return p.hash != run->hash; });
    std::vector<NamedEntries> names = GroupByName(std::span(run, run_end));
    for (const NamedEntries& named : names) {
      if (named.places.size() > 1) clashes.shared_names.push_back(named);
    }
    if (names.size() > 1) {
      std::ranges::sort(names, FirstSeenEarlier);
      clashes.shared_hashes.push_back({run->hash, std::move(names)});
    }
    run = run_end;
  }
  std::ranges::sort(clashes.shared_names, FirstSeenEarlier);
  std::ranges::sort(clashes.shared_hashes, [](const SharedHash& a, const SharedHash& b) {
    return FirstSeenEarlier(a.names.front(), b.names.front());
  });
  return clashes;
}

}  // namespace bigindex
