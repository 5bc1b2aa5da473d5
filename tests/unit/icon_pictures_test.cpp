// Fitting and resizing a picture into the square pictures of an icon: the quality of
// the Lanczos filter against Pillow's, no dark fringe at transparent edges, the pad,
// crop and stretch fits, and the exact rules of the nearest and box filters.
#include "convert/icon_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "format/png_reader.h"
#include "tests/support/bmp_fixture.h"
#include "tests/unit/pillow.h"

namespace orvalen::test {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

Rgba PixelAt(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.Row(y).data() + 4 * std::size_t{x};
  return {p[0], p[1], p[2], p[3]};
}

void SetPixel(RgbaImage& image, std::uint32_t x, std::uint32_t y, Rgba color) {
  std::copy(color.begin(), color.end(), image.Row(y).begin() + 4 * std::size_t{x});
}

RgbaImage Filled(std::uint32_t width, std::uint32_t height, Rgba color) {
  RgbaImage image(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) SetPixel(image, x, y, color);
  }
  return image;
}

RgbaImage Only(std::vector<RgbaImage> pictures) {
  EXPECT_EQ(pictures.size(), 1u);
  return std::move(pictures.at(0));
}

// Peak signal-to-noise ratio of the red, green and blue channels, in dB.
double Psnr(const RgbaImage& a, const RgbaImage& b) {
  double squares = 0;
  std::size_t samples = 0;
  for (std::size_t i = 0; i < a.Pixels().size(); ++i) {
    if (i % 4 == 3) continue;
    const double d = static_cast<double>(a.Pixels()[i]) - b.Pixels()[i];
    squares += d * d;
    ++samples;
  }
  return 10 * std::log10(255.0 * 255.0 / (squares / samples));
}

RgbaImage DecodeFile(const std::string& path) {
  auto image = DecodePng(ReadFile(path));
  if (!image) ADD_FAILURE() << path << ": " << DescribePngError(image.error());
  return image ? std::move(*image) : RgbaImage(1, 1);
}

TEST(IconPictures, LanczosIsWithin35DbOfPillowsLanczos) {
  const std::string python = PythonWithPillow();
  if (python.empty()) GTEST_SKIP() << "Pillow is not installed";
  TempDir dir;
  CommandOutput(python + " " ORVALEN_SOURCE_DIR "/tests/unit/lanczos_reference.py '" +
                dir.Path().string() + "' 48 256 16");
  const RgbaImage photo = DecodeFile(dir.File("photo.png"));
  ASSERT_EQ(photo.Width(), 512u);
  // Each side alone, and all together: each side is made from the source alone, so the
  // two are the same to the byte.
  const std::vector<std::uint32_t> sides = {256, 48, 16};
  const std::vector<RgbaImage> together =
      MakeIconPictures(photo, sides, FitMode::Stretch, ResizeFilter::Lanczos);
  for (std::size_t i = 0; i < sides.size(); ++i) {
    SCOPED_TRACE(std::to_string(sides[i]));
    const RgbaImage pillow = DecodeFile(dir.File("pillow-" + std::to_string(sides[i]) + ".png"));
    const std::uint32_t side[] = {sides[i]};
    const RgbaImage alone =
        Only(MakeIconPictures(photo, side, FitMode::Stretch, ResizeFilter::Lanczos));
    const double psnr = Psnr(alone, pillow);
    std::cout << "512 -> " << sides[i] << " Lanczos against Pillow's: " << psnr << " dB\n";
    EXPECT_GE(psnr, 35.0);
    EXPECT_TRUE(std::ranges::equal(together[i].Pixels(), alone.Pixels()));
  }
}

