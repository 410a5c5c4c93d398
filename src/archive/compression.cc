/*
 * Picks the entries whose data are examined, and reads a compressed stream's first bytes into the
 * entry's Compressed flag and its unpacked size.
 */
#include "archive/compression.h"

#include <algorithm>
#include <cassert>

namespace bigindex {

bool IsExaminedForCompression(const CatalogueEntry& entry) {
  return entry.Size != 0 && entry.EntryName != "setplays.big" && entry.EntryName != "script.bin";
}

bool HasStreamSignature(std::span<const uint8_t> head) {
  return head.size() >= kSignatureBytes && head[0] == 0x10 && head[1] == 0xFB;
}

void ApplyStreamHeader(std::span<const uint8_t> head, CatalogueEntry& entry) {
  entry.Compressed = HasStreamSignature(head);
  if (!entry.Compressed) return;
  assert(head.size() >= kStreamHeaderBytes);
  // The three size bytes after the signature are copied as stored, without being decoded.
  std::copy_n(head.begin() + kSignatureBytes, 3, entry.UnpackedSizeBytes.begin());
}

}  // namespace bigindex
