// Decodes PNG files of every colour type and bit depth, interlaced or not, to straight
// RGBA at 8 bits per channel. The file is checked as ReadPngStructure does before any
// pixel is decoded; zlib inflates the image data and checks its Adler-32 sum.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "base/expected.h"
#include "format/png_structure.h"
#include "raster/rgba_image.h"

namespace orvalen {

// Receives the rows of a picture, top row first: row y and its width x 4 bytes of RGBA.
using RgbaRowSink = std::function<void(std::uint32_t y, std::span<const std::uint8_t> rgba)>;

// Decodes `png` and hands its rows to `sink` as they are decoded, so that a large
// picture need not be held whole: only an interlaced picture, whose rows come together
// in the last pass, is assembled first, at the file's own bits per pixel (see
// kMaxDeinterlacedBytes). Rows already handed over stay handed over when a
// later error is found. Gives the header on success.
Expected<PngHeader, PngError> DecodePngRows(std::span<const std::uint8_t> png,
                                            const RgbaRowSink& sink);

// Decodes `png` into a whole picture.
Expected<RgbaImage, PngError> DecodePng(std::span<const std::uint8_t> png);

}  // namespace orvalen