TEST(IconPictures, AWhiteDiscOnTransparencyKeepsWhiteEdges) {
  // A hard-edged white disc on transparent black: a filter on straight alpha would blend
  // the black in and leave a dark ring.
  RgbaImage disc(300, 300);
  for (std::uint32_t y = 0; y < 300; ++y) {
    for (std::uint32_t x = 0; x < 300; ++x) {
      const double dx = x + 0.5 - 150, dy = y + 0.5 - 150;
      if (dx * dx + dy * dy < 120.0 * 120.0) SetPixel(disc, x, y, {255, 255, 255, 255});
    }
  }
  const std::uint32_t sides[] = {16, 24, 32};
  for (ResizeFilter filter : {ResizeFilter::Lanczos, ResizeFilter::Box}) {
    const std::vector<RgbaImage> pictures = MakeIconPictures(disc, sides, FitMode::Stretch, filter);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      double sum = 0;
      int partly = 0;
      for (std::uint32_t y = 0; y < sides[i]; ++y) {
        for (std::uint32_t x = 0; x < sides[i]; ++x) {
          const Rgba p = PixelAt(pictures[i], x, y);
          if (p[3] == 0 || p[3] == 255) continue;
          sum += (p[0] + p[1] + p[2]) / 3.0;
          ++partly;
        }
      }
      ASSERT_GT(partly, 0) << "no partly transparent pixel to judge";
      std::cout << (filter == ResizeFilter::Lanczos ? "Lanczos" : "box") << " " << sides[i]
                << ": mean RGB " << sum / partly << " over " << partly
                << " partly transparent pixels\n";
      EXPECT_GE(sum / partly, 245.0) << "side " << sides[i];
    }
  }
}

TEST(IconPictures, PadKeepsTheAspectBetweenTransparentBands) {
  // 300 x 100: the left half red, the right half blue, all opaque.
  RgbaImage wide(300, 100);
  for (std::uint32_t y = 0; y < 100; ++y) {
    for (std::uint32_t x = 0; x < 300; ++x)
      SetPixel(wide, x, y, x < 150 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255});
  }
  // The picture is side x round(side / 3), its top at the half of what is left.
  const std::uint32_t sides[] = {48, 256};
  const std::uint32_t tops[] = {16, 85}, heights[] = {16, 85};
  for (ResizeFilter filter : {ResizeFilter::Nearest, ResizeFilter::Box, ResizeFilter::Lanczos}) {
    const std::vector<RgbaImage> pictures = MakeIconPictures(wide, sides, FitMode::Pad, filter);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      const std::uint32_t side = sides[i];
      SCOPED_TRACE("side " + std::to_string(side) + ", filter " +
                   std::to_string(static_cast<int>(filter)));
      for (std::uint32_t y = 0; y < side; ++y) {
        const bool inPicture = y >= tops[i] && y < tops[i] + heights[i];
        for (std::uint32_t x = 0; x < side; ++x) {
          const Rgba p = PixelAt(pictures[i], x, y);
          if (!inPicture) {
            ASSERT_EQ(p, (Rgba{0, 0, 0, 0})) << x << "," << y;
          } else {
            ASSERT_EQ(p[3], 255) << x << "," << y;
            // Away from the middle the colours are pure.
            if (x + 4 < side / 2) {
              ASSERT_EQ(p, (Rgba{255, 0, 0, 255})) << x << "," << y;
            } else if (x > side / 2 + 4) {
              ASSERT_EQ(p, (Rgba{0, 0, 255, 255})) << x << "," << y;
            }
          }
        }
      }
    }
  }
  // Upright pictures get the bands left and right.
  const PixelRect tall = FitInSquare(100, 300, 48, FitMode::Pad).placement;
  EXPECT_EQ(tall.left, 16u);
  EXPECT_EQ(tall.top, 0u);
  EXPECT_EQ(tall.width, 16u);
  EXPECT_EQ(tall.height, 48u);
}

