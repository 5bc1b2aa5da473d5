#include "convert/color_census.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/byte_order.h"
#include "format/bmp_rows.h"
#include "format/exact_read.h"
#include "format/packed_dib.h"
#include "format/twin_reader.h"
#include "raster/color_key_index.h"
#include "raster/pixel_sample.h"

namespace orvalen {
namespace {

constexpr std::uint64_t kChunkRows = 100;
// Fewer rows when 100 would not fit in this many bytes: a buffer that stays in the cache
// scans faster and costs fewer fresh pages.
constexpr std::uint64_t kChunkBytes = std::uint64_t{256} << 10;
constexpr std::uint32_t kColorBits = 0x00FFFFFFu;  // blue, green, red
constexpr std::uint16_t kFirstFreeEntry = 2;

// Where the pixels of the rows lie, as the census reads them.
struct RowLayout {
  std::uint16_t bits = 0;
  std::size_t width = 0;                // 0 when the header's width is not positive
  std::uint64_t rowSize = 0;            // bytes from one stored row to the next
  std::uint64_t pixelBytes = 0;         // bytes the pixels of one row occupy
  std::span<const std::uint8_t> table;  // the colour-table entries the header block holds
};

RowLayout LayoutOf(std::span<const std::uint8_t> headerBlock) {
  const BitmapInfoHeader h = ReadInfoHeader(headerBlock.data());
  RowLayout l;
  l.bits = h.biBitCount;
  l.width = h.biWidth > 0 ? static_cast<std::size_t>(h.biWidth) : 0;
  const std::uint64_t rows = static_cast<std::uint64_t>(std::abs(std::int64_t{h.biHeight}));
  l.rowSize = rows != 0 ? h.biSizeImage / rows : 0;
  const std::int64_t stride = RowStride(h);
  if (stride > 0 && l.rowSize < static_cast<std::uint64_t>(stride))
    l.rowSize = static_cast<std::uint64_t>(stride);
  l.pixelBytes = IsSurfaceDepth(l.bits) ? PixelBytes(l.bits, l.width) : 0;
  const std::size_t entries =
      std::min<std::size_t>(PaletteEntries(h), (headerBlock.size() - kInfoHeaderSize) / 4);
  l.table = headerBlock.subspan(kInfoHeaderSize, 4 * entries);
  return l;
}

// How many whole rows' pixels lie in the first `bytes` bytes (the last row's padding may
// be missing).
std::uint64_t RowsHeld(std::uint64_t bytes, const RowLayout& l) {
  if (l.rowSize == 0 || l.rowSize < l.pixelBytes || bytes < l.pixelBytes) return 0;
  return (bytes - l.pixelBytes) / l.rowSize + 1;
}

// Start of a stored row: its offset in the buffer, rounded down to a whole 16- or 32-bit
// word for those depths, whose pixels are read as words from the buffer's start.
template <unsigned Bits>
const std::uint8_t* RowStart(const std::uint8_t* rows, std::uint64_t offset) {
  constexpr std::uint64_t kWord = Bits >= 16 && Bits != 24 ? Bits / 8 : 1;
  return rows + offset / kWord * kWord;
}

template <unsigned Bits>
std::uint32_t PixelAt(const RowLayout& l, const std::uint8_t* row, std::size_t x) {
  const std::uint32_t sample = LoadSample<Bits>(row, x);
  if constexpr (Bits <= 8) {
    return 4u * sample < l.table.size() ? LoadU32(&l.table[4u * sample]) : 0;
  } else {
    return sample;
  }
}

// Which colours (blue, green, red) are listed: no more than the table holds, so the set
// is sized by the table rather than a bit for each of the 2^24 colours.
class ListedColors {
 public:
  // Starts with the colours of the table's entries in use.
  ListedColors(std::span<const std::uint32_t> table, std::uint16_t counter) : m_keys(table.size()) {
    for (std::size_t i = 0; i < std::min<std::size_t>(counter, table.size()); ++i)
      Add(table[i] & kColorBits);
  }
  bool Contains(std::uint32_t key) const { return m_keys.Find(key) != ColorKeyIndex::kAbsent; }
  void Add(std::uint32_t key) { m_keys.Insert(key) = 0; }

