#include "format/bmp_pixel_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <type_traits>

#include "base/byte_order.h"
#include "raster/pixel_sample.h"

namespace orvalen {
namespace {

using Source = BmpPixelFormat::Source;

// One channel of a masked pixel: its bits and where they stand.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
};

Channel ChannelOf(std::uint32_t mask) {
  return Channel{mask, mask != 0 ? std::countr_zero(mask) : 0, std::popcount(mask)};
}

struct Channels {
  Channel red, green, blue, alpha;
};

Channels ChannelsOf(const BmpMasks& masks) {
  return Channels{ChannelOf(masks.red), ChannelOf(masks.green), ChannelOf(masks.blue),
                  ChannelOf(masks.alpha)};
}

// A colour channel in 8 bits: a narrower one shifted up as a plain 16-bit pixel reads,
// a wider one cut to its top 8 bits; 0 when the pixel has no such channel.
std::uint32_t ColorOf(std::uint32_t raw, Channel c) {
  if (c.bits == 0) return 0;
  const std::uint32_t v = (raw & c.mask) >> c.shift;
  return c.bits < 8 ? v << (8 - c.bits) : v >> (c.bits - 8);
}

// The alpha channel in 8 bits, scaled exactly; the pixel has one (bits > 0).
std::uint32_t AlphaOf(std::uint32_t raw, Channel c) {
  const std::uint64_t max = (std::uint64_t{1} << c.bits) - 1;
  const std::uint64_t v = (raw & c.mask) >> c.shift;
  return static_cast<std::uint32_t>((v * 255 + max / 2) / max);
}

// 64-bit pixels: signed fixed point with 13 fraction bits.
constexpr int kFixedOne = 8192;

// A linear-light value of 0 to kFixedOne as an sRGB byte. No entry comes within 3e-5 of a
// rounding boundary, so every platform's pow gives the same table.
std::uint8_t SrgbOfLinear(std::int16_t v) {
  static const std::array<std::uint8_t, kFixedOne + 1> kTable = [] {
    std::array<std::uint8_t, kFixedOne + 1> table{};
    for (int i = 0; i <= kFixedOne; ++i) {
      const double linear = static_cast<double>(i) / kFixedOne;
      const double srgb =
          linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
      table[static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>(std::clamp(std::floor(srgb * 255.0 + 0.5), 0.0, 255.0));
    }
    return table;
  }();
  return kTable[static_cast<std::size_t>(std::clamp<int>(v, 0, kFixedOne))];
}

std::uint32_t AlphaOfFixed(std::int16_t v) {
  const int a = std::clamp<int>(v, 0, kFixedOne);
  return static_cast<std::uint32_t>((a * 255 + kFixedOne / 2) / kFixedOne);
}

std::int16_t LoadI16(const std::uint8_t* p) { return static_cast<std::int16_t>(LoadU16(p)); }

// A colour into a twin of 24 bits, or of 32 with its alpha.
void StoreColor(std::uint8_t* twin, std::size_t x, Rgb color, bool withAlpha, std::uint32_t alpha) {
  if (withAlpha) {
    StoreU32(twin + 4 * x, color | (alpha << 24));
  } else {
    StoreSample<24>(twin, x, color);
  }
}

// Copies stored pixel `from` to twin pixel `to`.
template <Source S>
void CopyPixel(const Channels& c, bool withAlpha, const std::uint8_t* stored, std::size_t from,
               std::uint8_t* twin, std::size_t to) {
  if constexpr (S == Source::Index1) {
    StoreSample<1>(twin, to, LoadSample<1>(stored, from));
  } else if constexpr (S == Source::Index2) {
    StoreSample<4>(twin, to, (stored[from / 4] >> (6 - 2 * (from % 4))) & 3u);
  } else if constexpr (S == Source::Index4) {
    StoreSample<4>(twin, to, LoadSample<4>(stored, from));
  } else if constexpr (S == Source::Index8) {
    twin[to] = stored[from];
  } else if constexpr (S == Source::Rgb555) {
    StoreSample<24>(twin, to, LoadSample<16>(stored, from));
  } else if constexpr (S == Source::Bgr24) {
    std::copy_n(stored + 3 * from, 3, twin + 3 * to);
  } else if constexpr (S == Source::Bgrx32) {
    std::copy_n(stored + 4 * from, 4, twin + 4 * to);
  } else if constexpr (S == Source::Masked16 || S == Source::Masked32) {
    const std::uint32_t raw =
        S == Source::Masked16 ? LoadU16(stored + 2 * from) : LoadU32(stored + 4 * from);
    const Rgb color = MakeRgb(ColorOf(raw, c.red), ColorOf(raw, c.green), ColorOf(raw, c.blue));
    StoreColor(twin, to, color, withAlpha, withAlpha ? AlphaOf(raw, c.alpha) : 0);
  } else {
    static_assert(S == Source::Rgba64);
    const std::uint8_t* p = stored + 8 * from;  // blue, green, red, alpha
    const Rgb color = MakeRgb(SrgbOfLinear(LoadI16(p + 4)), SrgbOfLinear(LoadI16(p + 2)),
                              SrgbOfLinear(LoadI16(p)));
    StoreColor(twin, to, color, true, AlphaOfFixed(LoadI16(p + 6)));
  }
}

// Calls body(std::integral_constant<Source, S>{}) for the stored-row sources.
template <class Body>
void Dispatch(Source source, Body&& body) {
  switch (source) {
    case Source::Index1: body(std::integral_constant<Source, Source::Index1>{}); break;
    case Source::Index2: body(std::integral_constant<Source, Source::Index2>{}); break;
    case Source::Index4: body(std::integral_constant<Source, Source::Index4>{}); break;
    case Source::Index8: body(std::integral_constant<Source, Source::Index8>{}); break;
    case Source::Rgb555: body(std::integral_constant<Source, Source::Rgb555>{}); break;
    case Source::Bgr24: body(std::integral_constant<Source, Source::Bgr24>{}); break;
    case Source::Bgrx32: body(std::integral_constant<Source, Source::Bgrx32>{}); break;
    case Source::Masked16: body(std::integral_constant<Source, Source::Masked16>{}); break;
    case Source::Masked32: body(std::integral_constant<Source, Source::Masked32>{}); break;
    case Source::Rgba64: body(std::integral_constant<Source, Source::Rgba64>{}); break;
    case Source::RunLength8:
    case Source::RunLength4:
    case Source::RunLength24: break;  // not stored in rows
  }
}

// What the compression and the bit count make of the pixels.
Expected<Source, BmpError> SourceOf(const BmpHeader& h) {
  const auto depth = [&](std::uint16_t bits, Source source) -> Expected<Source, BmpError> {
    if (h.bitCount != bits) return Unexpected(BmpError::UnsupportedDepth);
    return source;
  };
  switch (h.compression) {
    case BmpCompression::Rgb:
      switch (h.bitCount) {
        case 1: return Source::Index1;
        case 2: return Source::Index2;
        case 4: return Source::Index4;
        case 8: return Source::Index8;
        case 16: return Source::Rgb555;
        case 24: return Source::Bgr24;
        case 32: return Source::Bgrx32;
        case 64: return Source::Rgba64;
        default: return Unexpected(BmpError::UnsupportedDepth);
      }
    case BmpCompression::Rle8: return depth(8, Source::RunLength8);
    case BmpCompression::Rle4: return depth(4, Source::RunLength4);
    case BmpCompression::Rle24: return depth(24, Source::RunLength24);
    case BmpCompression::Bitfields:
    case BmpCompression::AlphaBitfields:
      if (h.bitCount == 16) return Source::Masked16;
      return depth(32, Source::Masked32);
    default: return Unexpected(BmpError::UnsupportedCompression);
  }
}

bool IsMasked(Source source) { return source == Source::Masked16 || source == Source::Masked32; }

bool IsRunLength(Source source) {
  return source == Source::RunLength8 || source == Source::RunLength4 ||
         source == Source::RunLength24;
}

// Masks that a pixel can be read by: each one run of bits (or none), all inside the pixel
// and apart from each other.
bool MasksFit(const BmpMasks& masks, std::uint16_t bitCount) {
  const std::uint32_t pixelBits = bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  std::uint32_t seen = 0;
  for (const std::uint32_t mask : {masks.red, masks.green, masks.blue, masks.alpha}) {
    const std::uint32_t run = mask != 0 ? mask >> std::countr_zero(mask) : 0;
    if ((run & (run + 1)) != 0 || (mask & ~pixelBits) != 0 || (mask & seen) != 0) return false;
    seen |= mask;
  }
  return true;
}

// The bits of one palette index, for the sources that have a palette; 0 for the others.
unsigned IndexBits(Source source) {
  switch (source) {
    case Source::Index1: return 1;
    case Source::Index2: return 2;
    case Source::Index4:
    case Source::RunLength4: return 4;
    case Source::Index8:
    case Source::RunLength8: return 8;
    default: return 0;
  }
}

// Indices stay indices (2 bits become 4, the smallest depth the engine reads that holds
// them); everything else becomes colours, with a fourth byte when it can carry alpha.
std::uint16_t TwinBitsOf(Source source, const BmpMasks& masks) {
  if (const unsigned indexBits = IndexBits(source); indexBits != 0) {
    return static_cast<std::uint16_t>(indexBits == 2 ? 4 : indexBits);
  }
  const bool alpha = source == Source::Bgrx32 || source == Source::Rgba64 ||
                     (IsMasked(source) && masks.alpha != 0);
  return alpha ? 32 : 24;
}

std::uint64_t StrideOf(std::uint16_t bits, std::int32_t width) {
  BitmapInfoHeader h;
  h.biWidth = width;
  h.biPlanes = 1;
  h.biBitCount = bits;
  return static_cast<std::uint64_t>(RowStride(h));
}

// The palette entries the pixels can use: those the header announces, as far as an index
// reaches and as far as the file has room for them before the pixel data.
std::uint32_t PaletteEntries(const BmpHeader& h, unsigned indexBits) {
  std::uint32_t entries = std::min(h.tableEntries, std::uint32_t{1} << indexBits);
  if (h.pixelOffset >= h.tableOffset) {
    entries = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(entries, (h.pixelOffset - h.tableOffset) / h.tableEntrySize));
  }
  return entries;
}

}  // namespace

