// Writes an icon set as an .ico file through the icon-block writer, which writes under a
// temporary name and puts the file in place only when every write succeeded.
#include <vector>

#include "base/byte_order.h"
#include "convert/classic_image.h"
#include "convert/icon_builder.h"

namespace orvalen {
namespace {
constexpr std::size_t kSizeImageOffset = 20;
}  // namespace

IconBlock FileBlockOf(const IconImage& image) {
  IconBlock block;
  block.width = image.width;
  block.height = image.height;
  block.bytes = image.block;
  if (block.bytes.size() >= kInfoHeaderSize) {
    const BitmapInfoHeader header = ReadInfoHeader(image.header());
    block.planes = header.biPlanes;
    block.bitCount = header.biBitCount;
    StoreU32(block.bytes.data() + kSizeImageOffset, 0);
  } else {
    block.planes = 0;
  }
  return block;
}

std::vector<IconBlock> FileBlocksOf(const IconSet& set) {
  std::vector<IconBlock> blocks;
  blocks.reserve(set.count);
  for (std::uint32_t i = 0; i < set.count; ++i) blocks.push_back(FileBlockOf(set.images[i]));
  return blocks;
}

IconWriteStatus CIconBuilder::WriteIconFile(const IconSet& set, const std::string& path) {
  return WriteIconBlocks(m_files, path, FileBlocksOf(set));
}

}  // namespace orvalen
