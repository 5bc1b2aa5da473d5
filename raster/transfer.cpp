/*
 * Moves pixels between surfaces one destination row at a time. Each row is one ReadColors call on
 * the source, for a list of source columns, followed by one WriteColors call from column 0, so
 * every pixel passes through its colour. CopyPixels reads columns 0 to n-1 of the same row, while
 * StretchPixels builds its column and row lists once with CentreSamples.
 */
#include "raster/transfer.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace orvalen {
namespace {

// The source position under the centre of destination position `d`, along one axis.
std::int32_t CentreSample(std::int32_t d, std::int32_t sourceLength, std::int32_t length) {
  // Worked in 64 bits. Example: source 3 and destination 5 give 3/10, 9/10, 15/10, 21/10 and
  // 27/10, that is 0, 0, 1, 2, 2.
  return static_cast<std::int32_t>((2 * std::int64_t{d} + 1) * sourceLength /
                                   (2 * std::int64_t{length}));
}

}  // namespace

void CopyPixels(Surface& destination, const SurfaceView& source, std::int32_t width,
                std::int32_t height) {
  const SurfaceFormat& d = destination.Format();
  const SurfaceFormat& s = source.Format();
  const std::int32_t columns = std::min({width, d.width, s.width});
  const std::int32_t rows = std::min({height, d.height, s.height});
  // Clamping to all three sizes keeps every read and write inside both surfaces.
  if (columns <= 0 || rows <= 0) return;
  std::vector<std::int32_t> sourceColumns(static_cast<std::size_t>(columns));
  std::iota(sourceColumns.begin(), sourceColumns.end(), 0);
  std::vector<Rgb> colors(sourceColumns.size());
  for (std::int32_t y = 0; y < rows; ++y) {
    source.ReadColors(y, sourceColumns, colors.data());
    destination.WriteColors(y, 0, colors);
  }
}

void StretchPixels(Surface& destination, const SurfaceView& source) {
  const SurfaceFormat& d = destination.Format();
  const SurfaceFormat& s = source.Format();
  // Both lists hold destination-many entries, so colors matches a full destination row.
  const std::vector<std::int32_t> sourceColumns = CentreSamples(s.width, d.width);
  const std::vector<std::int32_t> sourceRows = CentreSamples(s.height, d.height);
  std::vector<Rgb> colors(sourceColumns.size());
  for (std::int32_t y = 0; y < d.height; ++y) {
    source.ReadColors(sourceRows[static_cast<std::size_t>(y)], sourceColumns, colors.data());
    destination.WriteColors(y, 0, colors);
  }
}

std::vector<std::int32_t> CentreSamples(std::int32_t sourceLength, std::int32_t length) {
  std::vector<std::int32_t> samples(static_cast<std::size_t>(std::max(length, 0)));
  for (std::int32_t d = 0; d < length; ++d)
    samples[static_cast<std::size_t>(d)] = CentreSample(d, sourceLength, length);
  return samples;
}

}  // namespace orvalen
