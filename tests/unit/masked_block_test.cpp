// Icon images at 4, 8, 16 and 24 bits made from RGBA pictures: the header, the colour
// table each depth and palette choice takes, the colours stored as nearly as the depth
// holds them (exactly, when the adaptive table holds them all), dithering, and the AND
// mask that alpha below half sets; read back by the plain pixel oracle.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "convert/masked_block.h"
#include "format/icon_image.h"
#include "raster/nearest_color.h"
#include "raster/palette.h"
#include "tests/support/pixel_oracle.h"

namespace orvalen::test {
namespace {

// The block as a DIB of the picture's height (the XOR rows), and its AND bit at (x, y).
PackedDib XorPart(const IconBlock& block) {
  BitmapInfoHeader h = ReadInfoHeader(block.bytes.data());
  h.biHeight /= 2;
  const std::size_t xorEnd =
      kInfoHeaderSize + ColorTableBytes(h) + static_cast<std::size_t>(RowStride(h)) * h.biHeight;
  std::unique_ptr<PackedDib> dib =
      PackedDib::FromBytes({block.bytes.begin(), block.bytes.begin() + xorEnd});
  dib->SetHeader(h);
  return std::move(*dib);
}

int AndBitOf(const IconBlock& block, std::uint32_t x, std::uint32_t y) {
  const PackedDib xorPart = XorPart(block);
  const std::uint8_t* row =
      block.bytes.data() + xorPart.Size() + AndRowBytes(block.width) * (block.height - 1 - y);
  return (row[x / 8] >> (7 - x % 8)) & 1;
}

void SetPixel(RgbaImage& picture, std::uint32_t x, std::uint32_t y, std::uint32_t rgb,
              std::uint8_t alpha) {
  std::uint8_t* p = &picture.Row(y)[4 * x];
  p[0] = static_cast<std::uint8_t>(rgb >> 16);
  p[1] = static_cast<std::uint8_t>(rgb >> 8);
  p[2] = static_cast<std::uint8_t>(rgb);
  p[3] = alpha;
}

std::vector<std::uint32_t> StockColors() {
  const auto& stock = StockPaletteColors();
  return {stock.begin(), stock.end()};
}

// 5 x 3 (odd width, so rows are padded): alpha on both sides of 128, black, and colours
// that no 16-colour table holds.
struct Pixel {
  std::uint32_t rgb;
  std::uint8_t alpha;
};
const Pixel kFixture[3][5] = {
    {{0xFF0000, 255}, {0x00FF00, 0}, {0x123456, 127}, {0x123456, 128}, {0x000000, 255}},
    {{0x8090A0, 255}, {0xFFFFFF, 255}, {0x0000FF, 1}, {0x3C7A11, 200}, {0xFF0000, 255}},
    {{0x010101, 255}, {0xFEDCBA, 255}, {0x8090A0, 255}, {0x00FF00, 0}, {0x7F7F7F, 254}},
};

RgbaImage Fixture() {
  RgbaImage picture(5, 3);
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < 5; ++x)
      SetPixel(picture, x, y, kFixture[y][x].rgb, kFixture[y][x].alpha);
  return picture;
}

// The opaque colours of the fixture after `first`, each once, in increasing order.
std::vector<std::uint32_t> SortedColorsAfter(std::vector<std::uint32_t> first) {
  std::vector<std::uint32_t> rest;
  for (const auto& row : kFixture)
    for (const Pixel& p : row)
      if (p.alpha >= 128 && std::find(first.begin(), first.end(), p.rgb) == first.end())
        rest.push_back(p.rgb);
  std::sort(rest.begin(), rest.end());
  rest.erase(std::unique(rest.begin(), rest.end()), rest.end());
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

TEST(MaskedBitmapBlock, StoresEachDepthsColoursAndMasksAlphaBelowHalf) {
  // The fixture's 9 opaque colours fit both adaptive tables: at 4 bits black first (a pixel
  // is transparent) then the others, at 8 bits black and RGB(1, 1, 1) then the others;
  // every pixel keeps its colour, dithered or not.
  const RgbaImage picture = Fixture();
  const std::vector<std::uint32_t> table4 = SortedColorsAfter({0});
  const std::vector<std::uint32_t> table8 = SortedColorsAfter({0, 0x010101});
  for (std::uint16_t bits : {4, 8, 16, 24})
    for (Dither dither : {Dither::None, Dither::FloydSteinberg}) {
      SCOPED_TRACE(std::to_string(bits) + " bits" +
                   (dither == Dither::None ? "" : ", Floyd-Steinberg"));
      const IconBlock block = MakeMaskedBitmapBlock(picture, bits, PaletteKind::Adaptive, dither);
      EXPECT_EQ(block.width, 5u);
      EXPECT_EQ(block.height, 3u);
      EXPECT_EQ(block.planes, 1);
      EXPECT_EQ(block.bitCount, bits);
      const BitmapInfoHeader h = ReadInfoHeader(block.bytes.data());
      EXPECT_EQ(h, (BitmapInfoHeader{40, 5, 6, 1, bits, 0, 0, 0, 0, 0, 0}));
      const PackedDib xorPart = XorPart(block);
      ASSERT_EQ(block.bytes.size(), xorPart.Size() + 4 * 3);
      const std::vector<std::uint32_t> table = TableColors(xorPart);
      if (bits <= 8) {
        const std::vector<std::uint32_t>& colors = bits == 4 ? table4 : table8;
        ASSERT_EQ(table.size(), std::size_t{1} << bits);
        EXPECT_EQ(std::vector<std::uint32_t>(table.begin(), table.begin() + colors.size()), colors);
        EXPECT_TRUE(std::all_of(table.begin() + colors.size(), table.end(),
                                [](std::uint32_t c) { return c == 0; }));
      }
      for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 5; ++x) {
          SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
          const Pixel& p = kFixture[y][x];
          const bool transparent = p.alpha < 128;
          EXPECT_EQ(AndBitOf(block, x, y), transparent ? 1 : 0);
          std::uint32_t expected = 0;  // the ground shows through black
          if (!transparent) expected = bits <= 8 ? p.rgb : DirectColor(bits, p.rgb);
          EXPECT_EQ(ShownColor(xorPart, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)),
                    expected)
              << std::hex << p.rgb;
        }
      }
    }
}

