#include "convert/png_dib.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/byte_order.h"
#include "format/packed_dib.h"
#include "format/png_reader.h"
#include "format/png_structure.h"

namespace orvalen {
namespace {

constexpr std::uint32_t kHeadersBytes = kFileHeaderSize + kInfoHeaderSize;
constexpr std::uint32_t kBytesPerPixel = 4;
// A PNG file larger than this cannot hold a picture we would take: even stored without
// compression it would exceed the bitmap's limit by far.
constexpr std::uint64_t kMaxPngFileBytes = 2 * kMaxPngBitmapPixelBytes;

void WriteHeaders(std::uint8_t* out, std::uint32_t width, std::uint32_t height,
                  std::uint32_t fileBytes) {
  out[0] = 'B';
  out[1] = 'M';
  StoreU32(out + 2, fileBytes);
  StoreU32(out + 6, 0);  // reserved
  StoreU32(out + 10, kHeadersBytes);
  BitmapInfoHeader info =
      PlainInfoHeader(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 32);
  info.biSizeImage = fileBytes - kHeadersBytes;
  WriteInfoHeader(out + kFileHeaderSize, info);
}

// Reads what `file` holds from its start, up to `limit` bytes; nothing on a read error or
// when the file is larger.
std::optional<std::vector<std::uint8_t>> ReadWhole(ReadableFile& file, std::uint64_t limit) {
  const std::uint64_t size = file.Size();
  if (size > limit || !file.Seek(0)) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::size_t held = 0;
  while (held < bytes.size()) {
    const std::optional<std::size_t> got = file.Read(bytes.data() + held, bytes.size() - held);
    if (!got || *got == 0) return std::nullopt;
    held += *got;
  }
  return bytes;
}

// Reads a bitmap file held in memory, shared with the layer's latest conversion.
class MemoryFile final : public ReadableFile {
 public:
  explicit MemoryFile(std::shared_ptr<const PngBitmapFile> file) : m_file(std::move(file)) {}

  std::optional<std::size_t> Read(void* buffer, std::size_t count) override {
    const std::vector<std::uint8_t>& bytes = m_file->bytes;
    const std::size_t n = std::min(count, bytes.size() - m_position);
    if (n != 0) std::memcpy(buffer, bytes.data() + m_position, n);
    m_position += n;
    return n;
  }
  bool Seek(std::uint64_t offset) override {
    if (offset > m_file->bytes.size()) return false;
    m_position = static_cast<std::size_t>(offset);
    return true;
  }
  std::uint64_t Size() const override { return m_file->bytes.size(); }

 private:
  std::shared_ptr<const PngBitmapFile> m_file;
  std::size_t m_position = 0;
};

}  // namespace

Expected<PngBitmapFile, PngBitmapError> PngToBitmapFile(std::span<const std::uint8_t> png) {
  if (!HasPngSignature(png)) return Unexpected(PngBitmapError::NotPng);
  const auto structure = ReadPngStructure(png);
  if (!structure) {
    return Unexpected(structure.error() == PngError::TooLarge ? PngBitmapError::TooLarge
                                                              : PngBitmapError::Damaged);
  }
  const std::uint64_t width = structure->header.width;
  const std::uint64_t height = structure->header.height;
  // Each factor is at most 2^16 (RgbaImage::FitsLimits), so the product fits 64 bits.
  const std::uint64_t pixelBytes = width * height * kBytesPerPixel;
  if (pixelBytes > kMaxPngBitmapPixelBytes) return Unexpected(PngBitmapError::TooLarge);
  const std::uint64_t fileBytes = kHeadersBytes + pixelBytes;

  PngBitmapFile result;
  result.width = static_cast<std::uint32_t>(width);
  result.height = static_cast<std::uint32_t>(height);
  result.bytes.assign(static_cast<std::size_t>(fileBytes), 0);
  WriteHeaders(result.bytes.data(), result.width, result.height,
               static_cast<std::uint32_t>(fileBytes));
  const std::size_t rowBytes = static_cast<std::size_t>(width) * kBytesPerPixel;
  const auto sink = [&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
    if (y >= result.height || rgba.size() != rowBytes) return;
    // Bottom row first, each pixel blue, green, red, alpha.
    std::uint8_t* out = result.bytes.data() + kHeadersBytes + (result.height - 1 - y) * rowBytes;
    for (std::size_t i = 0; i < rowBytes; i += kBytesPerPixel) {
      out[i + 0] = rgba[i + 2];
      out[i + 1] = rgba[i + 1];
      out[i + 2] = rgba[i + 0];
      out[i + 3] = rgba[i + 3];
      result.hasAlpha = result.hasAlpha || rgba[i + 3] != 0xFF;
    }
  };
  if (!DecodePngRows(png, sink)) return Unexpected(PngBitmapError::Damaged);
  return result;
}

std::unique_ptr<ReadableFile> PngAsBitmapFiles::OpenRead(const std::string& path) {
  std::unique_ptr<ReadableFile> file = m_files.OpenRead(path);
  if (!file) return nullptr;
  std::uint8_t head[kPngSignature.size()] = {};
  const std::optional<std::size_t> got = file->Read(head, sizeof head);
  const bool isPng = got && HasPngSignature(std::span(head, *got));
  if (!file->Seek(0)) return nullptr;
  if (!isPng) {
    if (path == m_latestPath) m_latest.reset();  // no longer the PNG it was
    return file;
  }
  if (m_latest && path == m_latestPath && file->Size() == m_latestSize) {
    return std::make_unique<MemoryFile>(m_latest);
  }
  const std::optional<std::vector<std::uint8_t>> png = ReadWhole(*file, kMaxPngFileBytes);
  if (!png) {
    if (file->Size() > kMaxPngFileBytes) throw std::bad_alloc();
    return nullptr;  // a read error, as for a file that cannot be opened
  }
  auto converted = PngToBitmapFile(*png);
  if (!converted) {
    if (converted.error() == PngBitmapError::TooLarge) throw std::bad_alloc();
    if (path == m_latestPath) m_latest.reset();
    if (!file->Seek(0)) return nullptr;
    return file;  // a damaged PNG: the reader refuses it as it refuses any other file
  }
  m_latestPath = path;
  m_latestSize = file->Size();
  m_latest = std::make_shared<const PngBitmapFile>(std::move(*converted));
  return std::make_unique<MemoryFile>(m_latest);
}

std::optional<PngAsBitmapFiles::PngFacts> PngAsBitmapFiles::LatestPng(
    const std::string& path) const {
  if (!m_latest || path != m_latestPath) return std::nullopt;
  return PngFacts{m_latest->width, m_latest->height, m_latest->hasAlpha};
}

}  // namespace orvalen
