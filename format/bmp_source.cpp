// The bitmap picture source. Its headers are parsed and checked once, at opening, by the
// bitmap reader's own rules, so that it refuses what the reader refuses and in the same
// words. Its rows are then read as often as asked: every bitmap whose pixels are stored
// in rows (plain, colour masks, 2- and 64-bit pixels, every header version) in bands of
// rows straight from the file, the top band first; run-length data, whose top row comes
// last in the file, decoded whole at its own depth.
#include "format/bmp_source.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "format/bitmap_reader.h"
#include "format/bmp_rows.h"
#include "format/exact_read.h"
#include "format/rgba_row.h"
#include "format/stored_layout.h"
#include "format/twin_reader.h"

namespace orvalen {
namespace {

// A band of stored rows holds at most this many bytes (or the budget's, when less): large
// enough for the file to be read in long stretches, small beside what a conversion holds.
constexpr std::uint64_t kBandBytes = std::uint64_t{4} << 20;

PictureError PictureErrorOf(ReadError error) {
  switch (error) {
    case ReadError::Open: return PictureError::Open;
    case ReadError::Read: return PictureError::Read;
    case ReadError::NotBitmap: return PictureError::NotBitmap;
    case ReadError::Allocation: return PictureError::TooLarge;
    case ReadError::UnsupportedHeader: return PictureError::Os2Bitmap;
  }
  return PictureError::NotBitmap;
}

PictureError PictureErrorOf(BmpError error) { return PictureErrorOf(ReadErrorOf(error)); }

// How a bitmap's stored rows are read as the rows of a plain bitmap: where they lie in the
// file, whether each is converted into its twin row first, and the plain rows' depth and
// palette (RGBQUAD entries, as far as an index reaches).
struct PlainRows {
  std::uint64_t start = 0;  // the first stored row
  std::uint64_t stride = 0;
  std::uint32_t count = 0;
  bool topDown = false;
  bool throughTwin = false;
  std::uint16_t bitCount = 0;
  std::vector<std::uint8_t> palette;
};

// A bitmap read as stored: the file's own table and rows, as the reader lays them out.
Expected<PlainRows, PictureError> AsStored(ReadableFile& file, const BmpPixelFormat& format) {
  const Expected<StoredLayout, ReadError> layout = StoredLayoutOf(format, file.Size());
  if (!layout) return Unexpected(PictureErrorOf(layout.error()));
  PlainRows rows;
  rows.start = layout->rowsStart;
  rows.stride = layout->stride;
  rows.count = static_cast<std::uint32_t>(layout->rowCount);
  rows.topDown = layout->topDown;
  rows.bitCount = layout->header.biBitCount;
  rows.palette.resize(4 * PaletteEntries(layout->header));
  if (!rows.palette.empty() &&
      (!file.Seek(layout->tableOffset) || !ReadExactly(file, rows.palette))) {
    return Unexpected(PictureError::Read);
  }
  return rows;
}

// Any other bitmap: its stored rows converted into twin rows, with the twin's table.
Expected<PlainRows, PictureError> ThroughTwin(ReadableFile& file, const BmpPixelFormat& format) {
  Expected<std::vector<std::uint8_t>, BmpError> table = ReadTwinTable(file, format);
  if (!table) return Unexpected(PictureErrorOf(table.error()));
  PlainRows rows;
  rows.start = format.Header().pixelOffset;
  rows.stride = format.StoredStride();  // 0 for run-length data, which is not read in rows
  rows.count = format.Header().Rows();
  rows.topDown = format.Header().TopDown();
  rows.throughTwin = true;
  rows.bitCount = format.Twin().biBitCount;
  rows.palette = std::move(*table);
  return rows;
}

// Receives each stored row, with its picture row counted from the top; false ends the walk.
using StoredRowVisitor = std::function<bool(std::uint32_t y, std::span<const std::uint8_t> stored)>;

class BitmapPicture final : public PictureSource {
 public:
  BitmapPicture(std::unique_ptr<ReadableFile> file, const PictureBudget& budget,
                const BmpPixelFormat& format, PlainRows rows)
      : m_file(std::move(file)), m_budget(budget), m_format(format), m_rows(std::move(rows)) {
    m_facts.format = PictureFormat::Bitmap;
    m_facts.width = static_cast<std::uint32_t>(format.Header().width);
    m_facts.height = format.Header().Rows();
    m_facts.bitCount = format.Header().bitCount;
    m_facts.mayHaveAlpha = m_rows.bitCount == 32;
  }

