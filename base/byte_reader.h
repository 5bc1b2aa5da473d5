// Reads little-endian fields one after another from bytes in memory, and knows how many
// bytes remain: a read that the bytes cannot satisfy gives nothing and takes nothing, so
// no field is ever made up from bytes that were not there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/byte_order.h"

namespace orvalen {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

  std::size_t Position() const { return m_position; }
  std::size_t Remaining() const { return m_bytes.size() - m_position; }

  std::optional<std::uint16_t> U16() {
    const std::optional<std::span<const std::uint8_t>> b = Take(2);
    return b ? std::optional(LoadU16(b->data())) : std::nullopt;
  }
  std::optional<std::uint32_t> U32() {
    const std::optional<std::span<const std::uint8_t>> b = Take(4);
    return b ? std::optional(LoadU32(b->data())) : std::nullopt;
  }
  std::optional<std::int32_t> I32() {
    const std::optional<std::span<const std::uint8_t>> b = Take(4);
    return b ? std::optional(LoadI32(b->data())) : std::nullopt;
  }

  // The next `count` bytes, which the reader then passes; nothing when fewer remain.
  std::optional<std::span<const std::uint8_t>> Take(std::size_t count) {
    if (count > Remaining()) return std::nullopt;
    const std::span<const std::uint8_t> taken = m_bytes.subspan(m_position, count);
    m_position += count;
    return taken;
  }

  // A reader of the next `count` bytes alone, which this one passes; nothing when fewer
  // remain.
  std::optional<ByteReader> Sub(std::size_t count) {
    const std::optional<std::span<const std::uint8_t>> taken = Take(count);
    return taken ? std::optional(ByteReader(*taken)) : std::nullopt;
  }

 private:
  std::span<const std::uint8_t> m_bytes;
  std::size_t m_position = 0;
};

}  // namespace orvalen
