// A bitmap in memory as one block: a 40-byte info header, its colour table of RGBQUAD
// entries, then the pixel rows, bottom row first, each padded to 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvalen {

inline constexpr std::uint32_t kInfoHeaderSize = 40;
inline constexpr std::uint32_t kFileHeaderSize = 14;
// The most bytes a DIB block holds: its size is a 32-bit count.
inline constexpr std::uint64_t kMaxDibBytes = 0xFFFFFFFFu;

// The 40-byte BITMAPINFOHEADER, field for field. It is read from and written to byte
// blocks with ReadInfoHeader/WriteInfoHeader (little-endian), never by a cast.
struct BitmapInfoHeader {
  std::uint32_t biSize = 0;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 0;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;

  bool operator==(const BitmapInfoHeader&) const = default;
};

// One colour-table entry, in file order.
struct RgbQuad {
  std::uint8_t rgbBlue = 0;
  std::uint8_t rgbGreen = 0;
  std::uint8_t rgbRed = 0;
  std::uint8_t rgbReserved = 0;

  bool operator==(const RgbQuad&) const = default;
};

BitmapInfoHeader ReadInfoHeader(const std::uint8_t* bytes);  // 40 bytes
void WriteInfoHeader(std::uint8_t* bytes, const BitmapInfoHeader& header);
// A 40-byte header of one plane, BI_RGB, with every other field 0.
BitmapInfoHeader PlainInfoHeader(std::int32_t width, std::int32_t height, std::uint16_t bitCount);

// Number of colour-table entries: biClrUsed when not 0, else 2, 16 or 256 for 1, 4 and
// 8 bits, else 0.
std::uint16_t ColorCount(const BitmapInfoHeader& header);
// 4 x ColorCount, kept in 16 bits as every user of the table size expects.
std::uint16_t ColorTableBytes(const BitmapInfoHeader& header);
// The palette a DIB's pixels index: the entries its ColorTableBytes hold, as far as an
// index of 1, 4 or 8 bits reaches; 0 for other depths. An index past it shows black.
std::size_t PaletteEntries(const BitmapInfoHeader& header);
// Bytes per pixel row: 4 x floor((bits x planes x width + 31) / 32), in 64 bits so that
// no header can overflow it. Negative for a negative width.
std::int64_t RowStride(const BitmapInfoHeader& header);

// The DIB block. Owned by whoever holds it; the bytes are exactly what a DIB holds, and
// always at least the 40-byte header (what the header says of the rest is for its users
// to check).
class PackedDib {
 public:
  // The block as a DIB; null when it is too short to hold the header.
  static std::unique_ptr<PackedDib> FromBytes(std::vector<std::uint8_t> bytes) {
    if (bytes.size() < kInfoHeaderSize) return nullptr;
    return std::unique_ptr<PackedDib>(new PackedDib(std::move(bytes)));
  }

  BitmapInfoHeader Header() const { return ReadInfoHeader(m_bytes.data()); }
  void SetHeader(const BitmapInfoHeader& header) { WriteInfoHeader(m_bytes.data(), header); }

  std::uint8_t* Data() { return m_bytes.data(); }
  const std::uint8_t* Data() const { return m_bytes.data(); }
  std::size_t Size() const { return m_bytes.size(); }
  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

  // The colour table, right after the header.
  const std::uint8_t* ColorTable() const { return m_bytes.data() + kInfoHeaderSize; }
  std::uint8_t* ColorTable() { return m_bytes.data() + kInfoHeaderSize; }
  RgbQuad TableEntry(std::size_t index) const;

 private:
  explicit PackedDib(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

  std::vector<std::uint8_t> m_bytes;
};

// Address of the first pixel row: block + biSize + ColorTableBytes.
std::uint8_t* PixelRows(PackedDib& dib);
const std::uint8_t* PixelRows(const PackedDib& dib);

}  // namespace orvalen