TEST(MaskedBitmapBlock, StockTakesTheStockColoursAtFourBits) {
  const RgbaImage picture = Fixture();
  for (Dither dither : {Dither::None, Dither::FloydSteinberg}) {
    const IconBlock block = MakeMaskedBitmapBlock(picture, 4, PaletteKind::Stock, dither);
    const PackedDib xorPart = XorPart(block);
    const std::vector<std::uint32_t> table = TableColors(xorPart);
    EXPECT_EQ(table, StockColors());
    const NearestColor nearest(table);
    for (std::uint32_t y = 0; y < 3; ++y) {
      for (std::uint32_t x = 0; x < 5; ++x) {
        const Pixel& p = kFixture[y][x];
        const std::uint32_t shown =
            ShownColor(xorPart, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
        if (p.alpha < 128) {
          EXPECT_EQ(shown, 0u);
        } else if (dither == Dither::None) {
          EXPECT_EQ(
              shown,
              table[nearest.Find(static_cast<int>(RedOf(p.rgb)), static_cast<int>(GreenOf(p.rgb)),
                                 static_cast<int>(BlueOf(p.rgb)))])
              << std::hex << p.rgb;
        }
      }
    }
  }
}

TEST(MaskedBitmapBlock, StockAtEightBitsListsTheFirst254ColoursOfTheStoredRows) {
  // 20 x 16 = 320 colours, all different and none black nor RGB(1, 1, 1).
  RgbaImage picture(20, 16);
  const auto colorAt = [](std::uint32_t x, std::uint32_t y) {
    return ((0x30 + x * 9) << 16) | ((0x20 + y * 13) << 8) | ((x * 31 + y * 17) % 256);
  };
  for (std::uint32_t y = 0; y < 16; ++y)
    for (std::uint32_t x = 0; x < 20; ++x) SetPixel(picture, x, y, colorAt(x, y), 255);
  const IconBlock block = MakeMaskedBitmapBlock(picture, 8, PaletteKind::Stock);
  const PackedDib xorPart = XorPart(block);
  const std::vector<std::uint32_t> table = TableColors(xorPart);
  ASSERT_EQ(table.size(), 256u);
  std::vector<std::uint32_t> census = {0, 0x010101};
  for (std::uint32_t y = 16; y-- > 0 && census.size() < 256;)
    for (std::uint32_t x = 0; x < 20 && census.size() < 256; ++x) census.push_back(colorAt(x, y));
  EXPECT_EQ(table, census);
  const NearestColor nearest(table);
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 20; ++x) {
      const std::uint32_t c = colorAt(x, y);
      EXPECT_EQ(ShownColor(xorPart, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)),
                table[nearest.Find(static_cast<int>(RedOf(c)), static_cast<int>(GreenOf(c)),
                                   static_cast<int>(BlueOf(c)))])
          << x << "," << y;
      EXPECT_EQ(AndBitOf(block, x, y), 0);
    }
  }
}

