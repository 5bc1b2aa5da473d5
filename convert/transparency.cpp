// The transparency mask: one colour of an icon image becomes transparent.
#include <algorithm>
#include <limits>
#include <new>
#include <optional>

#include "convert/icon_builder.h"
#include "convert/transparency.h"
#include "raster/pixel_sample.h"
#include "raster/surface.h"

namespace orvalen {
namespace {

constexpr ColorRef kBlack = 0x000000;
constexpr ColorRef kNearBlack = 0x010101;  // RGB(1, 1, 1)

// The XOR bits of a filled image as a surface with the image's colour table; nothing when
// the block does not hold the layout that its header and offsets describe.
std::optional<Surface> WorkSurface(const IconImage& image) {
  if (image.block.size() < kInfoHeaderSize ||
      image.width > std::numeric_limits<std::int32_t>::max() ||
      image.height > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  const BitmapInfoHeader header = ReadInfoHeader(image.header());
  const std::optional<SurfaceFormat> format =
      SurfaceFormat::Of(static_cast<std::int32_t>(image.width),
                        static_cast<std::int32_t>(image.height), header.biBitCount);
  const std::size_t tableBytes = ColorTableBytes(header);
  if (!format || kInfoHeaderSize + tableBytes > image.xorOffset() ||
      image.xorOffset() + format->BitsSize() > image.andOffset() ||
      image.andOffset() > image.block.size() ||
      std::size_t{AndRowBytes(image.width)} * image.height >
          image.block.size() - image.andOffset()) {
    return std::nullopt;
  }
  Surface surface(*format, std::span(image.header() + kInfoHeaderSize, tableBytes));
  std::copy_n(image.xorBits(), format->BitsSize(), surface.Bits().begin());
  return surface;
}

}  // namespace

void CIconBuilder::SetMaskBit(std::uint8_t* plane, std::int32_t width, std::int32_t height,
                              std::int32_t column, std::int32_t row, int on) {
  if (column < 0 || column >= width || row < 0 || row >= height) return;
  const std::size_t rowBytes = AndRowBytes(static_cast<std::uint32_t>(width));
  StoreSample<1>(plane + rowBytes * static_cast<std::size_t>(height - 1 - row),
                 static_cast<std::size_t>(column), on != 0);
}

void CIconBuilder::ApplyTransparency(IconImage& image, std::int32_t column, std::int32_t row,
                                     std::uint32_t color) {
  // Colour 0 means none was given: the key is the colour at (column, row).
  MaskImageColor(image, column, row,
                 color != kBlack ? std::optional<ColorRef>(color) : std::nullopt);
}

void MaskImageColor(IconImage& image, std::int32_t column, std::int32_t row,
                    std::optional<ColorRef> color) {
  std::optional<Surface> work;
  try {
    work = WorkSurface(image);
  } catch (const std::bad_alloc&) {
    // No memory for the work surface: the image stays unmasked, as the job has always
    // written it.
  }
  if (!work) return;  // nothing to mask: the image stays as it is
  const auto width = static_cast<std::int32_t>(image.width);
  const auto height = static_cast<std::int32_t>(image.height);

  const ColorRef key = color ? *color : work->GetPixel(column, row);

  // Unless black itself is the key, black pixels become RGB(1, 1, 1) (or the nearest the
  // image holds), so they stay opaque when the key pixels are painted black.
  if (key != kBlack) {
    for (std::int32_t x = 0; x < width; ++x) {
      for (std::int32_t y = 0; y < height; ++y) {
        if (work->GetPixel(x, y) == kBlack) work->SetPixel(x, y, kNearBlack);
      }
    }
  }
  for (std::int32_t x = 0; x < width; ++x) {
    for (std::int32_t y = 0; y < height; ++y) {
      const bool transparent = work->GetPixel(x, y) == key;
      CIconBuilder::SetMaskBit(image.andBits(), width, height, x, y, transparent);
      if (!transparent) continue;
      if (work->Format().bitCount == 1) {
        CIconBuilder::SetMaskBit(work->Bits().data(), width, height, x, y, 0);  // palette index 0
      } else {
        work->SetPixel(x, y, kBlack);
      }
    }
  }
  std::copy(work->Bits().begin(), work->Bits().end(), image.xorBits());
}

}  // namespace orvalen
