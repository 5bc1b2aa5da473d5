// Makes the square pictures of an icon's images from one source picture: each of the
// requested sides, fitted (stretched, copied, padded or cropped to the centre) inside the
// square less its margin, and resized with the chosen filter. The source arrives row by
// row, in any order (a bitmap stores its rows bottom first), so a large picture is never
// held whole: the box and Lanczos filters shrink it on the fly, by area averaging, to an
// intermediate picture twice the size of each image they make, from which that image is
// made. Each side's pixels come from the source alone: asking for other sides as well
// changes nothing in them (sides that need the same intermediate picture share it). With
// ResizeFilter::Auto each side takes its own filter: the nearest pixel when the picture
// keeps its size (an exact copy) or grows by a whole factor in both directions, Lanczos
// otherwise.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "convert/icon_recipe.h"
#include "convert/premultiplied_image.h"
#include "convert/separable_resampler.h"
#include "raster/rgba_image.h"

namespace orvalen {

// A rectangle of pixels.
struct PixelRect {
  std::uint32_t left = 0, top = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

// How a source fits a square of `side` pixels: the part of the source taken (`window`) and
// where it lies, scaled (or, for Copy, copied), in the square (`placement`).
struct Fitting {
  PixelRect window, placement;
};
Fitting FitInSquare(std::uint32_t sourceWidth, std::uint32_t sourceHeight, std::uint32_t side,
                    FitMode fit, std::uint32_t marginPercent = 0);

// The margin, in pixels, on each side of a square of `side` pixels: `marginPercent` of the
// side, rounded to the nearest pixel, leaving at least one pixel inside.
std::uint32_t MarginPixels(std::uint32_t side, std::uint32_t marginPercent);

class IconPictureMaker {
 public:
  // `sides`: one square picture per entry, in this order, each side at least 1;
  // `marginPercent` at most IconRecipe::kMaxMarginPercent.
  IconPictureMaker(std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                   std::vector<std::uint32_t> sides, FitMode fit, ResizeFilter filter,
                   std::uint32_t marginPercent = 0);

  // Row y of the source (from the top, each row once): sourceWidth x 4 bytes of
  // straight RGBA. Fits an RgbaRowSink.
  void AddRow(std::uint32_t y, std::span<const std::uint8_t> rgba);
  // The pictures, once every row has been added: straight RGBA, transparent where the
  // fit leaves the square empty.
  std::vector<RgbaImage> Finish();

 private:
  // How one side's picture is made.
  enum class Method {
    Copy,      // FitMode::Copy: the top-left part, copied as the rows go by
    Sample,    // the nearest pixel, sampled as the rows go by
    Resample,  // box or Lanczos, from an intermediate picture
  };
  struct Side {
    std::uint32_t side = 0;
    Fitting fitting;
    Method method = Method::Copy;
    ResizeFilter filter = ResizeFilter::Nearest;  // Nearest, Box or Lanczos
    // Sample: the source rows and columns the picture takes, in the window.
    std::vector<std::int32_t> sampleRows, sampleColumns;
    std::size_t shrink = 0;  // Resample: which of m_shrinks makes its intermediate picture
  };
  // The area shrink of the source's window to one intermediate size.
  struct Shrink {
    PixelRect window;
    std::uint32_t width, height;  // of the intermediate picture
    SeparableResampler resampler;
  };
  std::size_t ShrinkFor(const PixelRect& window, std::uint32_t width, std::uint32_t height);
  void SampleRow(std::uint32_t y, std::span<const std::uint8_t> rgba);

  std::uint32_t m_sourceHeight;
  std::vector<Side> m_sides;
  // Copy and Sample: the pictures, filled as their rows go by (empty for Resample).
  std::vector<RgbaImage> m_pictures;
  std::vector<Shrink> m_shrinks;
  std::vector<float> m_row;  // one source row, premultiplied (when there is a shrink)
};

// The pictures for `sides` from a whole source picture.
std::vector<RgbaImage> MakeIconPictures(const RgbaImage& source,
                                        std::span<const std::uint32_t> sides, FitMode fit,
                                        ResizeFilter filter, std::uint32_t marginPercent = 0);

}  // namespace orvalen
