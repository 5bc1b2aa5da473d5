// One image of an icon as it goes into the file: info header (height doubled), colour
// table, XOR rows and AND rows in one block; and the set of images of one icon file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/packed_dib.h"

namespace orvalen {

class IconImage {
 public:
  std::uint32_t width = 0;          // 16, 32 or 48
  std::uint32_t height = 0;         // the picture alone; the header carries twice this
  std::uint32_t bitCount = 0;       // 4, 8, 16 or 24
  std::vector<std::uint8_t> block;  // header, colour table, XOR rows, AND rows

  // Where the rows start, from the start of the block: the first XOR row, and the first
  // AND row, directly after the XOR rows. Both 0 until the image is laid out.
  std::size_t xorOffset() const { return m_xorOffset; }
  std::size_t andOffset() const { return m_andOffset; }
  // Lays the rows out from `xorOffset` on, the AND rows after `xorBytes` of XOR rows.
  void SetRowOffsets(std::size_t xorOffset, std::size_t xorBytes) {
    m_xorOffset = xorOffset;
    m_andOffset = xorOffset + xorBytes;
  }

  std::uint32_t blockSize() const { return static_cast<std::uint32_t>(block.size()); }
  std::uint8_t* header() { return block.data(); }
  const std::uint8_t* header() const { return block.data(); }
  std::uint8_t* xorBits() { return block.data() + m_xorOffset; }
  const std::uint8_t* xorBits() const { return block.data() + m_xorOffset; }
  std::uint8_t* andBits() { return block.data() + m_andOffset; }
  const std::uint8_t* andBits() const { return block.data() + m_andOffset; }

 private:
  std::size_t m_xorOffset = 0;
  std::size_t m_andOffset = 0;
};

// Bytes of one AND row: one bit per pixel, rows padded to 32 bits.
inline std::uint32_t AndRowBytes(std::uint32_t width) { return ((width + 31) / 32) * 4; }

// The images of one icon file. Not limited in number: a multi-image icon holds as many
// images as its batch converted.
struct IconSet {
  std::uint32_t count = 0;        // images in use, from slot 0 on
  std::vector<IconImage> images;  // at least `count` slots
  std::vector<bool> converted;    // per slot: a bitmap was converted into it
};

}  // namespace orvalen