  const PictureFacts& Facts() const override { return m_facts; }

  std::optional<PictureError> ReadRows(const RowVisitor& visit, std::stop_token stop) override {
    if (std::uint64_t{m_facts.width} * m_facts.height > m_budget.pixelsWorked)
      return PictureError::TooLarge;
    if (m_format.IsRunLength()) return ReadRunLength(visit, stop);
    return ReadBands(visit, stop);
  }

 private:
  std::uint64_t RgbaRowBytes() const { return std::uint64_t{4} * m_facts.width; }

  // Bytes held beside a band: the twin row and the RGBA row.
  std::uint64_t RowBuffersBytes() const {
    return (m_rows.throughTwin ? m_format.TwinStride() : 0) + RgbaRowBytes();
  }

  // The plain row of a stored row: itself, or its twin row made in `twinRow`.
  std::span<const std::uint8_t> PlainRow(std::span<const std::uint8_t> stored,
                                         std::vector<std::uint8_t>& twinRow) const {
    if (!m_rows.throughTwin) return stored;
    m_format.ConvertRow(stored, twinRow);
    return twinRow;
  }

  std::optional<PictureError> ReadBands(const RowVisitor& visit, std::stop_token stop) {
    if (m_rows.stride + RowBuffersBytes() > m_budget.bytesHeld) return PictureError::TooLarge;
    const Expected<bool, PictureError> keepAlpha = KeepsAlpha(stop);
    if (!keepAlpha) return keepAlpha.error();
    std::vector<std::uint8_t> twinRow(
        static_cast<std::size_t>(m_rows.throughTwin ? m_format.TwinStride() : 0));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(RgbaRowBytes()));
    return WalkStoredRows(
        [&](std::uint32_t y, std::span<const std::uint8_t> stored) {
          PlainRowToRgba(m_rows.bitCount, PlainRow(stored, twinRow).data(), m_facts.width,
                         m_rows.palette, *keepAlpha, rgba);
          return visit(y, rgba);
        },
        stop);
  }

  // Whether a 32-bit picture's fourth bytes are its alpha: unless they are 0 in every
  // pixel. Read until the first that is not, and then known for every later read.
  Expected<bool, PictureError> KeepsAlpha(std::stop_token stop) {
    if (m_rows.bitCount != 32) return false;
    if (m_keepAlpha) return *m_keepAlpha;
    std::vector<std::uint8_t> twinRow(
        static_cast<std::size_t>(m_rows.throughTwin ? m_format.TwinStride() : 0));
    bool found = false;
    const std::optional<PictureError> error = WalkStoredRows(
        [&](std::uint32_t, std::span<const std::uint8_t> stored) {
          found = RowCarriesAlpha(PlainRow(stored, twinRow).data(), m_facts.width);
          return !found;
        },
        stop);
    if (error) return Unexpected(*error);
    m_keepAlpha = found;
    return found;
  }