BmpPixelFormat::BmpPixelFormat(const BmpHeader& header, Source source, std::uint16_t twinBits)
    : m_header(header), m_source(source) {
  const unsigned indexBits = IndexBits(source);
  m_tableEntries = indexBits != 0 ? PaletteEntries(header, indexBits) : 0;
  m_twin.biSize = kInfoHeaderSize;
  m_twin.biWidth = header.width;
  m_twin.biHeight = header.height;
  m_twin.biPlanes = 1;
  m_twin.biBitCount = twinBits;
  m_twin.biXPelsPerMeter = header.xPelsPerMeter;
  m_twin.biYPelsPerMeter = header.yPelsPerMeter;
  // A palettized twin always has a table: one black entry stands for none, since a
  // biClrUsed of 0 would announce a full one.
  m_twin.biClrUsed = indexBits != 0 ? std::max<std::uint32_t>(m_tableEntries, 1) : 0;
  m_twinStride = static_cast<std::uint64_t>(RowStride(m_twin));
  m_storedStride = IsRunLength() ? 0 : StrideOf(header.bitCount, header.width);
}

Expected<BmpPixelFormat, BmpError> BmpPixelFormat::Of(const BmpHeader& header) {
  const Expected<Source, BmpError> source = SourceOf(header);
  if (!source) return Unexpected(source.error());
  if (IsMasked(*source) && !MasksFit(header.masks, header.bitCount)) {
    return Unexpected(BmpError::BadColorMasks);
  }
  // A reserved field set is no Windows bitmap (some OS/2 ones keep a hotspot there).
  if (header.reserved1 != 0 || header.reserved2 != 0) return Unexpected(BmpError::NotBitmap);
  // Run-length data is stored bottom row first: a delta moves up the picture.
  if (header.TopDown() && orvalen::IsRunLength(*source)) {
    return Unexpected(BmpError::UnsupportedCompression);
  }
  if (header.width <= 0 || header.height == 0 || header.height == INT32_MIN || header.planes != 1) {
    return Unexpected(BmpError::BadDimensions);
  }
  BmpPixelFormat format(header, *source, TwinBitsOf(*source, header.masks));
  if (format.m_twinStride > kMaxRowBytes || format.m_storedStride > kMaxRowBytes) {
    return Unexpected(BmpError::TooLarge);
  }
  return format;
}