 private:
  ColorKeyIndex m_keys;
};

// Lists one colour if it is new. False when it is new and the table is full.
bool List(std::uint32_t color, ListedColors& listed, std::span<std::uint32_t> table,
          std::uint16_t& counter) {
  const std::uint32_t key = color & kColorBits;
  if (listed.Contains(key)) return true;
  if (counter >= table.size()) return false;
  listed.Add(key);
  table[counter++] = color;
  return true;
}

// Pixels tested together: when all of them show listed colours, which is nearly always
// once the first rows are scanned, they cost one branch rather than one each.
constexpr std::size_t kBlockPixels = 8;

template <unsigned Bits>
CensusResult ScanRowsOf(const RowLayout& l, const std::uint8_t* rows, std::uint64_t rowCount,
                        std::span<std::uint32_t> table, std::uint16_t& counter,
                        ListedColors& listed) {
  for (std::uint64_t r = 0; r < rowCount; ++r) {
    const std::uint8_t* row = RowStart<Bits>(rows, r * l.rowSize);
    std::size_t x = 0;
    for (; x + kBlockPixels <= l.width; x += kBlockPixels) {
      bool allListed = true;
      for (std::size_t k = 0; k < kBlockPixels; ++k) {
        allListed &= listed.Contains(PixelAt<Bits>(l, row, x + k) & kColorBits);
      }
      if (allListed) continue;
      // Listed in order, so the first appearance of each new colour decides its entry.
      for (std::size_t k = 0; k < kBlockPixels; ++k) {
        if (!List(PixelAt<Bits>(l, row, x + k), listed, table, counter))
          return Unexpected(CensusError::TableFull);
      }
    }
    for (; x < l.width; ++x) {
      if (!List(PixelAt<Bits>(l, row, x), listed, table, counter))
        return Unexpected(CensusError::TableFull);
    }
  }
  return counter;
}

// Scans the first `rowCount` rows of `rows` or as many as it holds, whichever is fewer.
CensusResult ScanListed(const RowLayout& l, std::span<const std::uint8_t> rows,
                        std::uint64_t rowCount, std::span<std::uint32_t> table,
                        std::uint16_t& counter, ListedColors& listed) {
  const std::uint64_t held = std::min(rowCount, RowsHeld(rows.size(), l));
  CensusResult result = counter;
  const bool readable = DispatchDepth(l.bits, [&](auto depth) {
    result = ScanRowsOf<decltype(depth)::value>(l, rows.data(), held, table, counter, listed);
  });
  if (readable) return result;
  // Pixels of any other depth read as black.
  if (rowCount == 0 || l.width == 0) return counter;
  if (!List(0, listed, table, counter)) return Unexpected(CensusError::TableFull);
  return counter;
}

// The limit: the table's size, as far as a 16-bit counter reaches.
std::span<std::uint32_t> Limited(std::span<std::uint32_t> table) {
  return table.first(std::min<std::size_t>(table.size(), UINT16_MAX));
}

// a x b, or the largest value when that does not fit: a row size may come near 2^60.
std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b) {
  return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
}

// The census of a bitmap that the reader reads as its twin: the twin's rows, decoded one
// call at a time in the order its stored rows have, so that the colours come as from the
// plain twin itself.
CensusResult CollectTwin(ReadableFile& file, std::span<std::uint32_t> table, CensusScan scan) {
  Expected<BmpRows, BmpError> rows = BmpRows::Open(file);
  if (!rows) return Unexpected(CensusError::Unreadable);
  std::vector<std::uint8_t> headerBlock(kInfoHeaderSize + rows->TwinTable().size());
  WriteInfoHeader(headerBlock.data(), rows->Format().Twin());
  std::copy(rows->TwinTable().begin(), rows->TwinTable().end(),
            headerBlock.begin() + kInfoHeaderSize);
  const RowLayout whole = LayoutOf(headerBlock);
  std::uint16_t counter = kFirstFreeEntry;
  if (whole.width == 0 || rows->Header().Rows() == 0) return counter;

  table = Limited(table);
  ListedColors listed(table, counter);
  for (;;) {
    const Expected<TwinRows, BmpError> got = rows->Next();
    if (!got) return Unexpected(CensusError::Unreadable);
    if (got->count == 0) return counter;
    // Every pixel from the extent on is 0, so the first of them stands for them all, and
    // rows repeated show no colour that their first has not.
    RowLayout l = whole;
    l.width = std::min<std::size_t>(whole.width, std::size_t{got->extent} + 1);
    l.pixelBytes = PixelBytes(l.bits, l.width);
    if (const CensusResult result = ScanListed(l, got->row, 1, table, counter, listed); !result)
      return result;
    if (scan == CensusScan::UntilFull && counter >= table.size()) return counter;
  }
}

CensusResult Collect(ReadableFile& file, std::span<std::uint32_t> table, CensusScan scan) {
  {
    std::array<std::uint8_t, kBmpHeadersMaxSize> start{};
    const std::optional<std::size_t> got = file.Read(start.data(), start.size());
    if (!got || !file.Seek(0)) return Unexpected(CensusError::Unreadable);
    const Expected<BmpHeader, BmpError> header = ParseBmpHeader(std::span(start.data(), *got));
    if (!header || !IsReadAsStored(*header)) return CollectTwin(file, table, scan);
  }
  // A 40-byte header and plain rows of a depth the engine reads, as the reader checked.
  std::array<std::uint8_t, kFileHeaderSize + kInfoHeaderSize> headers{};
  if (!ReadExactly(file, headers)) return Unexpected(CensusError::Unreadable);
  const BitmapInfoHeader info = ReadInfoHeader(headers.data() + kFileHeaderSize);
  const std::uint64_t headersEnd = headers.size();

  // The header block: the info header and as much colour table as the header announces,
  // which the file must hold.
  const std::uint64_t tableBytes = ColorTableBytes(info);
  if (tableBytes > file.Size() - headersEnd) return Unexpected(CensusError::Unreadable);
  std::vector<std::uint8_t> headerBlock(kInfoHeaderSize + tableBytes);
  WriteInfoHeader(headerBlock.data(), info);
  if (!ReadExactly(file, std::span(headerBlock).subspan(kInfoHeaderSize)))
    return Unexpected(CensusError::Unreadable);

  const RowLayout l = LayoutOf(headerBlock);
  std::uint16_t counter = kFirstFreeEntry;
  const std::uint64_t rowCount = static_cast<std::uint64_t>(std::abs(std::int64_t{info.biHeight}));
  if (l.width == 0 || rowCount == 0) return counter;

  // Rows follow bfOffBits, or the colour table when it is 0. Only what the file holds is
  // read, so no header can make the buffer larger than the file.
  const std::uint32_t offBits = LoadU32(headers.data() + 10);
  const std::uint64_t rowsOffset = offBits != 0 ? offBits : headersEnd + tableBytes;
  const std::uint64_t available = std::min(rowsOffset <= file.Size() ? file.Size() - rowsOffset : 0,
                                           SaturatingProduct(rowCount, l.rowSize));
  const std::uint64_t rowsInFile = std::min(RowsHeld(available, l), rowCount);
  if (rowsInFile == 0) return Unexpected(CensusError::Unreadable);
  if (!file.Seek(rowsOffset)) return Unexpected(CensusError::Unreadable);

  table = Limited(table);
  ListedColors listed(table, counter);
  const std::uint64_t chunkRows =
      std::clamp<std::uint64_t>(kChunkBytes / std::max<std::uint64_t>(l.rowSize, 1), 1, kChunkRows);
  std::vector<std::uint8_t> chunk(std::min(SaturatingProduct(chunkRows, l.rowSize), available));
  for (std::uint64_t first = 0; first < rowsInFile; first += chunkRows) {
    const std::uint64_t rows = std::min(chunkRows, rowsInFile - first);
    const std::uint64_t want =
        std::min(SaturatingProduct(rows, l.rowSize), available - first * l.rowSize);
    const std::optional<std::size_t> got = file.Read(chunk.data(), want);
    if (!got) return Unexpected(CensusError::Unreadable);
    const std::uint64_t held = std::min(rows, RowsHeld(*got, l));
    const CensusResult result =
        ScanListed(l, std::span(chunk.data(), *got), held, table, counter, listed);
    if (!result) return result;
    if (held < rows) return Unexpected(CensusError::Unreadable);
    if (scan == CensusScan::UntilFull && counter >= table.size()) return counter;
  }
  if (rowsInFile < rowCount) return Unexpected(CensusError::Unreadable);
  return counter;
}

}  // namespace

