// Reads a .bmp file into a PackedDib. Every size is computed in 64 bits and checked
// against the file before anything is allocated from it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/byte_order.h"
#include "engine/icon_builder.h"
#include "engine/texts.h"

namespace orvalen {
namespace {

constexpr std::uint16_t kBitmapSignature = 0x4D42;  // "BM"

// Why a read failed; mapped to the user's text in one place.
enum class ReadError { None, Open, Read, NotBitmap, Allocation, UnsupportedHeader };

const char* TextOf(ReadError error) {
  switch (error) {
    case ReadError::Open: return texts::kOpenFileError;
    case ReadError::Read: return texts::kReadFileError;
    case ReadError::NotBitmap: return texts::kNotABitmap;
    case ReadError::Allocation: return texts::kDibAllocationFailed;
    case ReadError::UnsupportedHeader: return texts::kOs2NotSupported;
    case ReadError::None: break;
  }
  return "";
}

bool ReadExactly(ReadableFile& file, void* buffer, std::size_t count) {
  const auto got = file.Read(buffer, count);
  return got && *got == count;
}

// What the conversion can turn into an icon: uncompressed rows of one plane at a depth the
// raster surfaces hold. Anything else would become a wrong picture reported as success.
bool IsConvertible(const BitmapInfoHeader& header) {
  const std::uint16_t depths[] = {1, 4, 8, 16, 24, 32};
  return header.biCompression == 0 && header.biPlanes == 1 &&
         std::find(std::begin(depths), std::end(depths), header.biBitCount) != std::end(depths);
}

// Turns rows stored top row first into rows stored bottom row first.
void ReverseRows(std::uint8_t* rows, std::uint64_t stride, std::uint64_t count) {
  for (std::uint64_t top = 0, bottom = count; top + 1 < bottom; ++top, --bottom) {
    std::swap_ranges(rows + top * stride, rows + (top + 1) * stride, rows + (bottom - 1) * stride);
  }
}

ReadError ReadBitmap(ReadableFile& file, std::unique_ptr<PackedDib>& result) {
  std::uint8_t fileHeader[kFileHeaderSize];
  if (!ReadExactly(file, fileHeader, sizeof fileHeader)) return ReadError::Read;
  if (LoadU16(fileHeader) != kBitmapSignature || LoadU16(fileHeader + 6) != 0 ||
      LoadU16(fileHeader + 8) != 0) {
    return ReadError::NotBitmap;
  }
  const std::uint32_t offBits = LoadU32(fileHeader + 10);

  std::uint8_t infoBytes[kInfoHeaderSize];
  if (!ReadExactly(file, infoBytes, sizeof infoBytes)) return ReadError::Read;
  BitmapInfoHeader header = ReadInfoHeader(infoBytes);
  if (header.biSize != kInfoHeaderSize) return ReadError::UnsupportedHeader;

  // The block: header, colour table, rows. A top-down file (negative height) is stored
  // bottom-up like any other, so the row count is the height's magnitude.
  const std::uint64_t tableBytes = ColorTableBytes(header);
  const std::int64_t stride = RowStride(header);
  const std::uint64_t rowCount =
      static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(header.biHeight)));
  constexpr std::uint64_t kMaxBlock = std::numeric_limits<std::uint32_t>::max();
  if (stride < 0 || static_cast<std::uint64_t>(stride) > kMaxBlock ||
      rowCount > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return ReadError::Allocation;
  }
  const std::uint64_t pixelBytes = static_cast<std::uint64_t>(stride) * rowCount;  // < 2^63
  const std::uint64_t blockSize = kInfoHeaderSize + tableBytes + pixelBytes;
  if (blockSize > kMaxBlock) return ReadError::Allocation;

  // Refuse a header that announces more than the file holds before allocating for it.
  const std::uint64_t rowsStart = offBits != 0 ? offBits : kFileHeaderSize + kInfoHeaderSize + tableBytes;
  const std::uint64_t fileSize = file.Size();
  if (kFileHeaderSize + kInfoHeaderSize + tableBytes > fileSize || pixelBytes > fileSize ||
      rowsStart > fileSize - pixelBytes) {
    return ReadError::Read;
  }

  std::vector<std::uint8_t> block(static_cast<std::size_t>(blockSize));
  std::memcpy(block.data(), infoBytes, kInfoHeaderSize);
  if (tableBytes != 0 && !ReadExactly(file, block.data() + kInfoHeaderSize, tableBytes)) {
    return ReadError::Read;
  }
  if (offBits != 0 && !file.Seek(offBits)) return ReadError::Read;
  std::uint8_t* rows = block.data() + kInfoHeaderSize + tableBytes;
  if (pixelBytes != 0 && !ReadExactly(file, rows, static_cast<std::size_t>(pixelBytes))) {
    return ReadError::Read;
  }
  // Checked once the file has been read in full, so that a compressed file whose data is
  // shorter than the rows it announces is still a read error.
  if (!IsConvertible(header)) return ReadError::NotBitmap;
  if (header.biHeight < 0) {
    ReverseRows(rows, static_cast<std::uint64_t>(stride), rowCount);
    header.biHeight = static_cast<std::int32_t>(rowCount);
    WriteInfoHeader(block.data(), header);
  }
  result = std::make_unique<PackedDib>(std::move(block));
  return ReadError::None;
}

}  // namespace

std::unique_ptr<PackedDib> CIconBuilder::LoadBitmapFile(const std::string& path) {
  std::unique_ptr<PackedDib> dib;
  ReadError error = ReadError::Open;
  if (auto file = m_files.OpenRead(path)) {
    error = ReadBitmap(*file, dib);
  }  // the file is closed here, before any message is shown
  if (error != ReadError::None) {
    m_host.ShowMessage(TextOf(error), path, MessageKind::Plain);
    return nullptr;
  }
  m_lastDib = dib.get();
  return dib;
}

}  // namespace orvalen
