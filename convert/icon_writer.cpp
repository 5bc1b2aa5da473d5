// Writes an icon set as an .ico file: a 6-byte header, one 16-byte directory entry per
// image, then the image blocks as they lie in memory. The file is written under a
// temporary name and put in place only when every write succeeded, so a failure never
// leaves a partial file nor destroys an existing one.
#include <cstring>

#include "base/byte_order.h"
#include "convert/icon_builder.h"

namespace orvalen {
namespace {

constexpr std::uint32_t kIconHeaderSize = 6;
constexpr std::uint32_t kDirectoryEntrySize = 16;
constexpr std::uint16_t kIconResourceType = 1;
constexpr std::size_t kSizeImageOffset = 20;

bool WriteWord(WritableFile& file, std::uint16_t value) {
  std::uint8_t bytes[2];
  StoreU16(bytes, value);
  const auto written = file.Write(bytes, sizeof bytes);
  return written && *written == sizeof bytes;
}

void BuildDirectoryEntry(const IconImage& image, std::uint32_t offset, std::uint8_t* entry) {
  const BitmapInfoHeader header = ReadInfoHeader(image.header());
  const std::uint32_t bitsPerPixel =
      static_cast<std::uint32_t>(header.biPlanes) * header.biBitCount;
  entry[0] = static_cast<std::uint8_t>(image.width);
  entry[1] = static_cast<std::uint8_t>(image.height);
  entry[2] = bitsPerPixel < 8 ? static_cast<std::uint8_t>(1u << bitsPerPixel) : 0;
  entry[3] = 0;
  StoreU16(entry + 4, header.biPlanes);
  StoreU16(entry + 6, header.biBitCount);
  StoreU32(entry + 8, image.blockSize());
  StoreU32(entry + 12, offset);
}

// The image block as it goes to disk: biSizeImage is always 0 in the file.
std::vector<std::uint8_t> BlockForFile(const IconImage& image) {
  std::vector<std::uint8_t> block = image.block;
  if (block.size() >= kInfoHeaderSize) StoreU32(block.data() + kSizeImageOffset, 0);
  return block;
}

int WriteAll(WritableFile& file, const IconSet& set) {
  if (!CIconBuilder::WriteIconHeader(file, static_cast<std::uint16_t>(set.count))) {
    return kWriteHeaderFailed;
  }
  for (std::uint32_t i = 0; i < set.count; ++i) {
    std::uint8_t entry[kDirectoryEntrySize];
    BuildDirectoryEntry(set.images[i], CIconBuilder::ImageOffset(set, i), entry);
    const auto written = file.Write(entry, sizeof entry);
    if (!written) return kWriteEntryFailed;
    if (*written < sizeof entry) return kWriteEntryShort;
  }
  for (std::uint32_t i = 0; i < set.count; ++i) {
    const std::vector<std::uint8_t> block = BlockForFile(set.images[i]);
    const auto written = file.Write(block.data(), block.size());
    if (!written) return kWriteImageFailed;
    if (*written < block.size()) return kWriteImageShort;
  }
  return kWriteSucceeded;
}

}  // namespace

int CIconBuilder::WriteIconHeader(WritableFile& file, std::uint16_t count) {
  return WriteWord(file, 0) && WriteWord(file, kIconResourceType) && WriteWord(file, count) ? 1 : 0;
}

std::uint32_t CIconBuilder::ImageOffset(const IconSet& set, std::uint32_t i) {
  std::uint32_t offset = kIconHeaderSize + kDirectoryEntrySize * set.count;
  for (std::uint32_t before = 0; before < i; ++before) offset += set.images[before].blockSize();
  return offset;
}

int CIconBuilder::WriteIconFile(const IconSet& set, const std::string& path) {
  auto file = m_files.CreateReplacing(path);
  if (!file) return kWriteCreateFailed;
  const int result = WriteAll(*file, set);
  if (result != kWriteSucceeded) return result;  // the temporary file goes with `file`
  // Everything was written; only putting the file in place can still fail, and then no
  // file was created at the path.
  return file->Commit() ? kWriteSucceeded : kWriteCreateFailed;
}

}  // namespace orvalen