CensusResult CColorCensus::CollectColors(FileSystem& files, const std::string& path,
                                         std::span<std::uint32_t> table, CensusScan scan) {
  const std::unique_ptr<ReadableFile> file = files.OpenRead(path);
  if (!file) return Unexpected(CensusError::CannotOpen);
  return Collect(*file, table, scan);
}

CensusResult CColorCensus::ScanRows(std::span<const std::uint8_t> headerBlock,
                                    std::span<const std::uint8_t> rows, std::uint32_t rowCount,
                                    std::span<std::uint32_t> table, std::uint16_t& counter) {
  if (headerBlock.size() < kInfoHeaderSize) return Unexpected(CensusError::Unreadable);
  table = Limited(table);
  ListedColors listed(table, counter);
  return ScanListed(LayoutOf(headerBlock), rows, rowCount, table, counter, listed);
}

std::uint32_t CColorCensus::PixelColor(std::span<const std::uint8_t> headerBlock, std::uint32_t row,
                                       std::int32_t column, std::span<const std::uint8_t> rows) {
  if (headerBlock.size() < kInfoHeaderSize || column < 0) return 0;
  const RowLayout l = LayoutOf(headerBlock);
  const auto x = static_cast<std::size_t>(column);
  if (x >= l.width || RowsHeld(rows.size(), l) <= row) return 0;
  std::uint32_t color = 0;
  DispatchDepth(l.bits, [&](auto depth) {
    constexpr unsigned kBits = decltype(depth)::value;
    color = PixelAt<kBits>(l, RowStart<kBits>(rows.data(), row * l.rowSize), x);
  });
  return color;
}

}  // namespace orvalen
