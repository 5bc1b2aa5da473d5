/*
 * Lays out the preview images in rows and paints them, zoomed and alpha-blended, over a ground
 * into a four-byte blue, green, red buffer. PlacePreviewImages places boxes made of an image and
 * its label band left to right, wrapping rows and starting a later row right of any earlier box
 * that still reaches down into it. ComposePreview fills the ground, asks PlacePreviewImages for
 * the positions with the same width and scale, then blends each image pixel in. Both treat a zoom
 * of 0 as 1.
 */
#include "dialog_model/preview_canvas.h"

#include <algorithm>

namespace orvalen {

namespace {

constexpr std::uint32_t kLightGround = 0xF0F0F0;
constexpr std::uint32_t kDarkGround = 0x202020;
constexpr std::uint32_t kCheckerLight = 0xFFFFFF;
constexpr std::uint32_t kCheckerDark = 0xC8C8C8;

std::uint8_t Blend(std::uint32_t over, std::uint32_t under, std::uint32_t alpha) {
  // Adding 127 before dividing rounds to the nearest: over 255, under 0 and alpha 128 give (32640
  // + 127) / 255 = 128.
  return static_cast<std::uint8_t>((over * alpha + under * (255 - alpha) + 127) / 255);
}

}  // namespace

std::uint32_t ZoomFactor(PreviewZoom zoom, std::uint32_t dpi) {
  switch (zoom) {
    // Integer division floors, and the max keeps a dpi below 192, including 0, at 1.
    case PreviewZoom::Screen: return std::max<std::uint32_t>(1, dpi / 96);
    case PreviewZoom::Actual: return 1;
    case PreviewZoom::Double: return 2;
    case PreviewZoom::Quadruple: return 4;
  }
  // Reached only for a value outside the enum.
  return 1;
}

std::vector<PreviewPlace> PlacePreviewImages(std::span<const RgbaImage> images, std::uint32_t width,
                                             PreviewScale scale) {
  const std::uint32_t zoom = std::max<std::uint32_t>(scale.zoom, 1);
  const auto boxWidth = [&](std::size_t i) {
    // A box is at least as wide as the widest label, so a small image still leaves room for its
    // label.
    return std::max(images[i].Width() * zoom, scale.labelWidth);
  };
  const auto boxHeight = [&](std::size_t i) {
    return images[i].Height() * zoom + scale.labelHeight;
  };
  std::vector<PreviewPlace> places;
  // A row starts right of every image placed before that reaches down into it.
  const auto rowStart = [&](std::uint32_t y) {
    std::uint32_t x = kPreviewGap;
    for (std::size_t i = 0; i < places.size(); ++i) {
      // Any earlier box whose bottom, plus a gap, lies below y pushes the row's start past its
      // right edge plus a gap.
      if (places[i].y + boxHeight(i) + kPreviewGap > y) {
        x = std::max(x, places[i].x + boxWidth(i) + kPreviewGap);
      }
    }
    return x;
  };
  // The height of the row's first image, and of the tallest of the others.
  std::uint32_t rowX = kPreviewGap, x = rowX, y = kPreviewGap, firstHeight = 0, restHeight = 0;
  for (std::size_t i = 0; i < images.size(); ++i) {
    const std::uint32_t imageWidth = boxWidth(i), imageHeight = boxHeight(i);
    // The x > rowX test puts at least one image in every row, even an image wider than the canvas.
    if (x > rowX && x + imageWidth + kPreviewGap > width) {
      // A first image taller than the rest of its row leaves room beside it below them.
      const bool roomBeside = restHeight > 0 && firstHeight > restHeight;
      // With zoom 1 and no labels, a 256 image followed by 48 and 32 on its row moves the next row
      // 48 + 8 down, to y 64; rowStart then starts it at x 272, right of the 256 box that still
      // reaches down there.
      y += (roomBeside ? restHeight : std::max(firstHeight, restHeight)) + kPreviewGap;
      rowX = rowStart(y);
      x = rowX;
    }
    places.push_back({x, y});
    // The image at the row's start sets firstHeight, kept apart from the others so that a tall
    // first image can leave room beside it.
    if (x == rowX) {
      firstHeight = imageHeight;
      restHeight = 0;
    } else {
      restHeight = std::max(restHeight, imageHeight);
    }
    x += imageWidth + kPreviewGap;
  }
  return places;
}

std::uint32_t GroundColor(PreviewGround ground, std::uint32_t x, std::uint32_t y) {
  switch (ground) {
    case PreviewGround::Light: return kLightGround;
    case PreviewGround::Dark: return kDarkGround;
    case PreviewGround::Checkerboard: break;
  }
  return (x / kCheckerSquare + y / kCheckerSquare) % 2 == 0 ? kCheckerLight : kCheckerDark;
}

std::vector<std::uint8_t> ComposePreview(std::span<const RgbaImage> images, PreviewGround ground,
                                         std::uint32_t width, std::uint32_t height,
                                         PreviewScale scale) {
  // The vector starts zeroed, and the fourth byte of each pixel is never written, so it stays 0.
  std::vector<std::uint8_t> canvas(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t color = GroundColor(ground, x, y);
      std::uint8_t* out = canvas.data() + (std::size_t{y} * width + x) * 4;
      // Ground colours are 0x00RRGGBB, so blue goes to byte 0 and red to byte 2.
      out[0] = color & 0xFF, out[1] = (color >> 8) & 0xFF, out[2] = (color >> 16) & 0xFF;
    }
  }
  const std::vector<PreviewPlace> places = PlacePreviewImages(images, width, scale);
  const std::uint32_t zoom = std::max<std::uint32_t>(scale.zoom, 1);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const RgbaImage& image = images[i];
    const std::uint32_t shownWidth = image.Width() * zoom, shownHeight = image.Height() * zoom;
    // Row and column loops stop at the canvas edge, so any part of an image past it is cut off.
    for (std::uint32_t row = 0; row < shownHeight && places[i].y + row < height; ++row) {
      // Dividing by zoom repeats each source row and column zoom times, nearest neighbour.
      const std::uint8_t* in = image.Row(row / zoom).data();
      for (std::uint32_t col = 0; col < shownWidth && places[i].x + col < width; ++col) {
        const std::uint8_t* p = in + col / zoom * 4;
        std::uint8_t* out =
            canvas.data() + (std::size_t{places[i].y + row} * width + places[i].x + col) * 4;
        // The source pixel holds red first, so p[2] blends into byte 0 and p[0] into byte 2, each
        // weighted by its alpha p[3].
        out[0] = Blend(p[2], out[0], p[3]);
        out[1] = Blend(p[1], out[1], p[3]);
        out[2] = Blend(p[0], out[2], p[3]);
      }
    }
  }
  return canvas;
}

}  // namespace orvalen
