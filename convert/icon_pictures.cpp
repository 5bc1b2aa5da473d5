#include "convert/icon_pictures.h"

#include <algorithm>

#include "raster/transfer.h"

namespace orvalen {
namespace {

// Lanczos runs from at most this many times the size it makes: beyond that, an area
// average shrinks the picture first. Area averaging is linear in the pixels and cheap,
// and from twice the size Lanczos still sees every detail the result can show.
constexpr std::uint64_t kPreShrinkGap = 2;

std::uint32_t Shrunk(std::uint32_t source, std::uint32_t target) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(source, target * kPreShrinkGap));
}

PremultipliedImage ResizePremultiplied(const PremultipliedImage& picture, std::uint32_t width,
                                       std::uint32_t height, ResizeFilter filter) {
  if (filter == ResizeFilter::Box) {
    return Resample(picture, AreaWeights(picture.width, width),
                    AreaWeights(picture.height, height));
  }
  const std::uint32_t shrunkWidth = Shrunk(picture.width, width),
                      shrunkHeight = Shrunk(picture.height, height);
  if (shrunkWidth == picture.width && shrunkHeight == picture.height) {
    return Resample(picture, LanczosWeights(picture.width, width),
                    LanczosWeights(picture.height, height));
  }
  const PremultipliedImage shrunk = Resample(picture, AreaWeights(picture.width, shrunkWidth),
                                             AreaWeights(picture.height, shrunkHeight));
  return Resample(shrunk, LanczosWeights(shrunkWidth, width), LanczosWeights(shrunkHeight, height));
}

}  // namespace

Placement PlaceInSquare(std::uint32_t sourceWidth, std::uint32_t sourceHeight, std::uint32_t side,
                        FitMode fit) {
  const std::uint64_t w = sourceWidth, h = sourceHeight, s = side;
  switch (fit) {
    case FitMode::Crop: return {0, 0, std::min(sourceWidth, side), std::min(sourceHeight, side)};
    case FitMode::Pad:
      if (w >= h) {
        const auto height =
            static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (2 * s * h + w) / (2 * w)));
        return {0, (side - height) / 2, side, height};
      } else {
        const auto width =
            static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (2 * s * w + h) / (2 * h)));
        return {(side - width) / 2, 0, width, side};
      }
    case FitMode::Stretch: break;
  }
  return {0, 0, side, side};
}

IconPictureMaker::IconPictureMaker(std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                                   std::vector<std::uint32_t> sides, FitMode fit,
                                   ResizeFilter filter)
    : m_sourceHeight(sourceHeight), m_sides(std::move(sides)) {
  std::uint32_t largestWidth = 0, largestHeight = 0;  // of the resampled pictures
  for (std::uint32_t side : m_sides) {
    const Placement p = PlaceInSquare(sourceWidth, sourceHeight, side, fit);
    ResizeFilter sideFilter = filter;
    if (filter == ResizeFilter::Auto) {
      const bool whole = p.width % sourceWidth == 0 && p.height % sourceHeight == 0;
      sideFilter = whole ? ResizeFilter::Nearest : ResizeFilter::Lanczos;
    }
    const Method method = fit == FitMode::Crop                  ? Method::Copy
                          : sideFilter == ResizeFilter::Nearest ? Method::Sample
                                                                : Method::Resample;
    m_placements.push_back(p);
    m_methods.push_back(method);
    m_filters.push_back(sideFilter);
    m_pictures.push_back(method == Method::Resample ? RgbaImage() : RgbaImage(side, side));
    if (method == Method::Resample) {
      largestWidth = std::max(largestWidth, p.width);
      largestHeight = std::max(largestHeight, p.height);
    }
    const bool sample = method == Method::Sample;
    m_sampleRows.push_back(sample ? CentreSamples(static_cast<std::int32_t>(sourceHeight),
                                                  static_cast<std::int32_t>(p.height))
                                  : std::vector<std::int32_t>());
    m_sampleColumns.push_back(sample ? CentreSamples(static_cast<std::int32_t>(sourceWidth),
                                                     static_cast<std::int32_t>(p.width))
                                     : std::vector<std::int32_t>());
  }
  if (largestWidth == 0) return;
  m_shrink.emplace(AreaWeights(sourceWidth, Shrunk(sourceWidth, largestWidth)),
                   AreaWeights(sourceHeight, Shrunk(sourceHeight, largestHeight)));
  m_row.resize(std::size_t{sourceWidth} * 4);
}

void IconPictureMaker::AddRow(std::uint32_t y, std::span<const std::uint8_t> rgba) {
  if (y >= m_sourceHeight) return;
  if (m_shrink) {
    PremultiplyRow(rgba.first(m_row.size()), m_row.data());
    m_shrink->AddRow(y, m_row.data());
  }
  SampleRow(y, rgba);
}

void IconPictureMaker::SampleRow(std::uint32_t y, std::span<const std::uint8_t> rgba) {
  for (std::size_t i = 0; i < m_pictures.size(); ++i) {
    const Placement& p = m_placements[i];
    if (m_methods[i] == Method::Copy) {
      if (y < p.height)
        std::copy_n(rgba.begin(), std::size_t{p.width} * 4, m_pictures[i].Row(y).begin());
      continue;
    }
    if (m_methods[i] != Method::Sample) continue;
    // The picture's rows that sample this source row (several when enlarging).
    const auto [first, last] = std::equal_range(m_sampleRows[i].begin(), m_sampleRows[i].end(),
                                                static_cast<std::int32_t>(y));
    for (auto row = first; row != last; ++row) {
      const auto r = static_cast<std::uint32_t>(row - m_sampleRows[i].begin());
      std::uint8_t* out = m_pictures[i].Row(p.top + r).data() + std::size_t{p.left} * 4;
      for (std::int32_t column : m_sampleColumns[i]) {
        out = std::copy_n(rgba.begin() + std::size_t(column) * 4, 4, out);
      }
    }
  }
}

std::vector<RgbaImage> IconPictureMaker::Finish() {
  if (!m_shrink) return std::move(m_pictures);
  const PremultipliedImage intermediate = m_shrink->Take();
  for (std::size_t i = 0; i < m_sides.size(); ++i) {
    if (m_methods[i] != Method::Resample) continue;
    const Placement& p = m_placements[i];
    RgbaImage& picture = m_pictures[i] = RgbaImage(m_sides[i], m_sides[i]);
    StoreStraight(ResizePremultiplied(intermediate, p.width, p.height, m_filters[i]), picture,
                  p.left, p.top);
  }
  return std::move(m_pictures);
}

std::vector<RgbaImage> MakeIconPictures(const RgbaImage& source,
                                        std::span<const std::uint32_t> sides, FitMode fit,
                                        ResizeFilter filter) {
  IconPictureMaker maker(source.Width(), source.Height(),
                         std::vector<std::uint32_t>(sides.begin(), sides.end()), fit, filter);
  for (std::uint32_t y = 0; y < source.Height(); ++y) maker.AddRow(y, source.Row(y));
  return maker.Finish();
}

}  // namespace orvalen
