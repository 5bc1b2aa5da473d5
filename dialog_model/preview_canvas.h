// The modern dialog's preview, free of any window: each image of the icon at its own
// pixel size, laid out left to right in the order given (a new row when the next does not
// fit; see PlacePreviewImages), over a light ground, a dark ground or a checkerboard, as opaque
// pixels a window can draw one to one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "raster/rgba_image.h"

namespace orvalen {

// The ground drop-down's entries, in its order.
enum class PreviewGround { Light, Dark, Checkerboard };

inline constexpr std::uint32_t kPreviewGap = 8;     // around and between the images
inline constexpr std::uint32_t kCheckerSquare = 8;  // the checkerboard's squares

// How each image is shown: `zoom` screen pixels for each of its pixels, and a band of
// `labelHeight` pixels under it for its label (the window writes the label there, centred
// under the image), which may be wider than the image.
struct PreviewScale {
  std::uint32_t zoom = 1;
  std::uint32_t labelHeight = 0;
  std::uint32_t labelWidth = 0;  // the widest label: an image takes at least this width
};

// The label band under each image: a line of text `textHeight` pixels high and a gap of two.
inline std::uint32_t PreviewLabelHeight(std::uint32_t textHeight) { return textHeight + 2; }

// The zoom drop-down's entries, in its order: as large as the screen's scale (one pixel per
// 96 dots per inch, whole steps only), one to one, twice and four times.
enum class PreviewZoom { Screen, Actual, Double, Quadruple };

// The zoom factor of `zoom` on a screen of `dpi` dots per inch: 1 at 96 and 144, 2 at 192.
std::uint32_t ZoomFactor(PreviewZoom zoom, std::uint32_t dpi);

// How the user has chosen to see the preview; kept with the dialog's other settings.
struct PreviewView {
  PreviewGround ground = PreviewGround::Light;
  PreviewZoom zoom = PreviewZoom::Screen;
  bool operator==(const PreviewView&) const = default;
};

struct PreviewPlace {
  std::uint32_t x = 0, y = 0;  // the image's top-left pixel in the canvas
  bool operator==(const PreviewPlace&) const = default;
};

// Where each image goes in a canvas `width` pixels wide: from (gap, gap), each after the
// last with a gap between; a row ends before an image that would cross the right edge
// (less the gap), and the next begins a gap below the row's tallest image (below the
// others when the row's first image is taller than all of them), right of any image placed
// before that reaches down into it: the smaller sizes of a ladder, largest first, gather
// beside the largest.
// Each image counts as its zoomed size with its label band below.
std::vector<PreviewPlace> PlacePreviewImages(std::span<const RgbaImage> images, std::uint32_t width,
                                             PreviewScale scale = {});

// The ground's colour at a pixel, 0x00RRGGBB.
std::uint32_t GroundColor(PreviewGround ground, std::uint32_t x, std::uint32_t y);

// The canvas: `width` x `height` pixels, the top row first, each four bytes blue, green,
// red, 0 (a top-down 32-bit DIB's order): the ground, and over it each image in its place,
// each pixel a square of `scale.zoom` pixels, blended by its alpha (rounded to the nearest).
// What lies outside the canvas is cut off.
std::vector<std::uint8_t> ComposePreview(std::span<const RgbaImage> images, PreviewGround ground,
                                         std::uint32_t width, std::uint32_t height,
                                         PreviewScale scale = {});

}  // namespace orvalen
