// A picture of 8-bit red, green, blue and alpha channels, straight (not premultiplied)
// alpha, rows top first and packed without padding: what the PNG reader delivers and
// what modern icon images are made from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvalen {

// At the depths whose images carry an AND mask, a pixel of less alpha than this is
// transparent; the others show their colour, alpha aside.
inline constexpr std::uint8_t kOpaqueAlphaFrom = 128;

class RgbaImage {
 public:
  static constexpr std::size_t kChannels = 4;
  // The largest picture we hold or decode: a side of at most 65,536 pixels and at most
  // 2^28 pixels in all (16,384 x 16,384, 1 GiB of pixels).
  static constexpr std::uint64_t kMaxSide = std::uint64_t{1} << 16;
  static constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 28;

  // Whether a picture of this size is within the limits above (and not empty).
  static constexpr bool FitsLimits(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
  }

  RgbaImage() = default;
  // All pixels transparent black. Throws std::length_error when !FitsLimits: callers
  // that take sizes from a file check them first.
  RgbaImage(std::uint32_t width, std::uint32_t height);

  std::uint32_t Width() const { return m_width; }
  std::uint32_t Height() const { return m_height; }
  std::size_t RowBytes() const { return std::size_t{m_width} * kChannels; }

  std::span<std::uint8_t> Row(std::uint32_t y) {
    return {m_pixels.data() + y * RowBytes(), RowBytes()};
  }
  std::span<const std::uint8_t> Row(std::uint32_t y) const {
    return {m_pixels.data() + y * RowBytes(), RowBytes()};
  }
  std::span<std::uint8_t> Pixels() { return m_pixels; }
  std::span<const std::uint8_t> Pixels() const { return m_pixels; }

  bool operator==(const RgbaImage&) const = default;

 private:
  std::uint32_t m_width = 0;
  std::uint32_t m_height = 0;
  std::vector<std::uint8_t> m_pixels;
};

}  // namespace orvalen
