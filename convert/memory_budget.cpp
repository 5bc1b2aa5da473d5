#include "convert/memory_budget.h"

#include <algorithm>

namespace orvalen {
namespace {

// The most bytes one column of the source costs while the pictures are made: the reader's
// column index (4) and its row at up to 8 bytes a pixel, the row as RGBA twice (8: as read
// and with the transparent colour cleared), as premultiplied floats (16), and the area
// average's weight (4) with the room a growing vector of weights takes while it moves
// (up to three times its doubles and floats: 36). Rounded up.
constexpr std::uint64_t kBytesPerSourceColumn = 80;
// Likewise one row: the reader's row index, the resampler's list of the outputs the row
// counts for (a vector and its one or two entries), and its weight as for a column.
constexpr std::uint64_t kBytesPerSourceRow = 80;
// The intermediate picture of the box and Lanczos filters: premultiplied floats at up to
// twice the largest side (IconPictureMaker), 16 bytes a pixel.
constexpr std::uint64_t kBytesPerIntermediatePixel = 16;

}  // namespace

bool FitsMemoryBudget(std::uint32_t width, std::uint32_t height,
                      std::span<const std::uint32_t> sides) {
  std::uint64_t largest = 1;
  for (std::uint32_t side : sides) largest = std::max<std::uint64_t>(largest, side);
  const std::uint64_t intermediate = 4 * largest * largest * kBytesPerIntermediatePixel;
  const std::uint64_t lines = kBytesPerSourceColumn * width + kBytesPerSourceRow * height;
  return intermediate + lines <= kPicturesMemoryShare;
}

}  // namespace orvalen
