// Taking an opaque picture's ground out on the modern road: its blended edges unmixed so no
// rim of the old ground shows on a dark desktop, through noise as a compressed picture
// carries it, and photos left whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "convert/ground_unmixing.h"
#include "convert/modern_icon.h"
#include "convert/picture_transparency.h"

namespace orvalen {
namespace {

constexpr std::uint32_t kSide = 64;
constexpr Rgb kWhite = MakeRgb(255, 255, 255);

using Rgba = std::array<double, 4>;  // straight, each 0 to 1

// A picture of `side` pixels whose pixel at (x, y) is `draw` averaged over 4 x 4 samples
// (an anti-aliased drawing), laid over `ground`, with the true picture beside it.
struct Scene {
  RgbaImage flat{kSide, kSide};   // what the user converts: opaque
  RgbaImage truth{kSide, kSide};  // the artwork as drawn, with its alpha
};

Scene Draw(const std::function<Rgba(double x, double y)>& draw, Rgb ground, int noise = 0) {
  Scene scene;
  std::uint32_t seed = 12345;  // the same noise every run
  const double g[3] = {double(RedOf(ground)), double(GreenOf(ground)), double(BlueOf(ground))};
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 0; x < kSide; ++x) {
      double premultiplied[3] = {0, 0, 0}, alpha = 0;
      for (int s = 0; s < 16; ++s) {
        const Rgba c = draw(x + (s % 4 + 0.5) / 4, y + (s / 4 + 0.5) / 4);
        for (int k = 0; k < 3; ++k) premultiplied[k] += c[k] * c[3] * 255 / 16;
        alpha += c[3] / 16;
      }
      std::uint8_t* t = &scene.truth.Row(y)[x * 4];
      std::uint8_t* f = &scene.flat.Row(y)[x * 4];
      for (int k = 0; k < 3; ++k) {
        t[k] = static_cast<std::uint8_t>(alpha > 0 ? std::lround(premultiplied[k] / alpha) : 0);
        seed = seed * 1103515245u + 12345u;
        const int jitter = noise ? static_cast<int>((seed >> 16) % (2 * noise + 1)) - noise : 0;
        f[k] = static_cast<std::uint8_t>(
            std::clamp<long>(std::lround(premultiplied[k] + (1 - alpha) * g[k]) + jitter, 0, 255));
      }
      t[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
      f[3] = 255;
    }
  }
  return scene;
}

// The picture as the icon holds it at its own size, with the default `auto`.
RgbaImage Converted(const RgbaImage& picture, TransparencyUsed* used = nullptr) {
  PictureTransparency transparency(TransparencyRule::Automatic(), picture.Width(),
                                   picture.Height());
  for (std::uint32_t y = 0; y < picture.Height(); ++y) transparency.Scan(y, picture.Row(y));
  transparency.FinishScan();
  if (used) *used = transparency.Used();
  ModernIconMaker maker(picture.Width(), picture.Height(), {picture.Width()}, FitMode::Pad,
                        ResizeFilter::Auto, transparency);
  for (std::uint32_t y = 0; y < picture.Height(); ++y) maker.AddRow(y, picture.Row(y));
  return maker.FinishPictures().at(0);
}

// How alike two pictures look laid over black: PSNR of red, green and blue, in dB.
double PsnrOnBlack(const RgbaImage& a, const RgbaImage& b) {
  double squares = 0;
  for (std::uint32_t y = 0; y < a.Height(); ++y) {
    for (std::uint32_t x = 0; x < a.Width(); ++x) {
      const std::uint8_t* p = &a.Row(y)[x * 4];
      const std::uint8_t* q = &b.Row(y)[x * 4];
      for (int k = 0; k < 3; ++k) {
        const double d = p[k] * p[3] / 255.0 - q[k] * q[3] / 255.0;
        squares += d * d;
      }
    }
  }
  const double mse = squares / (3.0 * a.Width() * a.Height());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

Rgba Disc(double x, double y, double radius, Rgba colour) {
  const double dx = x - kSide / 2.0, dy = y - kSide / 2.0;
  return dx * dx + dy * dy < radius * radius ? colour : Rgba{0, 0, 0, 0};
}

// A coral disc, and below it to the right a soft black shadow, fading within the reach of
// the edges' unmixing.
Rgba DiscWithShadow(double x, double y) {
  const Rgba disc = Disc(x, y, 20, {0.9, 0.45, 0.35, 1});
  if (disc[3] > 0) return disc;
  const double dx = x - kSide / 2.0 - 1, dy = y - kSide / 2.0 - 1;
  const double beyond = std::sqrt(dx * dx + dy * dy) - 19;  // fading over 2 pixels
  return beyond < 2 ? Rgba{0, 0, 0, 0.5 * (1 - std::max(beyond, 0.0) / 2)} : Rgba{0, 0, 0, 0};
}

// An orange square from 12 to `end` each way over its shadow: the square from 12 to 40
// moved 6 pixels down and to the right, flat in its core, fading over 10 pixels past its
// edge.
Rgba SquareOverItsShadow(double x, double y, double end) {
  if (x >= 12 && x < end && y >= 12 && y < end) return Rgba{0.9, 0.5, 0.2, 1};
  const double beyond = std::max({18 - x, x - 46, 18 - y, y - 46, 0.0});
  return Rgba{0, 0, 0, 0.5 * std::clamp(1 - beyond / 10, 0.0, 1.0)};
}

// Laid over black, the icon of a logo flattened on a ground looks like the logo itself: no
// rim of the old ground, the shadow still a shadow, however noisy the ground.
TEST(GroundRemoval, ALogoOnAGroundLooksOnBlackAsDrawn) {
  const auto disc = [](double x, double y) { return Disc(x, y, 22, {0.2, 0.3, 0.75, 1}); };
  const auto light = [](double x, double y) { return Disc(x, y, 22, {0.85, 0.85, 0.8, 1}); };
  const struct {
    const char* name;
    Scene scene;
  } cases[] = {
      {"an anti-aliased disc on white", Draw(disc, kWhite)},
      {"a light disc on white", Draw(light, kWhite)},
      {"a disc on green", Draw(disc, MakeRgb(40, 160, 90))},
      {"a disc on white with noise of +-6", Draw(disc, kWhite, 6)},
      {"a disc and its soft shadow on white", Draw(DiscWithShadow, kWhite)},
      {"a disc and its soft shadow on white with noise", Draw(DiscWithShadow, kWhite, 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TransparencyUsed used;
    const RgbaImage icon = Converted(c.scene.flat, &used);
    EXPECT_EQ(used.kind, TransparencyUsed::Kind::Background);
    EXPECT_GE(PsnrOnBlack(icon, c.scene.truth), 30.0);
    EXPECT_EQ(icon.Row(kSide / 2)[kSide / 2 * 4 + 3], 255) << "the middle stays opaque";
    EXPECT_EQ(icon.Row(0)[3], 0) << "the ground goes";
  }
}

// The shadow's pixels come back black and partly transparent, not grey and opaque.
TEST(GroundRemoval, AShadowStaysAShadow) {
  const RgbaImage icon = Converted(Draw(DiscWithShadow, kWhite).flat);
  // Just past the disc, down and to the right, in the shadow.
  const std::uint32_t at = kSide / 2 + 14;
  const std::uint8_t* p = &icon.Row(at)[at * 4];
  EXPECT_GT(p[3], 40);
  EXPECT_LT(p[3], 130);
  EXPECT_LE(std::max({p[0], p[1], p[2]}), 24) << "black, not the white it was laid on";
}

// Shadows beyond the reach of the edges' unmixing: a disc's, fading over 10 pixels, and an
// offset square's, whose core is flat. Over white and grey as over a coloured ground they
// come back whole, black and partly transparent, and the artwork stays opaque.
TEST(GroundRemoval, AWideShadowStaysAShadow) {
  const auto disc = [](double x, double y) {
    const Rgba disc = Disc(x, y, 16, {0.2, 0.3, 0.75, 1});
    if (disc[3] > 0) return disc;
    const double dx = x - kSide / 2.0 - 3, dy = y - kSide / 2.0 - 3;
    const double beyond = std::sqrt(dx * dx + dy * dy) - 15;
    return Rgba{0, 0, 0, 0.5 * std::clamp(1 - beyond / 10, 0.0, 1.0)};
  };
  const auto square = [](double x, double y) { return SquareOverItsShadow(x, y, 40); };
  const struct {
    const char* name;
    std::function<Rgba(double, double)> draw;
    std::uint32_t probe;  // (probe, probe) lies in the shadow
  } shapes[] = {
      {"a disc's shadow", disc, kSide / 2 + 15},  // 6 pixels past the disc
      {"a square's shadow, flat in its core", square, 43},
  };
  for (const auto& shape : shapes) {
    for (const Rgb ground : {MakeRgb(40, 160, 90), kWhite, MakeRgb(200, 200, 200)}) {
      SCOPED_TRACE(testing::Message() << shape.name << " on " << std::hex << ground);
      const Scene scene = Draw(shape.draw, ground);
      TransparencyUsed used;
      const RgbaImage icon = Converted(scene.flat, &used);
      EXPECT_EQ(used.kind, TransparencyUsed::Kind::Background);
      EXPECT_GE(PsnrOnBlack(icon, scene.truth), 30.0);
      EXPECT_EQ(icon.Row(kSide / 2)[kSide / 2 * 4 + 3], 255) << "the artwork stays";
      const std::uint8_t* p = &icon.Row(shape.probe)[shape.probe * 4];
      const std::uint8_t* truth = &scene.truth.Row(shape.probe)[shape.probe * 4];
      EXPECT_NEAR(p[3], truth[3], 8);
      EXPECT_LE(std::max({p[0], p[1], p[2]}), 24) << "black, not the ground it was laid on";
    }
  }
}

// A light page from 16 to 48 across and from 16 to `bottom` down, edged with a pixel of
// white, over a shadow that darkens steeply towards it, black at 1, 3, 7, 20 and 40 % in
// its last five pixels (the foot of a page drawn with a drop shadow). Every step in its
// last pixels is sharper than a soft ramp's, the last one twice as sharp.
Rgba PageOverASteepShadow(double x, double y, double bottom) {
  const double outside = std::max({16 - x, x - 48, 16 - y, y - bottom});
  if (outside > 0) {
    constexpr double kFoot[] = {0.4, 0.2, 0.075, 0.027, 0.008};
    return Rgba{0, 0, 0, outside < 5 ? kFoot[static_cast<int>(outside)] : 0};
  }
  const double grey = outside > -1 ? 1 : 0.97;
  return Rgba{grey, grey, grey, 1};
}

// The foot of a shadow that darkens steeply under the artwork comes back black and partly
// transparent, not as a grey line round it; a light tile's own bevel, darkening as steeply
// towards its outline above a soft shadow, stays opaque.
TEST(GroundRemoval, AShadowsSteepFootGoesAndABevelStays) {
  // A tile from 16 to 48 each way: white, its bevel darkening over its outer 7 pixels to an
  // outline of 0.43 grey, over a shadow moved 3 pixels down and to the right, fading over 8.
  const auto tile = [](double x, double y) -> Rgba {
    const double inside = std::min({x - 16, 48 - x, y - 16, 48 - y});
    if (inside >= 0) {
      constexpr double kBevel[] = {0.43, 0.7, 0.88, 0.92, 0.94, 0.955, 0.97, 0.98};
      const double grey = inside < 8 ? kBevel[static_cast<int>(inside)] : 0.99;
      return Rgba{grey, grey, grey, 1};
    }
    const double beyond = std::max({19 - x, x - 51, 19 - y, y - 51, 0.0});
    return Rgba{0, 0, 0, 0.45 * std::clamp(1 - beyond / 8, 0.0, 1.0)};
  };
  // A page with room below it, and one whose shadow runs to the picture's bottom edge (a
  // picture trimmed tight).
  for (const std::uint32_t bottom : {48u, kSide - 5}) {
    SCOPED_TRACE(testing::Message() << "a page over a steep shadow down to " << bottom);
    const Scene scene =
        Draw([bottom](double x, double y) { return PageOverASteepShadow(x, y, bottom); }, kWhite);
    const RgbaImage icon = Converted(scene.flat);
    EXPECT_GE(PsnrOnBlack(icon, scene.truth), 30.0);
    // The shadow's foot past the page's left and bottom edges, its darkest pixels first.
    for (const auto& [x, y] : {std::pair{15u, 32u}, std::pair{32u, bottom}, std::pair{14u, 32u},
                               std::pair{32u, bottom + 1}, std::pair{32u, bottom + 2}}) {
      SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
      const std::uint8_t* p = &icon.Row(y)[x * 4];
      EXPECT_NEAR(p[3], scene.truth.Row(y)[x * 4 + 3], 8);
      EXPECT_LE(std::max({p[0], p[1], p[2]}), 24) << "black, not the grey it looked on white";
    }
    EXPECT_EQ(icon.Row(32)[16 * 4 + 3], 255) << "the page's white edge stays";
  }
  {
    SCOPED_TRACE("a tile's bevel over a soft shadow");
    const Scene scene = Draw(tile, kWhite);
    const RgbaImage icon = Converted(scene.flat);
    std::uint32_t cleared = 0;
    for (std::uint32_t y = 17; y < 47; ++y) {
      for (std::uint32_t x = 17; x < 47; ++x) cleared += icon.Row(y)[x * 4 + 3] < 255;
    }
    EXPECT_EQ(cleared, 0u);
    EXPECT_EQ(icon.Row(0)[3], 0) << "the ground goes";
  }
}

// The artwork's edge over its own shadow blends the artwork with the shadowed ground, not
// with the bare one: laid over black it keeps the artwork's share of colour, on any ground
// the shadow darkens.
TEST(GroundRemoval, AnEdgeOverAShadowKeepsItsColour) {
  // Its right and bottom pixels half covered.
  const auto square = [](double x, double y) { return SquareOverItsShadow(x, y, 40.5); };
  for (const Rgb ground : {kWhite, MakeRgb(40, 160, 90)}) {
    const Scene scene = Draw(square, ground);
    const RgbaImage icon = Converted(scene.flat);
    for (const auto& [x, y] : {std::pair{40u, 30u}, std::pair{30u, 40u}}) {
      SCOPED_TRACE(testing::Message() << std::hex << ground << std::dec << " at " << x << "," << y);
      const std::uint8_t* p = &icon.Row(y)[x * 4];
      const std::uint8_t* truth = &scene.truth.Row(y)[x * 4];
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c] * p[3] / 255.0, truth[c] * truth[3] / 255.0, 10);
    }
  }
}

// A compressed picture leaves specks just past the tolerance in its ground, a few pixels of
// one faint colour: they go with the ground. A faint artwork's edge, beside a patch of its
// own faint colour, stays.
TEST(GroundRemoval, SpecksOfNoiseGoWithTheGroundAndFaintArtworkStays) {
  const auto art = [](double x, double y) {
    const double dx = x - 20, dy = y - 32;
    if (dx * dx + dy * dy < 12 * 12) return Rgba{0.15, 0.35, 0.8, 1};
    if (x >= 38.25 && x < 56 && y >= 24 && y < 40) return Rgba{0.94, 0.94, 0.94, 1};
    return Rgba{0, 0, 0, 0};
  };
  Scene scene = Draw(art, kWhite);
  const std::uint32_t specks[][2] = {{4, 4}, {30, 54}, {58, 6}};
  for (const auto& speck : specks) {
    for (std::uint32_t y = speck[1]; y < speck[1] + 2; ++y) {
      for (std::uint32_t x = speck[0]; x < speck[0] + 2; ++x) {
        std::uint8_t* p = &scene.flat.Row(y)[x * 4];
        p[0] = p[1] = 255;
        p[2] = 243;
      }
    }
  }
  TransparencyUsed used;
  const RgbaImage icon = Converted(scene.flat, &used);
  EXPECT_EQ(used.kind, TransparencyUsed::Kind::Background);
  for (const auto& speck : specks) {
    SCOPED_TRACE(testing::Message() << "speck at " << speck[0] << "," << speck[1]);
    EXPECT_LE(icon.Row(speck[1])[speck[0] * 4 + 3], 16);
  }
  EXPECT_EQ(icon.Row(32)[44 * 4 + 3], 255) << "the faint square stays";
  EXPECT_GE(icon.Row(32)[38 * 4 + 3], 160) << "its edge, three quarters covered, stays so";
}

// A glossy logo's shadow all around it: every line from the border runs into the shadow's
// ramp before it meets the artwork, so the ground meets the rest softly, as a photo's sky
// would. The ramp counts as ground there, and the logo's sharp edge shows it is a logo.
TEST(GroundRemoval, AGroundMetOnlyThroughAShadowIsStillAGround) {
  const auto glow = [](double x, double y) {
    const Rgba disc = Disc(x, y, 14, {0.2, 0.3, 0.75, 1});
    if (disc[3] > 0) return disc;
    const double dx = x - kSide / 2.0, dy = y - kSide / 2.0;
    const double beyond = std::sqrt(dx * dx + dy * dy) - 14;
    return Rgba{0, 0, 0, 0.4 * std::clamp(1 - beyond / 14, 0.0, 1.0)};
  };
  for (const Rgb ground : {kWhite, MakeRgb(40, 160, 90)}) {
    SCOPED_TRACE(testing::Message() << std::hex << ground);
    const Scene scene = Draw(glow, ground);
    TransparencyUsed used;
    const RgbaImage icon = Converted(scene.flat, &used);
    EXPECT_EQ(used.kind, TransparencyUsed::Kind::Background);
    EXPECT_GE(PsnrOnBlack(icon, scene.truth), 30.0);
    EXPECT_EQ(icon.Row(kSide / 2)[kSide / 2 * 4 + 3], 255) << "the artwork stays";
  }
}

// Where the ground's run along a line gives way: sharply when a pixel far from the ground
// follows soon, or, past a soft ramp as a shadow makes, when the distance steps sharply
// within 1/32 of the picture's side; softly when it only keeps rising, as a sky does.
TEST(GroundMeetings, TellsAnEdgePastARampFromAGradient) {
  const auto ramp = [](std::vector<std::uint8_t> line, std::size_t from, int step) {
    for (std::size_t i = from; i < line.size(); ++i) line[i] = line[i - 1] + step;
    return line;
  };
  std::vector<std::uint8_t> edgePastRamp(40, 0);
  for (std::size_t i = 0; i < 6; ++i) edgePastRamp[10 + i] = static_cast<std::uint8_t>(10 + 2 * i);
  std::fill(edgePastRamp.begin() + 16, edgePastRamp.end(), 120);
  std::vector<std::uint8_t> edgeFarPastRamp = edgePastRamp;
  std::fill(edgeFarPastRamp.begin() + 16, edgeFarPastRamp.begin() + 25, 20);
  const struct {
    const char* name;
    std::vector<std::uint8_t> line;
    bool sharp;
  } cases[] = {
      {"an edge past a 6-pixel ramp", edgePastRamp, true},
      {"an edge 15 pixels past the meeting", edgeFarPastRamp, false},
      {"a gradient", ramp(std::vector<std::uint8_t>(40, 0), 10, 3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GroundMeetings meetings(8, 256);  // looks 8 pixels past a meeting for a step
    meetings.AddLine(c.line);
    EXPECT_EQ(meetings.Sharp(), c.sharp ? 1u : 0u);
    EXPECT_EQ(meetings.Soft(), c.sharp ? 0u : 1u);
  }
}

// The artwork's own light greys are no shadow, on white where they look like one: a page
// whose grey runs smoothly from top to bottom, met by the ground only through a gap in its
// outline, and a small flat light square. Each stays opaque inside its edge.
TEST(GroundRemoval, TheArtworksOwnLightGreysStay) {
  // A page from 12 to 52 each way, its grey running from 0.8 to 0.96 down, inside a grey
  // outline with a gap of three pixels in its left side.
  const auto page = [](double x, double y) -> Rgba {
    if (x < 12 || x >= 52 || y < 12 || y >= 52) return {0, 0, 0, 0};
    if (x < 13 && y >= 30 && y < 33) return {0, 0, 0, 0};
    if (x < 13 || x >= 51 || y < 13 || y >= 51) return {0.5, 0.5, 0.5, 1};
    const double grey = 0.8 + 0.16 * (y - 12) / 40;
    return {grey, grey, grey, 1};
  };
  // A square from 22.5 to 41.5 each way of 0.9 grey, its edge a ramp of two steps of 13 from
  // white.
  const auto square = [](double x, double y) -> Rgba {
    return x >= 22.5 && x < 41.5 && y >= 22.5 && y < 41.5 ? Rgba{0.9, 0.9, 0.9, 1}
                                                          : Rgba{0, 0, 0, 0};
  };
  const struct {
    const char* name;
    Scene scene;
    std::uint32_t from, to;  // the square inside the edge that must stay opaque
  } cases[] = {
      {"a page met through a gap in its outline", Draw(page, kWhite), 15, 50},
      {"a small flat light square", Draw(square, kWhite), 23, 41},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TransparencyUsed used;
    const RgbaImage icon = Converted(c.scene.flat, &used);
    EXPECT_EQ(used.kind, TransparencyUsed::Kind::Background);
    std::uint32_t cleared = 0;
    for (std::uint32_t y = c.from; y < c.to; ++y) {
      for (std::uint32_t x = c.from; x < c.to; ++x) cleared += icon.Row(y)[x * 4 + 3] < 255;
    }
    EXPECT_EQ(cleared, 0u);
    EXPECT_EQ(icon.Row(0)[3], 0) << "the ground goes";
  }
}

// Pictures that show no ground keep every pixel, whatever their corners share; a logo
// trimmed so tight that its ground covers a third of the border still loses it, as does
// one whose ground reaches its middle.
TEST(GroundRemoval, PhotosStayWholeAndATrimmedLogoLosesItsGround) {
  // A vignette: dark corners, lighter towards the middle, the four corners alike; the
  // darkness reaches `radius` from the middle.
  const auto vignetteTo = [](double x, double y, double radius) {
    const double dx = x - kSide / 2.0, dy = y - kSide / 2.0;
    const double shade = 0.1 + 0.8 * std::max(0.0, 1 - std::sqrt(dx * dx + dy * dy) / radius);
    return Rgba{shade, shade, shade * 0.9 + 0.1, 1};
  };
  const auto vignette = [&vignetteTo](double x, double y) { return vignetteTo(x, y, 45); };
  // A faint pattern of dots over a flat ground, as some wallpapers are.
  const auto faint = [](double x, double y) {
    const double dx = std::fmod(x, 8) - 4, dy = std::fmod(y, 8) - 4;
    return dx * dx + dy * dy < 4 ? Rgba{0.45, 0.25, 0.55, 1} : Rgba{0.4, 0.2, 0.5, 1};
  };
  // Sharp dark dashes all over a flat ground, as on a patterned wallpaper.
  const auto dashes = [](double x, double y) {
    const bool dash =
        std::fmod(x, 6) >= 3 && std::fmod(x, 6) < 5 && std::fmod(y, 8) >= 2 && std::fmod(y, 8) < 7;
    return dash ? Rgba{0.9, 0.5, 0.1, 1} : Rgba{0.15, 0.1, 0.2, 1};
  };
  // A vignette dark over half its border, with spots of its corners' colour in the middle:
  // the spots meet the light middle sharply, the dark corners meet it softly.
  const auto spotted = [&vignetteTo](double x, double y) {
    const double sx = std::fmod(x, 6) - 3, sy = std::fmod(y, 6) - 3;
    const bool middle = std::abs(x - kSide / 2.0) < 22 && std::abs(y - kSide / 2.0) < 22;
    return middle && sx * sx + sy * sy < 4 ? vignetteTo(0, 0, 34) : vignetteTo(x, y, 34);
  };
  const auto trimmed = [](double x, double y) { return Disc(x, y, 36, {0.8, 0.1, 0.1, 1}); };
  // A wide ring open to the right, near the border: the ground fills the middle through
  // the gap, more than it fills the frame.
  const auto openRing = [](double x, double y) {
    const double dx = x - kSide / 2.0, dy = y - kSide / 2.0, r = std::sqrt(dx * dx + dy * dy);
    const bool ring = r > 20 && r < 31 && !(dx > 0 && std::abs(dy) < 6);
    return ring ? Rgba{0.2, 0.3, 0.75, 1} : Rgba{0, 0, 0, 0};
  };
  // Artwork filling the picture but for a one-pixel strip along the border at each corner,
  // dotted with the ground's colour inside: lines cross many marks, but its ground is
  // a thin part of the frame.
  const auto dotted = [](double x, double y) {
    const bool nearCornerAcross = x < 7 || x > kSide - 7, nearCornerDown = y < 7 || y > kSide - 7;
    const bool topOrBottom = y < 1 || y > kSide - 1, leftOrRight = x < 1 || x > kSide - 1;
    if ((topOrBottom && nearCornerAcross) || (leftOrRight && nearCornerDown))
      return Rgba{0, 0, 0, 0};
    const bool dot = std::abs(std::fmod(x, 3) - 1.5) < 0.5 && std::abs(std::fmod(y, 3) - 1.5) < 0.5;
    return dot ? Rgba{1, 1, 1, 1} : Rgba{0.2, 0.3, 0.75, 1};
  };
  const struct {
    const char* name;
    RgbaImage picture;
    TransparencyUsed::Kind used;
    std::uint32_t artworkX = 0;  // with a ground: a pixel of artwork on the middle row
    std::uint32_t leastCleared = kSide * kSide / 10;  // with a ground: pixels it clears
  } cases[] = {
      {"a vignette whose four corners match", Draw(vignette, kWhite).flat,
       TransparencyUsed::Kind::None},
      {"a faint pattern on a flat ground", Draw(faint, kWhite).flat, TransparencyUsed::Kind::None},
      {"sharp dashes all over a flat ground", Draw(dashes, kWhite).flat,
       TransparencyUsed::Kind::None},
      {"a vignette with spots of its corners' colour", Draw(spotted, kWhite).flat,
       TransparencyUsed::Kind::None},
      {"an open ring whose ground reaches the middle", Draw(openRing, kWhite).flat,
       TransparencyUsed::Kind::Background, kSide / 2 - 25},
      {"a dotted square trimmed tight", Draw(dotted, kWhite).flat,
       TransparencyUsed::Kind::Background, 1, 40},
      {"a logo trimmed tight", Draw(trimmed, kWhite).flat, TransparencyUsed::Kind::Background, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TransparencyUsed used;
    const RgbaImage icon = Converted(c.picture, &used);
    EXPECT_EQ(used.kind, c.used);
    std::uint32_t cleared = 0;
    for (std::uint32_t y = 0; y < kSide; ++y) {
      for (std::uint32_t x = 0; x < kSide; ++x) cleared += icon.Row(y)[x * 4 + 3] != 255;
    }
    if (c.used == TransparencyUsed::Kind::None) {
      EXPECT_EQ(cleared, 0u);
    } else {
      EXPECT_GT(cleared, c.leastCleared) << "the corners go";
      EXPECT_EQ(icon.Row(kSide / 2)[c.artworkX * 4 + 3], 255) << "the artwork stays";
    }
  }
}

// A picture the size and shape of a screen is a wallpaper or a screenshot, kept whole
// though it be artwork on a flat ground; the same artwork and ground in a square, or as a
// wide banner, loses its ground.
TEST(GroundRemoval, APictureShapedLikeAScreenKeepsItsGround) {
  const struct {
    std::uint32_t width, height;
    TransparencyUsed::Kind used;
  } cases[] = {
      {1280, 1024, TransparencyUsed::Kind::None},        // 5:4
      {1600, 675, TransparencyUsed::Kind::None},         // 21:9
      {720, 1280, TransparencyUsed::Kind::None},         // a phone's, upright
      {1024, 1024, TransparencyUsed::Kind::Background},  // square
      {2000, 600, TransparencyUsed::Kind::Background},   // a banner, wider than a screen
      {1000, 640, TransparencyUsed::Kind::Background},   // smaller than a screen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    // A navy ground, a teal square in the middle.
    std::vector<std::uint8_t> row(std::size_t{c.width} * 4);
    PictureTransparency transparency(TransparencyRule::Automatic(), c.width, c.height);
    for (std::uint32_t y = 0; y < c.height; ++y) {
      for (std::uint32_t x = 0; x < c.width; ++x) {
        const bool artwork = std::abs(2.0 * x - c.width) < c.width / 3.0 &&
                             std::abs(2.0 * y - c.height) < c.height / 3.0;
        const std::array<std::uint8_t, 4> pixel =
            artwork ? std::array<std::uint8_t, 4>{1, 164, 149, 255}
                    : std::array<std::uint8_t, 4>{1, 0, 39, 255};
        std::copy(pixel.begin(), pixel.end(), row.begin() + std::size_t{x} * 4);
      }
      transparency.Scan(y, row);
    }
    transparency.FinishScan();
    EXPECT_EQ(transparency.Used().kind, c.used);
  }
}

// Light logos enlarged eight times, their edges now ramps of 8 or 16 pixels from the
// ground: at their size the edges are as sharp as the small ones were, so the ground still
// goes, and the artwork stays whole, shading and all (its smooth greys are no shadow).
TEST(GroundRemoval, AnEnlargedLogoStillShowsItsGround) {
  constexpr std::uint32_t kBig = 1024;
  const struct {
    const char* name;
    double radius, ramp;
    int leftGrey, rightGrey;  // the disc's grey runs from left to right
  } cases[] = {
      {"a flat grey disc", 300, 16, 200, 200},
      {"a shaded disc", 160, 8, 190, 230},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RgbaImage picture(kBig, kBig);
    for (std::uint32_t y = 0; y < kBig; ++y) {
      for (std::uint32_t x = 0; x < kBig; ++x) {
        const double r = std::hypot(x + 0.5 - kBig / 2.0, y + 0.5 - kBig / 2.0);
        const double share = std::clamp((c.radius - r) / c.ramp, 0.0, 1.0);
        const double across =
            std::clamp((x + 0.5 - kBig / 2.0 + c.radius) / (2 * c.radius), 0.0, 1.0);
        const double grey = c.leftGrey + (c.rightGrey - c.leftGrey) * across;
        std::uint8_t* p = &picture.Row(y)[x * 4];
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(255 - share * (255 - grey)));
        p[3] = 255;
      }
    }
    TransparencyUsed used;
    const RgbaImage icon = Converted(picture, &used);
    EXPECT_EQ(used.kind, TransparencyUsed::Kind::Background);
    EXPECT_EQ(icon.Row(0)[3], 0);
    // Inside the edge and beyond the reach of its unmixing.
    const double inside = c.radius - c.ramp - RowsAround::kReach - 1;
    std::uint32_t cleared = 0;
    for (std::uint32_t y = 0; y < kBig; ++y) {
      for (std::uint32_t x = 0; x < kBig; ++x) {
        const double r = std::hypot(x + 0.5 - kBig / 2.0, y + 0.5 - kBig / 2.0);
        cleared += r < inside && icon.Row(y)[x * 4 + 3] != 255;
      }
    }
    EXPECT_EQ(cleared, 0u) << "pixels of the disc cleared";
  }
}

// Unmixing: the ground alone goes, the artwork stays as it is, a blend gives the artwork's
// colour back at its share.
TEST(GroundUnmixing, GivesTheArtworkBackAtItsShare) {
  const Rgb grey = MakeRgb(200, 200, 200), red = MakeRgb(255, 0, 0);
  const struct {
    const char* name;
    Rgb ground, pixel;
    std::optional<Rgb> artwork;
    std::array<std::uint8_t, 4> want;
  } cases[] = {
      {"the ground itself", kWhite, kWhite, std::nullopt, {255, 255, 255, 0}},
      {"half red over white", kWhite, MakeRgb(255, 128, 128), std::nullopt, {255, 0, 0, 127}},
      {"half grey over white, grey beside it",
       kWhite,
       MakeRgb(228, 228, 228),
       grey,
       {200, 200, 200, 125}},
      {"half grey over white alone: the least alpha, black",
       kWhite,
       MakeRgb(228, 228, 228),
       std::nullopt,
       {0, 0, 0, 27}},
      {"the artwork's own colour", kWhite, grey, grey, {200, 200, 200, 255}},
      {"a quarter black over green",
       MakeRgb(40, 160, 90),
       MakeRgb(30, 120, 68),
       std::nullopt,
       {0, 0, 2, 64}},
      {"red beside a darker red is no more than opaque",
       kWhite,
       red,
       MakeRgb(120, 0, 0),
       {255, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnmixGround(c.ground, c.pixel, c.artwork), c.want);
  }
}

}  // namespace
}  // namespace orvalen
