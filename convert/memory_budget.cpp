#include "convert/memory_budget.h"

#include <algorithm>

namespace orvalen {
namespace {

// The most bytes one column of the source costs while the pictures are made: the reader's
// column index (4) and its row at up to 8 bytes a pixel, the row as RGBA (4: as read), the
// rows kept around it while a removed ground's edges are unmixed (5 x 4) with the row
// changed (4) and which of those rows' pixels are ground (5), as premultiplied floats
// (16), and the area average's weight (4) with the room a growing vector of weights takes
// while it moves (up to three times its doubles and floats: 36). Rounded up.
constexpr std::uint64_t kBytesPerSourceColumn = 104;
// Likewise one row: the reader's row index, the resampler's list of the outputs the row
// counts for (where its entries start and its one or two entries), and its weight as for
// a column.
constexpr std::uint64_t kBytesPerSourceRow = 80;
// Each side shrinks the source on its own (IconPictureMaker): beyond the first, each adds
// its area weights to every column (4) and every row (the weight 4, where the row's
// entries start 4, its one or two entries 16; rounded up).
constexpr std::uint64_t kBytesPerColumnOfASide = 4;
constexpr std::uint64_t kBytesPerRowOfASide = 32;
// The intermediate picture of each side made with the box or Lanczos filter:
// premultiplied floats at up to twice its side, 16 bytes a pixel.
constexpr std::uint64_t kBytesPerIntermediatePixel = 16;

}  // namespace

bool FitsMemoryBudget(std::uint32_t width, std::uint32_t height,
                      std::span<const std::uint32_t> sides) {
  std::uint64_t intermediates = 0;
  for (const std::uint64_t side : sides) intermediates += 4 * side * side;
  const std::uint64_t more = sides.empty() ? 0 : sides.size() - 1;
  const std::uint64_t lines = (kBytesPerSourceColumn + more * kBytesPerColumnOfASide) * width +
                              (kBytesPerSourceRow + more * kBytesPerRowOfASide) * height;
  return intermediates * kBytesPerIntermediatePixel + lines <= kPicturesMemoryShare;
}

}  // namespace orvalen
