// Makes the square pictures of an icon's images from one source picture: each of the
// requested sides, fitted (stretched, cropped or padded) and resized with the chosen
// filter. The source arrives row by row, in any order (a bitmap stores its rows bottom
// first), so a large picture is never held whole: the box and Lanczos filters shrink it
// on the fly, by area averaging, to an intermediate picture twice the largest image,
// from which every image is made.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "convert/premultiplied_image.h"
#include "convert/separable_resampler.h"
#include "raster/rgba_image.h"

namespace orvalen {

enum class FitMode {
  Stretch,  // the whole picture onto the whole square, the aspect not kept
  Crop,     // the top-left part of the picture, not scaled, as the dialog's copy
  Pad,      // the whole picture scaled to fit, the aspect kept, centred; the rest transparent
};

enum class ResizeFilter {
  Nearest,  // the pixel under each centre, as the dialog's stretch: (2d + 1) * in / (2 * out)
  Box,      // area average
  Lanczos,  // Lanczos-3 (after an area-average shrink to twice the size when shrinking more)
};

// Where the scaled (or, for Crop, copied) picture lies in a square of `side` pixels.
struct Placement {
  std::uint32_t left = 0, top = 0, width = 0, height = 0;
};
Placement PlaceInSquare(std::uint32_t sourceWidth, std::uint32_t sourceHeight, std::uint32_t side,
                        FitMode fit);

class IconPictureMaker {
 public:
  // `sides`: one square picture per entry, in this order, each side at least 1.
  IconPictureMaker(std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                   std::vector<std::uint32_t> sides, FitMode fit, ResizeFilter filter);

  // Row y of the source (from the top, each row once): sourceWidth x 4 bytes of
  // straight RGBA. Fits an RgbaRowSink.
  void AddRow(std::uint32_t y, std::span<const std::uint8_t> rgba);
  // The pictures, once every row has been added: straight RGBA, transparent where the
  // fit leaves the square empty.
  std::vector<RgbaImage> Finish();

 private:
  void SampleRow(std::uint32_t y, std::span<const std::uint8_t> rgba);

  std::uint32_t m_sourceHeight;
  std::vector<std::uint32_t> m_sides;
  FitMode m_fit;
  ResizeFilter m_filter;
  std::vector<Placement> m_placements;  // one per side
  // Nearest and Crop: the pictures, filled as their rows go by, and (Nearest) the source
  // rows and columns each takes.
  std::vector<RgbaImage> m_pictures;
  std::vector<std::vector<std::int32_t>> m_sampleRows, m_sampleColumns;
  // Box and Lanczos: the shrink to the intermediate picture, and one premultiplied row.
  std::optional<SeparableResampler> m_shrink;
  std::vector<float> m_row;
};

// The pictures for `sides` from a whole source picture.
std::vector<RgbaImage> MakeIconPictures(const RgbaImage& source,
                                        std::span<const std::uint32_t> sides, FitMode fit,
                                        ResizeFilter filter);

}  // namespace orvalen
