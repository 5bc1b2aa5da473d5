// Reads a .bmp file into a PackedDib. Every bitmap is parsed and checked once, by the
// header parser and BmpPixelFormat::Of; one that is its own plain twin is then read as the
// file stores it, every other one through its twin. Every size is computed in 64 bits and
// checked against the file before anything is allocated from it.
#include "format/bitmap_reader.h"

#include <algorithm>
#include <array>
#include <limits>

#include "format/bmp_header.h"
#include "format/bmp_pixel_format.h"
#include "format/exact_read.h"
#include "format/stored_layout.h"
#include "format/twin_reader.h"
#include "raster/pixel_sample.h"

namespace orvalen {
namespace {

// Runs `asStored` with the format of a bitmap that is read as stored, else `asTwin`, whose
// BmpError becomes the reader's.
template <class T, class AsStored, class AsTwin>
Expected<T, ReadError> ReadEither(ReadableFile& file, AsStored asStored, AsTwin asTwin) {
  const Expected<BmpPixelFormat, ReadError> format = ReadBitmapFormat(file);
  if (!format) return Unexpected(format.error());
  if (format->IsReadAsStored()) return asStored(*format);
  Expected<T, BmpError> twin = asTwin();
  if (!twin) return Unexpected(ReadErrorOf(twin.error()));
  return std::move(*twin);
}

// Turns rows stored top row first into rows stored bottom row first.
void ReverseRows(std::uint8_t* rows, std::uint64_t stride, std::uint64_t count) {
  for (std::uint64_t top = 0, bottom = count; top + 1 < bottom; ++top, --bottom) {
    std::swap_ranges(rows + top * stride, rows + (top + 1) * stride, rows + (bottom - 1) * stride);
  }
}

// Appends `count` bytes of the file to `block`, which has room reserved for them, through
// a small buffer: the block's memory is written once, by the copy, and never zeroed first,
// which for a large bitmap costs as much as reading it.
bool AppendExactly(ReadableFile& file, std::vector<std::uint8_t>& block, std::uint64_t count) {
  constexpr std::uint64_t kChunk = std::uint64_t{256} << 10;
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min(count, kChunk)));
  while (count != 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, chunk.size()));
    if (!ReadExactly(file, std::span(chunk.data(), n))) return false;
    block.insert(block.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    count -= n;
  }
  return true;
}

// The header as the DIB read from the file holds it: a top-down bitmap's rows are stored
// bottom-up, so its height is made positive.
BitmapInfoHeader BottomUpHeader(const StoredLayout& l) {
  BitmapInfoHeader header = l.header;
  header.biHeight = static_cast<std::int32_t>(l.rowCount);
  return header;
}

// A DIB of `header` whose table is the file's; its rows are still to come.
Expected<std::vector<std::uint8_t>, ReadError> StartBlock(ReadableFile& file, const StoredLayout& l,
                                                          const BitmapInfoHeader& header,
                                                          std::uint64_t size) {
  std::vector<std::uint8_t> block;
  block.reserve(static_cast<std::size_t>(size));
  block.resize(kInfoHeaderSize);
  WriteInfoHeader(block.data(), header);
  if (!file.Seek(l.tableOffset) || !AppendExactly(file, block, l.tableBytes))
    return Unexpected(ReadError::Read);
  return block;
}

Expected<std::unique_ptr<PackedDib>, ReadError> ReadBitmap(ReadableFile& file,
                                                           const BmpPixelFormat& format) {
  const Expected<StoredLayout, ReadError> layout = StoredLayoutOf(format, file.Size());
  if (!layout) return Unexpected(layout.error());
  const StoredLayout& l = *layout;
  Expected<std::vector<std::uint8_t>, ReadError> block =
      StartBlock(file, l, BottomUpHeader(l), kInfoHeaderSize + l.tableBytes + l.pixelBytes);
  if (!block) return Unexpected(block.error());
  if (!file.Seek(l.rowsStart) || !AppendExactly(file, *block, l.pixelBytes))
    return Unexpected(ReadError::Read);
  if (l.topDown) ReverseRows(block->data() + kInfoHeaderSize + l.tableBytes, l.stride, l.rowCount);
  return PackedDib::FromBytes(std::move(*block));
}

// The reader's checks without the pixel rows.
Expected<BitmapInfoHeader, ReadError> CheckBitmap(ReadableFile& file,
                                                  const BmpPixelFormat& format) {
  const Expected<StoredLayout, ReadError> layout = StoredLayoutOf(format, file.Size());
  if (!layout) return Unexpected(layout.error());
  return BottomUpHeader(*layout);
}

