/*
 * Parses the 14-byte file header and the info header after it from the file's first bytes into a
 * BmpHeader, or fails with a BmpError. The info header's size picks its version, and the version
 * and bit count decide what the raw compression value means. A 40-byte header with bitfields
 * compression takes its masks from the bytes right after it. The colour table's place and size and
 * the pixel offset are then worked out once for every caller.
 */
#include "format/bmp_header.h"

#include <optional>

#include "base/byte_reader.h"

namespace orvalen {
namespace {

constexpr std::uint16_t kSignature = 0x4D42;  // "BM"
constexpr std::size_t kFileHeaderBytes = 14;

// Info header sizes.
constexpr std::uint32_t kOs2V1Size = 12;
constexpr std::uint32_t kOs2V2SmallestSize = 16;
constexpr std::uint32_t kOs2V2Size = 64;
constexpr std::uint32_t kInfoSize = 40;
constexpr std::uint32_t kV2Size = 52;
constexpr std::uint32_t kV3Size = 56;
constexpr std::uint32_t kV4Size = 108;
constexpr std::uint32_t kV5Size = 124;

// Colour masks after a 40-byte header: red, green and blue, and alpha for
// BI_ALPHABITFIELDS.
constexpr std::size_t kThreeMasksBytes = 12;
constexpr std::size_t kFourMasksBytes = 16;

// Exact sizes are matched before the OS/2 2.x range, so 108 is V4 and 20 is Os2V2. A size outside
// both, say 100, has no version and the parser reports UnknownHeaderSize.
std::optional<BmpHeaderVersion> VersionOf(std::uint32_t size) {
  switch (size) {
    case kOs2V1Size: return BmpHeaderVersion::Os2V1;
    case kInfoSize: return BmpHeaderVersion::Info;
    case kV2Size: return BmpHeaderVersion::V2;
    case kV3Size: return BmpHeaderVersion::V3;
    case kV4Size: return BmpHeaderVersion::V4;
    case kV5Size: return BmpHeaderVersion::V5;
    default: break;
  }
  // OS/2 2.x headers may stop after any field; their 40-, 52- and 56-byte forms cannot be
  // told from the Windows headers of those sizes and are read as those.
  if (size >= kOs2V2SmallestSize && size <= kOs2V2Size) return BmpHeaderVersion::Os2V2;
  return std::nullopt;
}

BmpCompression CompressionOf(std::uint32_t field, BmpHeaderVersion version,
                             std::uint16_t bitCount) {
  const bool os2 = version == BmpHeaderVersion::Os2V2;
  switch (field) {
    case 0: return BmpCompression::Rgb;
    case 1: return BmpCompression::Rle8;
    case 2: return BmpCompression::Rle4;
    // Field 3 is Huffman1D at 1 bit per pixel but Bitfields at 16. Field 4 is Rle24 at 24 bits but
    // Jpeg at 8.
    case 3: return os2 || bitCount == 1 ? BmpCompression::Huffman1D : BmpCompression::Bitfields;
    case 4: return os2 || bitCount == 24 ? BmpCompression::Rle24 : BmpCompression::Jpeg;
    case 5: return BmpCompression::Png;
    case 6: return BmpCompression::AlphaBitfields;
    case 11:
    case 12:
    case 13: return BmpCompression::Cmyk;
    default: return BmpCompression::Unknown;
  }
}

// The fields of an info header after its size. A short OS/2 2.x header leaves out the
// fields after its end, which then read as 0.
void ReadInfoFields(ByteReader& info, BmpHeader& h) {
  if (h.version == BmpHeaderVersion::Os2V1) {
    // OS/2 1.x stores width and height as unsigned 16-bit values, so its height never reads as
    // negative (top-down).
    h.width = info.U16().value_or(0);
    h.height = info.U16().value_or(0);
    h.planes = info.U16().value_or(0);
    h.bitCount = info.U16().value_or(0);
    return;
  }
  h.width = info.I32().value_or(0);
  h.height = info.I32().value_or(0);
  h.planes = info.U16().value_or(0);
  h.bitCount = info.U16().value_or(0);
  // A 16-byte OS/2 2.x header ends just before this field, since size, width, height, planes and
  // bit count fill it. The compression then reads 0 (Rgb), as does every later field.
  h.compressionField = info.U32().value_or(0);
  h.sizeImage = info.U32().value_or(0);
  h.xPelsPerMeter = info.I32().value_or(0);
  h.yPelsPerMeter = info.I32().value_or(0);
  h.clrUsed = info.U32().value_or(0);
  h.clrImportant = info.U32().value_or(0);
  if (h.version == BmpHeaderVersion::Os2V2 || h.version == BmpHeaderVersion::Info) return;
  h.masks.red = info.U32().value_or(0);  // V2 and later hold the masks themselves
  h.masks.green = info.U32().value_or(0);
  h.masks.blue = info.U32().value_or(0);
  // A V2 header (52 bytes) ends after three masks, and V3 (56) adds the 4-byte alpha mask.
  if (h.version != BmpHeaderVersion::V2) h.masks.alpha = info.U32().value_or(0);
}

}  // namespace

Expected<BmpHeader, BmpError> ParseBmpHeader(std::span<const std::uint8_t> fileStart) {
  ByteReader file(fileStart);
  std::optional<ByteReader> fileHeader = file.Sub(kFileHeaderBytes);
  if (!fileHeader) return Unexpected(BmpError::TruncatedHeaders);
  BmpHeader h;
  // The 14 bytes are there, so these reads cannot fail.
  if (fileHeader->U16() != kSignature) return Unexpected(BmpError::NotBitmap);
  h.fileSizeField = fileHeader->U32().value_or(0);
  h.reserved1 = fileHeader->U16().value_or(0);
  h.reserved2 = fileHeader->U16().value_or(0);
  h.offBits = fileHeader->U32().value_or(0);

  // A fresh reader peeks at the size without moving `file`, so the Sub call below takes the whole
  // info header, size included. That is why 4 bytes are skipped after it.
  const std::optional<std::uint32_t> size = ByteReader(fileStart.subspan(kFileHeaderBytes)).U32();
  if (!size) return Unexpected(BmpError::TruncatedHeaders);
  const std::optional<BmpHeaderVersion> version = VersionOf(*size);
  if (!version) return Unexpected(BmpError::UnknownHeaderSize);
  std::optional<ByteReader> info = file.Sub(*size);
  if (!info) return Unexpected(BmpError::TruncatedHeaders);
  h.headerSize = *size;
  h.version = *version;
  info->Take(4);  // the size, read above
  ReadInfoFields(*info, h);
  h.compression = CompressionOf(h.compressionField, h.version, h.bitCount);

  std::size_t maskBytes = 0;
  // Only a 40-byte header keeps its masks outside itself. An Os2V2 header with field 3 never gets
  // here, because that value reads as Huffman1D.
  if (h.version == BmpHeaderVersion::Info && (h.compression == BmpCompression::Bitfields ||
                                              h.compression == BmpCompression::AlphaBitfields)) {
    maskBytes = h.compression == BmpCompression::Bitfields ? kThreeMasksBytes : kFourMasksBytes;
    std::optional<ByteReader> masks = file.Sub(maskBytes);
    if (!masks) return Unexpected(BmpError::TruncatedHeaders);
    h.masks.red = masks->U32().value_or(0);
    h.masks.green = masks->U32().value_or(0);
    h.masks.blue = masks->U32().value_or(0);
    h.masks.alpha = masks->U32().value_or(0);  // 0 when there are three
  }

  // For a 40-byte header with three masks, the table starts at 14 + 40 + 12 = 66.
  h.tableOffset = kFileHeaderBytes + std::uint64_t{h.headerSize} + maskBytes;
  h.tableEntrySize = h.version == BmpHeaderVersion::Os2V1 ? 3 : 4;
  // A nonzero clrUsed is used at any depth. Otherwise, 24 bits per pixel gives an empty table.
  if (h.clrUsed != 0) {
    h.tableEntries = h.clrUsed;
  } else if (h.bitCount >= 1 && h.bitCount <= 8) {
    h.tableEntries = 1u << h.bitCount;
  }
  // With offBits 0, an 8-bit bitmap with a 40-byte header has its pixels at 54 + 256 × 4 = 1078.
  h.pixelOffset =
      h.offBits != 0 ? h.offBits : h.tableOffset + std::uint64_t{h.tableEntries} * h.tableEntrySize;
  return h;
}

}  // namespace orvalen
