// Reads a .bmp file into a PackedDib. Every size is computed in 64 bits and checked
// against the file before anything is allocated from it.
#include "format/bitmap_reader.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <optional>

#include "base/byte_order.h"
#include "format/bmp_header.h"
#include "format/color_masks.h"
#include "format/twin_reader.h"
#include "raster/pixel_sample.h"

namespace orvalen {
namespace {

constexpr std::uint16_t kBitmapSignature = 0x4D42;  // "BM"

// What the user is told for each reason the twin path gives.
ReadError ReadErrorOf(BmpError error) {
  switch (error) {
    case BmpError::TruncatedHeaders:
    case BmpError::TruncatedPixels: return ReadError::Read;
    case BmpError::NotBitmap:
    case BmpError::BadDimensions:
    case BmpError::BadColorMasks:
    case BmpError::UnsupportedDepth:
    case BmpError::UnsupportedCompression: return ReadError::NotBitmap;
    case BmpError::UnknownHeaderSize: return ReadError::UnsupportedHeader;
    case BmpError::TooLarge: return ReadError::Allocation;
  }
  return ReadError::NotBitmap;
}

// Which path reads the file: its own plain rows (true), or its twin's (false). Leaves the
// file at its start.
Expected<bool, ReadError> ReadsAsStored(ReadableFile& file) {
  std::array<std::uint8_t, kBmpHeadersMaxSize> start{};
  const std::optional<std::size_t> got = file.Read(start.data(), start.size());
  if (!got || !file.Seek(0)) return Unexpected(ReadError::Read);
  const Expected<BmpHeader, BmpError> header = ParseBmpHeader(std::span(start.data(), *got));
  if (!header) return Unexpected(ReadErrorOf(header.error()));
  return IsReadAsStored(*header);
}

// Runs `asStored` on a file that the plain path reads, else `asTwin`, whose BmpError
// becomes the reader's.
template <class T, class AsStored, class AsTwin>
Expected<T, ReadError> ReadEither(ReadableFile& file, AsStored asStored, AsTwin asTwin) {
  const Expected<bool, ReadError> plain = ReadsAsStored(file);
  if (!plain) return Unexpected(plain.error());
  if (*plain) return asStored();
  Expected<T, BmpError> twin = asTwin();
  if (!twin) return Unexpected(ReadErrorOf(twin.error()));
  return std::move(*twin);
}

bool ReadExactly(ReadableFile& file, void* buffer, std::size_t count) {
  const auto got = file.Read(buffer, count);
  return got && *got == count;
}

// Turns rows stored top row first into rows stored bottom row first.
void ReverseRows(std::uint8_t* rows, std::uint64_t stride, std::uint64_t count) {
  for (std::uint64_t top = 0, bottom = count; top + 1 < bottom; ++top, --bottom) {
    std::swap_ranges(rows + top * stride, rows + (top + 1) * stride, rows + (bottom - 1) * stride);
  }
}

// What the two headers of a file say, checked against the file's size.
struct Layout {
  BitmapInfoHeader header;
  std::uint32_t offBits = 0;
  std::optional<ColorMasks> masks;  // 16- and 32-bit pixels laid out by colour masks
  std::uint64_t tableBytes = 0;
  std::uint64_t rowsStart = 0;
  std::uint64_t stride = 0;
  std::uint64_t rowCount = 0;  // the height's magnitude: top-down rows are stored bottom-up
  std::uint64_t pixelBytes = 0;
};

// Reads the file header and the info header and checks every size they announce, so that
// nothing is allocated for what the file does not hold. Leaves the file after the info
// header.
Expected<Layout, ReadError> ReadLayout(ReadableFile& file) {
  Layout l;
  std::uint8_t fileHeader[kFileHeaderSize];
  if (!ReadExactly(file, fileHeader, sizeof fileHeader)) return Unexpected(ReadError::Read);
  if (LoadU16(fileHeader) != kBitmapSignature || LoadU16(fileHeader + 6) != 0 ||
      LoadU16(fileHeader + 8) != 0) {
    return Unexpected(ReadError::NotBitmap);
  }
  l.offBits = LoadU32(fileHeader + 10);

  std::uint8_t infoBytes[kInfoHeaderSize];
  if (!ReadExactly(file, infoBytes, sizeof infoBytes)) return Unexpected(ReadError::Read);
  l.header = ReadInfoHeader(infoBytes);
  if (l.header.biSize != kInfoHeaderSize) return Unexpected(ReadError::UnsupportedHeader);
  std::uint64_t headersEnd = kFileHeaderSize + kInfoHeaderSize;
  if (HasColorMasks(l.header)) {  // the masks lie between the info header and the table
    std::uint8_t maskBytes[kColorMasksSize];
    if (!ReadExactly(file, maskBytes, sizeof maskBytes)) return Unexpected(ReadError::Read);
    l.masks = ReadColorMasks(maskBytes, l.header.biBitCount);
    if (!l.masks) return Unexpected(ReadError::NotBitmap);
    headersEnd += kColorMasksSize;
  }

  l.tableBytes = ColorTableBytes(l.header);
  const std::int64_t stride = RowStride(l.header);
  l.rowCount = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(l.header.biHeight)));
  constexpr std::uint64_t kMaxBlock = std::numeric_limits<std::uint32_t>::max();
  if (stride < 0 || static_cast<std::uint64_t>(stride) > kMaxBlock ||
      l.rowCount > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return Unexpected(ReadError::Allocation);
  }
  l.stride = static_cast<std::uint64_t>(stride);
  l.pixelBytes = l.stride * l.rowCount;  // < 2^63
  if (kInfoHeaderSize + l.tableBytes + l.pixelBytes > kMaxBlock)
    return Unexpected(ReadError::Allocation);

