#include "format/png_structure.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base/big_endian.h"
#include "raster/rgba_image.h"

namespace orvalen {
namespace {

constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFu;
constexpr std::size_t kChunkOverhead = 12;  // length, name, CRC
constexpr std::uint32_t kHeaderLength = 13;
constexpr std::uint64_t kMaxDeflateRatio = 1032;

constexpr std::uint32_t ChunkName(const char (&name)[5]) {
  return (std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8) |
         std::uint32_t{static_cast<std::uint8_t>(name[3])};
}
constexpr std::uint32_t kIhdr = ChunkName("IHDR");
constexpr std::uint32_t kPlte = ChunkName("PLTE");
constexpr std::uint32_t kTrns = ChunkName("tRNS");
constexpr std::uint32_t kIdat = ChunkName("IDAT");
constexpr std::uint32_t kIend = ChunkName("IEND");

bool IsLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsValidName(std::uint32_t name) {
  return IsLetter(static_cast<std::uint8_t>(name >> 24)) &&
         IsLetter(static_cast<std::uint8_t>(name >> 16)) &&
         IsLetter(static_cast<std::uint8_t>(name >> 8)) &&
         IsLetter(static_cast<std::uint8_t>(name));
}
// Critical chunks have an upper-case first letter.
bool IsCritical(std::uint32_t name) { return ((name >> 24) & 0x20) == 0; }

bool IsValidDepth(std::uint8_t colorType, std::uint8_t depth) {
  switch (colorType) {
    case kPngGray: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case kPngPalette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case kPngRgb:
    case kPngGrayAlpha:
    case kPngRgba: return depth == 8 || depth == 16;
    default: return false;
  }
}

Expected<PngHeader, PngError> ParseHeader(std::span<const std::uint8_t> data) {
  if (data.size() != kHeaderLength) return Unexpected(PngError::BadHeader);
  PngHeader h;
  h.width = LoadU32Be(data.data());
  h.height = LoadU32Be(data.data() + 4);
  h.bitDepth = data[8];
  h.colorType = data[9];
  const std::uint8_t compression = data[10], filter = data[11], interlace = data[12];
  if (h.width == 0 || h.height == 0 || h.width > kMaxChunkLength || h.height > kMaxChunkLength ||
      !IsValidDepth(h.colorType, h.bitDepth) || compression != 0 || filter != 0 || interlace > 1) {
    return Unexpected(PngError::BadHeader);
  }
  h.interlaced = interlace == 1;
  if (!RgbaImage::FitsLimits(h.width, h.height) ||
      (h.interlaced && h.DeinterlacedBytes() > kMaxDeinterlacedBytes)) {
    return Unexpected(PngError::TooLarge);
  }
  return h;
}

// Reads tRNS into the palette's alphas or the colour key; a chunk that does not fit the
// image is ignored.
void ReadTransparency(std::span<const std::uint8_t> data, PngStructure& png) {
  switch (png.header.colorType) {
    case kPngPalette:
      if (data.size() > png.palette.size()) return;
      for (std::size_t i = 0; i < data.size(); ++i) png.palette[i][3] = data[i];
      return;
    case kPngGray:
      if (data.size() == 2) png.colorKey = {LoadU16Be(data.data()), 0, 0};
      return;
    case kPngRgb:
      if (data.size() == 6) {
        png.colorKey = {LoadU16Be(data.data()), LoadU16Be(data.data() + 2),
                        LoadU16Be(data.data() + 4)};
      }
      return;
    default: return;
  }
}

// Reads PLTE; false when it does not fit the image.
bool ReadPalette(std::span<const std::uint8_t> data, PngStructure& png) {
  const std::size_t entries = data.size() / 3;
  if (data.size() % 3 != 0 || entries == 0 || entries > 256) return false;
  if (png.header.colorType == kPngPalette && entries > (std::size_t{1} << png.header.bitDepth))
    return false;
  png.palette.resize(entries);
  for (std::size_t i = 0; i < entries; ++i) {
    png.palette[i] = {data[3 * i], data[3 * i + 1], data[3 * i + 2], 255};
  }
  return true;
}

}  // namespace

std::string_view DescribePngError(PngError error) {
  switch (error) {
    case PngError::NotPng: return "not a PNG file";
    case PngError::Truncated: return "the PNG file is cut short";
    case PngError::BadChunk: return "a PNG chunk is malformed, misplaced or missing";
    case PngError::BadCrc: return "a PNG chunk's CRC does not match its bytes";
    case PngError::BadHeader: return "the PNG header (IHDR) is not valid";
    case PngError::BadPalette: return "the PNG palette is missing or does not fit the image";
    case PngError::Unsupported:
      return "the PNG file has a critical chunk this program does not know";
    case PngError::TooLarge: return "the PNG picture is too large";
    case PngError::BadImageData: return "the PNG image data is damaged";
  }
  return "unknown PNG error";
}

bool HasPngSignature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kPngSignature.size() &&
         std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

std::uint32_t PngHeader::Channels() const {
  switch (colorType) {
    case kPngRgb: return 3;
    case kPngGrayAlpha: return 2;
    case kPngRgba: return 4;
    default: return 1;
  }
}

std::uint64_t PngHeader::InflatedBytes() const {
  if (!interlaced) return height * (1 + RowBytes(width));
  std::uint64_t total = 0;
  for (const Adam7Pass& pass : kAdam7Passes) {
    const std::uint64_t columns = pass.Columns(width), rows = pass.Rows(height);
    if (columns != 0 && rows != 0) total += rows * (1 + RowBytes(columns));
  }
  return total;
}

Expected<PngStructure, PngError> ReadPngStructure(std::span<const std::uint8_t> png) {
  if (!HasPngSignature(png)) return Unexpected(PngError::NotPng);
  PngStructure result;
  std::uint64_t imageBytes = 0;
  bool seenHeader = false, imageDataEnded = false;
  std::size_t offset = kPngSignature.size();
  for (;;) {
    if (png.size() - offset < kChunkOverhead) return Unexpected(PngError::Truncated);
    const std::uint32_t length = LoadU32Be(png.data() + offset);
    const std::uint32_t name = LoadU32Be(png.data() + offset + 4);
    if (length > kMaxChunkLength || !IsValidName(name)) return Unexpected(PngError::BadChunk);
    if (length > png.size() - offset - kChunkOverhead) return Unexpected(PngError::Truncated);
    const std::span<const std::uint8_t> data = png.subspan(offset + 8, length);
    const std::uint32_t crc =
        static_cast<std::uint32_t>(crc32(0, png.data() + offset + 4, length + 4));
    const bool crcMatches = crc == LoadU32Be(data.data() + length);
    if (!crcMatches && IsCritical(name)) return Unexpected(PngError::BadCrc);
    offset += kChunkOverhead + length;

    if (!seenHeader) {
      if (name != kIhdr) return Unexpected(PngError::BadChunk);
      auto header = ParseHeader(data);
      if (!header) return Unexpected(header.error());
      result.header = *header;
      seenHeader = true;
      continue;
    }
    if (!crcMatches) continue;  // a damaged ancillary chunk is dropped, as libpng does
    if (!result.imageData.empty() && name != kIdat) imageDataEnded = true;
    if (name == kIend) {
      if (length != 0 || result.imageData.empty()) return Unexpected(PngError::BadChunk);
      break;
    } else if (name == kIdat) {
      if (imageDataEnded) return Unexpected(PngError::BadChunk);
      result.imageData.push_back(data);
      imageBytes += length;
    } else if (name == kPlte) {
      if (!result.palette.empty() || !result.imageData.empty())
        return Unexpected(PngError::BadChunk);
      if (!ReadPalette(data, result)) return Unexpected(PngError::BadPalette);
    } else if (name == kTrns) {
      if (result.imageData.empty()) ReadTransparency(data, result);
    } else if (name == kIhdr || IsCritical(name)) {
      return Unexpected(name == kIhdr ? PngError::BadChunk : PngError::Unsupported);
    }
  }
  if (result.header.colorType == kPngPalette && result.palette.empty()) {
    return Unexpected(PngError::BadPalette);
  }
  if (result.header.InflatedBytes() > imageBytes * kMaxDeflateRatio) {
    return Unexpected(PngError::BadImageData);
  }
  result.size = offset;
  return result;
}

}  // namespace orvalen
