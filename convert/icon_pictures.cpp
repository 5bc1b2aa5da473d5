/*
 * Builds an icon's square pictures while the source streams past one row at a time. The
 * constructor settles, for each side, its fitting, its resolved filter and a method. Copy and
 * Sample pictures are filled as each row arrives. Resample sides feed an area-averaging shrink,
 * shared where possible, whose intermediate Finish resizes into the placement. AddRow
 * premultiplies each row once for all shrinks before the straight row is sampled, and Finish must
 * follow the last row.
 */
#include "convert/icon_pictures.h"

#include <algorithm>

#include "raster/transfer.h"

namespace orvalen {
namespace {

// Lanczos runs from at most this many times the size it makes: beyond that, an area
// average shrinks the picture first. Area averaging is linear in the pixels and cheap,
// and from twice the size Lanczos still sees every detail the result can show.
constexpr std::uint64_t kPreShrinkGap = 2;

// The intermediate length is twice the target but never more than the window: a 1000-pixel window
// for a 48-pixel image shrinks to 96, while a 60-pixel one keeps 60.
std::uint32_t Shrunk(std::uint32_t source, std::uint32_t target) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(source, target * kPreShrinkGap));
}

// An intermediate picture, at most twice the size asked for, to that size.
PremultipliedImage FromIntermediate(const PremultipliedImage& picture, std::uint32_t width,
                                    std::uint32_t height, ResizeFilter filter) {
  if (filter == ResizeFilter::Box) {
    return Resample(picture, AreaWeights(picture.width, width),
                    AreaWeights(picture.height, height));
  }
  return Resample(picture, LanczosWeights(picture.width, width),
                  LanczosWeights(picture.height, height));
}

// Samples of `length` positions across `sourceLength` ones, from `first` on.
std::vector<std::int32_t> WindowSamples(std::uint32_t first, std::uint32_t sourceLength,
                                        std::uint32_t length) {
  std::vector<std::int32_t> samples =
      CentreSamples(static_cast<std::int32_t>(sourceLength), static_cast<std::int32_t>(length));
  // Shifting by `first` turns window-relative samples into source indices, comparable with
  // AddRow's y and the row's columns.
  for (std::int32_t& sample : samples) sample += static_cast<std::int32_t>(first);
  return samples;
}

}  // namespace

std::uint32_t MarginPixels(std::uint32_t side, std::uint32_t marginPercent) {
  const std::uint64_t percent = std::min(marginPercent, IconRecipe::kMaxMarginPercent);
  // Rounds side × percent / 100 half up: side 48 at 10% gives (960 + 100) / 200 = 5. The cap keeps
  // a pixel inside: side 2 at 25% would give 1 but (2 − 1) / 2 caps it at 0.
  const std::uint64_t margin = (std::uint64_t{side} * percent * 2 + 100) / 200;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(margin, (side - 1) / 2));
}

Fitting FitInSquare(std::uint32_t sourceWidth, std::uint32_t sourceHeight, std::uint32_t side,
                    FitMode fit, std::uint32_t marginPercent) {
  const std::uint32_t m = MarginPixels(side, marginPercent), inner = side - 2 * m;
  const std::uint64_t w = sourceWidth, h = sourceHeight, s = inner;
  const PixelRect whole{0, 0, sourceWidth, sourceHeight};
  switch (fit) {
    case FitMode::Copy: {
      const std::uint32_t width = std::min(sourceWidth, inner),
                          height = std::min(sourceHeight, inner);
      return {{0, 0, width, height}, {m, m, width, height}};
    }
    case FitMode::Crop: {
      const std::uint32_t shorter = std::min(sourceWidth, sourceHeight);
      // The window is the centred square of the shorter side: a 300x200 picture takes columns 50
      // to 249.
      return {{(sourceWidth - shorter) / 2, (sourceHeight - shorter) / 2, shorter, shorter},
              {m, m, inner, inner}};
    }
    case FitMode::Pad:
      if (w >= h) {
        // s·h/w rounded half up, at least 1: 200x100 in an inner 48 gets height 24, placed 12
        // below the margin; a 1000x1 line would round to 0 and keeps one row.
        const auto height =
            static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (2 * s * h + w) / (2 * w)));
        return {whole, {m, m + (inner - height) / 2, inner, height}};
      } else {
        const auto width =
            static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (2 * s * w + h) / (2 * h)));
        return {whole, {m + (inner - width) / 2, m, width, inner}};
      }
    case FitMode::Stretch: break;
  }
  return {whole, {m, m, inner, inner}};
}

