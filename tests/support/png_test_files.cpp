/*
 * Builds PNG byte streams for tests. PngChunk frames one chunk with a big-endian length and a zlib
 * CRC-32, PngHeaderData fills the IHDR fields, and PngFile puts the signature before the framed
 * chunks in the order given. Deflate and UnfilteredRows make IDAT payloads. FindPngChunk walks the
 * length fields of a finished file, so a test can find a chunk and change its bytes afterwards.
 */
#include "tests/support/png_test_files.h"

#include <zlib.h>

#include <stdexcept>

#include "base/big_endian.h"
#include "format/png_structure.h"

namespace orvalen::test {

std::vector<std::uint8_t> PngChunk(const std::string& name, const std::vector<std::uint8_t>& data) {
  // Twelve bytes of framing around the data: four of length, four of name, four of CRC; the name
  // is copied as given into the four bytes after the length.
  std::vector<std::uint8_t> chunk(12 + data.size());
  StoreU32Be(chunk.data(), static_cast<std::uint32_t>(data.size()));
  std::copy(name.begin(), name.end(), chunk.begin() + 4);
  std::copy(data.begin(), data.end(), chunk.begin() + 8);
  // The CRC starts four bytes in and covers the name and the data but not the length.
  StoreU32Be(
      chunk.data() + 8 + data.size(),
      static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(4 + data.size()))));
  return chunk;
}

std::vector<std::uint8_t> PngHeaderData(std::uint32_t width, std::uint32_t height,
                                        std::uint8_t depth, std::uint8_t colorType,
                                        std::uint8_t interlace) {
  // Bytes 10 and 11, the compression and filter methods, stay 0.
  std::vector<std::uint8_t> data(13, 0);
  StoreU32Be(data.data(), width);
  StoreU32Be(data.data() + 4, height);
  data[8] = depth;
  data[9] = colorType;
  data[12] = interlace;
  return data;
}

std::vector<std::uint8_t> PngFile(const std::vector<PngChunkSpec>& chunks) {
  std::vector<std::uint8_t> png(kPngSignature.begin(), kPngSignature.end());
  for (const PngChunkSpec& c : chunks) {
    const std::vector<std::uint8_t> bytes = PngChunk(c.name, c.data);
    png.insert(png.end(), bytes.begin(), bytes.end());
  }
  return png;
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& data) {
  // compressBound gives the worst-case size; compress sets `size` to the real length, which the
  // resize trims to.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<std::uint8_t> out(size);
  if (compress(out.data(), &size, data.data(), static_cast<uLong>(data.size())) != Z_OK) {
    throw std::runtime_error("compress failed");
  }
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> UnfilteredRows(std::uint32_t rows, std::size_t rowBytes) {
  std::vector<std::uint8_t> data;
  for (std::uint32_t y = 0; y < rows; ++y) {
    // Filter type 0 before each row; the data bytes y * 31 + i wrap at 256.
    data.push_back(0);
    for (std::size_t i = 0; i < rowBytes; ++i)
      data.push_back(static_cast<std::uint8_t>(y * 31 + i));
  }
  return data;
}

std::size_t FindPngChunk(const std::vector<std::uint8_t>& png, const std::string& name) {
  // Starts past the signature and skips 12 framing bytes plus each chunk's length; it stops when
  // fewer than 12 bytes remain, and 0 can mean "not found" because no chunk starts at offset 0.
  for (std::size_t at = kPngSignature.size(); at + 12 <= png.size();) {
    if (std::string(png.begin() + at + 4, png.begin() + at + 8) == name) return at;
    at += 12 + LoadU32Be(png.data() + at);
  }
  return 0;
}

}  // namespace orvalen::test