  // Reads the stored rows in bands, the top band first: one seek and one read per band,
  // whichever way the file stores them, then its rows top first. A stop is looked for
  // before each band and each row.
  std::optional<PictureError> WalkStoredRows(const StoredRowVisitor& visit, std::stop_token stop) {
    const std::uint64_t stride = m_rows.stride;
    const std::uint64_t bandBytes = std::min(m_budget.bytesHeld, kBandBytes);
    const std::uint64_t room = bandBytes > RowBuffersBytes() ? bandBytes - RowBuffersBytes() : 0;
    const auto bandRows =
        static_cast<std::uint32_t>(std::clamp<std::uint64_t>(room / stride, 1, m_rows.count));
    std::vector<std::uint8_t> band(static_cast<std::size_t>(bandRows * stride));
    for (std::uint32_t first = 0; first < m_rows.count; first += bandRows) {
      if (stop.stop_requested()) return PictureError::Stopped;
      const std::uint32_t rows = std::min(bandRows, m_rows.count - first);
      const std::uint64_t firstStored = m_rows.topDown ? first : m_rows.count - first - rows;
      const std::span<std::uint8_t> bytes(band.data(), static_cast<std::size_t>(rows * stride));
      if (!m_file->Seek(m_rows.start + firstStored * stride) || !ReadExactly(*m_file, bytes))
        return PictureError::Read;
      for (std::uint32_t i = 0; i < rows; ++i) {
        if (stop.stop_requested()) return PictureError::Stopped;
        const std::uint32_t inBand = m_rows.topDown ? i : rows - 1 - i;
        if (!visit(first + i, bytes.subspan(inBand * stride, stride))) return std::nullopt;
      }
    }
    return std::nullopt;
  }

  // Run-length data is stored bottom row first and its rows only follow from decoding all
  // that comes before them: it is decoded whole into its twin, within the budget.
  std::optional<PictureError> ReadRunLength(const RowVisitor& visit, std::stop_token stop) {
    const std::uint64_t whole =
        kInfoHeaderSize + m_rows.palette.size() + m_format.TwinStride() * m_rows.count;  // < 2^55
    if (whole + RgbaRowBytes() > m_budget.bytesHeld) return PictureError::TooLarge;
    if (stop.stop_requested()) return PictureError::Stopped;
    const Expected<std::unique_ptr<PackedDib>, BmpError> twin = ReadTwin(*m_file);
    if (!twin) return PictureErrorOf(twin.error());
    const PackedDib& dib = **twin;
    const std::span<const std::uint8_t> palette(dib.ColorTable(), 4 * PaletteEntries(dib.Header()));
    const std::uint8_t* bottomRow = PixelRows(dib);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(RgbaRowBytes()));
    for (std::uint32_t y = 0; y < m_rows.count; ++y) {
      if (stop.stop_requested()) return PictureError::Stopped;
      const std::uint8_t* row = bottomRow + (m_rows.count - 1 - y) * m_format.TwinStride();
      // A run-length twin has indices or 24-bit colours: no fourth byte.
      PlainRowToRgba(m_rows.bitCount, row, m_facts.width, palette, false, rgba);
      if (!visit(y, rgba)) return std::nullopt;
    }
    return std::nullopt;
  }

  std::unique_ptr<ReadableFile> m_file;
  PictureBudget m_budget;
  BmpPixelFormat m_format;
  PlainRows m_rows;
  PictureFacts m_facts;
  std::optional<bool> m_keepAlpha;
};

}  // namespace

Expected<std::unique_ptr<PictureSource>, PictureError> OpenBitmapPicture(
    std::unique_ptr<ReadableFile> file, const PictureBudget& budget) {
  if (!file->Seek(0)) return Unexpected(PictureError::Read);
  const Expected<BmpPixelFormat, ReadError> format = ReadBitmapFormat(*file);
  if (!format) return Unexpected(PictureErrorOf(format.error()));
  Expected<PlainRows, PictureError> rows =
      format->IsReadAsStored() ? AsStored(*file, *format) : ThroughTwin(*file, *format);
  if (!rows) return Unexpected(rows.error());
  return std::unique_ptr<PictureSource>(
      std::make_unique<BitmapPicture>(std::move(file), budget, *format, std::move(*rows)));
}

}  // namespace orvalen