// The selected pixels of a bitmap read as stored, as a DIB of their own; the rows that are
// not selected are skipped, not read.
Expected<std::unique_ptr<PackedDib>, ReadError> ReadPixels(ReadableFile& file,
                                                           const BmpPixelFormat& format,
                                                           const PixelSelector& select) {
  const Expected<StoredLayout, ReadError> layout = StoredLayoutOf(format, file.Size());
  if (!layout) return Unexpected(layout.error());
  const StoredLayout& l = *layout;
  const BitmapInfoHeader whole = BottomUpHeader(l);
  const PixelSelection picked = select(whole.biWidth, whole.biHeight);
  const Expected<BitmapInfoHeader, BmpError> part = PartHeader(whole, picked);
  if (!part) return Unexpected(ReadErrorOf(part.error()));
  const std::uint64_t partStride = static_cast<std::uint64_t>(RowStride(*part));
  const std::uint64_t blockSize =
      kInfoHeaderSize + l.tableBytes + partStride * picked.rows.size();  // < 2^63
  if (blockSize > kMaxDibBytes) return Unexpected(ReadError::Allocation);
  Expected<std::vector<std::uint8_t>, ReadError> block = StartBlock(file, l, *part, blockSize);
  if (!block) return Unexpected(block.error());
  block->resize(static_cast<std::size_t>(blockSize), 0);
  if (picked.columns.empty()) return PackedDib::FromBytes(std::move(*block));

  std::vector<std::uint8_t> row(static_cast<std::size_t>(l.stride));
  std::uint8_t* partRows = block->data() + kInfoHeaderSize + l.tableBytes;
  for (std::size_t y = 0; y < picked.rows.size(); ++y) {
    const auto r = static_cast<std::uint64_t>(picked.rows[y]);
    const std::uint64_t storedIndex = l.topDown ? r : l.rowCount - 1 - r;
    if (!file.Seek(l.rowsStart + storedIndex * l.stride) || !ReadExactly(file, row)) {
      return Unexpected(ReadError::Read);
    }
    std::uint8_t* out = partRows + partStride * (picked.rows.size() - 1 - y);
    DispatchDepth(l.header.biBitCount, [&](auto depth) {
      constexpr unsigned kBits = decltype(depth)::value;
      for (std::size_t x = 0; x < picked.columns.size(); ++x) {
        CopyStoredPixel<kBits>(row.data(), static_cast<std::size_t>(picked.columns[x]), out, x);
      }
    });
  }
  return PackedDib::FromBytes(std::move(*block));
}

// Opens the file at `path` and runs `read` on it.
template <class T, class Read>
Expected<T, ReadError> ReadFileAt(FileSystem& files, const std::string& path, Read read) {
  const std::unique_ptr<ReadableFile> file = files.OpenRead(path);
  if (!file) return Unexpected(ReadError::Open);
  return read(*file);
}

}  // namespace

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

Expected<BmpPixelFormat, ReadError> ReadBitmapFormat(ReadableFile& file) {
  std::array<std::uint8_t, kBmpHeadersMaxSize> start{};
  const std::optional<std::size_t> got = file.Read(start.data(), start.size());
  if (!got) return Unexpected(ReadError::Read);
  const Expected<BmpHeader, BmpError> header = ParseBmpHeader(std::span(start.data(), *got));
  if (!header) return Unexpected(ReadErrorOf(header.error()));
  Expected<BmpPixelFormat, BmpError> format = BmpPixelFormat::Of(*header);
  if (!format) return Unexpected(ReadErrorOf(format.error()));
  return std::move(*format);
}

bool IsInside(const PixelSelection& picked, std::int32_t width, std::int32_t height) {
  const auto inside = [](std::int32_t length) {
    return [length](std::int32_t position) { return position >= 0 && position < length; };
  };
  return std::all_of(picked.rows.begin(), picked.rows.end(), inside(height)) &&
         std::all_of(picked.columns.begin(), picked.columns.end(), inside(width));
}

Expected<BitmapInfoHeader, BmpError> PartHeader(const BitmapInfoHeader& whole,
                                                const PixelSelection& picked) {
  if (!IsInside(picked, whole.biWidth, whole.biHeight))
    return Unexpected(BmpError::TruncatedPixels);  // nothing to read a pixel outside it from
  constexpr std::size_t kMaxSide = std::numeric_limits<std::int32_t>::max();
  if (picked.rows.size() > kMaxSide || picked.columns.size() > kMaxSide)
    return Unexpected(BmpError::TooLarge);
  BitmapInfoHeader part = whole;
  part.biWidth = static_cast<std::int32_t>(picked.columns.size());
  part.biHeight = static_cast<std::int32_t>(picked.rows.size());
  return part;
}

Expected<std::unique_ptr<PackedDib>, ReadError> ReadBitmapFile(FileSystem& files,
                                                               const std::string& path) {
  using Dib = std::unique_ptr<PackedDib>;
  return ReadFileAt<Dib>(files, path, [](ReadableFile& file) {
    return ReadEither<Dib>(
        file, [&](const BmpPixelFormat& format) { return ReadBitmap(file, format); },
        [&] { return ReadTwin(file); });
  });
}

Expected<std::unique_ptr<PackedDib>, ReadError> ReadBitmapPixels(FileSystem& files,
                                                                 const std::string& path,
                                                                 const PixelSelector& select) {
  using Dib = std::unique_ptr<PackedDib>;
  return ReadFileAt<Dib>(files, path, [&](ReadableFile& file) {
    return ReadEither<Dib>(
        file, [&](const BmpPixelFormat& format) { return ReadPixels(file, format, select); },
        [&] { return ReadTwinPixels(file, select); });
  });
}

Expected<BitmapInfoHeader, ReadError> CheckBitmapHeaders(FileSystem& files,
                                                         const std::string& path) {
  return ReadFileAt<BitmapInfoHeader>(files, path, [](ReadableFile& file) {
    return ReadEither<BitmapInfoHeader>(
        file, [&](const BmpPixelFormat& format) { return CheckBitmap(file, format); },
        [&] { return CheckTwin(file); });
  });
}

}  // namespace orvalen
