// Reading the chunks of a PNG file from the file itself, through one buffer: each chunk's
// length and name, its data in pieces as they are wanted, and its CRC computed over
// whatever was read. What a chunk means is the structure's affair (png_structure.h);
// this only reads, and never holds more than its buffer whatever the file claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "base/expected.h"
#include "base/file_system.h"
#include "format/png_error.h"

namespace orvalen {

// The length and name of a chunk, as its first eight bytes give them.
struct PngChunkHead {
  std::uint32_t length = 0;
  std::uint32_t name = 0;  // its four letters, big-endian
};

// A chunk name as the number PngChunkHead holds.
constexpr std::uint32_t PngChunkName(const char (&name)[5]) {
  return (std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8) |
         std::uint32_t{static_cast<std::uint8_t>(name[3])};
}

class PngChunkStream {
 public:
  explicit PngChunkStream(ReadableFile& file);

  // Whether the file begins with the PNG signature; reads it from the file's start.
  bool ReadSignature();

  // Reads the next chunk's length and name. Truncated when the file ends inside them or
  // cannot hold the data and CRC the length claims; BadChunk for a length over 2^31 - 1
  // or a name that is not four letters. The previous chunk must have been ended.
  Expected<PngChunkHead, PngError> BeginChunk();

  // The next bytes of the current chunk's data, at most `most`: a view of the buffer,
  // good until the next call. Empty once the data has all been read; Truncated when the
  // file fails or ends first.
  Expected<std::span<const std::uint8_t>, PngError> ReadData(
      std::size_t most = std::numeric_limits<std::size_t>::max());

  // Reads the rest of the chunk's data and its CRC: whether the CRC matches the chunk's
  // name and data.
  Expected<bool, PngError> EndChunk();

  // Passes over the rest of the chunk, data and CRC, without reading them.
  std::optional<PngError> SkipChunk();

 private:
  // Refills the buffer; false when the file fails or has no more bytes.
  bool Fill();
  // Moves past `count` bytes, reading none that are not already buffered.
  bool Skip(std::uint64_t count);

  ReadableFile& m_file;
  std::vector<std::uint8_t> m_buffer;
  std::size_t m_at = 0, m_end = 0;   // the buffered bytes not yet taken: [m_at, m_end)
  std::uint64_t m_filePosition = 0;  // the file's position: just past m_end
  std::uint32_t m_dataLeft = 0;      // of the current chunk's data
  std::uint32_t m_crc = 0;           // of the current chunk so far
};

}  // namespace orvalen
