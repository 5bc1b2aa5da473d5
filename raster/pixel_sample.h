// Loading and storing one pixel of a row, by depth. The depth is a template argument so
// that loops over a row pick their depth once, outside the loop.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/byte_order.h"
#include "raster/color.h"

namespace orvalen {

// The depths our surfaces handle.
inline constexpr bool IsSurfaceDepth(std::uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Bytes that the pixels of one row occupy, without the padding to 4 bytes.
inline constexpr std::uint64_t PixelBytes(std::uint32_t bits, std::uint64_t width) {
  return (width * bits + 7) / 8;
}

// Bytes of one stored row: its pixels padded to a multiple of 4 bytes, as DIB rows are.
inline constexpr std::uint64_t PaddedRowBytes(std::uint32_t bits, std::uint64_t width) {
  return (width * bits + 31) / 32 * 4;
}

// Five-bit channels (bits 0-4 blue, 5-9 green, 10-14 red; bit 15 ignored) read back as
// eight bits, each shifted left by three.
inline constexpr Rgb RgbFrom555(std::uint32_t word) {
  return MakeRgb(((word >> 10) & 0x1F) << 3, ((word >> 5) & 0x1F) << 3, (word & 0x1F) << 3);
}
// Eight-bit channels kept as their top five bits.
inline constexpr std::uint16_t Rgb555From(Rgb c) {
  return static_cast<std::uint16_t>(((RedOf(c) >> 3) << 10) | ((GreenOf(c) >> 3) << 5) |
                                    (BlueOf(c) >> 3));
}

// Pixel x of a row: the palette index for 1, 4 and 8 bits (leftmost pixel in the most
// significant bits of a byte); the colour for 16, 24 and 32 bits.
template <unsigned Bits>
inline std::uint32_t LoadSample(const std::uint8_t* row, std::size_t x) {
  if constexpr (Bits == 1) {
    return (row[x / 8] >> (7 - x % 8)) & 1u;
  } else if constexpr (Bits == 4) {
    return (x % 2 == 0) ? (row[x / 2] >> 4) : (row[x / 2] & 0x0Fu);
  } else if constexpr (Bits == 8) {
    return row[x];
  } else if constexpr (Bits == 16) {
    return RgbFrom555(LoadU16(row + 2 * x));
  } else if constexpr (Bits == 24) {
    const std::uint8_t* p = row + 3 * x;
    return MakeRgb(p[2], p[1], p[0]);
  } else {
    static_assert(Bits == 32);
    return LoadU32(row + 4 * x) & 0x00FFFFFFu;
  }
}

// Stores pixel x of a row: a palette index for 1, 4 and 8 bits (the other pixels sharing
// the byte keep their bits); a colour for 16, 24 and 32 bits (16 bits keep the top five
// bits of each channel; 32 bits store a fourth byte of 0).
template <unsigned Bits>
inline void StoreSample(std::uint8_t* row, std::size_t x, std::uint32_t value) {
  if constexpr (Bits == 1) {
    const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
    row[x / 8] = static_cast<std::uint8_t>(value ? (row[x / 8] | bit) : (row[x / 8] & ~bit));
  } else if constexpr (Bits == 4) {
    std::uint8_t& b = row[x / 2];
    b = (x % 2 == 0) ? static_cast<std::uint8_t>((b & 0x0F) | ((value & 0x0F) << 4))
                     : static_cast<std::uint8_t>((b & 0xF0) | (value & 0x0F));
  } else if constexpr (Bits == 8) {
    row[x] = static_cast<std::uint8_t>(value);
  } else if constexpr (Bits == 16) {
    StoreU16(row + 2 * x, Rgb555From(value));
  } else if constexpr (Bits == 24) {
    std::uint8_t* p = row + 3 * x;
    p[0] = static_cast<std::uint8_t>(BlueOf(value));
    p[1] = static_cast<std::uint8_t>(GreenOf(value));
    p[2] = static_cast<std::uint8_t>(RedOf(value));
  } else {
    static_assert(Bits == 32);
    StoreU32(row + 4 * x, value & 0x00FFFFFFu);
  }
}

// Copies pixel `from` of one stored row to pixel `to` of another as it is stored: the
// palette index, or the bytes of the pixel untouched (colour masks may use every bit).
template <unsigned Bits>
inline void CopyStoredPixel(const std::uint8_t* fromRow, std::size_t from, std::uint8_t* toRow,
                            std::size_t to) {
  if constexpr (Bits < 8) {
    StoreSample<Bits>(toRow, to, LoadSample<Bits>(fromRow, from));
  } else {
    constexpr std::size_t kBytes = Bits / 8;
    std::copy_n(fromRow + kBytes * from, kBytes, toRow + kBytes * to);
  }
}

// Calls f(std::integral_constant<unsigned, Bits>{}) for a surface depth, so that the
// caller's loop is compiled once per depth; false (f not called) for any other depth.
template <class F>
bool DispatchDepth(std::uint32_t bits, F&& f) {
  switch (bits) {
    case 1: f(std::integral_constant<unsigned, 1>{}); return true;
    case 4: f(std::integral_constant<unsigned, 4>{}); return true;
    case 8: f(std::integral_constant<unsigned, 8>{}); return true;
    case 16: f(std::integral_constant<unsigned, 16>{}); return true;
    case 24: f(std::integral_constant<unsigned, 24>{}); return true;
    case 32: f(std::integral_constant<unsigned, 32>{}); return true;
    default: return false;
  }
}

}  // namespace orvalen
