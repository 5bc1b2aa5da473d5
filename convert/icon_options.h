// What one icon image is made with: its size, its colour depth, how the bitmap fits into
// it and which colour becomes transparent. The conversion job takes these; the options
// dialog's rules (dialog_model/) and the command line each build them their own way.
#pragma once

#include "raster/color.h"

namespace orvalen {

// How a bitmap of another size fits the icon. Stretch scales it to the icon's size; Crop
// copies it at the top-left, cut where it is larger and padded where it is smaller. Equal
// sizes are copied either way.
enum class Fit { Crop, Stretch };

// Which pixels the icon's mask makes transparent.
struct Transparency {
  enum class Kind {
    None,         // an opaque icon
    CornerPixel,  // every pixel of the colour at the top-left corner
    Color,        // every pixel of `color`
  };
  Kind kind = Kind::None;
  // With Kind::Color: red in the low byte, then green, then blue. Black (0) names no
  // colour to the mask, which then keys on the corner pixel as with Kind::CornerPixel.
  ColorRef color = 0;

  static constexpr Transparency Opaque() { return {}; }
  static constexpr Transparency FromCorner() { return {Kind::CornerPixel, 0}; }
  static constexpr Transparency OfColor(ColorRef color) { return {Kind::Color, color}; }
};

struct IconOptions {
  std::uint32_t size = 48;  // width and height: 16, 32 or 48
  std::uint32_t bits = 8;   // colour bits per pixel: 4, 8, 16 or 24
  Fit fit = Fit::Stretch;
  Transparency transparency;
};

}  // namespace orvalen
