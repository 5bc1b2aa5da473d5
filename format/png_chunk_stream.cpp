/*
 * Reads a PNG's chunks through one 64 KiB buffer, whose window [m_at, m_end) stands just before
 * m_filePosition in the file. Calls go in order: ReadSignature, then for each chunk BeginChunk,
 * any number of ReadData calls, and then EndChunk or SkipChunk. The CRC covers the name and the
 * data as they are read, and only EndChunk compares it. SkipChunk seeks over bytes that are not
 * buffered, so a skipped chunk's CRC is never checked.
 */
#include "format/png_chunk_stream.h"

#include <zlib.h>

#include <algorithm>

#include "base/big_endian.h"
#include "format/png_structure.h"

namespace orvalen {
namespace {

constexpr std::size_t kBufferBytes = std::size_t{64} << 10;
// The PNG limit on a chunk's length.
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFu;
constexpr std::size_t kHeadBytes = 8;  // length and name
constexpr std::size_t kCrcBytes = 4;

bool IsLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Only ASCII letters are accepted, in each of the four bytes.
bool IsValidName(std::uint32_t name) {
  return IsLetter(static_cast<std::uint8_t>(name >> 24)) &&
         IsLetter(static_cast<std::uint8_t>(name >> 16)) &&
         IsLetter(static_cast<std::uint8_t>(name >> 8)) &&
         IsLetter(static_cast<std::uint8_t>(name));
}

std::uint32_t Crc(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) {
  return static_cast<std::uint32_t>(crc32(crc, bytes, static_cast<uInt>(count)));
}

}  // namespace

PngChunkStream::PngChunkStream(ReadableFile& file) : m_file(file), m_buffer(kBufferBytes) {}

bool PngChunkStream::ReadSignature() {
  if (!m_file.Seek(0)) return false;
  m_at = m_end = 0;
  m_filePosition = 0;
  // A single Fill may return fewer bytes than needed, so the loop repeats until eight bytes are
  // buffered.
  while (m_end - m_at < kPngSignature.size()) {
    if (!Fill()) return false;
  }
  if (!HasPngSignature(std::span(m_buffer.data() + m_at, m_end - m_at))) return false;
  m_at += kPngSignature.size();
  return true;
}

Expected<PngChunkHead, PngError> PngChunkStream::BeginChunk() {
  while (m_end - m_at < kHeadBytes) {
    if (!Fill()) return Unexpected(PngError::Truncated);
  }
  const std::uint8_t* head = m_buffer.data() + m_at;
  const PngChunkHead chunk{LoadU32Be(head), LoadU32Be(head + 4)};
  if (chunk.length > kMaxChunkLength || !IsValidName(chunk.name))
    return Unexpected(PngError::BadChunk);
  // This is the file offset of the chunk's data. For example, with m_filePosition 100 and 20 bytes
  // still unread, the head starts at 80 and the data at 88.
  const std::uint64_t position = m_filePosition - (m_end - m_at) + kHeadBytes;
  const std::uint64_t size = m_file.Size();
  // Subtracting instead of adding avoids overflow. A 100-byte file with data at 88 and length 9
  // needs 13 bytes but has only 12, so it is Truncated before any data is read.
  if (position > size || std::uint64_t{chunk.length} + kCrcBytes > size - position)
    return Unexpected(PngError::Truncated);
  // The CRC starts over the name only; the length bytes are not part of it.
  m_crc = Crc(0, head + 4, 4);
  m_at += kHeadBytes;
  m_dataLeft = chunk.length;
  return chunk;
}

Expected<std::span<const std::uint8_t>, PngError> PngChunkStream::ReadData(std::size_t most) {
  if (m_dataLeft == 0 || most == 0) return std::span<const std::uint8_t>();
  if (m_at == m_end && !Fill()) return Unexpected(PngError::Truncated);
  // The count is bounded by the caller's limit, the chunk's remaining data, and the bytes
  // buffered, so a call may return less than asked.
  const std::size_t count = std::min({most, std::size_t{m_dataLeft}, m_end - m_at});
  const std::span<const std::uint8_t> data(m_buffer.data() + m_at, count);
  m_crc = Crc(m_crc, data.data(), count);
  m_at += count;
  m_dataLeft -= static_cast<std::uint32_t>(count);
  return data;
}

Expected<bool, PngError> PngChunkStream::EndChunk() {
  for (;;) {
    const auto data = ReadData();
    if (!data) return Unexpected(data.error());
    if (data->empty()) break;
  }
  while (m_end - m_at < kCrcBytes) {
    if (!Fill()) return Unexpected(PngError::Truncated);
  }
  const bool matches = LoadU32Be(m_buffer.data() + m_at) == m_crc;
  m_at += kCrcBytes;
  return matches;
}

std::optional<PngError> PngChunkStream::SkipChunk() {
  // The CRC's four bytes are skipped along with the data.
  const std::uint64_t count = std::uint64_t{m_dataLeft} + kCrcBytes;
  m_dataLeft = 0;
  if (!Skip(count)) return PngError::Truncated;
  return std::nullopt;
}

bool PngChunkStream::Fill() {
  // Keep the bytes not yet taken, moved to the front.
  std::copy(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_at),
            m_buffer.begin() + static_cast<std::ptrdiff_t>(m_end), m_buffer.begin());
  m_end -= m_at;
  m_at = 0;
  const std::optional<std::size_t> got =
      m_file.Read(m_buffer.data() + m_end, m_buffer.size() - m_end);
  // A read of zero bytes counts as the end of the file.
  if (!got || *got == 0) return false;
  m_end += *got;
  m_filePosition += *got;
  return true;
}

bool PngChunkStream::Skip(std::uint64_t count) {
  if (count <= m_end - m_at) {
    m_at += static_cast<std::size_t>(count);
    return true;
  }
  // For example, with m_filePosition 1000, 24 bytes buffered and a count of 100, the target is
  // 1076; the buffer is then emptied.
  const std::uint64_t target = m_filePosition + (count - (m_end - m_at));
  if (target > m_file.Size() || !m_file.Seek(target)) return false;
  m_at = m_end = 0;
  m_filePosition = target;
  return true;
}

}  // namespace orvalen
