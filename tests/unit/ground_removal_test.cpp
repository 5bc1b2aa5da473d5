// Automatic transparency of opaque pictures: a ground removed without a rim of its colour
// (the edges unmixed), through JPEG-like noise, and photos left whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>

#include "convert/picture_transparency.h"
#include "raster/rgba_image.h"

namespace orvalen::test {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// A dark orange disc, anti-aliased (its alpha the share of each pixel it covers, from 8 x 8
// samples), with a soft black shadow below it, on transparency: the true picture.
RgbaImage DiscWithShadow(std::uint32_t side) {
  RgbaImage image(side, side);
  const double centre = side / 2.0, radius = side * 0.3;
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      int inside = 0;
      for (int sy = 0; sy < 8; ++sy) {
        for (int sx = 0; sx < 8; ++sx) {
          const double dx = x + (sx + 0.5) / 8 - centre, dy = y + (sy + 0.5) / 8 - centre;
          inside += dx * dx + dy * dy < radius * radius;
        }
      }
      const double disc = inside / 64.0;
      // The shadow: a blurred disc moved down by a tenth of the side, at most half opaque.
      const double sd = std::hypot(x + 0.5 - centre, y + 0.5 - centre - side * 0.1) - radius;
      const double shadow = 0.5 * std::clamp(1 - sd / 6, 0.0, 1.0);
      // The disc over the shadow.
      const double alpha = disc + shadow * (1 - disc);
      std::uint8_t* p = &image.Row(y)[std::size_t{x} * 4];
      const double r = 200 * disc, g = 90 * disc, b = 20 * disc;  // premultiplied; shadow black
      p[0] = static_cast<std::uint8_t>(alpha > 0 ? std::lround(r / alpha) : 0);
      p[1] = static_cast<std::uint8_t>(alpha > 0 ? std::lround(g / alpha) : 0);
      p[2] = static_cast<std::uint8_t>(alpha > 0 ? std::lround(b / alpha) : 0);
      p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
    }
  }
  return image;
}

// `picture` flattened onto an opaque ground, with noise of up to `noise` on each channel
// (as JPEG leaves around edges and in flat parts).
RgbaImage Flattened(const RgbaImage& picture, Rgba ground, int noise) {
  RgbaImage flat(picture.Width(), picture.Height());
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < picture.Pixels().size(); i += 4) {
    const std::uint8_t* p = &picture.Pixels()[i];
    for (int c = 0; c < 3; ++c) {
      seed = seed * 1664525u + 1013904223u;
      const int jitter = noise ? static_cast<int>(seed >> 16) % (2 * noise + 1) - noise : 0;
      const double mixed = (p[c] * p[3] + ground[c] * (255 - p[3])) / 255.0;
      flat.Pixels()[i + c] =
          static_cast<std::uint8_t>(std::clamp<long>(std::lround(mixed) + jitter, 0, 255));
    }
    flat.Pixels()[i + 3] = 255;
  }
  return flat;
}

// `picture` with automatic transparency, both passes.
RgbaImage Transparent(const RgbaImage& picture, TransparencyUsed* used = nullptr) {
  PictureTransparency transparency(TransparencyRule::Automatic(), picture.Width(),
                                   picture.Height());
  for (std::uint32_t y = 0; y < picture.Height(); ++y) transparency.Scan(y, picture.Row(y));
  transparency.FinishScan();
  if (used) *used = transparency.Used();
  RgbaImage out = picture;
  for (std::uint32_t y = 0; y < out.Height(); ++y) transparency.Apply(y, out.Row(y));
  return out;
}

