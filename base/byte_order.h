// Little-endian loads and stores on byte buffers, free of alignment and aliasing traps.
#pragma once

#include <cstdint>

namespace orvalen {

inline std::uint16_t LoadU16(const std::uint8_t* p) {
  // The bytes become int before the shift, so p[1] << 8 loses nothing; the cast trims the result
  // to 16 bits.
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadU32(const std::uint8_t* p) {
  // Each byte is widened to uint32 before shifting, because p[3] << 24 on a plain int overflows
  // for bytes of 0x80 and above.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// The bits are kept as they are: bytes FF FF FF FF give -1.
inline std::int32_t LoadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(LoadU32(p)); }

inline void StoreU16(std::uint8_t* p, std::uint16_t v) {
  // Low byte first: 0x1234 is stored as 34 12.
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline void StoreI32(std::uint8_t* p, std::int32_t v) {
  StoreU32(p, static_cast<std::uint32_t>(v));
}

}  // namespace orvalen
