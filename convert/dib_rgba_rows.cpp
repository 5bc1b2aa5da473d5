/*
 * Both functions take the same layout from the header: absolute width and height, the padded
 * stride for the depth, and rows stored bottom first. DibCarriesAlpha scans the 32-bit rows until
 * one shows alpha. ReadDibRgbaRows turns each row into RGBA and hands it to the sink, top row
 * first.
 */
#include "convert/dib_rgba_rows.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "format/rgba_row.h"
#include "raster/pixel_sample.h"

namespace orvalen {
namespace {

struct DibLayout {
  std::uint32_t width = 0, height = 0;
  std::uint64_t stride = 0;
  const std::uint8_t* rows = nullptr;  // bottom row first
};

DibLayout LayoutOf(const PackedDib& dib) {
  const BitmapInfoHeader h = dib.Header();
  DibLayout d;
  d.width = static_cast<std::uint32_t>(std::abs(h.biWidth));
  d.height = static_cast<std::uint32_t>(std::abs(h.biHeight));
  d.stride = PaddedRowBytes(h.biBitCount, d.width);
  d.rows = PixelRows(dib);
  return d;
}

}  // namespace

bool DibCarriesAlpha(const PackedDib& dib) {
  if (dib.Header().biBitCount != 32) return false;
  const DibLayout d = LayoutOf(dib);
  for (std::uint32_t y = 0; y < d.height; ++y) {
    if (RowCarriesAlpha(d.rows + y * d.stride, d.width)) return true;
  }
  return false;
}

void ReadDibRgbaRows(const PackedDib& dib, bool keepAlpha, const RgbaRowSink& sink) {
  const BitmapInfoHeader header = dib.Header();
  // A depth that is not a surface depth sends no rows to the sink.
  if (!IsSurfaceDepth(header.biBitCount)) return;
  const DibLayout d = LayoutOf(dib);
  const std::span<const std::uint8_t> palette(dib.ColorTable(), 4 * PaletteEntries(header));
  std::vector<std::uint8_t> rgba(std::size_t{d.width} * 4);
  for (std::uint32_t y = 0; y < d.height; ++y) {
    // Rows are stored bottom first, so sink row y reads stored row height-1-y: with a height of 3,
    // y = 0 reads stored row 2.
    const std::uint8_t* row = d.rows + std::uint64_t{d.height - 1 - y} * d.stride;
    PlainRowToRgba(header.biBitCount, row, d.width, palette, keepAlpha, rgba);
    sink(y, rgba);
  }
}

}  // namespace orvalen
