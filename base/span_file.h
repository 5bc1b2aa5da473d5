// A readable file over bytes already in memory, for the readers that take a file but are
// handed bytes (a PNG image inside an icon). The bytes are not copied: they must outlive
// the file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "base/file_system.h"

namespace orvalen {

class SpanFile final : public ReadableFile {
 public:
  explicit SpanFile(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

  std::optional<std::size_t> Read(void* buffer, std::size_t count) override {
    const std::size_t n = std::min(count, m_bytes.size() - m_position);
    if (n != 0) std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return n;
  }
  // As on a disk, a position past the end is taken: reads there give nothing.
  bool Seek(std::uint64_t offset) override {
    m_position = static_cast<std::size_t>(std::min<std::uint64_t>(offset, m_bytes.size()));
    return true;
  }
  std::uint64_t Size() const override { return m_bytes.size(); }

 private:
  std::span<const std::uint8_t> m_bytes;
  std::size_t m_position = 0;
};

}  // namespace orvalen
