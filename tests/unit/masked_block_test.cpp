// Icon images at 4, 8, 16 and 24 bits made from RGBA pictures: the header, the colour
// table each depth takes, the colours stored as nearly as the depth holds them, and the
// AND mask that alpha below half sets; read back by the plain pixel oracle.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "convert/masked_block.h"
#include "format/icon_image.h"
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

TEST(MaskedBitmapBlock, StoresEachDepthsColoursAndMasksAlphaBelowHalf) {
  // The 8-bit table: black, RGB(1, 1, 1), then the opaque colours as the stored rows show
  // them, bottom row first.
  std::vector<std::uint32_t> census = {0, 0x010101};
  for (int y = 2; y >= 0; --y)
    for (const Pixel& p : kFixture[y])
      if (p.alpha >= 128 && std::find(census.begin(), census.end(), p.rgb) == census.end())
        census.push_back(p.rgb);
  const RgbaImage picture = Fixture();
  for (std::uint16_t bits : {4, 8, 16, 24}) {
    SCOPED_TRACE(std::to_string(bits) + " bits");
    const IconBlock block = MakeMaskedBitmapBlock(picture, bits);
    EXPECT_EQ(block.width, 5u);
    EXPECT_EQ(block.height, 3u);
    EXPECT_EQ(block.planes, 1);
    EXPECT_EQ(block.bitCount, bits);
    const BitmapInfoHeader h = ReadInfoHeader(block.bytes.data());
    EXPECT_EQ(h, (BitmapInfoHeader{40, 5, 6, 1, bits, 0, 0, 0, 0, 0, 0}));
    const PackedDib xorPart = XorPart(block);
    ASSERT_EQ(block.bytes.size(), xorPart.Size() + 4 * 3);
    const std::vector<std::uint32_t> table = TableColors(xorPart);
    if (bits == 4) {
      EXPECT_EQ(table, StockColors());
    }
    if (bits == 8) {
      ASSERT_EQ(table.size(), 256u);
      EXPECT_EQ(std::vector<std::uint32_t>(table.begin(), table.begin() + census.size()), census);
      EXPECT_TRUE(std::all_of(table.begin() + census.size(), table.end(),
                              [](std::uint32_t c) { return c == 0; }));
    }
    for (std::uint32_t y = 0; y < 3; ++y) {
      for (std::uint32_t x = 0; x < 5; ++x) {
        SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
        const Pixel& p = kFixture[y][x];
        const bool transparent = p.alpha < 128;
        EXPECT_EQ(AndBitOf(block, x, y), transparent ? 1 : 0);
        std::uint32_t expected = 0;  // the ground shows through black
        if (!transparent) {
          expected = bits == 4 ? table[NearestEntry(table, p.rgb)] : DirectColor(bits, p.rgb);
        }
        EXPECT_EQ(ShownColor(xorPart, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)),
                  expected)
            << std::hex << p.rgb;
      }
    }
  }
}

TEST(MaskedBitmapBlock, EightBitsListsTheFirst254ColoursOfTheStoredRowsAndMapsTheRestToTheNearest) {
  // 20 x 16 = 320 colours, all different and none black nor RGB(1, 1, 1).
  RgbaImage picture(20, 16);
  const auto colorAt = [](std::uint32_t x, std::uint32_t y) {
    return ((0x30 + x * 9) << 16) | ((0x20 + y * 13) << 8) | ((x * 31 + y * 17) % 256);
  };
  for (std::uint32_t y = 0; y < 16; ++y)
    for (std::uint32_t x = 0; x < 20; ++x) SetPixel(picture, x, y, colorAt(x, y), 255);
  const IconBlock block = MakeMaskedBitmapBlock(picture, 8);
  const PackedDib xorPart = XorPart(block);
  const std::vector<std::uint32_t> table = TableColors(xorPart);
  ASSERT_EQ(table.size(), 256u);
  std::vector<std::uint32_t> census = {0, 0x010101};
  for (std::uint32_t y = 16; y-- > 0 && census.size() < 256;)
    for (std::uint32_t x = 0; x < 20 && census.size() < 256; ++x) census.push_back(colorAt(x, y));
  EXPECT_EQ(table, census);
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 20; ++x) {
      EXPECT_EQ(ShownColor(xorPart, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)),
                table[NearestEntry(table, colorAt(x, y))])
          << x << "," << y;
      EXPECT_EQ(AndBitOf(block, x, y), 0);
    }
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
