#include "convert/dib_rgba_rows.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "raster/pixel_sample.h"

namespace orvalen {
namespace {

struct DibLayout {
  std::uint32_t width = 0, height = 0;
  std::uint64_t stride = 0;
  const std::uint8_t* rows = nullptr;  // bottom row first
};

bool HasAlpha(const DibLayout& d) {
  for (std::uint32_t y = 0; y < d.height; ++y) {
    const std::uint8_t* row = d.rows + y * d.stride;
    for (std::uint32_t x = 0; x < d.width; ++x) {
      if (row[4 * x + 3] != 0) return true;
    }
  }
  return false;
}

template <unsigned Bits>
void ReadRows(const PackedDib& dib, const DibLayout& d, bool keepAlpha, const RgbaRowSink& sink) {
  const bool alpha = Bits == 32 && keepAlpha;
  std::vector<std::uint8_t> rgba(std::size_t{d.width} * 4);
  const std::size_t paletteEntries = PaletteEntries(dib.Header());
  for (std::uint32_t y = 0; y < d.height; ++y) {
    const std::uint8_t* row = d.rows + std::uint64_t{d.height - 1 - y} * d.stride;
    for (std::uint32_t x = 0; x < d.width; ++x) {
      const std::uint32_t sample = LoadSample<Bits>(row, x);
      std::uint8_t* out = &rgba[std::size_t{x} * 4];
      if constexpr (Bits <= 8) {
        const RgbQuad q = sample < paletteEntries ? dib.TableEntry(sample) : RgbQuad{};
        out[0] = q.rgbRed;
        out[1] = q.rgbGreen;
        out[2] = q.rgbBlue;
      } else {
        out[0] = static_cast<std::uint8_t>(RedOf(sample));
        out[1] = static_cast<std::uint8_t>(GreenOf(sample));
        out[2] = static_cast<std::uint8_t>(BlueOf(sample));
      }
      out[3] = alpha ? row[4 * x + 3] : 255;
    }
    sink(y, rgba);
  }
}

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
  return dib.Header().biBitCount == 32 && HasAlpha(LayoutOf(dib));
}

void ReadDibRgbaRows(const PackedDib& dib, bool keepAlpha, const RgbaRowSink& sink) {
  const DibLayout d = LayoutOf(dib);
  switch (dib.Header().biBitCount) {
    case 1: ReadRows<1>(dib, d, keepAlpha, sink); break;
    case 4: ReadRows<4>(dib, d, keepAlpha, sink); break;
    case 8: ReadRows<8>(dib, d, keepAlpha, sink); break;
    case 16: ReadRows<16>(dib, d, keepAlpha, sink); break;
    case 24: ReadRows<24>(dib, d, keepAlpha, sink); break;
    case 32: ReadRows<32>(dib, d, keepAlpha, sink); break;
    default: break;
  }
}

}  // namespace orvalen
