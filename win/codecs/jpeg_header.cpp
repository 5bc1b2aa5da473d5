#include "win/codecs/jpeg_header.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

namespace orvalen {

namespace {

constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint16_t kOrientationTag = 0x0112;

// Frame headers: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
bool IsFrameHeader(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Numbers of a TIFF block in its own byte order, read only inside the block.
class TiffBlock {
 public:
  explicit TiffBlock(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
  bool Has(std::size_t offset, std::size_t count) const {
    return offset <= m_bytes.size() && count <= m_bytes.size() - offset;
  }
  std::uint32_t Number(std::size_t offset, std::size_t count) const {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = m_bigEndian ? offset + i : offset + count - 1 - i;
      value = value << 8 | m_bytes[at];
    }
    return value;
  }
  void SetBigEndian(bool bigEndian) { m_bigEndian = bigEndian; }

 private:
  std::span<const std::uint8_t> m_bytes;
  bool m_bigEndian = false;
};

// The orientation that an APP1 segment's EXIF block states in its first directory; 1 when
// it is no EXIF block or states none.
unsigned ExifOrientation(std::span<const std::uint8_t> segment) {
  static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
  if (segment.size() < sizeof kExif ||
      !std::equal(std::begin(kExif), std::end(kExif), segment.begin()))
    return 1;
  TiffBlock tiff(segment.subspan(sizeof kExif));
  if (!tiff.Has(0, 8)) return 1;
  const std::uint32_t order = tiff.Number(0, 2);
  if (order != 0x4D4D && order != 0x4949) return 1;  // "MM" or "II"
  tiff.SetBigEndian(order == 0x4D4D);
  if (tiff.Number(2, 2) != 42) return 1;
  const std::size_t directory = tiff.Number(4, 4);
  if (!tiff.Has(directory, 2)) return 1;
  const std::uint32_t entries = tiff.Number(directory, 2);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + std::size_t{i} * 12;
    if (!tiff.Has(entry, 12)) return 1;
    if (tiff.Number(entry, 2) == kOrientationTag && tiff.Number(entry + 2, 2) == 3 /* SHORT */)
      return tiff.Number(entry + 8, 2);
  }
  return 1;
}

bool ReadExactly(ReadableFile& file, std::uint8_t* buffer, std::size_t count) {
  const std::optional<std::size_t> got = file.Read(buffer, count);
  return got && *got == count;
}

}  // namespace

std::optional<JpegHeader> ReadJpegHeader(ReadableFile& file) {
  std::uint8_t start[2];
  if (!file.Seek(0) || !ReadExactly(file, start, 2) || start[0] != 0xFF || start[1] != 0xD8)
    return std::nullopt;
  JpegHeader header;
  std::vector<std::uint8_t> segment;
  for (;;) {
    // A marker: 0xFF, any fill bytes 0xFF, then its code.
    std::uint8_t marker[2];
    if (!ReadExactly(file, marker, 2) || marker[0] != 0xFF) return std::nullopt;
    while (marker[1] == 0xFF) {
      if (!ReadExactly(file, &marker[1], 1)) return std::nullopt;
    }
    if (marker[1] == kStartOfScan) return std::nullopt;  // a scan before any frame header
    std::uint8_t length[2];
    if (!ReadExactly(file, length, 2)) return std::nullopt;
    const std::size_t size = std::size_t{length[0]} << 8 | length[1];
    if (size < 2) return std::nullopt;
    segment.resize(size - 2);  // at most 64 KiB
    if (!ReadExactly(file, segment.data(), segment.size())) return std::nullopt;
    if (marker[1] == kApp1 && header.orientation == 1) {
      header.orientation = ExifOrientation(segment);
    } else if (IsFrameHeader(marker[1])) {
      if (segment.size() < 5) return std::nullopt;
      header.height = std::uint32_t{segment[1]} << 8 | segment[2];
      header.width = std::uint32_t{segment[3]} << 8 | segment[4];
      return header;
    }
  }
}

}  // namespace orvalen
