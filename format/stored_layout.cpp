/*
 * Copies the parsed header back into its 40-byte form and works out where a stored bitmap's table
 * and rows lie, refusing layouts too big for a DIB or reaching past the file.
 */
#include "format/stored_layout.h"

namespace orvalen {

BitmapInfoHeader StoredInfoHeader(const BmpHeader& h) {
  BitmapInfoHeader header;
  header.biSize = h.headerSize;
  header.biWidth = h.width;
  header.biHeight = h.height;
  header.biPlanes = h.planes;
  header.biBitCount = h.bitCount;
  header.biCompression = h.compressionField;
  header.biSizeImage = h.sizeImage;
  header.biXPelsPerMeter = h.xPelsPerMeter;
  header.biYPelsPerMeter = h.yPelsPerMeter;
  header.biClrUsed = h.clrUsed;
  header.biClrImportant = h.clrImportant;
  return header;
}

// The format has made the width positive and the row short.
Expected<StoredLayout, ReadError> StoredLayoutOf(const BmpPixelFormat& format,
                                                 std::uint64_t fileSize) {
  const BmpHeader& h = format.Header();
  StoredLayout l;
  l.header = StoredInfoHeader(h);
  l.tableOffset = h.tableOffset;
  l.tableBytes = ColorTableBytes(l.header);
  l.stride = format.StoredStride();
  l.rowCount = h.Rows();
  l.topDown = h.TopDown();
  l.pixelBytes = l.stride * l.rowCount;  // < 2^56
  // The whole DIB, header, table and rows, is tested before the file's size is.
  if (kInfoHeaderSize + l.tableBytes + l.pixelBytes > kMaxDibBytes)
    return Unexpected(ReadError::Allocation);
  // An offBits of 0 puts the rows right after the table.
  l.rowsStart = h.offBits != 0 ? h.offBits : l.tableOffset + l.tableBytes;
  // pixelBytes > fileSize is tested first, so fileSize - pixelBytes cannot wrap: with 1000 bytes
  // and 800 of rows, the rows may start at 200 at most.
  if (l.tableOffset + l.tableBytes > fileSize || l.pixelBytes > fileSize ||
      l.rowsStart > fileSize - l.pixelBytes) {
    return Unexpected(ReadError::Read);
  }
  return l;
}

}  // namespace orvalen