TEST(IconPictures, CopyTakesTheTopLeftPartUnscaled) {
  RgbaImage source(40, 20);
  for (std::uint32_t y = 0; y < 20; ++y) {
    for (std::uint32_t x = 0; x < 40; ++x) {
      SetPixel(source, x, y,
               {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7,
                static_cast<std::uint8_t>(100 + x)});
    }
  }
  const std::uint32_t sides[] = {16, 32};
  for (ResizeFilter filter : {ResizeFilter::Nearest, ResizeFilter::Lanczos}) {
    const std::vector<RgbaImage> pictures = MakeIconPictures(source, sides, FitMode::Copy, filter);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      for (std::uint32_t y = 0; y < sides[i]; ++y) {
        for (std::uint32_t x = 0; x < sides[i]; ++x) {
          // Beyond the source's 20 rows the square stays transparent.
          const Rgba expected = y < 20 ? PixelAt(source, x, y) : Rgba{0, 0, 0, 0};
          ASSERT_EQ(PixelAt(pictures[i], x, y), expected) << sides[i] << ": " << x << "," << y;
        }
      }
    }
  }
}

// A picture whose every pixel differs from its neighbours, so that a window or a
// placement one pixel off shows.
RgbaImage Varied(std::uint32_t width, std::uint32_t height) {
  RgbaImage image(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x)
      SetPixel(image, x, y,
               {static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 5 + x / 3),
                static_cast<std::uint8_t>((x ^ y) * 3), static_cast<std::uint8_t>(128 + x % 128)});
  }
  return image;
}

RgbaImage Part(const RgbaImage& source, const PixelRect& r) {
  RgbaImage part(r.width, r.height);
  for (std::uint32_t y = 0; y < r.height; ++y) {
    for (std::uint32_t x = 0; x < r.width; ++x)
      SetPixel(part, x, y, PixelAt(source, r.left + x, r.top + y));
  }
  return part;
}

TEST(IconPictures, CropScalesTheCentredSquareOfTheShorterSide) {
  // The crop of a 400 x 200 picture is its middle 200 x 200, scaled by the filter; of a
  // 201 x 400 one, its rows 99 to 299 (the odd pixel left over goes to the bottom).
  const struct {
    std::uint32_t width, height;
    PixelRect middle;
  } cases[] = {{400, 200, {100, 0, 200, 200}}, {201, 400, {0, 99, 201, 201}}};
  const std::uint32_t sides[] = {48, 16};
  for (const auto& c : cases) {
    const RgbaImage source = Varied(c.width, c.height);
    const RgbaImage middle = Part(source, c.middle);
    for (ResizeFilter filter :
         {ResizeFilter::Auto, ResizeFilter::Nearest, ResizeFilter::Box, ResizeFilter::Lanczos}) {
      SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", filter " +
                   std::to_string(static_cast<int>(filter)));
      const std::vector<RgbaImage> cropped = MakeIconPictures(source, sides, FitMode::Crop, filter);
      const std::vector<RgbaImage> scaled =
          MakeIconPictures(middle, sides, FitMode::Stretch, filter);
      for (std::size_t i = 0; i < std::size(sides); ++i)
        EXPECT_TRUE(std::ranges::equal(cropped[i].Pixels(), scaled[i].Pixels())) << sides[i];
    }
  }
}

