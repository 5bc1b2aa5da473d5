// What an icon is made with, on either road: its sizes, colour depth, how a picture fits
// the square, how it is resized, which pixels become transparent, and from which size a
// 32-bit image is stored as PNG. The command line and the Windows program's dialogs each
// turn their controls into one; the engine reads nothing else.
#pragma once

#include <cstdint>
#include <vector>

#include "convert/palette_kind.h"
#include "raster/color.h"
#include "raster/palette_mapping.h"

namespace orvalen {

// How a picture of another shape fits the square image.
enum class FitMode {
  Stretch,  // the whole picture onto the whole square, the aspect not kept
  Crop,     // the top-left part of the picture, not scaled (the options dialog's copy)
  Pad,      // the whole picture scaled to fit, the aspect kept, centred; the rest transparent
};

// How a picture is resized.
enum class ResizeFilter {
  Auto,     // Lanczos to shrink, nearest to enlarge by a whole factor, else Lanczos; a
            // picture of the image's own size is copied
  Nearest,  // the pixel under each centre: (2d + 1) * in / (2 * out)
  Box,      // area average
  Lanczos,  // Lanczos-3 (after an area-average shrink to twice the size when shrinking more)
};

// Which pixels become transparent.
struct TransparencyRule {
  enum class Kind {
    None,   // only the picture's own alpha
    Auto,   // the modern road: the picture's alpha, else a background of one colour in all
            // four corners, cleared where it touches the border; the classic road: every
            // pixel of the top-left pixel's colour
    Color,  // every pixel of `color`, on top of the picture's alpha
  };
  Kind kind = Kind::Auto;
  Rgb color = 0;  // with Kind::Color; black is black

  static constexpr TransparencyRule Opaque() { return {Kind::None, 0}; }
  static constexpr TransparencyRule Automatic() { return {Kind::Auto, 0}; }
  static constexpr TransparencyRule OfColor(Rgb color) { return {Kind::Color, color}; }
};

struct IconRecipe {
  // One image per size, in this order, each 1 to 256. Empty: the picture's own size (the
  // command line proposes one when it is not square or larger than 256).
  std::vector<std::uint32_t> sizes;
  std::uint16_t depth = 32;  // 4, 8, 16, 24 or 32
  FitMode fit = FitMode::Pad;
  ResizeFilter filter = ResizeFilter::Auto;
  TransparencyRule transparency;
  std::uint32_t pngFrom = 256;  // at 32 bits, sizes of this many pixels and more are stored
                                // as PNG; 0: never
  PaletteKind palette = PaletteKind::Adaptive;  // at 4 and 8 bits
  Dither dither = Dither::None;                 // at 4 and 8 bits, on each resized image
};

}  // namespace orvalen
