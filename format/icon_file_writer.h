// Writes icon blocks as an .ico file: a 6-byte header, one 16-byte directory entry per
// image, then the blocks back to back, in the steps and with the result codes of the
// classic icon writer (the user sees those numbers). The file is written under a
// temporary name and put in place only when every write succeeded.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "format/icon_block.h"

namespace orvalen {

enum class IconWriteStatus : int {
  CreateFailed = 0,  // the file could not be created, or not put in place
  HeaderFailed = 1,  // a write of the header failed or was short
  EntryFailed = 2,   // a write of a directory entry failed
  EntryShort = 3,    // a directory entry was written short
  ImageFailed = 4,   // a write of an image block failed
  ImageShort = 5,    // an image block was written short
  Written = 6,
  TooLarge = 7,  // over 65,535 images or 4 GiB, which the directory cannot state; nothing written
};

// The directory entry of a block at `offset`: width and height (their low 8 bits, so 256
// is 0), the colour count (2^(planes x bits) below 8 bits, else 0), 0, planes, bits, the
// block's size and its offset.
void BuildIconDirectoryEntry(const IconBlock& block, std::uint32_t offset, std::uint8_t* entry);

// Orders the blocks of an icon of several depths as its directory should hold them: each
// size's images together, the sizes in the order they first appear, and within a size the
// deepest first (the 32-bit image, then 8 bits, then 4). Blocks of one size and depth keep
// their order.
void OrderBySizeThenDepth(std::vector<IconBlock>& blocks);

// What writing an icon came to: the result code the user sees and, when the file layer
// refused the target or failed, its account of it (the step and the system's reason), for a
// line such as "x.ico: cannot write: permission denied; nothing was changed". Whatever
// failed, the file that was at the target is left as it was.
struct IconWriteResult {
  IconWriteStatus status = IconWriteStatus::CreateFailed;
  std::optional<WriteFailure> failure;  // empty when Written, or TooLarge (nothing was tried)
};

// Writes `blocks`, in order, as the icon file at `path`. The rename into place reaches the
// disk before this returns or, when `laterSyncs` is given, when it syncs the folder (a run of
// many icons: WritableFile::CommitDeferringFolder).
[[nodiscard]] IconWriteResult WriteIconBlocksWithReason(FileSystem& files, const std::string& path,
                                                        std::span<const IconBlock> blocks,
                                                        FolderSyncs* laterSyncs = nullptr);

// As WriteIconBlocksWithReason, for callers that need only the result code.
[[nodiscard]] IconWriteStatus WriteIconBlocks(FileSystem& files, const std::string& path,
                                              std::span<const IconBlock> blocks);

}  // namespace orvalen
