/*
 * Checks an icon file without trusting its sizes. InspectIcon validates the 6-byte header and
 * confirms the directory lies inside the file. It then runs InspectImage once per entry.
 * InspectImage records the entry's stated values and checks its reserved byte and its byte range.
 * A PNG image goes to CheckPng; anything else goes to CheckBitmap. Those replace the stated values
 * with the image's own and record the first fault found. A file-level fault stops the listing
 * before any image is read.
 */
#include "format/icon_inspector.h"

#include "base/byte_order.h"
#include "format/icon_directory.h"
#include "format/icon_image.h"
#include "format/packed_dib.h"
#include "format/png_reader.h"

namespace orvalen {
namespace {

constexpr std::uint32_t kBiRgb = 0;

bool IsBitmapDepth(std::uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Checks a bitmap image against its header, and the header against the entry.
std::optional<IconFault> CheckBitmap(std::span<const std::uint8_t> image, const std::uint8_t* entry,
                                     IconImageReport& report) {
  // ReadInfoHeader reads 40 bytes, so they must be present first.
  if (image.size() < kInfoHeaderSize) return IconFault::BitmapCutShort;
  const BitmapInfoHeader h = ReadInfoHeader(image.data());
  // The height covers both the XOR and AND rows, hence even. At 8 bits or fewer, the colour table
  // may not exceed 2^bits entries.
  if (h.biSize != kInfoHeaderSize || h.biWidth <= 0 || h.biHeight <= 0 || h.biHeight % 2 != 0 ||
      h.biPlanes != 1 || !IsBitmapDepth(h.biBitCount) || h.biCompression != kBiRgb ||
      (h.biBitCount <= 8 && h.biClrUsed > (1u << h.biBitCount))) {
    return IconFault::BadBitmapHeader;
  }
  report.width = static_cast<std::uint32_t>(h.biWidth);
  // A header height of 64 means a 32-pixel picture.
  report.height = static_cast<std::uint32_t>(h.biHeight / 2);
  report.bitCount = h.biBitCount;

  // An 8-bit image with biClrUsed 0 gets 256 entries, a 1,024-byte table.
  const std::uint64_t colors = h.biClrUsed != 0    ? h.biClrUsed
                               : h.biBitCount <= 8 ? (1u << h.biBitCount)
                                                   : 0;
  const std::uint64_t rowBytes =
      static_cast<std::uint64_t>(RowStride(h)) + AndRowBytes(report.width);
  // Example: 32×32 at 4 bits has an XOR stride of 16 and an AND stride of 4, so it needs 40 + 64 +
  // 20 × 32 = 744 bytes. All terms are 64-bit.
  if (kInfoHeaderSize + 4 * colors + rowBytes * report.height > image.size())
    return IconFault::BitmapCutShort;

  const std::uint16_t planes = LoadU16(entry + 4), bits = LoadU16(entry + 6);
  // Planes 0 or 1 and bits 0 count as unstated, not as a mismatch.
  if (report.width != StatedIconSide(entry[0]) || report.height != StatedIconSide(entry[1]) ||
      planes > 1 || (bits != 0 && bits != h.biBitCount)) {
    return IconFault::EntryMismatch;
  }
  return std::nullopt;
}

// Checks a PNG image through and through (chunks, CRCs, the image data), and its size
// against the entry.
std::optional<IconFault> CheckPng(std::span<const std::uint8_t> image, const std::uint8_t* entry,
                                  IconImageReport& report) {
  // Rows are discarded; decoding runs only to prove the chunks, CRCs and data sound.
  const auto header = DecodePngRows(image, [](std::uint32_t, std::span<const std::uint8_t>) {});
  if (!header) {
    report.pngError = header.error();
    return IconFault::BadPng;
  }
  report.width = header->width;
  report.height = header->height;
  report.bitCount = header->BitsPerPixel();
  if (report.width != StatedIconSide(entry[0]) || report.height != StatedIconSide(entry[1]))
    return IconFault::EntryMismatch;
  return std::nullopt;
}

IconImageReport InspectImage(std::span<const std::uint8_t> file, std::uint32_t index,
                             std::uint64_t directoryEnd) {
  // InspectIcon has already confirmed the whole directory lies inside the file, so this entry can
  // be read.
  const std::uint8_t* entry = file.data() + kIconHeaderSize + std::size_t{kIconEntrySize} * index;
  IconImageReport report;
  report.index = index;
  // Filled from the entry first, so a report that stops at a fault still lists what the entry
  // states.
  report.width = StatedIconSide(entry[0]);
  report.height = StatedIconSide(entry[1]);
  report.bitCount = LoadU16(entry + 6);
  report.bytes = LoadU32(entry + 8);
  report.offset = LoadU32(entry + 12);
  // The checks run in order, and only the first failing one is recorded.
  if (entry[3] != 0) {
    report.fault = IconFault::EntryReserved;
  } else if (report.bytes == 0) {
    report.fault = IconFault::ImageEmpty;
  } else if (report.offset < directoryEnd) {
    report.fault = IconFault::ImageInsideDirectory;
  } else if (report.offset > file.size() || report.bytes > file.size() - report.offset) {
    report.fault = IconFault::ImagePastEnd;
  }
  if (report.fault) return report;
  const std::span<const std::uint8_t> image = file.subspan(report.offset, report.bytes);
  if (HasPngSignature(image)) {
    report.kind = IconImageKind::Png;
    report.fault = CheckPng(image, entry, report);
  } else {
    report.fault = CheckBitmap(image, entry, report);
  }
  return report;
}

}  // namespace

std::string_view DescribeIconFault(IconFault fault) {
  switch (fault) {
    case IconFault::FileTooShort: return "the file is shorter than an icon's header";
    case IconFault::NotAnIcon: return "the header does not start an icon file";
    case IconFault::NoImages: return "the icon holds no images";
    case IconFault::DirectoryCutShort: return "the file ends inside the directory";
    case IconFault::EntryReserved: return "the directory entry's reserved byte is not 0";
    case IconFault::ImageEmpty: return "the directory entry gives the image 0 bytes";
    case IconFault::ImageInsideDirectory:
      return "the image starts inside the header or the directory";
    case IconFault::ImagePastEnd: return "the image runs past the end of the file";
    case IconFault::BadBitmapHeader: return "the bitmap image's header is not valid for an icon";
    case IconFault::BitmapCutShort: return "the bitmap image is cut short";
    case IconFault::EntryMismatch: return "the directory entry does not match the image";
    case IconFault::BadPng: return "the PNG image is damaged";
  }
  // Reached only for a value outside the enum's listed faults.
  return "unknown fault";
}

bool IconReport::Broken() const {
  if (fault) return true;
  for (const IconImageReport& image : images) {
    if (image.fault) return true;
  }
  return false;
}

IconReport InspectIcon(std::span<const std::uint8_t> file) {
  IconReport report;
  if (file.size() < kIconHeaderSize) {
    report.fault = IconFault::FileTooShort;
    return report;
  }
  const std::uint16_t count = LoadU16(file.data() + 4);
  // In 64 bits: 65,535 entries end at byte 1,048,566.
  const std::uint64_t directoryEnd = kIconHeaderSize + std::uint64_t{kIconEntrySize} * count;
  if (LoadU16(file.data()) != 0 || LoadU16(file.data() + 2) != kIconResourceType) {
    report.fault = IconFault::NotAnIcon;
  } else if (count == 0) {
    report.fault = IconFault::NoImages;
  } else if (directoryEnd > file.size()) {
    report.fault = IconFault::DirectoryCutShort;
  }
  if (report.fault) return report;
  // Every entry is inspected even after an earlier image's fault, so one report lists all broken
  // images.
  for (std::uint32_t i = 0; i < count; ++i)
    report.images.push_back(InspectImage(file, i, directoryEnd));
  return report;
}

}  // namespace orvalen
