// Raster surfaces: pixel rows laid out like the rows of a packed DIB (bottom row first,
// each padded to 4 bytes) at 1, 4, 8, 16, 24 or 32 bits, with a colour table for the
// palettized depths. Positions count columns from the left and rows from the top of the
// picture as shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "raster/color.h"
#include "raster/palette.h"

namespace orvalen {

// The shape of a surface.
struct SurfaceFormat {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t bitCount = 0;
  std::size_t stride = 0;  // bytes per stored row

  std::size_t BitsSize() const { return stride * static_cast<std::size_t>(height); }
  bool IsPalettized() const { return bitCount <= 8; }

  // Nothing when no surface has this shape: a depth other than 1, 4, 8, 16, 24 or 32, a
  // width or height that is not positive, or pixel memory of 4 GiB or more.
  static std::optional<SurfaceFormat> Of(std::int32_t width, std::int32_t height,
                                         std::uint16_t bitCount);
};

// Reads the pixels of rows that someone else owns. The rows and the palette must outlive
// the view; the caller has checked that the rows hold format.BitsSize() bytes.
class SurfaceView {
 public:
  SurfaceView(const SurfaceFormat& format, const std::uint8_t* bits, const Palette& palette)
      : m_format(format), m_bits(bits), m_palette(&palette) {}

  const SurfaceFormat& Format() const { return m_format; }

  // The colours of the pixels at `columns` (each inside the surface) of a row inside the
  // surface, into out[0 .. columns.size()). A palettized pixel takes its entry's colour.
  void ReadColors(std::int32_t row, std::span<const std::int32_t> columns, Rgb* out) const;
  // One pixel's colour, or kInvalidColor outside the surface.
  ColorRef GetPixel(std::int32_t column, std::int32_t row) const;

 private:
  SurfaceFormat m_format;
  const std::uint8_t* m_bits;
  const Palette* m_palette;
};

// A surface that owns its pixel memory, all zero bits when made.
class Surface {
 public:
  // For 1, 4 and 8 bits the first 2^bits entries of `table` (RGBQUAD entries) become its
  // colour table; other depths ignore it.
  Surface(const SurfaceFormat& format, std::span<const std::uint8_t> table);

  const SurfaceFormat& Format() const { return m_format; }
  std::span<std::uint8_t> Bits() { return m_bits; }
  std::span<const std::uint8_t> Bits() const { return m_bits; }
  SurfaceView View() const { return SurfaceView(m_format, m_bits.data(), m_palette); }

  // Stores colours into the pixels of a row from `firstColumn` on (all inside the
  // surface), each as the nearest colour the surface holds: the nearest table entry when
  // palettized, five bits per channel at 16 bits, the colour itself at 24 and 32 bits.
  void WriteColors(std::int32_t row, std::int32_t firstColumn, std::span<const Rgb> colors);
  ColorRef GetPixel(std::int32_t column, std::int32_t row) const {
    return View().GetPixel(column, row);
  }
  // Stores the nearest colour the surface holds; nothing happens outside the surface.
  void SetPixel(std::int32_t column, std::int32_t row, ColorRef color);

 private:
  std::uint8_t* StoredRow(std::int32_t row);

  SurfaceFormat m_format;
  std::vector<std::uint8_t> m_bits;
  Palette m_palette;
};

}  // namespace orvalen
