/*
 * Finds and converts the pixels of DIB-style surfaces. Rows are counted from the top but stored
 * bottom row first, so every access goes through StoredRowOffset. SurfaceFormat::Of computes the
 * padded stride and refuses shapes that cannot exist. ReadColors and WriteColors choose the depth
 * once through DispatchDepth and then loop with LoadSample or StoreSample; palettized depths pass
 * through the palette in both directions. GetPixel and SetPixel check bounds and then use the
 * one-pixel path of those row methods, which do no checking of their own.
 */
#include "raster/surface.h"

#include <cstdint>

#include "raster/pixel_sample.h"

namespace orvalen {
namespace {

bool Inside(const SurfaceFormat& f, std::int32_t column, std::int32_t row) {
  return column >= 0 && column < f.width && row >= 0 && row < f.height;
}

// Offset of a row counted from the top: rows are stored bottom row first.
std::size_t StoredRowOffset(const SurfaceFormat& f, std::int32_t row) {
  // Example: with height 4, row 0 (the top) lies at 3 strides, the last row stored, and row 3 lies
  // at offset 0.
  return f.stride * static_cast<std::size_t>(f.height - 1 - row);
}

}  // namespace

std::optional<SurfaceFormat> SurfaceFormat::Of(std::int32_t width, std::int32_t height,
                                               std::uint16_t bitCount) {
  if (!IsSurfaceDepth(bitCount) || width <= 0 || height <= 0) return std::nullopt;
  // Example: width 33 at 1 bit gives a stride of (33 + 31) / 32 * 4 = 8 bytes.
  const std::uint64_t stride = PaddedRowBytes(bitCount, static_cast<std::uint64_t>(width));
  // The product is formed in 64 bits, so it cannot wrap before the comparison, and any accepted
  // stride also fits a 32-bit size_t.
  if (stride * static_cast<std::uint64_t>(height) > UINT64_C(0xFFFFFFFF)) return std::nullopt;
  return SurfaceFormat{width, height, bitCount, static_cast<std::size_t>(stride)};
}

void SurfaceView::ReadColors(std::int32_t row, std::span<const std::int32_t> columns,
                             Rgb* out) const {
  const std::uint8_t* stored = m_bits + StoredRowOffset(m_format, row);
  const Palette& palette = *m_palette;
  // For a depth outside the surface depths the lambda never runs and out is left unchanged.
  DispatchDepth(m_format.bitCount, [&](auto depth) {
    constexpr unsigned kBits = decltype(depth)::value;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const std::uint32_t sample = LoadSample<kBits>(stored, static_cast<std::size_t>(columns[i]));
      // At 8 bits or fewer the sample is an index, which the palette turns into a colour; wider
      // samples are already colours.
      if constexpr (kBits <= 8) {
        out[i] = palette.Color(sample);
      } else {
        out[i] = sample;
      }
    }
  });
}

ColorRef SurfaceView::GetPixel(std::int32_t column, std::int32_t row) const {
  if (!Inside(m_format, column, row)) return kInvalidColor;
  Rgb color = 0;
  // Uses the row path with a one-element span that points at the local column.
  ReadColors(row, std::span<const std::int32_t>(&column, 1), &color);
  return ToColorRef(color);
}

Surface::Surface(const SurfaceFormat& format, std::span<const std::uint8_t> table)
    : m_format(format), m_bits(format.BitsSize(), 0) {
  // Only palettized depths build a table, of 2^bitCount entries (16 at 4 bits); other depths keep
  // a default Palette.
  if (format.IsPalettized()) m_palette = Palette(table, std::size_t{1} << format.bitCount);
}

std::uint8_t* Surface::StoredRow(std::int32_t row) {
  return m_bits.data() + StoredRowOffset(m_format, row);
}

void Surface::WriteColors(std::int32_t row, std::int32_t firstColumn, std::span<const Rgb> colors) {
  std::uint8_t* stored = StoredRow(row);
  DispatchDepth(m_format.bitCount, [&](auto depth) {
    constexpr unsigned kBits = decltype(depth)::value;
    for (std::size_t i = 0; i < colors.size(); ++i) {
      const std::size_t x = static_cast<std::size_t>(firstColumn) + i;
      if constexpr (kBits <= 8) {
        // Palettized depths store an index, so each colour first goes through the palette's
        // Nearest.
        StoreSample<kBits>(stored, x, m_palette.Nearest(colors[i]));
      } else {
        // StoreSample cuts 16-bit colours to five bits per channel and stores 32-bit ones with a
        // zero top byte.
        StoreSample<kBits>(stored, x, colors[i]);
      }
    }
  });
}

void Surface::SetPixel(std::int32_t column, std::int32_t row, ColorRef color) {
  if (!Inside(m_format, column, row)) return;
  const Rgb rgb = FromColorRef(color);
  WriteColors(row, column, std::span<const Rgb>(&rgb, 1));
}

}  // namespace orvalen
