#pragma once

#include <span>
#include <string_view>

#include "catalogue/catalogue.h"

namespace bigindex {

// Bytes a compressed stream begins with: 10 FB, then its unpacked size in
// three big-endian bytes.
inline constexpr size_t kSignatureBytes = 2;
inline constexpr size_t kStreamHeaderBytes = 5;

// Entries whose data are never looked at: empty ones, and the two names the
// game keeps uncompressed whatever their bytes look like.
bool IsExaminedForCompression(const CatalogueEntry& entry);

// Sets Compressed and UnpackedSizeBytes from the first bytes of the entry's
// data. REQUIRES: head holds at least the two signature bytes, and all five
// header bytes when they begin with the signature.
void ApplyStreamHeader(std::span<const uint8_t> head, CatalogueEntry& entry);

// True when head starts with the compressed-stream signature.
bool HasStreamSignature(std::span<const uint8_t> head);

}  // namespace bigindex