// A smooth colour ramp of 48 x 48 pixels, every pixel its own colour, with a transparent
// corner.
RgbaImage Ramp() {
  RgbaImage picture(48, 48);
  for (std::uint32_t y = 0; y < 48; ++y)
    for (std::uint32_t x = 0; x < 48; ++x)
      SetPixel(picture, x, y, MakeRgb(40 + 4 * x, 30 + 4 * y, 200 - 2 * x - 2 * y),
               x + y < 6 ? 0 : 255);
  return picture;
}

// The root mean square of the channel errors of the ramp's opaque pixels in a block.
double RampError(const IconBlock& block) {
  const RgbaImage ramp = Ramp();
  const PackedDib xorPart = XorPart(block);
  double squares = 0, count = 0;
  for (std::uint32_t y = 0; y < 48; ++y) {
    for (std::uint32_t x = 0; x < 48; ++x) {
      if (x + y < 6) continue;
      const std::uint32_t shown =
          ShownColor(xorPart, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
      for (int c = 0; c < 3; ++c) {
        const int error = ramp.Row(y)[4 * x + c] - static_cast<int>((shown >> (16 - 8 * c)) & 0xFF);
        squares += error * error;
        ++count;
      }
    }
  }
  return std::sqrt(squares / count);
}

TEST(MaskedBitmapBlock, AdaptiveTablesFollowThePictureAndDitheringKeepsItsMean) {
  const RgbaImage ramp = Ramp();
  for (std::uint16_t bits : {4, 8}) {
    SCOPED_TRACE(std::to_string(bits) + " bits");
    const IconBlock plain = MakeMaskedBitmapBlock(ramp, bits);
    const IconBlock dithered =
        MakeMaskedBitmapBlock(ramp, bits, PaletteKind::Adaptive, Dither::FloydSteinberg);
    const PackedDib plainPart = XorPart(plain), ditheredPart = XorPart(dithered);
    const std::vector<std::uint32_t> table = TableColors(plainPart);
    // Dithering changes the pixels, not the table; entry 0 is black, which the
    // transparent corner stores.
    EXPECT_EQ(TableColors(ditheredPart), table);
    EXPECT_EQ(table[0], 0u);
    if (bits == 8) {
      EXPECT_EQ(table[1], 0x010101u);
    }
    // The table's colours lie along the ramp, where the stock tables leave most of its
    // pixels far from every entry: 2,283 colours into 254 leave about 3 levels of error,
    // into 15 (black is taken) about 13.
    const double error = RampError(plain);
    EXPECT_LT(error, bits == 8 ? 4.0 : 15.0);
    EXPECT_LT(3 * error, RampError(MakeMaskedBitmapBlock(ramp, bits, PaletteKind::Stock)));
    const NearestColor nearest(table);
    std::array<double, 3> sourceSum{}, ditheredSum{};
    for (std::uint32_t y = 0; y < 48; ++y) {
      for (std::uint32_t x = 0; x < 48; ++x) {
        const auto sx = static_cast<std::int32_t>(x), sy = static_cast<std::int32_t>(y);
        if (x + y < 6) {
          EXPECT_EQ(AndBitOf(dithered, x, y), 1);
          EXPECT_EQ(ShownColor(ditheredPart, sx, sy), 0u);
          continue;
        }
        const std::uint8_t* p = &ramp.Row(y)[4 * x];
        const std::uint32_t shown = ShownColor(plainPart, sx, sy);
        EXPECT_EQ(shown, table[nearest.Find(p[0], p[1], p[2])]);
        const std::uint32_t mixed = ShownColor(ditheredPart, sx, sy);
        for (int c = 0; c < 3; ++c) {
          sourceSum[c] += p[c];
          ditheredSum[c] += static_cast<int>((mixed >> (16 - 8 * c)) & 0xFF);
        }
      }
    }
    // Dithered, the colours average out to the picture's own.
    const double pixels = 48 * 48 - 21;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(ditheredSum[c] / pixels, sourceSum[c] / pixels, 1.0);
  }
}

TEST(MaskedBitmapBlock, RefusesOtherDepthsAndSizes) {
  EXPECT_THROW(MakeMaskedBitmapBlock(RgbaImage(16, 16), 32), std::invalid_argument);
  EXPECT_THROW(MakeMaskedBitmapBlock(RgbaImage(16, 16), 1), std::invalid_argument);
  EXPECT_THROW(MakeMaskedBitmapBlock(RgbaImage(257, 16), 8), std::length_error);
  EXPECT_NO_THROW(MakeMaskedBitmapBlock(RgbaImage(256, 1), 4));
}

}  // namespace
}  // namespace orvalen::test
