// Writes what the engine makes of a picture at 4 and 8 bits, for bench/palette_quality.sh
// to measure against other quantisers:
//   orvalen_palette_tool PICTURE.png SIDE OUTDIR
// OUTDIR/resized.png is the picture stretched to SIDE x SIDE as a modern icon resizes it
// (Lanczos, as `auto` shrinks), and OUTDIR/NAME.png the colours of its icon image for each way
// below, read back from the image's colour table and pixels.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/byte_order.h"
#include "convert/icon_pictures.h"
#include "convert/masked_block.h"
#include "format/icon_image.h"
#include "format/packed_dib.h"
#include "format/png_reader.h"
#include "format/png_writer.h"
#include "tests/support/bmp_fixture.h"

namespace orvalen {
namespace {

struct Way {
  const char* name;
  std::uint16_t bitCount;
  PaletteKind palette;
  Dither dither;
};
constexpr Way kWays[] = {
    {"d8", 8, PaletteKind::Adaptive, Dither::None},
    {"d8-fs", 8, PaletteKind::Adaptive, Dither::FloydSteinberg},
    {"d8-stock", 8, PaletteKind::Stock, Dither::None},
    {"d4", 4, PaletteKind::Adaptive, Dither::None},
    {"d4-fs", 4, PaletteKind::Adaptive, Dither::FloydSteinberg},
    {"d4-stock", 4, PaletteKind::Stock, Dither::None},
};

// The colours a 4- or 8-bit icon image shows, opaque, rows top first.
RgbaImage ShownColors(const IconBlock& block) {
  const std::uint32_t width = block.width, height = block.height;
  const std::size_t table = kInfoHeaderSize;
  const std::size_t pixels = table + (std::size_t{4} << block.bitCount);
  const std::size_t stride = (std::size_t{width} * block.bitCount + 31) / 32 * 4;
  RgbaImage image(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = block.bytes.data() + pixels + stride * (height - 1 - y);
    std::uint8_t* out = image.Row(y).data();
    for (std::uint32_t x = 0; x < width; ++x, out += 4) {
      const unsigned index =
          block.bitCount == 8 ? row[x] : (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
      const std::uint32_t color = LoadU32(block.bytes.data() + table + 4 * index);
      out[0] = static_cast<std::uint8_t>(color >> 16);
      out[1] = static_cast<std::uint8_t>(color >> 8);
      out[2] = static_cast<std::uint8_t>(color);
      out[3] = 255;
    }
  }
  return image;
}

int Run(const std::string& input, std::uint32_t side, const std::string& outDir) {
  const auto picture = DecodePng(test::ReadFile(input));
  if (!picture) {
    std::fprintf(stderr, "orvalen_palette_tool: %s is not a PNG we read\n", input.c_str());
    return 1;
  }
  const std::uint32_t sides[] = {side};
  const RgbaImage resized =
      MakeIconPictures(*picture, sides, FitMode::Stretch, ResizeFilter::Lanczos).at(0);
  test::WriteFile(outDir + "/resized.png", EncodePng(resized));
  for (const Way& way : kWays) {
    const IconBlock block = MakeMaskedBitmapBlock(resized, way.bitCount, way.palette, way.dither);
    test::WriteFile(outDir + "/" + way.name + ".png", EncodePng(ShownColors(block)));
  }
  return 0;
}

}  // namespace
}  // namespace orvalen

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: orvalen_palette_tool PICTURE.png SIDE OUTDIR\n");
    return 2;
  }
  const long side = std::strtol(argv[2], nullptr, 10);
  if (side < 1 || side > 256) {
    std::fprintf(stderr, "orvalen_palette_tool: SIDE is 1 to 256\n");
    return 2;
  }
  return orvalen::Run(argv[1], static_cast<std::uint32_t>(side), argv[3]);
}
