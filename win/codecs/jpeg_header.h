// What a JPEG file's markers say before its first scan: the frame's size and its EXIF
// orientation. Read by us, not by the codec, so that a picture too large for the budget is
// refused by that reason before the codec starts, and so that the orientation is the same
// whichever codec the system has (Wine's exposes no EXIF).
#pragma once

#include <cstdint>
#include <optional>

#include "base/file_system.h"

namespace orvalen {

struct JpegHeader {
  std::uint32_t width = 0, height = 0;
  unsigned orientation = 1;  // EXIF: 1 upright, 2 to 8 turned or mirrored
};

// Walks the markers of the JPEG `file` from its start to its first scan, reading no byte
// past what the file holds. Nothing when it is no JPEG or ends before a frame header.
std::optional<JpegHeader> ReadJpegHeader(ReadableFile& file);

}  // namespace orvalen
