// The read that every reader of a file format makes: exactly so many bytes, or failure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/file_system.h"

namespace orvalen {

// Fills `buffer` from the file's position; false when the file fails or ends first.
inline bool ReadExactly(ReadableFile& file, std::span<std::uint8_t> buffer) {
  const std::optional<std::size_t> got = file.Read(buffer.data(), buffer.size());
  return got && *got == buffer.size();
}

}  // namespace orvalen