bool BmpPixelFormat::IsRunLength() const { return orvalen::IsRunLength(m_source); }

bool BmpPixelFormat::IsReadAsStored() const {
  return m_header.headerSize == kInfoHeaderSize &&
         (m_source == Source::Index1 || m_source == Source::Index4 || m_source == Source::Index8 ||
          m_source == Source::Rgb555 || m_source == Source::Bgr24 || m_source == Source::Bgrx32);
}

bool BmpPixelFormat::FileHoldsPixels(std::uint64_t fileSize) const {
  if (m_header.pixelOffset > fileSize) return false;
  const std::uint64_t rows = m_header.Rows();
  return IsRunLength() || rows == 0 || m_storedStride <= (fileSize - m_header.pixelOffset) / rows;
}

std::vector<std::uint8_t> BmpPixelFormat::TwinTable(std::span<const std::uint8_t> fileTable) const {
  std::vector<std::uint8_t> table(4 * std::size_t{m_twin.biClrUsed}, 0);
  const std::size_t size = m_header.tableEntrySize;
  const std::size_t entries = std::min<std::size_t>(m_tableEntries, fileTable.size() / size);
  for (std::size_t i = 0; i < entries; ++i) {
    std::copy_n(fileTable.begin() + static_cast<std::ptrdiff_t>(i * size), size,
                table.begin() + static_cast<std::ptrdiff_t>(4 * i));
  }
  return table;
}

