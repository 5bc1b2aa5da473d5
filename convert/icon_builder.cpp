// The engine object's construction and the layout of a blank icon image.
#include "convert/icon_builder.h"

namespace orvalen {

CIconBuilder::CIconBuilder(MessageHost& host, FileSystem& files) : m_host(host), m_files(files) {}

void CIconBuilder::PrepareImage(IconImage& image) {
  BitmapInfoHeader header;
  header.biSize = kInfoHeaderSize;
  header.biBitCount = static_cast<std::uint16_t>(image.bitCount);
  const std::size_t tableBytes = ColorTableBytes(header);
  header.biWidth = static_cast<std::int32_t>(image.width);
  header.biPlanes = 1;
  const std::size_t xorRowBytes = static_cast<std::size_t>(RowStride(header));
  const std::size_t andRowBytes = AndRowBytes(image.width);

  // One zero-filled block holds the header, the colour table, the XOR rows and the AND rows in
  // that order, so the AND mask starts all opaque.
  image.block.assign(kInfoHeaderSize + tableBytes + (xorRowBytes + andRowBytes) * image.height, 0);
  image.SetRowOffsets(kInfoHeaderSize + tableBytes, xorRowBytes * image.height);

  // biHeight is twice the image height because it covers both the XOR and the AND planes.
  header.biHeight = static_cast<std::int32_t>(2 * image.height);
  WriteInfoHeader(image.header(), header);
}

}  // namespace orvalen
