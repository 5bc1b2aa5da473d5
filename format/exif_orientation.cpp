/*
 * Finds the Exif orientation in an APP1 payload and passes a picture's rows on as they show under
 * that orientation. ExifOrientation walks IFD0 through TiffFields, which reads each field in the
 * TIFF data's own byte order and refuses any field that runs past its end. ReadOrientedRows pulls
 * rows from a StoredRows callback, possibly several times, and Shown places each stored pixel.
 */
#include "format/exif_orientation.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orvalen {
namespace {

constexpr std::array<std::uint8_t, 6> kExifHeader = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kIfdEntryBytes = 12;

// Fields of a TIFF structure in its own byte order, each read only inside it.
class TiffFields {
 public:
  TiffFields(std::span<const std::uint8_t> tiff, bool bigEndian)
      : m_tiff(tiff), m_bigEndian(bigEndian) {}

  std::optional<std::uint32_t> U16(std::uint64_t at) const { return Field(at, 2); }
  std::optional<std::uint32_t> U32(std::uint64_t at) const { return Field(at, 4); }

 private:
  std::optional<std::uint32_t> Field(std::uint64_t at, std::size_t bytes) const {
    // The bounds are tested so that no sum can pass the span's end: first `at`, then the bytes
    // left after it. Little-endian bytes 0x12 0x01 are read last byte first, giving 0x0112.
    if (at > m_tiff.size() || bytes > m_tiff.size() - at) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
      const std::uint8_t b = m_tiff[at + (m_bigEndian ? i : bytes - 1 - i)];
      value = (value << 8) | b;
    }
    return value;
  }

  std::span<const std::uint8_t> m_tiff;
  bool m_bigEndian;
};

// Where stored pixel (x, y) of a w x h picture shows.
std::pair<std::uint32_t, std::uint32_t> Shown(Orientation o, std::uint32_t x, std::uint32_t y,
                                              std::uint32_t w, std::uint32_t h) {
  switch (o) {
    case Orientation::Stored: break;
    case Orientation::Mirrored: return {w - 1 - x, y};
    case Orientation::Turned180: return {w - 1 - x, h - 1 - y};
    case Orientation::Flipped: return {x, h - 1 - y};
    case Orientation::Transposed: return {y, x};
    // For example, in a 4 x 3 picture the stored top-left pixel (0, 0) shows at (2, 0), the top
    // right of the 3-wide shown picture.
    case Orientation::Turned90: return {h - 1 - y, x};
    case Orientation::Transverse: return {h - 1 - y, w - 1 - x};
    case Orientation::Turned270: return {y, w - 1 - x};
  }
  return {x, y};
}

}  // namespace

Orientation ExifOrientation(std::span<const std::uint8_t> app1) {
  // The six header bytes plus the eight-byte TIFF header must be present, so that tiff[0], tiff[1]
  // and the IFD0 offset at TIFF byte 4 can be read.
  if (app1.size() < kExifHeader.size() + 8 ||
      !std::equal(kExifHeader.begin(), kExifHeader.end(), app1.begin()))
    return Orientation::Stored;
  const std::span<const std::uint8_t> tiff = app1.subspan(kExifHeader.size());
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  const bool big = tiff[0] == 'M' && tiff[1] == 'M';
  if (!little && !big) return Orientation::Stored;
  const TiffFields fields(tiff, big);
  const std::optional<std::uint32_t> ifd = fields.U32(4);
  const std::optional<std::uint32_t> count = ifd ? fields.U16(*ifd) : std::nullopt;
  if (!count) return Orientation::Stored;
  for (std::uint32_t i = 0; i < *count; ++i) {
    // IFD0's offset counts from the TIFF header. Its two-byte entry count is followed by 12-byte
    // entries: tag, type, value count, then a four-byte value field.
    const std::uint64_t entry = std::uint64_t{*ifd} + 2 + kIfdEntryBytes * i;
    const std::optional<std::uint32_t> tag = fields.U16(entry);
    if (!tag) break;  // the directory runs past the data
    if (*tag != kOrientationTag) continue;
    const std::optional<std::uint32_t> type = fields.U16(entry + 2);
    const std::optional<std::uint32_t> values = fields.U32(entry + 4);
    // A single SHORT fills the first two bytes of the value field in either byte order.
    const std::optional<std::uint32_t> value = fields.U16(entry + 8);
    // A malformed orientation entry ends the search with Stored; no later entry is tried.
    if (type != kShortType || values != 1u || !value || *value < 1 || *value > 8) break;
    return static_cast<Orientation>(*value);
  }
  return Orientation::Stored;
}

std::optional<PictureError> ReadOrientedRows(Orientation o, std::uint32_t w, std::uint32_t h,
                                             const StoredRows& stored, const RowVisitor& visit,
                                             std::stop_token stop, std::uint64_t bandBytes) {
  if (o == Orientation::Stored) return stored(visit);
  if (o == Orientation::Mirrored) {
    // Mirroring keeps each row in place, so one pass that reverses each row's pixels is enough.
    std::vector<std::uint8_t> row(std::size_t{w} * 4);
    return stored([&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
      for (std::uint32_t x = 0; x < w; ++x)
        std::copy_n(rgba.begin() + std::size_t{x} * 4, 4, row.begin() + std::size_t{w - 1 - x} * 4);
      return visit(y, row);
    });
  }
  const std::uint32_t shownWidth = SwapsSides(o) ? h : w;
  const std::uint32_t shownHeight = SwapsSides(o) ? w : h;
  const std::uint64_t rowBytes = std::uint64_t{shownWidth} * 4;
  // Each band costs a full pass over the stored rows. For example, a 4000 x 3000 picture turned 90
  // degrees has 12000-byte shown rows, so a 4 MiB band holds 349 rows and the read takes 12
  // passes.
  const std::uint32_t bandRows =
      static_cast<std::uint32_t>(std::clamp<std::uint64_t>(bandBytes / rowBytes, 1, shownHeight));
  std::vector<std::uint8_t> band(rowBytes * bandRows);
  for (std::uint32_t top = 0; top < shownHeight; top += bandRows) {
    if (stop.stop_requested()) return PictureError::Stopped;
    const std::uint32_t rows = std::min(bandRows, shownHeight - top);
    const std::optional<PictureError> error =
        stored([&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
          for (std::uint32_t x = 0; x < w; ++x) {
            const auto [sx, sy] = Shown(o, x, y, w, h);
            if (sy < top || sy >= top + rows) continue;
            std::copy_n(rgba.begin() + std::size_t{x} * 4, 4,
                        band.begin() + (sy - top) * rowBytes + std::size_t{sx} * 4);
          }
          return true;
        });
    if (error) return error;
    for (std::uint32_t y = 0; y < rows; ++y) {
      // The shown rows go to `visit` only after the whole band is gathered; a false from `visit`
      // ends the read without an error.
      if (!visit(top + y, std::span(band).subspan(y * rowBytes, rowBytes))) return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace orvalen
