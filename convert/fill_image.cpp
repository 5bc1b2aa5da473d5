// Puts a bitmap's picture into a prepared icon image.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <numeric>

#include "convert/icon_builder.h"
#include "raster/surface.h"
#include "raster/transfer.h"

namespace orvalen {

bool CIconBuilder::FillImage(IconImage& image, const PackedDib* dib, int stretch) {
  constexpr std::uint32_t kMaxSide =
      std::numeric_limits<std::int32_t>::max() / 2;  // biHeight holds 2 x height
  if (dib == nullptr || image.width > kMaxSide || image.height > kMaxSide ||
      image.bitCount > std::numeric_limits<std::uint16_t>::max()) {
    return false;
  }
  const std::unique_ptr<PackedDib> converted = ConvertDib(
      *dib, static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height),
      static_cast<std::uint16_t>(image.bitCount), stretch);
  if (!converted) return false;

  BitmapInfoHeader header = converted->Header();
  const std::size_t xorOffset = kInfoHeaderSize + ColorTableBytes(header);
  const std::size_t xorBytes = static_cast<std::size_t>(RowStride(header)) * image.height;
  const std::size_t andBytes = std::size_t{AndRowBytes(image.width)} * image.height;
  // AND rows zero: every pixel opaque.
  std::vector<std::uint8_t> block(xorOffset + xorBytes + andBytes, 0);
  std::copy_n(converted->Data(), xorOffset, block.begin());
  header.biHeight *= 2;
  WriteInfoHeader(block.data(), header);
  std::copy_n(PixelRows(*converted), xorBytes, block.begin() + xorOffset);

  image.block = std::move(block);
  image.SetRowOffsets(xorOffset, xorBytes);
  return true;
}

bool CIconBuilder::LoadAndFill(const std::string& path, IconImage& image, int stretch) {
  m_sourcePath = path;  // the colour census reads the file again by this path
  // Only the pixels that the conversion takes are read: the centre samples of a stretch,
  // else the top-left part that is copied. They make a DIB of their own that ConvertDib
  // copies pixel for pixel, so the image is the same as from the whole bitmap.
  const auto taken = [&](std::int32_t sourceWidth, std::int32_t sourceHeight) {
    const auto width = static_cast<std::int32_t>(image.width);
    const auto height = static_cast<std::int32_t>(image.height);
    if (sourceWidth <= 0 || sourceHeight <= 0) return PixelSelection{};  // no picture to take from
    if (stretch != 0 && (width != sourceWidth || height != sourceHeight)) {
      return PixelSelection{CentreSamples(sourceHeight, height), CentreSamples(sourceWidth, width)};
    }
    PixelSelection first{std::vector<std::int32_t>(
                             static_cast<std::size_t>(std::max(0, std::min(height, sourceHeight)))),
                         std::vector<std::int32_t>(
                             static_cast<std::size_t>(std::max(0, std::min(width, sourceWidth))))};
    std::iota(first.rows.begin(), first.rows.end(), 0);
    std::iota(first.columns.begin(), first.columns.end(), 0);
    return first;
  };
  // An image that no surface can hold is refused by FillImage whatever it is given.
  const bool sampled =
      SurfaceFormat::Of(static_cast<std::int32_t>(std::min<std::uint32_t>(image.width, INT32_MAX)),
                        static_cast<std::int32_t>(std::min<std::uint32_t>(image.height, INT32_MAX)),
                        static_cast<std::uint16_t>(std::min<std::uint32_t>(image.bitCount, 0xFFFF)))
          .has_value();
  bool filled = false;
  try {
    const std::unique_ptr<PackedDib> dib =
        sampled ? LoadBitmapPixels(path, taken) : LoadBitmapFile(path);
    filled = dib && FillImage(image, dib.get(), stretch);
  } catch (const std::bad_alloc&) {
    // The conversion ran out of memory: the image keeps what it held, and the job stops
    // as for any bitmap that cannot be converted.
  }
  return filled;
}

}  // namespace orvalen
