// Fuzz target: bytes -> the icon inspector (the --list check).
// Beyond crashes and sanitizer reports it checks the report against the bytes: a file
// fault lists no images; otherwise one report per directory entry, in order; an image
// found sound lies after the directory and inside the file, is a PNG exactly when it
// starts with the signature, decodes (a PNG) or holds every row its header promises (a
// bitmap), and has the size its entry states.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/byte_order.h"
#include "format/icon_directory.h"
#include "format/icon_inspector.h"
#include "format/packed_dib.h"
#include "format/png_reader.h"
#include "fuzz/fuzz_check.h"

namespace {

using orvalen::fuzz::Require;
using namespace orvalen;

void CheckSoundImage(std::span<const std::uint8_t> file, const IconImageReport& image,
                     std::uint64_t directoryEnd) {
  Require(image.offset >= directoryEnd, "a sound image lies after the directory");
  Require(std::uint64_t{image.offset} + image.bytes <= file.size(),
          "a sound image lies inside the file");
  const std::span<const std::uint8_t> bytes = file.subspan(image.offset, image.bytes);
  Require((image.kind == IconImageKind::Png) == HasPngSignature(bytes),
          "PNG exactly when the signature is there");
  const std::uint8_t* entry =
      file.data() + kIconHeaderSize + std::size_t{kIconEntrySize} * image.index;
  Require(image.width == StatedIconSide(entry[0]) && image.height == StatedIconSide(entry[1]),
          "a sound image has its entry's size");
  if (image.kind == IconImageKind::Png) {
    Require(DecodePngRows(bytes, [](std::uint32_t, std::span<const std::uint8_t>) {}).has_value(),
            "a sound PNG image decodes");
    return;
  }
  const std::uint64_t rowBits = std::uint64_t{image.width} * image.bitCount;
  const std::uint64_t xorRows = (rowBits + 31) / 32 * 4 * image.height;
  const std::uint64_t andRows = (std::uint64_t{image.width} + 31) / 32 * 4 * image.height;
  Require(kInfoHeaderSize + xorRows + andRows <= bytes.size(), "a sound bitmap holds its rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  const IconReport report = InspectIcon(file);
  if (report.fault) {
    Require(report.images.empty(), "a file fault lists no images");
    return 0;
  }
  Require(size >= kIconHeaderSize, "a file without a fault has a header");
  const std::uint16_t count = LoadU16(data + 4);
  Require(report.images.size() == count && count > 0, "one report per directory entry");
  for (std::size_t i = 0; i < report.images.size(); ++i) {
    Require(report.images[i].index == i, "reports in directory order");
    if (!report.images[i].fault)
      CheckSoundImage(file, report.images[i],
                      kIconHeaderSize + std::uint64_t{kIconEntrySize} * count);
  }
  return 0;
}