  // Refuse a header that announces more than the file holds before allocating for it.
  l.rowsStart = l.offBits != 0 ? l.offBits : headersEnd + l.tableBytes;
  const std::uint64_t fileSize = file.Size();
  if (headersEnd + l.tableBytes > fileSize || l.pixelBytes > fileSize ||
      l.rowsStart > fileSize - l.pixelBytes) {
    return Unexpected(ReadError::Read);
  }
  return l;
}

// Appends `count` bytes of the file to `block`, which has room reserved for them, through
// a small buffer: the block's memory is written once, by the copy, and never zeroed first,
// which for a large bitmap costs as much as reading it.
bool AppendExactly(ReadableFile& file, std::vector<std::uint8_t>& block, std::uint64_t count) {
  constexpr std::uint64_t kChunk = std::uint64_t{256} << 10;
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min(count, kChunk)));
  while (count != 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, chunk.size()));
    if (!ReadExactly(file, chunk.data(), n)) return false;
    block.insert(block.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    count -= n;
  }
  return true;
}

// What the conversion can turn into an icon: plain rows (or rows laid out by usable colour
// masks) of one plane at a depth the raster surfaces hold, with at least one pixel.
// Anything else would become a wrong or empty picture reported as success.
bool IsConvertible(const Layout& l) {
  const std::uint16_t depths[] = {1, 4, 8, 16, 24, 32};
  return (l.header.biCompression == 0 || l.masks) && l.header.biPlanes == 1 &&
         std::find(std::begin(depths), std::end(depths), l.header.biBitCount) != std::end(depths) &&
         l.header.biWidth != 0 && l.rowCount != 0;
}

// The header as the DIB read from the file holds it: a top-down bitmap's rows are stored
// bottom-up, so its height is made positive, and pixels laid out by masks are stored plain.
BitmapInfoHeader StoredHeader(const Layout& l) {
  BitmapInfoHeader header = l.header;
  header.biHeight = static_cast<std::int32_t>(l.rowCount);
  if (l.masks) header.biCompression = 0;
  return header;
}

Expected<std::unique_ptr<PackedDib>, ReadError> ReadBitmap(ReadableFile& file) {
  const Expected<Layout, ReadError> layout = ReadLayout(file);
  if (!layout) return Unexpected(layout.error());
  const Layout& l = *layout;

  std::vector<std::uint8_t> block;
  block.reserve(static_cast<std::size_t>(kInfoHeaderSize + l.tableBytes + l.pixelBytes));
  block.resize(kInfoHeaderSize);
  WriteInfoHeader(block.data(), l.header);
  if (!AppendExactly(file, block, l.tableBytes)) return Unexpected(ReadError::Read);
  if (l.offBits != 0 && !file.Seek(l.offBits)) return Unexpected(ReadError::Read);
  if (!AppendExactly(file, block, l.pixelBytes)) return Unexpected(ReadError::Read);
  // Checked once the file has been read in full, so that a compressed file whose data is
  // shorter than the rows it announces is still a read error.
  if (!IsConvertible(l)) return Unexpected(ReadError::NotBitmap);
  std::uint8_t* rows = block.data() + kInfoHeaderSize + l.tableBytes;
  if (l.header.biHeight < 0) ReverseRows(rows, l.stride, l.rowCount);
  if (l.masks)
    MakeRowsPlain(rows, l.rowCount, l.stride, l.header.biWidth, l.header.biBitCount, *l.masks);
  WriteInfoHeader(block.data(), StoredHeader(l));
  return PackedDib::FromBytes(std::move(block));
}

// The reader's checks without the pixel rows: the sizes against the file, then the format.
Expected<BitmapInfoHeader, ReadError> CheckBitmap(ReadableFile& file) {
  const Expected<Layout, ReadError> layout = ReadLayout(file);
  if (!layout) return Unexpected(layout.error());
  if (!IsConvertible(*layout)) return Unexpected(ReadError::NotBitmap);
  return StoredHeader(*layout);
}

