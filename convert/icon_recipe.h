// What an icon is made with, on either road: its sizes, colour depth, how a picture fits
// the square, how it is resized, which pixels become transparent, and from which size a
// 32-bit image is stored as PNG. The command line and the Windows program's dialogs each
// turn their controls into one; the engine reads nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "convert/palette_kind.h"
#include "raster/color.h"
#include "raster/palette_mapping.h"

namespace orvalen {

// How a picture of another shape fits the square image.
enum class FitMode {
  Stretch,  // the whole picture onto the whole square, the aspect not kept
  Copy,     // the top-left part of the picture, not scaled (the options dialog's copy)
  Pad,      // the whole picture scaled to fit, the aspect kept, centred; the rest transparent
  Crop,     // the picture scaled so that its shorter side fills the square, the aspect
            // kept; the square holds its centre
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
  // With Kind::Auto on the modern road: how far (the largest difference of one channel) a
  // pixel may lie from the corners' colour and still be background; 0, the exact colour.
  std::uint8_t tolerance = kDefaultTolerance;

  static constexpr std::uint8_t kDefaultTolerance = 8;

  static constexpr TransparencyRule Opaque() { return {Kind::None, 0}; }
  static constexpr TransparencyRule Automatic(std::uint8_t tolerance = kDefaultTolerance) {
    return {Kind::Auto, 0, tolerance};
  }
  static constexpr TransparencyRule OfColor(Rgb color) { return {Kind::Color, color}; }

  bool operator==(const TransparencyRule&) const = default;
};

// A field left at its default is proposed for each picture by the road it takes (see
// convert/icon_conversion.h): a default recipe is what the command line does with no option.
struct IconRecipe {
  // One image per size, in this order, each 1 to 256. Empty: proposed from the picture (the
  // classic road: 16 for 16x16, 32 for 32x32, else 48; the modern road: the picture's larger
  // side, at most 256).
  std::vector<std::uint32_t> sizes;
  // 4, 8, 16, 24 or 32. 0: proposed (8 on the classic road, 32 on the modern road).
  std::uint16_t depth = 0;
  // Further depths, each 4, 8, 16, 24 or 32 and none of them `depth`: each size is also made
  // at each of these (the modern road only). The directory holds each size's images
  // together, the deepest first (IconDirectoryOrder).
  std::vector<std::uint16_t> moreDepths;
  // Nothing: proposed (the classic road copies a 16x16 or 32x32 bitmap and stretches any
  // other; the modern road pads).
  std::optional<FitMode> fit;
  // The modern road: the picture is fitted inside the square less this share of its side
  // (0 to 25 per cent) on each side; what it leaves is transparent.
  std::uint32_t marginPercent = 0;
  static constexpr std::uint32_t kMaxMarginPercent = 25;
  ResizeFilter filter = ResizeFilter::Auto;  // the classic road always takes the nearest pixel
  TransparencyRule transparency;
  std::uint32_t pngFrom = 256;  // at 32 bits, sizes of this many pixels and more are stored
                                // as PNG; 0: never
  // At 4 and 8 bits on the modern road. Nothing: adaptive; a table named here asks for the
  // modern road, as does a dither other than none.
  std::optional<PaletteKind> palette;
  Dither dither = Dither::None;  // at 4 and 8 bits, on each resized image
  // The modern road whatever the rest asks: the modern icon dialog's recipes, whose automatic
  // transparency and resizing are the modern road's even for one classic size and depth.
  bool modernRoad = false;

  bool operator==(const IconRecipe&) const = default;
};

// The two roads. The classic road makes the one image of 16, 32 or 48 pixels at 4 to 24
// bits that the options dialog makes (census table, nearest stretch or copy, the colour of
// the top-left pixel keyed); the modern road makes everything else from straight RGBA.
enum class Road { Classic, Modern };

// The road of a picture: a PNG always takes the modern road; a bitmap takes the classic road
// unless the recipe asks for what only the modern road makes (several sizes, a size other
// than 16, 32 and 48, 32 bits, several depths, pad or crop, a margin, the box or Lanczos
// filter, a named colour table or a dither), or names the modern road outright.
inline Road RoadFor(const IconRecipe& recipe, bool png) {
  if (png || recipe.modernRoad) return Road::Modern;
  const bool classicSize =
      recipe.sizes.empty() ||
      (recipe.sizes.size() == 1 &&
       (recipe.sizes[0] == 16 || recipe.sizes[0] == 32 || recipe.sizes[0] == 48));
  const bool classicFilter =
      recipe.filter == ResizeFilter::Auto || recipe.filter == ResizeFilter::Nearest;
  const bool classicColors = !recipe.palette && recipe.dither == Dither::None;
  const bool classicFit =
      !recipe.fit || *recipe.fit == FitMode::Stretch || *recipe.fit == FitMode::Copy;
  return classicSize && recipe.depth != 32 && recipe.moreDepths.empty() && classicFit &&
                 recipe.marginPercent == 0 && classicFilter && classicColors
             ? Road::Classic
             : Road::Modern;
}

}  // namespace orvalen