void BmpPixelFormat::ConvertRow(std::span<const std::uint8_t> stored,
                                std::span<std::uint8_t> twinRow) const {
  const auto width = static_cast<std::size_t>(m_header.width);
  const bool sameLayout = m_source == Source::Index1 || m_source == Source::Index4 ||
                          m_source == Source::Index8 || m_source == Source::Bgr24 ||
                          m_source == Source::Bgrx32;
  if (sameLayout) {
    const auto pixelBytes = static_cast<std::ptrdiff_t>(PixelBytes(m_header.bitCount, width));
    std::copy_n(stored.begin(), pixelBytes, twinRow.begin());
    std::fill(twinRow.begin() + pixelBytes, twinRow.end(), 0);
    return;
  }
  std::fill(twinRow.begin(), twinRow.end(), 0);
  const Channels channels = ChannelsOf(m_header.masks);
  const bool withAlpha = m_twin.biBitCount == 32;
  Dispatch(m_source, [&](auto source) {
    for (std::size_t x = 0; x < width; ++x) {
      CopyPixel<decltype(source)::value>(channels, withAlpha, stored.data(), x, twinRow.data(), x);
    }
  });
}

void BmpPixelFormat::ConvertColumns(std::span<const std::uint8_t> stored,
                                    std::span<const std::int32_t> columns,
                                    std::span<std::uint8_t> twinRow) const {
  const Channels channels = ChannelsOf(m_header.masks);
  const bool withAlpha = m_twin.biBitCount == 32;
  Dispatch(m_source, [&](auto source) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      CopyPixel<decltype(source)::value>(channels, withAlpha, stored.data(),
                                         static_cast<std::size_t>(columns[i]), twinRow.data(), i);
    }
  });
}

}  // namespace orvalen
