#include "convert/masked_block.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "base/byte_order.h"
#include "convert/color_census.h"
#include "format/icon_image.h"
#include "format/packed_dib.h"
#include "raster/color_quantizer.h"
#include "raster/palette.h"
#include "raster/palette_mapping.h"
#include "raster/surface.h"
#include "raster/transfer.h"

namespace orvalen {
namespace {

constexpr std::size_t kTableEntries = 256;
// Entries 0 and 1 of an 8-bit table, as the classic images have them: black and
// RGB(1, 1, 1). Transparent pixels store entry 0.
constexpr Rgb kBlack = 0x00000000;
constexpr Rgb kNearBlack = 0x00010101;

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
      color = in[3] < kOpaqueAlphaFrom ? kBlack : MakeRgb(in[0], in[1], in[2]);
      in += 4;
    }
    surface.WriteColors(y, 0, colors);
  }
  return surface;
}

bool HasTransparentPixel(const RgbaImage& picture) {
  const std::span<const std::uint8_t> pixels = picture.Pixels();
  for (std::size_t i = 3; i < pixels.size(); i += 4)
    if (pixels[i] < kOpaqueAlphaFrom) return true;
  return false;
}

// The classic 8-bit table: black, RGB(1, 1, 1), then the colours of the stored rows as the
// census meets them; a full table ends the census early and the colours listed stay.
std::vector<Rgb> CensusTable(const RgbaImage& picture) {
  const Surface colors = OpaqueColors(picture);
  std::array<std::uint32_t, kTableEntries> entries{kBlack, kNearBlack};
  std::uint8_t header[kInfoHeaderSize];
  const SurfaceFormat& format = colors.Format();
  WriteInfoHeader(header, PlainInfoHeader(format.width, format.height, 24));
  std::uint16_t used = 2;
  static_cast<void>(CColorCensus::ScanRows(
      header, colors.Bits(), static_cast<std::uint32_t>(format.height), entries, used));
  return {entries.begin(), entries.begin() + used};
}

// The colours of a 4- or 8-bit table; black is entry 0 whenever a pixel is transparent.
std::vector<Rgb> TableColors(const RgbaImage& picture, std::uint16_t bitCount,
                             PaletteKind palette) {
  if (bitCount == 4) {
    if (palette == PaletteKind::Stock)
      return {StockPaletteColors().begin(), StockPaletteColors().end()};
    const std::vector<Rgb> fixed =
        HasTransparentPixel(picture) ? std::vector<Rgb>{kBlack} : std::vector<Rgb>{};
    return AdaptivePalette(picture, fixed, 16);
  }
  if (palette == PaletteKind::Stock) return CensusTable(picture);
  const Rgb fixed[] = {kBlack, kNearBlack};
  return AdaptivePalette(picture, fixed, kTableEntries);
}

// The table of `entries` RGBQUAD entries, black beyond the colours.
std::vector<std::uint8_t> RgbQuads(std::span<const Rgb> colors, std::size_t entries) {
  std::vector<std::uint8_t> table(4 * entries, 0);
  for (std::size_t i = 0; i < colors.size(); ++i) StoreU32(table.data() + 4 * i, colors[i]);
  return table;
}

// The indices, rows top first, into the rows of a 4- or 8-bit surface, bottom row first
// and the left pixel of a byte in its high half.
void StoreIndices(std::span<const std::uint8_t> indices, Surface& pixels) {
  const SurfaceFormat& format = pixels.Format();
  const auto width = static_cast<std::size_t>(format.width);
  const auto height = static_cast<std::size_t>(format.height);
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t* row = pixels.Bits().data() + format.stride * (height - 1 - y);
    const std::uint8_t* in = indices.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) {
      if (format.bitCount == 8) {
        row[x] = in[x];
      } else {
        row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? in[x] << 4 : in[x]);
      }
    }
  }
}

}  // namespace

IconBlock MakeMaskedBitmapBlock(const RgbaImage& picture, std::uint16_t bitCount,
                                PaletteKind palette, Dither dither) {
  if (bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24)
    throw std::invalid_argument("a masked icon image has 4, 8, 16 or 24 bits");
  const std::uint32_t width = picture.Width(), height = picture.Height();
  if (width == 0 || height == 0 || width > kMaxIconSide || height > kMaxIconSide)
    throw std::length_error("an icon image is 1 to 256 pixels on each side");

  const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
  const bool palettized = bitCount <= 8;
  const std::vector<Rgb> colors =
      palettized ? TableColors(picture, bitCount, palette) : std::vector<Rgb>{};
  const std::vector<std::uint8_t> table =
      RgbQuads(colors, palettized ? std::size_t{1} << bitCount : 0);
  Surface pixels(*SurfaceFormat::Of(w, h, bitCount), table);
  if (palettized) {
    StoreIndices(MapToPalette(picture, colors, dither), pixels);
  } else {
    CopyPixels(pixels, OpaqueColors(picture).View(), w, h);
  }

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
