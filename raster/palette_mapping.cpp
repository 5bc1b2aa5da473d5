#include "raster/palette_mapping.h"

#include <algorithm>
#include <array>

#include "raster/nearest_color.h"

namespace orvalen {
namespace {

// The nearest entry of each colour, remembered in a direct-mapped cache: a picture of few
// colours costs one search per colour, not per pixel.
class CachedSearch {
 public:
  explicit CachedSearch(std::span<const Rgb> palette)
      : m_search(palette), m_keys(kSlots, 0), m_indices(kSlots, 0) {}

  // `guess` as for NearestColor::Find.
  std::uint8_t Find(Rgb color, std::uint8_t guess) {
    const std::size_t slot = (color * 2654435761u) >> (32 - kCacheBits);
    const std::uint32_t key = color | kFilled;
    if (m_keys[slot] != key) {
      m_keys[slot] = key;
      m_indices[slot] =
          m_search.Find(static_cast<int>(RedOf(color)), static_cast<int>(GreenOf(color)),
                        static_cast<int>(BlueOf(color)), guess);
    }
    return m_indices[slot];
  }

 private:
  static constexpr unsigned kCacheBits = 14;
  static constexpr std::size_t kSlots = std::size_t{1} << kCacheBits;
  static constexpr std::uint32_t kFilled = 0x01000000u;
  NearestColor m_search;
  std::vector<std::uint32_t> m_keys;
  std::vector<std::uint8_t> m_indices;
};

std::vector<std::uint8_t> NearestIndices(const RgbaImage& picture, std::span<const Rgb> palette) {
  CachedSearch search(palette);
  std::vector<std::uint8_t> indices(std::size_t{picture.Width()} * picture.Height(), 0);
  const std::span<const std::uint8_t> pixels = picture.Pixels();
  std::uint8_t last = 0;  // neighbours are often alike: the last answer is a good guess
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::uint8_t* p = &pixels[4 * i];
    if (p[3] >= kOpaqueAlphaFrom) last = indices[i] = search.Find(MakeRgb(p[0], p[1], p[2]), last);
  }
  return indices;
}

// Errors in sixteenths, per channel, for the pixels of one row with a pixel of margin on
// either side, so that the pixels beyond the row's ends take their share unseen.
using ErrorRow = std::vector<std::array<int, 3>>;

std::vector<std::uint8_t> FloydSteinbergIndices(const RgbaImage& picture,
                                                std::span<const Rgb> palette) {
  const NearestColor search(palette);
  const std::size_t width = picture.Width();
  std::vector<std::uint8_t> indices(width * picture.Height(), 0);
  ErrorRow current(width + 2, {0, 0, 0}), below(width + 2, {0, 0, 0});
  std::uint8_t last = 0;  // the previous pixel's entry, a good guess
  for (std::uint32_t y = 0; y < picture.Height(); ++y) {
    const bool leftToRight = y % 2 == 0;
    const std::ptrdiff_t step = leftToRight ? 1 : -1;
    const std::uint8_t* row = picture.Row(y).data();
    for (std::size_t n = 0; n < width; ++n) {
      const std::size_t x = leftToRight ? n : width - 1 - n;
      const std::uint8_t* p = row + 4 * x;
      const std::size_t at = x + 1;  // in the error rows
      if (p[3] < kOpaqueAlphaFrom) continue;
      std::array<int, 3> wanted{};
      for (int c = 0; c < 3; ++c) {
        const int error = std::clamp(current[at][c] / 16, -kDitherErrorLimit, kDitherErrorLimit);
        wanted[c] = std::clamp(p[c] + error, 0, 255);
      }
      const std::uint8_t index = last = search.Find(wanted[0], wanted[1], wanted[2], last);
      indices[y * width + x] = index;
      const Rgb chosen = palette[index];
      const std::array<int, 3> got = {static_cast<int>(RedOf(chosen)),
                                      static_cast<int>(GreenOf(chosen)),
                                      static_cast<int>(BlueOf(chosen))};
      for (int c = 0; c < 3; ++c) {
        const int error = wanted[c] - got[c];
        current[at + step][c] += 7 * error;
        below[at - step][c] += 3 * error;
        below[at][c] += 5 * error;
        below[at + step][c] += error;
      }
    }
    std::swap(current, below);
    std::fill(below.begin(), below.end(), std::array<int, 3>{0, 0, 0});
  }
  return indices;
}

}  // namespace

std::vector<std::uint8_t> MapToPalette(const RgbaImage& picture, std::span<const Rgb> palette,
                                       Dither dither) {
  return dither == Dither::FloydSteinberg ? FloydSteinbergIndices(picture, palette)
                                          : NearestIndices(picture, palette);
}

}  // namespace orvalen
