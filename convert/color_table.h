// The colour table of a converted DIB, chosen from the target depth and the source depth.
#pragma once

#include <cstdint>
#include <string>

#include "base/file_system.h"
#include "format/packed_dib.h"

namespace orvalen {

// Writes the colour table of the scratch header block (header + 256 entries) for the
// target depth named in its header and the source's depth: black and white for 1 bit; the
// source's table for 4 bits from 4, else the stock 16 colours; for 8 bits black and
// RGB(1, 1, 1), then the source's table from 8 bits, else the colours of the bitmap file
// at `bitmapPath` in the order the colour census meets them.
void WriteColorTable(std::uint8_t* scratchBlock, const PackedDib& source, FileSystem& files,
                     const std::string& bitmapPath);

}  // namespace orvalen
