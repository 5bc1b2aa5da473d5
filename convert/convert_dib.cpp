// Converts a DIB to the size and depth of an icon image: every pixel becomes the nearest
// colour the new format holds, copied at the top-left or stretched.
#include <algorithm>
#include <optional>

#include "convert/icon_builder.h"
#include "raster/surface.h"
#include "raster/transfer.h"

namespace orvalen {
namespace {

// Header and a full 256-entry table, which BuildColorTable fills as far as the depth needs.
constexpr std::size_t kScratchBlockSize = kInfoHeaderSize + 4 * 256;

// The shape of the source as a surface, when one can be made of it: an uncompressed DIB of
// one plane, a 40-byte header and a depth we handle, whose block holds all its rows.
std::optional<SurfaceFormat> SourceFormat(const PackedDib& source) {
  const BitmapInfoHeader h = source.Header();
  if (h.biSize != kInfoHeaderSize || h.biCompression != 0 || h.biPlanes != 1) return std::nullopt;
  const std::optional<SurfaceFormat> format =
      SurfaceFormat::Of(h.biWidth, h.biHeight, h.biBitCount);
  const std::size_t rowsAt = kInfoHeaderSize + ColorTableBytes(h);
  if (!format || rowsAt > source.Size() || format->BitsSize() > source.Size() - rowsAt)
    return std::nullopt;
  return format;
}

}  // namespace

std::unique_ptr<PackedDib> CIconBuilder::ConvertDib(const PackedDib& source, std::int32_t width,
                                                    std::int32_t height, std::uint16_t bitCount,
                                                    int stretch) {
  const std::optional<SurfaceFormat> sourceFormat = SourceFormat(source);
  const std::optional<SurfaceFormat> targetFormat = SurfaceFormat::Of(width, height, bitCount);
  if (!sourceFormat || !targetFormat) return nullptr;
  const BitmapInfoHeader header = PlainInfoHeader(width, height, bitCount);
  std::vector<std::uint8_t> scratch(kScratchBlockSize, 0);
  WriteInfoHeader(scratch.data(), header);
  BuildColorTable(scratch.data(), source);
  const std::size_t targetTableBytes = ColorTableBytes(header);

  const Palette sourcePalette =
      sourceFormat->IsPalettized()
          ? Palette(std::span(source.ColorTable(), ColorTableBytes(source.Header())),
                    std::size_t{1} << sourceFormat->bitCount)
          : Palette();
  const SurfaceView sourceView(*sourceFormat, PixelRows(source), sourcePalette);
  Surface target(*targetFormat, std::span(scratch.data() + kInfoHeaderSize, targetTableBytes));

  // Equal sizes are copied whatever the stretch flag says; otherwise an unstretched
  // source shows its top-left part, cut off or padded with zero bits.
  if (stretch != 0 && (width != sourceFormat->width || height != sourceFormat->height)) {
    StretchPixels(target, sourceView);
  } else {
    CopyPixels(target, sourceView, width, height);
  }

  std::vector<std::uint8_t> block(kInfoHeaderSize + targetTableBytes + target.Bits().size());
  std::copy_n(scratch.begin(), kInfoHeaderSize + targetTableBytes, block.begin());
  std::copy(target.Bits().begin(), target.Bits().end(),
            block.begin() + kInfoHeaderSize + targetTableBytes);
  return PackedDib::FromBytes(std::move(block));
}

}  // namespace orvalen
