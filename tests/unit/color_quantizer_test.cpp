// The colour quantiser and the palette mapping: the picture's own colours kept exactly when
// they fit, transparent pixels not counted, a table of the asked size otherwise that is
// the same every time and near every pixel, the pruned nearest search against a plain one,
// and what Floyd-Steinberg may and may not do to a pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "raster/color_quantizer.h"
#include "raster/nearest_color.h"
#include "raster/palette_mapping.h"

namespace orvalen::test {
namespace {

void SetPixel(RgbaImage& picture, std::uint32_t x, std::uint32_t y, Rgb rgb, std::uint8_t alpha) {
  std::uint8_t* p = &picture.Row(y)[4 * x];
  p[0] = static_cast<std::uint8_t>(RedOf(rgb));
  p[1] = static_cast<std::uint8_t>(GreenOf(rgb));
  p[2] = static_cast<std::uint8_t>(BlueOf(rgb));
  p[3] = alpha;
}

Rgb ColorAt(const RgbaImage& picture, std::size_t pixel) {
  const std::uint8_t* p = &picture.Pixels()[4 * pixel];
  return MakeRgb(p[0], p[1], p[2]);
}

// A picture whose pixels take `colors` in turn, each opaque.
RgbaImage PictureOf(const std::vector<Rgb>& colors, std::uint32_t width, std::uint32_t height) {
  RgbaImage picture(width, height);
  for (std::uint32_t i = 0; i < width * height; ++i)
    SetPixel(picture, i % width, i / width, colors[i % colors.size()], 255);
  return picture;
}

// `count` colours spread over the whole cube, none black nor RGB(1, 1, 1).
std::vector<Rgb> SpreadColors(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::set<Rgb> colors;
  while (colors.size() < count) {
    const Rgb c = random() & 0xFFFFFF;
    if (c > 0x010101) colors.insert(c);
  }
  std::vector<Rgb> shuffled(colors.begin(), colors.end());
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  return shuffled;
}

int Distance(Rgb a, Rgb b) {
  return EyeDistance(static_cast<int>(RedOf(a)) - static_cast<int>(RedOf(b)),
                     static_cast<int>(GreenOf(a)) - static_cast<int>(GreenOf(b)),
                     static_cast<int>(BlueOf(a)) - static_cast<int>(BlueOf(b)));
}

TEST(AdaptivePalette, KeepsEveryColourExactlyWhenTheyFit) {
  const Rgb kBlackAndNearBlack[] = {0x000000, 0x010101};
  const Rgb kBlack[] = {0x000000};
  struct Case {
    const char* name;
    std::span<const Rgb> fixed;
    std::size_t maxColors;
    std::vector<Rgb> colors;
  } cases[] = {
      {"8 bits, 254 colours", kBlackAndNearBlack, 256, SpreadColors(254, 1)},
      {"8 bits, the fixed colours among 256", kBlackAndNearBlack, 256,
       [] {
         std::vector<Rgb> c = SpreadColors(254, 2);
         c.insert(c.begin() + 7, 0x010101);
         c.push_back(0x000000);
         return c;
       }()},
      {"4 bits, 16 colours", {}, 16, SpreadColors(16, 3)},
      {"4 bits, black and 15 colours", kBlack, 16, SpreadColors(15, 4)},
      {"one colour", {}, 16, {0x123456}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RgbaImage picture = PictureOf(c.colors, 37, 23);
    const std::vector<Rgb> palette = AdaptivePalette(picture, c.fixed, c.maxColors);
    std::vector<Rgb> expected(c.fixed.begin(), c.fixed.end());
    std::set<Rgb> rest(c.colors.begin(), c.colors.end());
    for (Rgb f : c.fixed) rest.erase(f);
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(palette, expected);
    for (Dither dither : {Dither::None, Dither::FloydSteinberg}) {
      const std::vector<std::uint8_t> indices = MapToPalette(picture, palette, dither);
      for (std::size_t i = 0; i < indices.size(); ++i)
        ASSERT_EQ(palette[indices[i]], ColorAt(picture, i)) << "pixel " << i;
    }
  }
}

TEST(AdaptivePalette, CountsOnlyPixelsOfAlphaFromHalf) {
  // 16 opaque colours among pixels of 200 other colours at alpha 127 and below.
  const std::vector<Rgb> opaque = SpreadColors(16, 5), hidden = SpreadColors(200, 6);
  RgbaImage picture(40, 40);
  for (std::uint32_t i = 0; i < 1600; ++i) {
    const bool shown = i % 3 == 0;
    SetPixel(picture, i % 40, i / 40, shown ? opaque[i % 16] : hidden[i % 200],
             shown ? static_cast<std::uint8_t>(128 + i % 128) : static_cast<std::uint8_t>(i % 128));
  }
  const Rgb kBlack[] = {0x000000};
  const std::vector<Rgb> palette = AdaptivePalette(picture, kBlack, 17);
  std::vector<Rgb> expected(opaque.begin(), opaque.end());
  std::sort(expected.begin(), expected.end());
  expected.insert(expected.begin(), 0x000000);
  EXPECT_EQ(palette, expected);
  for (Dither dither : {Dither::None, Dither::FloydSteinberg}) {
    const std::vector<std::uint8_t> indices = MapToPalette(picture, palette, dither);
    for (std::size_t i = 0; i < indices.size(); ++i) {
      ASSERT_EQ(palette[indices[i]], i % 3 == 0 ? ColorAt(picture, i) : 0x000000) << "pixel " << i;
    }
  }
  // Nothing opaque: only the fixed colours.
  EXPECT_EQ(AdaptivePalette(RgbaImage(8, 8), kBlack, 16), std::vector<Rgb>{0x000000});
}

TEST(AdaptivePalette, ChoosesAsManyColoursAsAskedNearEveryPixelAndTheSameEachTime) {
  // A ramp of 256 greys into 16 colours: at best every grey is within 8 levels of one.
  std::vector<Rgb> greys;
  for (std::uint32_t v = 0; v < 256; ++v) greys.push_back(MakeRgb(v, v, v));
  const RgbaImage ramp = PictureOf(greys, 256, 4);
  const std::vector<Rgb> palette = AdaptivePalette(ramp, {}, 16);
  ASSERT_EQ(palette.size(), 16u);
  const std::vector<std::uint8_t> indices = MapToPalette(ramp, palette, Dither::None);
  int worst = 0;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const Rgb shown = palette[indices[i]];
    EXPECT_EQ(RedOf(shown), GreenOf(shown));  // greys stay grey
    EXPECT_EQ(BlueOf(shown), GreenOf(shown));
    worst = std::max(worst, std::abs(static_cast<int>(RedOf(shown)) - static_cast<int>(i % 256)));
  }
  EXPECT_LE(worst, 10);

  // 5,000 colours into 254 after the fixed two: the fixed first, 256 in all, each pixel's
  // own nearest entry, and the same table from a second run.
  const Rgb kBlackAndNearBlack[] = {0x000000, 0x010101};
  const RgbaImage many = PictureOf(SpreadColors(5000, 7), 100, 100);
  const std::vector<Rgb> table = AdaptivePalette(many, kBlackAndNearBlack, 256);
  ASSERT_EQ(table.size(), 256u);
  EXPECT_EQ(table[0], 0x000000u);
  EXPECT_EQ(table[1], 0x010101u);
  EXPECT_EQ(AdaptivePalette(many, kBlackAndNearBlack, 256), table);
  const std::vector<std::uint8_t> nearest = MapToPalette(many, table, Dither::None);
  double squares = 0;
  for (std::size_t i = 0; i < nearest.size(); ++i) {
    const Rgb color = ColorAt(many, i);
    const int d = Distance(table[nearest[i]], color);
    for (Rgb entry : table) ASSERT_LE(d, Distance(entry, color));
    squares += d;
  }
  // Random colours over the whole cube into 254 cells: a mean weighted error of about 20
  // levels per channel. Colours left where the boxes put them, unrefined, or a fixed
  // 6 x 7 x 6 grid, are further.
  EXPECT_LT(squares / static_cast<double>(nearest.size()) / kWeightSum, 20.0 * 20.0);
}

TEST(AdaptivePalette, RefusesATableBeyond256OrSmallerThanItsFixedColours) {
  const Rgb kTwo[] = {0x000000, 0x010101};
  EXPECT_THROW(AdaptivePalette(RgbaImage(4, 4), {}, 257), std::invalid_argument);
  EXPECT_THROW(AdaptivePalette(RgbaImage(4, 4), kTwo, 1), std::invalid_argument);
  EXPECT_EQ(AdaptivePalette(PictureOf(SpreadColors(30, 8), 8, 8), kTwo, 2),
            std::vector<Rgb>(std::begin(kTwo), std::end(kTwo)));
}

TEST(NearestColor, FindsWhatASearchOfEveryEntryFinds) {
  std::mt19937 random(9);
  for (std::size_t size : {1, 2, 16, 100, 256}) {
    std::vector<Rgb> palette;
    for (std::size_t i = 0; i < size; ++i) palette.push_back(random() & 0xFFFFFF);
    if (size > 2) palette[size - 1] = palette[size / 2];  // an entry twice: the lower index
    const NearestColor search(palette);
    for (int n = 0; n < 3000; ++n) {
      const Rgb color = random() & 0xFFFFFF;
      std::size_t best = 0;
      for (std::size_t i = 1; i < size; ++i)
        if (Distance(palette[i], color) < Distance(palette[best], color)) best = i;
      ASSERT_EQ(search.Find(static_cast<int>(RedOf(color)), static_cast<int>(GreenOf(color)),
                            static_cast<int>(BlueOf(color))),
                best)
          << size << " entries, colour " << std::hex << color;
    }
  }
  EXPECT_THROW(NearestColor({}), std::invalid_argument);
  EXPECT_THROW(NearestColor(std::vector<Rgb>(257)), std::invalid_argument);
}

// The mean grey that a flat grey picture shows through a black and white table.
double MeanGreyShown(std::uint32_t grey, Dither dither) {
  const RgbaImage flat = PictureOf({MakeRgb(grey, grey, grey)}, 64, 64);
  const std::vector<Rgb> blackAndWhite = {0x000000, 0xFFFFFF};
  const std::vector<std::uint8_t> indices = MapToPalette(flat, blackAndWhite, dither);
  double sum = 0;
  for (std::uint8_t index : indices) sum += index == 1 ? 255 : 0;
  return sum / static_cast<double>(indices.size());
}

TEST(FloydSteinberg, SpreadsTheErrorWithinItsLimit) {
  // Undithered, a grey takes the nearer of black and white; dithered, mid greys come out
  // as their own mean of both ...
  EXPECT_EQ(MeanGreyShown(100, Dither::None), 0.0);
  for (std::uint32_t grey : {100u, 128u, 160u}) {
    SCOPED_TRACE(grey);
    EXPECT_NEAR(MeanGreyShown(grey, Dither::FloydSteinberg), grey, 3.0);
  }
  // ... but no more than kDitherErrorLimit of error moves a pixel: greys that far from the
  // middle stay unspeckled.
  EXPECT_EQ(MeanGreyShown(127 - kDitherErrorLimit - 1, Dither::FloydSteinberg), 0.0);
  EXPECT_EQ(MeanGreyShown(128 + kDitherErrorLimit + 1, Dither::FloydSteinberg), 255.0);
}

TEST(FloydSteinberg, LeavesTransparentPixelsOutAndGivesTheSameIndicesEachTime) {
  // Opaque mid grey between columns of transparent pixels: they take index 0 and carry
  // no error, so each opaque run dithers as if alone.
  RgbaImage picture(33, 20);
  for (std::uint32_t y = 0; y < 20; ++y)
    for (std::uint32_t x = 0; x < 33; ++x)
      SetPixel(picture, x, y, x % 11 == 5 ? 0xFFFFFF : 0x808080, x % 11 == 5 ? 0 : 255);
  const std::vector<Rgb> table = {0x000000, 0xFFFFFF};
  const std::vector<std::uint8_t> indices = MapToPalette(picture, table, Dither::FloydSteinberg);
  EXPECT_EQ(MapToPalette(picture, table, Dither::FloydSteinberg), indices);
  std::size_t white = 0;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (i % 33 % 11 == 5) {
      EXPECT_EQ(indices[i], 0) << i;
    } else {
      white += indices[i];
    }
  }
  EXPECT_NEAR(static_cast<double>(white) / (20 * 30), 0.5, 0.05);
}

}  // namespace
}  // namespace orvalen::test
