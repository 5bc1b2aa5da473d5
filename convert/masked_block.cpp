#include "convert/masked_block.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "base/byte_order.h"
#include "convert/color_census.h"
#include "format/icon_image.h"
#include "format/packed_dib.h"
#include "raster/palette.h"
#include "raster/surface.h"
#include "raster/transfer.h"

namespace orvalen {
namespace {

constexpr std::uint8_t kOpaqueFromAlpha = 128;  // alpha below this sets the AND bit
constexpr std::size_t kTableEntries = 256;
// Entries 0 and 1 of an 8-bit table, as the classic images have them: black and
// RGB(1, 1, 1). The census lists the colours after them.
constexpr std::uint32_t kBlack = 0x00000000;
constexpr std::uint32_t kNearBlack = 0x00010101;

// The picture's colours as a 24-bit surface, with black where the AND mask will show
// the ground.
Surface OpaqueColors(const RgbaImage& picture) {
  const auto width = static_cast<std::int32_t>(picture.Width());
  const auto height = static_cast<std::int32_t>(picture.Height());
  Surface surface(*SurfaceFormat::Of(width, height, 24), {});
  std::vector<Rgb> colors(picture.Width());
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* in = picture.Row(static_cast<std::uint32_t>(y)).data();
    for (Rgb& color : colors) {
      color = in[3] < kOpaqueFromAlpha ? kBlack : MakeRgb(in[0], in[1], in[2]);
      in += 4;
    }
    surface.WriteColors(y, 0, colors);
  }
  return surface;
}

// The colour table of the depth, in RGBQUAD entries: empty above 8 bits.
std::vector<std::uint8_t> ColorTableFor(const Surface& colors, std::uint16_t bitCount) {
  std::vector<std::uint8_t> table;
  if (bitCount == 4) {
    for (Rgb color : StockPaletteColors()) {
      table.resize(table.size() + 4);
      StoreU32(table.data() + table.size() - 4, color);
    }
  } else if (bitCount == 8) {
    std::array<std::uint32_t, kTableEntries> entries{kBlack, kNearBlack};
    std::uint8_t header[kInfoHeaderSize];
    const SurfaceFormat& format = colors.Format();
    WriteInfoHeader(header, PlainInfoHeader(format.width, format.height, 24));
    std::uint16_t used = 2;
    // A full table ends the census early; the colours listed until then stay.
    static_cast<void>(CColorCensus::ScanRows(
        header, colors.Bits(), static_cast<std::uint32_t>(format.height), entries, used));
    table.resize(4 * kTableEntries);
    for (std::size_t i = 0; i < entries.size(); ++i) StoreU32(table.data() + 4 * i, entries[i]);
  }
  return table;
}

}  // namespace

IconBlock MakeMaskedBitmapBlock(const RgbaImage& picture, std::uint16_t bitCount) {
  if (bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24)
    throw std::invalid_argument("a masked icon image has 4, 8, 16 or 24 bits");
  const std::uint32_t width = picture.Width(), height = picture.Height();
  if (width == 0 || height == 0 || width > kMaxIconSide || height > kMaxIconSide)
    throw std::length_error("an icon image is 1 to 256 pixels on each side");

  const Surface colors = OpaqueColors(picture);
  const std::vector<std::uint8_t> table = ColorTableFor(colors, bitCount);
  const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
  Surface pixels(*SurfaceFormat::Of(w, h, bitCount), table);
  CopyPixels(pixels, colors.View(), w, h);

  const std::size_t xorOffset = kInfoHeaderSize + table.size();
  const std::size_t andOffset = xorOffset + pixels.Bits().size();
  IconBlock block{width, height, 1, bitCount, {}};
  block.bytes.assign(andOffset + std::size_t{AndRowBytes(width)} * height, 0);
  WriteInfoHeader(block.bytes.data(), PlainInfoHeader(w, 2 * h, bitCount));
  std::copy(table.begin(), table.end(), block.bytes.begin() + kInfoHeaderSize);
  std::copy(pixels.Bits().begin(), pixels.Bits().end(), block.bytes.begin() + xorOffset);
  StoreAndMask(picture, block.bytes.data() + andOffset);
  return block;
}

}  // namespace orvalen
