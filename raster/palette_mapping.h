// Turns a picture into palette indices: each pixel the nearest entry, or Floyd-Steinberg
// error diffusion.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "raster/color.h"
#include "raster/rgba_image.h"

namespace orvalen {

enum class Dither {
  None,            // each pixel the entry nearest to its colour
  FloydSteinberg,  // each pixel's error spread over the pixels after it
};

// The most, per channel, that the errors of a pixel's neighbours may move its colour
// before its entry is chosen. It keeps the noise of dithering near the picture's colours:
// a colour far from every entry is not speckled with entries further away still.
inline constexpr int kDitherErrorLimit = 64;

// The index of every pixel of the picture, rows top first, into `palette` (1 to 256
// colours; throws std::invalid_argument otherwise). Pixels of alpha below
// kOpaqueAlphaFrom take index 0 and neither take nor pass on error. Nearness is
// EyeDistance (raster/nearest_color.h), ties to the lowest index, so a pixel whose colour
// is in the palette, undithered, gets that entry.
//
// Floyd-Steinberg walks the rows in a serpentine, left to right then right to left, and
// passes 7/16 of a pixel's error to the next pixel of its row and 3/16, 5/16 and 1/16 to
// the three below it, the one behind first. The error a pixel receives is clamped to
// kDitherErrorLimit per channel and the colour it then asks for to 0..255.
std::vector<std::uint8_t> MapToPalette(const RgbaImage& picture, std::span<const Rgb> palette,
                                       Dither dither);

}  // namespace orvalen
