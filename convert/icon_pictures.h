// Makes the square pictures of an icon's images from one source picture: each of the
// requested sides, fitted (stretched, cropped or padded) and resized with the chosen
// filter. The source arrives row by row, in any order (a bitmap stores its rows bottom
// first), so a large picture is never held whole: the box and Lanczos filters shrink it
// on the fly, by area averaging, to an intermediate picture twice the largest image they
// make, from which each of their images is made. With ResizeFilter::Auto each side takes
// its own filter: the nearest pixel when the picture keeps its size (an exact copy) or grows
// by a whole factor in both directions, Lanczos otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "convert/icon_recipe.h"
#include "convert/premultiplied_image.h"
#include "convert/separable_resampler.h"
#include "raster/rgba_image.h"

namespace orvalen {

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
  // How one side's picture is made.
  enum class Method {
    Copy,      // FitMode::Crop: the top-left part, copied as the rows go by
    Sample,    // the nearest pixel, sampled as the rows go by
    Resample,  // box or Lanczos, from the intermediate picture
  };
  void SampleRow(std::uint32_t y, std::span<const std::uint8_t> rgba);

  std::uint32_t m_sourceHeight;
  std::vector<std::uint32_t> m_sides;
  std::vector<Placement> m_placements;  // one per side
  std::vector<Method> m_methods;        // one per side
  std::vector<ResizeFilter> m_filters;  // one per side: Nearest, Box or Lanczos
  // Copy and Sample: the pictures, filled as their rows go by (empty for Resample), and
  // (Sample) the source rows and columns each takes.
  std::vector<RgbaImage> m_pictures;
  std::vector<std::vector<std::int32_t>> m_sampleRows, m_sampleColumns;
  // Resample: the shrink to the intermediate picture, and one premultiplied row.
  std::optional<SeparableResampler> m_shrink;
  std::vector<float> m_row;
};

// The pictures for `sides` from a whole source picture.
std::vector<RgbaImage> MakeIconPictures(const RgbaImage& source,
                                        std::span<const std::uint32_t> sides, FitMode fit,
                                        ResizeFilter filter);

}  // namespace orvalen
