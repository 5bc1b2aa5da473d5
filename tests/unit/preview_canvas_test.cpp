// The modern dialog's preview canvas: where the sizes of a ladder go, and each image
// blended by its alpha over each ground.
#include "dialog_model/preview_canvas.h"

#include <gtest/gtest.h>

namespace orvalen::test {
namespace {

std::vector<RgbaImage> Squares(std::initializer_list<std::uint32_t> sides) {
  std::vector<RgbaImage> images;
  for (const std::uint32_t side : sides) images.emplace_back(side, side);
  return images;
}

// The Windows preset's eight sizes, largest first: the smaller ones gather beside the
// largest, in two rows, none below it.
TEST(PreviewCanvas, TheWindowsLadderGathersBesideItsLargestImage) {
  const std::vector<RgbaImage> images = Squares({256, 64, 48, 40, 32, 24, 20, 16});
  EXPECT_EQ(PlacePreviewImages(images, 450),
            (std::vector<PreviewPlace>{
                {8, 8}, {272, 8}, {344, 8}, {400, 8}, {272, 80}, {312, 80}, {344, 80}, {372, 80}}));
  // Wider: the first row takes two more; the second row still starts beside the largest.
  EXPECT_EQ(PlacePreviewImages(images, 523),
            (std::vector<PreviewPlace>{
                {8, 8}, {272, 8}, {344, 8}, {400, 8}, {448, 8}, {488, 8}, {272, 80}, {300, 80}}));
  // Too narrow for a second image beside the first: the next row starts at the left.
  EXPECT_EQ(PlacePreviewImages(Squares({48, 48}), 100),
            (std::vector<PreviewPlace>{{8, 8}, {8, 64}}));
}

// Zoomed, each image takes its size times the zoom, and its label band below it pushes the
// next row down; each pixel becomes a square of the zoom's side.
TEST(PreviewCanvas, AZoomedImageIsPlacedAndDrawnAtItsZoomedSizeAboveItsLabel) {
  EXPECT_EQ(PlacePreviewImages(Squares({48, 48}), 100, {2, 14}),
            (std::vector<PreviewPlace>{{8, 8}, {8, 126}}));
  EXPECT_EQ(PlacePreviewImages(Squares({16, 16}), 100, {4, 10}),
            (std::vector<PreviewPlace>{{8, 8}, {8, 90}}));
  // A label wider than its image keeps the next image clear of it.
  EXPECT_EQ(PlacePreviewImages(Squares({16, 16}), 100, {1, 10, 24}),
            (std::vector<PreviewPlace>{{8, 8}, {40, 8}}));
  RgbaImage image(2, 1);
  const std::uint8_t red[] = {255, 0, 0, 255, 0, 0, 255, 255};
  std::copy(std::begin(red), std::end(red), image.Row(0).data());
  const std::vector<RgbaImage> images = {image};
  const std::vector<std::uint8_t> canvas =
      ComposePreview(images, PreviewGround::Light, 20, 20, {3, 5});
  const auto blue = [&](std::uint32_t x, std::uint32_t y) { return canvas[(y * 20 + x) * 4]; };
  const auto redOf = [&](std::uint32_t x, std::uint32_t y) { return canvas[(y * 20 + x) * 4 + 2]; };
  for (std::uint32_t y = 8; y < 11; ++y) {
    for (std::uint32_t x = 8; x < 11; ++x) EXPECT_EQ(redOf(x, y), 255) << x << "," << y;
    for (std::uint32_t x = 11; x < 14; ++x) EXPECT_EQ(blue(x, y), 255) << x << "," << y;
  }
  EXPECT_EQ(redOf(8, 11), 0xF0) << "the ground below the zoomed image";
  EXPECT_EQ(ZoomFactor(PreviewZoom::Screen, 96), 1u);
  EXPECT_EQ(ZoomFactor(PreviewZoom::Screen, 144), 1u);
  EXPECT_EQ(ZoomFactor(PreviewZoom::Screen, 192), 2u);
  EXPECT_EQ(ZoomFactor(PreviewZoom::Quadruple, 192), 4u);
}

TEST(PreviewCanvas, EachPixelIsItsImageBlendedOverTheGround) {
  RgbaImage image(2, 1);
  const std::uint8_t halfRed[] = {255, 0, 0, 128};
  const std::uint8_t clearBlue[] = {0, 0, 255, 0};
  std::copy(std::begin(halfRed), std::end(halfRed), image.Row(0).data());
  std::copy(std::begin(clearBlue), std::end(clearBlue), image.Row(0).data() + 4);
  const std::vector<RgbaImage> images = {image};
  struct Case {
    PreviewGround ground;
    std::uint32_t at0, at8;  // the ground at (0, 0) and at (8, 0)
  };
  for (const Case c : {Case{PreviewGround::Light, 0xF0F0F0, 0xF0F0F0},
                       Case{PreviewGround::Dark, 0x202020, 0x202020},
                       Case{PreviewGround::Checkerboard, 0xFFFFFF, 0xC8C8C8}}) {
    SCOPED_TRACE(static_cast<int>(c.ground));
    EXPECT_EQ(GroundColor(c.ground, 0, 0), c.at0);
    EXPECT_EQ(GroundColor(c.ground, 8, 0), c.at8);
    const std::vector<std::uint8_t> canvas = ComposePreview(images, c.ground, 16, 12);
    ASSERT_EQ(canvas.size(), 16u * 12 * 4);
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
      const std::uint8_t* p = canvas.data() + (y * 16 + x) * 4;
      return std::uint32_t{p[2]} << 16 | p[1] << 8 | p[0];
    };
    EXPECT_EQ(pixel(0, 0), c.at0);
    const std::uint32_t ground = GroundColor(c.ground, 8, 8) & 0xFF;  // every ground is a grey
    const std::uint32_t red = (255 * 128 + ground * 127 + 127) / 255;
    const std::uint32_t rest = (ground * 127 + 127) / 255;
    EXPECT_EQ(pixel(8, 8), red << 16 | rest << 8 | rest) << "half red over the ground";
    EXPECT_EQ(pixel(9, 8), GroundColor(c.ground, 9, 8)) << "a clear pixel shows the ground";
  }
}

}  // namespace
}  // namespace orvalen::test
