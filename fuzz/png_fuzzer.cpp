// Fuzz target: bytes -> the PNG picture source (OpenPngPicture and ReadRows over the bytes
// as a file in memory) and the whole-picture read, then what it decoded through the
// modern writers: the icon pictures made from the rows as they stream (as the
// modern road makes them), the PNG writer, the icon blocks, the icon writer and the icon
// inspector. Each input runs twice: as it is, and with every chunk's CRC made right, so
// that mutations reach past the CRC check into the header, the palette and the image
// data. The reader and the pictures keep within the conversion's memory budget on their
// own, whatever size a file claims; run.sh's memory limits catch any input that escapes it.
// Beyond crashes and sanitizer reports it checks: a file whose facts do not read is not
// decoded; the facts agree with the header; both reads agree (both fail, or the same
// pixels, the rows handed over once each, top first); a second read from the start gives
// the same first row; a decoded picture written as
// PNG reads back the same; an icon made from it is written, and inspected as sound with
// the sizes it was made with.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/big_endian.h"
#include "base/span_file.h"
#include "convert/icon_pictures.h"
#include "convert/memory_budget.h"
#include "format/icon_file_writer.h"
#include "format/icon_inspector.h"
#include "format/png_reader.h"
#include "format/png_source.h"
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
  auto opened = OpenPngPicture(std::make_unique<SpanFile>(png), kPictureBudget);
  if (!opened) {
    Require(!DecodePngRows(png, [](std::uint32_t, std::span<const std::uint8_t>) {}),
            "a file whose facts do not read is not decoded");
    return;
  }
  PictureSource& source = **opened;
  const PictureFacts facts = source.Facts();
  Require(facts.format == PictureFormat::Png && facts.width > 0 && facts.height > 0,
          "the facts name a PNG picture");
  if (const auto structure = ReadPngStructure(png)) {
    Require(structure->header.width == facts.width && structure->header.height == facts.height &&
                structure->header.BitsPerPixel() == facts.bitCount,
            "the facts are the header's");
  }
  const bool whole = std::uint64_t{facts.width} * facts.height <= kMaxWholePixels;
  std::optional<IconPictureMaker> maker = PictureMaker(facts.width, facts.height);

  std::vector<std::uint8_t> rows;
  std::uint32_t next = 0;
  bool transparent = false;
  const std::optional<PictureError> error =
      source.ReadRows([&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
        Require(y == next++, "rows come once each, top first");
        Require(rgba.size() == std::size_t{facts.width} * 4, "a row is width x 4 bytes");
        for (std::size_t i = 3; i < rgba.size(); i += 4)
          transparent = transparent || rgba[i] != 255;
        if (whole) rows.insert(rows.end(), rgba.begin(), rgba.end());
        if (maker) maker->AddRow(y, rgba);
        return true;
      });
  Require(error != PictureError::Stopped, "nothing asked the read to stop");
  if (!error) {
    Require(next == facts.height, "every row is handed over");
    Require(facts.mayHaveAlpha || !transparent, "a picture without alpha in its facts has none");
  }
  if (!error && maker) CheckIcon(maker->Finish());
  if (next > 0) {
    // Read again from the start, only its first row.
    std::vector<std::uint8_t> first;
    const auto again = source.ReadRows([&](std::uint32_t, std::span<const std::uint8_t> rgba) {
      first.assign(rgba.begin(), rgba.end());
      return false;
    });
    Require(!again && first.size() == std::size_t{facts.width} * 4, "a second read starts again");
    if (whole) Require(std::equal(first.begin(), first.end(), rows.begin()), "the same first row");
  }
  if (!whole) return;

  const auto image = DecodePng(png);
  Require(image.has_value() == !error, "both reads accept or refuse");
  if (!image) return;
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