// PSNR of two pictures composited on black, in dB: a rim of the old ground shows here.
double PsnrOnBlack(const RgbaImage& a, const RgbaImage& b) {
  double squares = 0;
  for (std::size_t i = 0; i < a.Pixels().size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      const double d =
          (a.Pixels()[i + c] * a.Pixels()[i + 3] - b.Pixels()[i + c] * b.Pixels()[i + 3]) / 255.0;
      squares += d * d;
    }
  }
  const double mse = squares / (a.Pixels().size() / 4 * 3);
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The disc and its shadow on white, on a green and on black, clean and through noise: on
// black, the icon matches the true picture; clearing only the ground's own colour left the
// anti-aliased rim and the shadow on their old ground, under 20 dB on white.
TEST(GroundRemoval, AnAntiAliasedDiscAndItsShadowLoseTheirGroundWithoutARim) {
  const RgbaImage truth = DiscWithShadow(96);
  const struct {
    const char* name;
    Rgba ground;
    int noise;
    double leastDb;
  } cases[] = {
      {"white", {255, 255, 255, 255}, 0, 35},
      {"green", {40, 160, 90, 255}, 0, 30},
      {"black", {0, 0, 0, 255}, 0, 40},
      {"white with noise of 6", {255, 255, 255, 255}, 6, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TransparencyUsed used;
    const RgbaImage made = Transparent(Flattened(truth, c.ground, c.noise), &used);
    EXPECT_EQ(used.kind, TransparencyUsed::Kind::Background);
    const double db = PsnrOnBlack(made, truth);
    std::cout << c.name << ": " << db << " dB on black\n";
    EXPECT_GE(db, c.leastDb);
    // The disc's middle stays opaque and its colour.
    const std::uint8_t* middle = &made.Row(48)[48 * 4];
    EXPECT_EQ(middle[3], 255);
    EXPECT_NEAR(middle[0], 200, c.noise);
  }
}

// Photo-like pictures whose corners match keep every pixel: a sky darkening smoothly to all
// four corners alike (the region within the tolerance of the corners is not flat), and a
// smooth band across the middle where the corners' colour fades into another.
TEST(GroundRemoval, APhotoWhoseCornersMatchKeepsEveryPixel) {
  const auto photo = [](auto colourAt) {
    RgbaImage image(120, 80);
    for (std::uint32_t y = 0; y < 80; ++y) {
      for (std::uint32_t x = 0; x < 120; ++x) {
        const Rgba c = colourAt(x, y);
        std::copy(c.begin(), c.end(), &image.Row(y)[std::size_t{x} * 4]);
      }
    }
    return image;
  };
  const auto vignette = photo([](std::uint32_t x, std::uint32_t y) {
    const double d = std::hypot((x - 59.5) / 60, (y - 39.5) / 40) / std::sqrt(2.0);
    const auto v = static_cast<std::uint8_t>(std::lround(12 + 180 * (1 - d)));
    return Rgba{static_cast<std::uint8_t>(v / 4), static_cast<std::uint8_t>(v / 2), v, 255};
  });
  const auto dusk = photo([](std::uint32_t, std::uint32_t y) {
    const double t = std::sin(y * 3.14159 / 79);  // 0 at the top and bottom rows
    const auto v = static_cast<std::uint8_t>(std::lround(30 + 200 * t));
    return Rgba{v, static_cast<std::uint8_t>(67 + v / 8), 160, 255};
  });
  for (const RgbaImage* picture : {&vignette, &dusk}) {
    TransparencyUsed used;
    const RgbaImage made = Transparent(*picture, &used);
    EXPECT_EQ(used.kind, TransparencyUsed::Kind::None);
    EXPECT_TRUE(std::ranges::equal(made.Pixels(), picture->Pixels()));
  }
}

TEST(GroundRemoval, UnmixingFindsTheLeastAlphaAndItsColour) {
  const struct {
    Rgba ground, pixel, expected;
  } cases[] = {
      {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 0}},  // the ground itself
      {{255, 255, 255, 255}, {128, 128, 128, 255}, {0, 0, 0, 127}},      // half black
      {{255, 255, 255, 255}, {0, 64, 255, 255}, {0, 64, 255, 255}},      // already pure
      {{0, 0, 0, 255}, {100, 50, 0, 255}, {255, 128, 0, 100}},           // a glow on black
      {{40, 160, 90, 255}, {148, 80, 45, 255}, {255, 0, 0, 128}},        // half red on green
  };
  for (const auto& c : cases) {
    Rgba pixel = c.pixel;
    UnmixGround(MakeRgb(c.ground[0], c.ground[1], c.ground[2]), pixel.data());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(pixel[i], c.expected[i], 1) << i;
  }
}

}  // namespace
}  // namespace orvalen::test
