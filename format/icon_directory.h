// The fixed parts of an icon file's layout: the 6-byte header (reserved 0, type 1, image
// count) and the 16-byte directory entries after it, one per image.
#pragma once

#include <cstdint>

namespace orvalen {

inline constexpr std::uint32_t kIconHeaderSize = 6;
inline constexpr std::uint32_t kIconEntrySize = 16;
inline constexpr std::uint16_t kIconResourceType = 1;

// The side an entry's width or height byte states: 0 stands for 256.
inline constexpr std::uint32_t StatedIconSide(std::uint8_t stated) {
  return stated == 0 ? 256 : stated;
}

}  // namespace orvalen