TEST(IconPictures, AMarginLeavesATransparentBorderAroundTheFittedPicture) {
  // With a margin of m pixels, the picture of side s is the picture of side s - 2m moved
  // in by m, whatever the fit; 10 % of 48 is 4.8, so 5 pixels; 25 % of 16 is 4.
  const RgbaImage source = Varied(90, 60);
  const struct {
    std::uint32_t side, percent, margin;
  } cases[] = {{48, 10, 5}, {16, 25, 4}, {48, 1, 0}, {256, 25, 64}, {1, 25, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(MarginPixels(c.side, c.percent), c.margin) << c.side << " at " << c.percent << "%";
    for (FitMode fit : {FitMode::Stretch, FitMode::Pad, FitMode::Crop, FitMode::Copy}) {
      SCOPED_TRACE(std::to_string(c.side) + " at " + std::to_string(c.percent) + "%, fit " +
                   std::to_string(static_cast<int>(fit)));
      const std::uint32_t side[] = {c.side}, inner[] = {c.side - 2 * c.margin};
      const RgbaImage framed =
          Only(MakeIconPictures(source, side, fit, ResizeFilter::Lanczos, c.percent));
      const RgbaImage plain = Only(MakeIconPictures(source, inner, fit, ResizeFilter::Lanczos));
      int wrong = 0;
      for (std::uint32_t y = 0; y < c.side; ++y) {
        for (std::uint32_t x = 0; x < c.side; ++x) {
          const bool inside =
              x >= c.margin && y >= c.margin && x < c.side - c.margin && y < c.side - c.margin;
          const Rgba expected =
              inside ? PixelAt(plain, x - c.margin, y - c.margin) : Rgba{0, 0, 0, 0};
          wrong += PixelAt(framed, x, y) != expected;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Each side's pixels come from the source alone: made with other sides or without them,
// every filter and fit gives the same bytes (the Windows sizes once shared one shrink, made
// for the largest of them, and the 48-pixel picture of 48 and 32 differed from the
// preset's).
TEST(IconPictures, EachSideIsTheSameWhateverElseIsAskedFor) {
  const RgbaImage source = Varied(1000, 700);
  const std::vector<std::uint32_t> windows = {256, 64, 48, 40, 32, 24, 20, 16};
  const std::vector<std::uint32_t> few = {48, 32};
  for (FitMode fit : {FitMode::Pad, FitMode::Crop, FitMode::Stretch}) {
    for (ResizeFilter filter : {ResizeFilter::Auto, ResizeFilter::Box, ResizeFilter::Lanczos}) {
      SCOPED_TRACE("fit " + std::to_string(static_cast<int>(fit)) + ", filter " +
                   std::to_string(static_cast<int>(filter)));
      const std::vector<RgbaImage> all = MakeIconPictures(source, windows, fit, filter, 5);
      const std::vector<RgbaImage> two = MakeIconPictures(source, few, fit, filter, 5);
      EXPECT_TRUE(std::ranges::equal(all[2].Pixels(), two[0].Pixels())) << "48";
      EXPECT_TRUE(std::ranges::equal(all[4].Pixels(), two[1].Pixels())) << "32";
    }
  }
}

TEST(IconPictures, NearestTakesThePixelUnderEachCentreAlphaAndAll) {
  // 5 x 5 to 3 x 3: (2d + 1) * 5 / 6 picks 0, 2 and 4; 2 x 2 to 3 x 3 picks 0, 1 and 1.
  RgbaImage source(5, 5);
  for (std::uint32_t y = 0; y < 5; ++y) {
    for (std::uint32_t x = 0; x < 5; ++x)
      SetPixel(source, x, y,
               {static_cast<std::uint8_t>(10 * x), static_cast<std::uint8_t>(10 * y), 0,
                static_cast<std::uint8_t>(x * 50)});
  }
  const std::uint32_t three[] = {3};
  const RgbaImage shrunk =
      Only(MakeIconPictures(source, three, FitMode::Stretch, ResizeFilter::Nearest));
  for (std::uint32_t y = 0; y < 3; ++y) {
    for (std::uint32_t x = 0; x < 3; ++x)
      EXPECT_EQ(PixelAt(shrunk, x, y), PixelAt(source, 2 * x, 2 * y));
  }
  RgbaImage small(2, 2);
  SetPixel(small, 1, 1, {1, 2, 3, 4});
  const RgbaImage grown =
      Only(MakeIconPictures(small, three, FitMode::Stretch, ResizeFilter::Nearest));
  EXPECT_EQ(PixelAt(grown, 0, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(PixelAt(grown, 1, 2), (Rgba{1, 2, 3, 4}));
  EXPECT_EQ(PixelAt(grown, 2, 1), (Rgba{1, 2, 3, 4}));
}

TEST(IconPictures, BoxAveragesAreasWeightedByAlpha) {
  // 4 x 4 to 2 x 2. Top left: one opaque red pixel and three transparent ones: a quarter
  // opaque pure red (straight alpha would have made it dark red). Top right: four greys.
  // Bottom: opaque halves of white and black.
  RgbaImage source(4, 4);
  SetPixel(source, 0, 0, {255, 0, 0, 255});
  const std::uint8_t greys[] = {10, 20, 30, 40};
  for (int i = 0; i < 4; ++i)
    SetPixel(source, 2 + i % 2, i / 2, {greys[i], greys[i], greys[i], 255});
  for (std::uint32_t y = 2; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x)
      SetPixel(source, x, y, x % 2 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255});
  }
  const std::uint32_t two[] = {2};
  const RgbaImage box = Only(MakeIconPictures(source, two, FitMode::Stretch, ResizeFilter::Box));
  EXPECT_EQ(PixelAt(box, 0, 0), (Rgba{255, 0, 0, 64}));
  EXPECT_EQ(PixelAt(box, 1, 0), (Rgba{25, 25, 25, 255}));
  EXPECT_EQ(PixelAt(box, 0, 1), (Rgba{128, 128, 128, 255}));
  // 3 x 1 to 2 x 1: each output takes one input and half of the middle one.
  RgbaImage three(3, 1);
  SetPixel(three, 0, 0, {0, 0, 0, 255});
  SetPixel(three, 1, 0, {90, 90, 90, 255});
  SetPixel(three, 2, 0, {180, 180, 180, 255});
  RgbaImage widened(3, 3);  // three rows of the same, so that the square stretch keeps them
  for (std::uint32_t y = 0; y < 3; ++y)
    std::copy(three.Row(0).begin(), three.Row(0).end(), widened.Row(y).begin());
  const RgbaImage thirds =
      Only(MakeIconPictures(widened, two, FitMode::Stretch, ResizeFilter::Box));
  EXPECT_EQ(PixelAt(thirds, 0, 0), (Rgba{30, 30, 30, 255}));
  EXPECT_EQ(PixelAt(thirds, 1, 1), (Rgba{150, 150, 150, 255}));
}

TEST(IconPictures, TakesTheRowsInAnyOrder) {
  // A bitmap's rows come bottom first.
  RgbaImage source(97, 61);
  for (std::size_t i = 0; i < source.Pixels().size(); ++i)
    source.Pixels()[i] = static_cast<std::uint8_t>(i * 13 % 251);
  const std::vector<std::uint32_t> sides = {48, 16};
  for (FitMode fit : {FitMode::Stretch, FitMode::Copy, FitMode::Pad, FitMode::Crop}) {
    for (ResizeFilter filter : {ResizeFilter::Nearest, ResizeFilter::Box, ResizeFilter::Lanczos}) {
      IconPictureMaker maker(source.Width(), source.Height(), sides, fit, filter);
      for (std::uint32_t y = source.Height(); y-- > 0;) maker.AddRow(y, source.Row(y));
      const std::vector<RgbaImage> bottomFirst = maker.Finish();
      const std::vector<RgbaImage> topFirst = MakeIconPictures(source, sides, fit, filter);
      ASSERT_EQ(bottomFirst.size(), topFirst.size());
      for (std::size_t i = 0; i < sides.size(); ++i) {
        for (std::size_t b = 0; b < topFirst[i].Pixels().size(); ++b) {
          // Sums taken in another order may round the other way.
          ASSERT_NEAR(bottomFirst[i].Pixels()[b], topFirst[i].Pixels()[b], 1)
              << "fit " << static_cast<int>(fit) << ", filter " << static_cast<int>(filter)
              << ", byte " << b;
        }
      }
    }
  }
}

TEST(IconPictures, AnOpaquePictureOfOneColourStaysThatColourAtEverySize) {
  const RgbaImage flat = Filled(301, 299, {200, 100, 50, 255});
  const std::uint32_t sides[] = {256, 64, 48, 40, 32, 24, 20, 16};
  for (ResizeFilter filter : {ResizeFilter::Box, ResizeFilter::Lanczos}) {
    for (const RgbaImage& picture : MakeIconPictures(flat, sides, FitMode::Stretch, filter)) {
      for (std::uint32_t y = 0; y < picture.Height(); ++y) {
        for (std::uint32_t x = 0; x < picture.Width(); ++x) {
          ASSERT_EQ(PixelAt(picture, x, y), (Rgba{200, 100, 50, 255}))
              << picture.Width() << ": " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvalen::test
