// Micro-benchmarks of the per-entry work of a run: hashing a name and encoding
// the entry's records in fifa.fat and in its .bh file.

#include <benchmark/benchmark.h>

#include <string>

#include "archive/name_hash.h"
#include "base/byte_order.h"
#include "catalogue/catalogue.h"
#include "index/bh_writer.h"
#include "index/fat_writer.h"

namespace bigindex {
namespace {

constexpr int kSlots = 40;

std::string NameOfLength(size_t length) {
  std::string name = "data/sceneassets/kits/";
  while (name.size() < length) name += char('a' + name.size() % 26);
  name.resize(length);
  return name;
}

// kSlots archives of entries_per_slot entries each, a third of them
// compressed, some with the name prefixes that fifa.fat sizes specially.
ArchiveCatalogue FilledCatalogue(int32_t entries_per_slot) {
  ArchiveCatalogue catalogue;
  InitCatalogue(catalogue);
  EnsureEntryCapacity(catalogue, entries_per_slot);
  for (int slot = 1; slot <= kSlots; ++slot) {
    std::vector<CatalogueEntry> entries(static_cast<size_t>(entries_per_slot));
    NameArena names;
    for (size_t n = 0; n < entries.size(); ++n) {
      CatalogueEntry& entry = entries[n];
      entry.EntryName = names.Store(
          n % 7 == 0 ? "m316_kit.fsh" : "data/sceneassets/faces/item_" + std::to_string(n));
      entry.NameHash = NameHash(entry.EntryName);
      entry.Compressed = n % 3 == 0;
      entry.SizeBytes = {0, 1, 2, uint8_t(n)};
      entry.OffsetBytes = StoreBigEndian32(0x20000 + uint32_t(n & 0xFFFF));
      entry.UnpackedSizeBytes = {0, 3, uint8_t(n)};
    }
    catalogue.StoreSlot(slot, StoreBigEndian32(uint32_t(entries_per_slot)), std::move(entries),
                        std::move(names));
  }
  return catalogue;
}

void BM_NameHash(benchmark::State& state) {
  const std::string name = NameOfLength(size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(NameHash(name));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_NameHash)->Arg(12)->Arg(40)->Arg(120);

void BM_WriteFat(benchmark::State& state) {
  const ArchiveCatalogue catalogue = FilledCatalogue(int32_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(WriteFat(catalogue));
  state.SetItemsProcessed(int64_t(state.iterations()) * kSlots * state.range(0));
}
BENCHMARK(BM_WriteFat)->Arg(100)->Arg(3000)->Arg(25000)->Unit(benchmark::kMicrosecond);

void BM_WriteBh(benchmark::State& state) {
  const ArchiveCatalogue catalogue = FilledCatalogue(int32_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(WriteBh(catalogue, 1));
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_WriteBh)->Arg(100)->Arg(3000)->Arg(25000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bigindex