// The selected pixels of a bitmap the reader accepts, as a DIB of their own; the rows that
// are not selected are skipped, not read.
Expected<std::unique_ptr<PackedDib>, ReadError> ReadPixels(ReadableFile& file,
                                                           const PixelSelector& select) {
  const Expected<Layout, ReadError> layout = ReadLayout(file);
  if (!layout) return Unexpected(layout.error());
  const Layout& l = *layout;
  if (!IsConvertible(l)) return Unexpected(ReadError::NotBitmap);
  const BitmapInfoHeader stored = StoredHeader(l);
  const PixelSelection picked = select(stored.biWidth, stored.biHeight);
  if (!IsInside(picked, stored.biWidth, stored.biHeight))
    return Unexpected(ReadError::Read);  // nothing to read a pixel outside the picture from
  constexpr std::size_t kMaxSide = std::numeric_limits<std::int32_t>::max();
  if (picked.rows.size() > kMaxSide || picked.columns.size() > kMaxSide)
    return Unexpected(ReadError::Allocation);

  BitmapInfoHeader part = stored;
  part.biWidth = static_cast<std::int32_t>(picked.columns.size());
  part.biHeight = static_cast<std::int32_t>(picked.rows.size());
  const std::uint64_t partStride = static_cast<std::uint64_t>(RowStride(part));
  const std::uint64_t blockSize =
      kInfoHeaderSize + l.tableBytes + partStride * picked.rows.size();  // < 2^63
  if (blockSize > std::numeric_limits<std::uint32_t>::max())
    return Unexpected(ReadError::Allocation);
  std::vector<std::uint8_t> block;
  block.reserve(static_cast<std::size_t>(blockSize));
  block.resize(kInfoHeaderSize);
  WriteInfoHeader(block.data(), part);
  if (!AppendExactly(file, block, l.tableBytes)) return Unexpected(ReadError::Read);
  block.resize(static_cast<std::size_t>(blockSize), 0);
  if (picked.columns.empty()) {
    return PackedDib::FromBytes(std::move(block));
  }

  std::vector<std::uint8_t> row(static_cast<std::size_t>(l.stride));
  for (std::size_t y = 0; y < picked.rows.size(); ++y) {
    const auto r = static_cast<std::uint64_t>(picked.rows[y]);
    const std::uint64_t storedIndex = l.header.biHeight < 0 ? r : l.rowCount - 1 - r;
    if (!file.Seek(l.rowsStart + storedIndex * l.stride) ||
        !ReadExactly(file, row.data(), row.size())) {
      return Unexpected(ReadError::Read);
    }
    std::uint8_t* out =
        block.data() + kInfoHeaderSize + l.tableBytes + partStride * (picked.rows.size() - 1 - y);
    DispatchDepth(l.header.biBitCount, [&](auto depth) {
      constexpr unsigned kBits = decltype(depth)::value;
      for (std::size_t x = 0; x < picked.columns.size(); ++x) {
        CopyStoredPixel<kBits>(row.data(), static_cast<std::size_t>(picked.columns[x]), out, x);
      }
    });
    if (l.masks)
      MakeRowsPlain(out, 1, partStride, picked.columns.size(), l.header.biBitCount, *l.masks);
  }
  return PackedDib::FromBytes(std::move(block));
}

// Opens the file at `path` and runs `read` on it.
template <class T, class Read>
Expected<T, ReadError> ReadFileAt(FileSystem& files, const std::string& path, Read read) {
  const std::unique_ptr<ReadableFile> file = files.OpenRead(path);
  if (!file) return Unexpected(ReadError::Open);
  return read(*file);
}

}  // namespace

bool IsInside(const PixelSelection& picked, std::int32_t width, std::int32_t height) {
  const auto inside = [](std::int32_t length) {
    return [length](std::int32_t position) { return position >= 0 && position < length; };
  };
  return std::all_of(picked.rows.begin(), picked.rows.end(), inside(height)) &&
         std::all_of(picked.columns.begin(), picked.columns.end(), inside(width));
}

Expected<std::unique_ptr<PackedDib>, ReadError> ReadBitmapFile(FileSystem& files,
                                                               const std::string& path) {
  using Dib = std::unique_ptr<PackedDib>;
  return ReadFileAt<Dib>(files, path, [](ReadableFile& file) {
    return ReadEither<Dib>(
        file, [&] { return ReadBitmap(file); }, [&] { return ReadTwin(file); });
  });
}

Expected<std::unique_ptr<PackedDib>, ReadError> ReadBitmapPixels(FileSystem& files,
                                                                 const std::string& path,
                                                                 const PixelSelector& select) {
  using Dib = std::unique_ptr<PackedDib>;
  return ReadFileAt<Dib>(files, path, [&](ReadableFile& file) {
    return ReadEither<Dib>(
        file, [&] { return ReadPixels(file, select); },
        [&] { return ReadTwinPixels(file, select); });
  });
}

Expected<BitmapInfoHeader, ReadError> CheckBitmapHeaders(FileSystem& files,
                                                         const std::string& path) {
  return ReadFileAt<BitmapInfoHeader>(files, path, [](ReadableFile& file) {
    return ReadEither<BitmapInfoHeader>(
        file, [&] { return CheckBitmap(file); }, [&] { return CheckTwin(file); });
  });
}

}  // namespace orvalen
