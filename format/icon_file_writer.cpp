/*
 * Lays out and writes an icon file. Offsets places each block after the 6-byte header and the
 * 16-byte entries, and refuses a file whose counts or offsets would not fit its fields.
 * WriteIconBlocksWithReason then opens a replacing file. WriteAll writes the header, every entry,
 * then every block, and stops at the first step that fails, returning that step's code. The file
 * is committed only after every write succeeds. OrderBySizeThenDepth is a separate helper that
 * orders the blocks before they are written.
 */
#include "format/icon_file_writer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "base/byte_order.h"
#include "format/icon_directory.h"

namespace orvalen {
namespace {

// True only when both bytes went out, so a short header write counts the same as a failed one.
bool WriteWord(WritableFile& file, std::uint16_t value) {
  std::uint8_t bytes[2];
  StoreU16(bytes, value);
  const auto written = file.Write(bytes, sizeof bytes);
  return written && *written == sizeof bytes;
}

// The offset of each block, or nothing when the file would be too large to state them.
std::optional<std::vector<std::uint32_t>> Offsets(std::span<const IconBlock> blocks) {
  if (blocks.size() > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
  std::vector<std::uint32_t> offsets;
  // The first block starts after the header and the whole directory, so 3 blocks begin at 6 + 16 ×
  // 3 = 54.
  std::uint64_t offset = kIconHeaderSize + std::uint64_t{kIconEntrySize} * blocks.size();
  for (const IconBlock& block : blocks) {
    // The end of every block must fit in 32 bits, because entries store offset and size as 32-bit
    // fields; the sum is formed in 64 bits so it cannot wrap.
    if (offset + block.bytes.size() > std::numeric_limits<std::uint32_t>::max())
      return std::nullopt;
    offsets.push_back(static_cast<std::uint32_t>(offset));
    offset += block.bytes.size();
  }
  return offsets;
}

IconWriteStatus WriteAll(WritableFile& file, std::span<const IconBlock> blocks,
                         const std::vector<std::uint32_t>& offsets) {
  if (!WriteWord(file, 0) || !WriteWord(file, kIconResourceType) ||
      !WriteWord(file, static_cast<std::uint16_t>(blocks.size()))) {
    return IconWriteStatus::HeaderFailed;
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    std::uint8_t entry[kIconEntrySize];
    // The entry at position i takes offsets[i], which Offsets computed in the same block order as
    // the writes below.
    BuildIconDirectoryEntry(blocks[i], offsets[i], entry);
    const auto written = file.Write(entry, sizeof entry);
    if (!written) return IconWriteStatus::EntryFailed;
    if (*written < sizeof entry) return IconWriteStatus::EntryShort;
  }
  for (const IconBlock& block : blocks) {
    const auto written = file.Write(block.bytes.data(), block.bytes.size());
    if (!written) return IconWriteStatus::ImageFailed;
    if (*written < block.bytes.size()) return IconWriteStatus::ImageShort;
  }
  return IconWriteStatus::Written;
}

}  // namespace

void OrderBySizeThenDepth(std::vector<IconBlock>& blocks) {
  // Each distinct size is kept once, in order of first appearance; a block's rank is its size's
  // index in this list.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;  // in the order they appear
  for (const IconBlock& block : blocks) {
    const std::pair size{block.width, block.height};
    if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
  }
  const auto rank = [&](const IconBlock& block) {
    return std::find(sizes.begin(), sizes.end(), std::pair{block.width, block.height}) -
           sizes.begin();
  };
  // Example: 32×32 at 8 bits, 16×16 at 32 bits, 32×32 at 32 bits sorts to 32×32/32, 32×32/8,
  // 16×16/32.
  std::stable_sort(blocks.begin(), blocks.end(), [&](const IconBlock& a, const IconBlock& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    return a.bitCount > b.bitCount;
  });
}

void BuildIconDirectoryEntry(const IconBlock& block, std::uint32_t offset, std::uint8_t* entry) {
  const std::uint32_t bitsPerPixel = static_cast<std::uint32_t>(block.planes) * block.bitCount;
  // A side of 256 truncates to 0, which StatedIconSide reads back as 256.
  entry[0] = static_cast<std::uint8_t>(block.width);
  entry[1] = static_cast<std::uint8_t>(block.height);
  // A 4-bit image gets 16 colours. At 8 bits or more the field is 0, since 256 does not fit in a
  // byte.
  entry[2] = bitsPerPixel < 8 ? static_cast<std::uint8_t>(1u << bitsPerPixel) : 0;
  entry[3] = 0;
  StoreU16(entry + 4, block.planes);
  StoreU16(entry + 6, block.bitCount);
  StoreU32(entry + 8, static_cast<std::uint32_t>(block.bytes.size()));
  StoreU32(entry + 12, offset);
}

IconWriteResult WriteIconBlocksWithReason(FileSystem& files, const std::string& path,
                                          std::span<const IconBlock> blocks,
                                          FolderSyncs* laterSyncs) {
  // Sizes are checked before the target is touched, so TooLarge leaves no file created.
  const auto offsets = Offsets(blocks);
  if (!offsets) return {IconWriteStatus::TooLarge, std::nullopt};
  const auto created = files.CreateReplacing(path);
  if (!created) return {IconWriteStatus::CreateFailed, created.error()};
  WritableFile& file = **created;  // its temporary file goes with it unless committed
  const IconWriteStatus status = WriteAll(file, blocks, *offsets);
  if (status != IconWriteStatus::Written) return {status, file.Failure()};
  // Both commit calls report failure through file.Failure(), and both map to CreateFailed.
  const bool committed =
      laterSyncs != nullptr ? file.CommitDeferringFolder(*laterSyncs) : file.Commit();
  if (!committed) return {IconWriteStatus::CreateFailed, file.Failure()};
  return {IconWriteStatus::Written, std::nullopt};
}

IconWriteStatus WriteIconBlocks(FileSystem& files, const std::string& path,
                                std::span<const IconBlock> blocks) {
  // The file layer's account of a failure is dropped here.
  return WriteIconBlocksWithReason(files, path, blocks).status;
}

}  // namespace orvalen
