// Fuzz target: bytes -> the PNG reader, row by row and whole, then what it decoded
// through the modern writers: the PNG writer, the icon pictures and blocks, the icon
// writer and the icon inspector. Each input runs twice: as it is, and with every
// chunk's CRC made right, so that mutations reach past the CRC check into the header,
// the palette and the image data.
// Beyond crashes and sanitizer reports it checks: both reads agree (same error, or the
// same pixels, the rows handed over once each, top first); a decoded picture written as
// PNG reads back the same; an icon made from it is written, and inspected as sound with
// the sizes it was made with.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/big_endian.h"
#include "convert/icon_pictures.h"
#include "format/icon_file_writer.h"
#include "format/icon_inspector.h"
#include "format/png_reader.h"
#include "format/png_writer.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/memory_file_system.h"

namespace {

using orvalen::fuzz::Require;
using namespace orvalen;

// Whole pictures are decoded up to this many pixels: a few kilobytes of PNG can describe
// a picture of 2^28 pixels, which is within the reader's limits but not this run's.
constexpr std::uint64_t kMaxWholePixels = std::uint64_t{1} << 22;
// Icons are made from pictures up to this many pixels, to keep each run short.
constexpr std::uint64_t kMaxIconSourcePixels = std::uint64_t{1} << 16;

std::vector<std::uint8_t> WithRightCrcs(std::vector<std::uint8_t> png) {
  for (std::size_t at = kPngSignature.size(); png.size() - at >= 12;) {
    const std::uint32_t length = LoadU32Be(png.data() + at);
    if (length > png.size() - at - 12) break;
    StoreU32Be(png.data() + at + 8 + length,
               static_cast<std::uint32_t>(crc32(0, png.data() + at + 4, length + 4)));
    at += 12 + length;
  }
  return png;
}

void CheckIcon(const RgbaImage& picture) {
  const std::vector<std::uint32_t> sides = {48, 16};
  const std::vector<RgbaImage> pictures =
      MakeIconPictures(picture, sides, picture.Width() % 2 ? FitMode::Pad : FitMode::Stretch,
                       static_cast<ResizeFilter>(picture.Height() % 4));
  const std::vector<IconBlock> blocks = {MakePngBlock(pictures[0]), MakeBitmapBlock32(pictures[1])};
  test::MemoryFileSystem files;
  Require(WriteIconBlocks(files, "x.ico", blocks) == IconWriteStatus::Written,
          "the icon is written");
  const IconReport report = InspectIcon(files.written.at("x.ico"));
  Require(!report.Broken() && report.images.size() == 2, "the icon written is sound");
  Require(report.images[0].kind == IconImageKind::Png && report.images[0].width == 48,
          "image 0 is the PNG");
  Require(report.images[1].kind == IconImageKind::Bitmap && report.images[1].width == 16,
          "image 1 the bitmap");
}

void Check(const std::vector<std::uint8_t>& png) {
  const auto structure = ReadPngStructure(png);
  const bool whole =
      structure &&
      std::uint64_t{structure->header.width} * structure->header.height <= kMaxWholePixels;
  if (structure && structure->header.interlaced && !whole)
    return;  // an interlaced read holds the whole picture

  std::vector<std::uint8_t> rows;
  std::uint32_t next = 0;
  const auto streamed = DecodePngRows(png, [&](std::uint32_t y,
                                               std::span<const std::uint8_t> rgba) {
    Require(y == next++, "rows come once each, top first");
    Require(rgba.size() == std::size_t{structure->header.width} * 4, "a row is width x 4 bytes");
    if (whole) rows.insert(rows.end(), rgba.begin(), rgba.end());
  });
  Require(structure.has_value() || !streamed, "a file the structure check refuses is not decoded");
  if (!structure) {
    Require(streamed.error() == structure.error(), "the reader gives the structure check's error");
    return;
  }
  if (streamed) Require(next == structure->header.height, "every row is handed over");
  if (!whole) return;

  const auto image = DecodePng(png);
  Require(image.has_value() == streamed.has_value(), "both reads accept or refuse");
  if (!image) {
    Require(image.error() == streamed.error(), "both reads give the same error");
    return;
  }
  Require(std::equal(rows.begin(), rows.end(), image->Pixels().begin(), image->Pixels().end()),
          "both reads give the same pixels");
  const auto again = DecodePng(EncodePng(*image));
  Require(again.has_value() && *again == *image, "the picture written as PNG reads back the same");
  if (std::uint64_t{image->Width()} * image->Height() <= kMaxIconSourcePixels) CheckIcon(*image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> input(data, data + size);
  Check(input);
  if (HasPngSignature(input)) Check(WithRightCrcs(input));
  return 0;
}
