// Raster surfaces: the nearest-colour search and its cache, copies that leave pixels
// without a source alone, the shapes a surface may take, and single-pixel access at every
// depth.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "raster/palette.h"
#include "raster/surface.h"
#include "raster/transfer.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/pixel_oracle.h"

namespace orvalen::test {
namespace {

Palette PaletteOf(const std::vector<std::uint32_t>& colors) {
  const std::vector<std::uint8_t> table = MakeTable(colors);
  return Palette(table, colors.size());
}

TEST(Palette, NearestIsTheSmallestDistanceAndTheLowestIndexOnATie) {
  struct Case {
    std::vector<std::uint32_t> table;
    std::uint32_t color;
    std::uint8_t nearest;
  } cases[] = {
      {{0x020000, 0x000000}, 0x010000, 0},  // equally far: the lower index
      {{0x000000, 0x020000}, 0x010000, 0},
      {{0x808080, 0x123456, 0x808080}, 0x808080, 0},  // a colour at two entries
      {{0x000000, 0xFF0000, 0x00FF00},
       0x7F8000,
       2},  // green is 1 nearer in red than red is in green
      {{0x0000FF, 0x00FFFF}, 0x0000FF, 0},
      {{}, 0x123456, 0},  // an empty table answers 0
  };
  for (const Case& c : cases) {
    Palette palette = PaletteOf(c.table);
    EXPECT_EQ(palette.Nearest(c.color), c.nearest) << std::hex << c.color;
  }
}

TEST(Palette, CachedAnswersEqualASearchOfTheWholeTable) {
  std::mt19937 random(7);
  std::vector<std::uint32_t> table(256);
  for (auto& c : table) c = random() % 0x1000000;
  table[200] = table[10];
  Palette palette = PaletteOf(table);
  // Twice over the same colours, so the second round is answered from the cache, with
  // enough colours that cache slots are shared.
  std::vector<std::uint32_t> colors(40000);
  for (auto& c : colors) c = random() % 0x1000000;
  colors.push_back(table[200]);
  for (int round = 0; round < 2; ++round) {
    for (std::uint32_t c : colors)
      ASSERT_EQ(palette.Nearest(c), NearestEntry(table, c)) << std::hex << c;
  }
}

TEST(Palette, HoldsAtMostTheEntriesAskedFor) {
  const std::vector<std::uint8_t> table = MakeTable({0x111111, 0x222222, 0x333333});
  EXPECT_EQ(Palette(table, 2).Size(), 2u);
  EXPECT_EQ(Palette(std::span(table).first(9), 16).Size(), 2u) << "only whole entries";
  EXPECT_EQ(Palette(table, 2).Color(5), 0u) << "beyond the table reads black";
}

TEST(CopyPixels, PixelsWithoutASourceKeepTheirValue) {
  const std::vector<std::uint8_t> none;
  Surface destination(*SurfaceFormat::Of(4, 3, 24), none);
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 4; ++x) destination.SetPixel(x, y, 0xAAAAAA);
  }
  Surface source(*SurfaceFormat::Of(2, 5, 24), none);
  for (std::int32_t y = 0; y < 5; ++y) {
    for (std::int32_t x = 0; x < 2; ++x) source.SetPixel(x, y, 0x010203 * (1 + x + 2 * y));
  }
  CopyPixels(destination, source.View(), 4, 2);  // 4 wide, but the source has 2 columns
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 4; ++x) {
      const ColorRef expected = (x < 2 && y < 2) ? 0x010203 * (1 + x + 2 * y) : 0xAAAAAA;
      EXPECT_EQ(destination.GetPixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST(SurfaceFormat, RowsArePaddedToFourBytesAndPixelMemoryStaysUnder4GiB) {
  struct Case {
    std::int32_t width;
    std::int32_t height;
    std::uint16_t bits;
    std::optional<std::size_t> stride;  // nothing: no surface has this shape
  } cases[] = {
      {33, 1, 1, 8},
      {9, 1, 4, 8},
      {5, 1, 8, 8},
      {3, 1, 16, 8},
      {3, 1, 24, 12},
      {3, 1, 32, 12},
      {1, 1, 24, 4},
      {0, 1, 24, {}},
      {1, 0, 24, {}},
      {-1, 1, 24, {}},
      {1, 1, 2, {}},
      {1, 1, 0, {}},
      {32768, 32767, 32, 131072},  // 4 GiB less one row of 128 KiB: the largest that fits
      {32768, 32768, 32, {}},      // exactly 4 GiB
      {0x7FFFFFFF, 0x7FFFFFFF, 32, {}},
  };
  for (const Case& c : cases) {
    const std::optional<SurfaceFormat> format = SurfaceFormat::Of(c.width, c.height, c.bits);
    ASSERT_EQ(format.has_value(), c.stride.has_value())
        << c.width << "x" << c.height << "x" << c.bits;
    if (format) {
      EXPECT_EQ(format->stride, *c.stride) << c.width << "x" << c.height << "x" << c.bits;
    }
  }
}

TEST(Surface, SetPixelStoresTheNearestColourAndLeavesItsNeighbours) {
  const std::vector<std::uint8_t> table = MakeTable({0x000000, 0xFFFFFF, 0x0000FF, 0xFF0000});
  for (std::uint16_t bits : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    Surface surface(*SurfaceFormat::Of(9, 2, bits), table);
    surface.SetPixel(0, 0, 0xFFFFFF);
    surface.SetPixel(2, 0, 0xFFFFFF);
    surface.SetPixel(1, 0, 0x0F1F2F);  // COLORREF: red 0x2F, green 0x1F, blue 0x0F
    surface.SetPixel(9, 0, 0xFFFFFF);  // outside: nothing happens
    surface.SetPixel(0, -1, 0xFFFFFF);
    const ColorRef white = bits == 16 ? 0xF8F8F8u : 0xFFFFFFu;
    EXPECT_EQ(surface.GetPixel(0, 0), white);
    EXPECT_EQ(surface.GetPixel(2, 0), white);
    // Five bits a channel at 16 bits (v >> 3, read back << 3); the nearest of black,
    // white, red and blue when palettized.
    const ColorRef middle = bits == 16 ? 0x081828u : bits >= 24 ? 0x0F1F2Fu : 0u;
    EXPECT_EQ(surface.GetPixel(1, 0), middle);
    EXPECT_EQ(surface.GetPixel(3, 0), 0u);
    EXPECT_EQ(surface.GetPixel(0, 1), 0u) << "the row below is another stored row";
    EXPECT_EQ(surface.GetPixel(9, 0), kInvalidColor);
  }
}

}  // namespace
}  // namespace orvalen::test
