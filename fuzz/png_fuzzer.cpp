// Fuzz target: bytes -> the PNG reader, row by row and whole, then what it decoded
// through the modern writers: the icon pictures made from the rows as they stream (as the
// modern road makes them), the PNG writer, the icon blocks, the icon writer and the icon
// inspector. Each input runs twice: as it is, and with every chunk's CRC made right, so
// that mutations reach past the CRC check into the header, the palette and the image
// data. The reader and the pictures keep within the conversion's memory budget on their
// own, whatever size a file claims; run.sh's memory limits catch any input that escapes it.
// Beyond crashes and sanitizer reports it checks: both reads agree (same error, or the
// same pixels, the rows handed over once each, top first); a decoded picture written as
// PNG reads back the same; an icon made from it is written, and inspected as sound with
// the sizes it was made with.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/big_endian.h"
#include "convert/icon_pictures.h"
#include "convert/memory_budget.h"
#include "format/icon_file_writer.h"
#include "format/icon_inspector.h"
#include "format/png_reader.h"
#include "format/png_writer.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/memory_file_system.h"

namespace {

using orvalen::fuzz::Require;
using namespace orvalen;

// The whole-picture read (DecodePng) holds every pixel by design, so this target compares
// it with the streamed rows only up to this many pixels; the streamed read and the icon's
// pictures run on every picture.
constexpr std::uint64_t kMaxWholePixels = std::uint64_t{1} << 22;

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

// The pictures for sides 48 and 16 of a source of `width` x `height`, made from its rows as
// they stream; none when the modern road would refuse a source that size.
std::optional<IconPictureMaker> PictureMaker(std::uint32_t width, std::uint32_t height) {
  const std::vector<std::uint32_t> sides = {48, 16};
  if (!FitsMemoryBudget(width, height, sides)) return std::nullopt;
  return std::make_optional<IconPictureMaker>(width, height, sides,
                                              width % 2 ? FitMode::Pad : FitMode::Stretch,
                                              static_cast<ResizeFilter>(height % 4));
}

void CheckIcon(const std::vector<RgbaImage>& pictures) {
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
  std::optional<IconPictureMaker> maker;
  if (structure) maker = PictureMaker(structure->header.width, structure->header.height);

  std::vector<std::uint8_t> rows;
  std::uint32_t next = 0;
  const auto streamed = DecodePngRows(png, [&](std::uint32_t y,
                                               std::span<const std::uint8_t> rgba) {
    Require(y == next++, "rows come once each, top first");
    Require(rgba.size() == std::size_t{structure->header.width} * 4, "a row is width x 4 bytes");
    if (whole) rows.insert(rows.end(), rgba.begin(), rgba.end());
    if (maker) maker->AddRow(y, rgba);
  });
  Require(structure.has_value() || !streamed, "a file the structure check refuses is not decoded");
  if (!structure) {
    Require(streamed.error() == structure.error(), "the reader gives the structure check's error");
    return;
  }
  if (streamed) Require(next == structure->header.height, "every row is handed over");
  if (streamed && maker) CheckIcon(maker->Finish());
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> input(data, data + size);
  Check(input);
  if (HasPngSignature(input)) Check(WithRightCrcs(input));
  return 0;
}
