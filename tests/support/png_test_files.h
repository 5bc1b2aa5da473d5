// Builds PNG files byte by byte for the tests, with correct CRCs unless told otherwise,
// so that one field at a time can be broken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvalen::test {

struct PngChunkSpec {
  std::string name;
  std::vector<std::uint8_t> data;
};

// A chunk: length, name, data, CRC.
std::vector<std::uint8_t> PngChunk(const std::string& name, const std::vector<std::uint8_t>& data);
// IHDR's 13 bytes.
std::vector<std::uint8_t> PngHeaderData(std::uint32_t width, std::uint32_t height,
                                        std::uint8_t depth, std::uint8_t colorType,
                                        std::uint8_t interlace = 0);
// The signature and the chunks, in order.
std::vector<std::uint8_t> PngFile(const std::vector<PngChunkSpec>& chunks);
// zlib's compression of `data`.
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& data);
// Rows with filter byte 0 before each: `rowBytes` bytes per row, counting up.
std::vector<std::uint8_t> UnfilteredRows(std::uint32_t rows, std::size_t rowBytes);
// The offset of the first chunk named `name` in a PNG file, or 0.
std::size_t FindPngChunk(const std::vector<std::uint8_t>& png, const std::string& name);

}  // namespace orvalen::test