IconPictureMaker::IconPictureMaker(std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                                   std::vector<std::uint32_t> sides, FitMode fit,
                                   ResizeFilter filter, std::uint32_t marginPercent)
    : m_sourceHeight(sourceHeight) {
  for (std::uint32_t side : sides) {
    Side s;
    s.side = side;
    s.fitting = FitInSquare(sourceWidth, sourceHeight, side, fit, marginPercent);
    const PixelRect &w = s.fitting.window, &p = s.fitting.placement;
    s.filter = filter;
    if (filter == ResizeFilter::Auto) {
      // A whole factor in both directions, 1 included: a 16x16 window placed at 48x48 takes
      // nearest pixels, while 64 into 48 leaves a remainder and gets Lanczos.
      const bool whole = p.width % w.width == 0 && p.height % w.height == 0;
      s.filter = whole ? ResizeFilter::Nearest : ResizeFilter::Lanczos;
    }
    s.method = fit == FitMode::Copy                ? Method::Copy
               : s.filter == ResizeFilter::Nearest ? Method::Sample
                                                   : Method::Resample;
    if (s.method == Method::Sample) {
      s.sampleRows = WindowSamples(w.top, w.height, p.height);
      s.sampleColumns = WindowSamples(w.left, w.width, p.width);
    }
    // Sides with the same window and intermediate size share one resampler: a 64x64 picture
    // stretched to 48 and to 32 needs 64x64 for both, so its rows are averaged once.
    if (s.method == Method::Resample)
      s.shrink = ShrinkFor(w, Shrunk(w.width, p.width), Shrunk(w.height, p.height));
    // Copy and Sample pictures must exist now, as AddRow writes into them; Resample ones are made
    // in Finish.
    m_pictures.push_back(s.method == Method::Resample ? RgbaImage() : RgbaImage(side, side));
    m_sides.push_back(std::move(s));
  }
  if (!m_shrinks.empty()) m_row.resize(std::size_t{sourceWidth} * 4);
}

std::size_t IconPictureMaker::ShrinkFor(const PixelRect& window, std::uint32_t width,
                                        std::uint32_t height) {
  for (std::size_t i = 0; i < m_shrinks.size(); ++i) {
    const Shrink& shrink = m_shrinks[i];
    if (shrink.window == window && shrink.width == width && shrink.height == height) return i;
  }
  m_shrinks.push_back(
      {window, width, height,
       SeparableResampler(AreaWeights(window.width, width), AreaWeights(window.height, height))});
  return m_shrinks.size() - 1;
}

void IconPictureMaker::AddRow(std::uint32_t y, std::span<const std::uint8_t> rgba) {
  if (y >= m_sourceHeight) return;
  if (!m_shrinks.empty()) {
    // Each shrink gets the premultiplied row from its window's left edge, indexed from its
    // window's top; rows outside a window are skipped.
    PremultiplyRow(rgba.first(m_row.size()), m_row.data());
    for (Shrink& shrink : m_shrinks) {
      const PixelRect& w = shrink.window;
      if (y < w.top || y - w.top >= w.height) continue;
      shrink.resampler.AddRow(y - w.top, m_row.data() + std::size_t{w.left} * 4);
    }
  }
  SampleRow(y, rgba);
}

void IconPictureMaker::SampleRow(std::uint32_t y, std::span<const std::uint8_t> rgba) {
  for (std::size_t i = 0; i < m_sides.size(); ++i) {
    const Side& s = m_sides[i];
    const PixelRect& p = s.fitting.placement;
    if (s.method == Method::Copy) {
      // Copy's window starts at the source's top-left, so source row y lands on picture row y and
      // rows past the placement's height are dropped.
      if (y < p.height)
        std::copy_n(rgba.begin(), std::size_t{p.width} * 4,
                    m_pictures[i].Row(p.top + y).begin() + std::size_t{p.left} * 4);
      continue;
    }
    if (s.method != Method::Sample) continue;
    // The picture's rows that sample this source row (several when enlarging).
    const auto [first, last] =
        std::equal_range(s.sampleRows.begin(), s.sampleRows.end(), static_cast<std::int32_t>(y));
    for (auto row = first; row != last; ++row) {
      const auto r = static_cast<std::uint32_t>(row - s.sampleRows.begin());
      std::uint8_t* out = m_pictures[i].Row(p.top + r).data() + std::size_t{p.left} * 4;
      for (std::int32_t column : s.sampleColumns) {
        out = std::copy_n(rgba.begin() + std::size_t(column) * 4, 4, out);
      }
    }
  }
}

std::vector<RgbaImage> IconPictureMaker::Finish() {
  std::vector<PremultipliedImage> intermediates;
  intermediates.reserve(m_shrinks.size());
  // Intermediates are taken out first and looked up by each side's index, so a shared shrink
  // serves several sides.
  for (Shrink& shrink : m_shrinks) intermediates.push_back(shrink.resampler.Take());
  m_shrinks.clear();
  for (std::size_t i = 0; i < m_sides.size(); ++i) {
    const Side& s = m_sides[i];
    if (s.method != Method::Resample) continue;
    const PixelRect& p = s.fitting.placement;
    RgbaImage& picture = m_pictures[i] = RgbaImage(s.side, s.side);
    StoreStraight(FromIntermediate(intermediates[s.shrink], p.width, p.height, s.filter), picture,
                  p.left, p.top);
  }
  return std::move(m_pictures);
}

std::vector<RgbaImage> MakeIconPictures(const RgbaImage& source,
                                        std::span<const std::uint32_t> sides, FitMode fit,
                                        ResizeFilter filter, std::uint32_t marginPercent) {
  IconPictureMaker maker(source.Width(), source.Height(),
                         std::vector<std::uint32_t>(sides.begin(), sides.end()), fit, filter,
                         marginPercent);
  for (std::uint32_t y = 0; y < source.Height(); ++y) maker.AddRow(y, source.Row(y));
  return maker.Finish();
}

}  // namespace orvalen
