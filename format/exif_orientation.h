// The orientation a camera records in a picture's Exif data (tag 0x0112 of IFD0): how the
// stored rows must be turned to show the picture upright, and the rows turned so.
#pragma once

#include <cstdint>
#include <span>
#include <stop_token>

#include "format/picture_source.h"

namespace orvalen {

// The eight orientations: 1 as stored, 2 mirrored left to right, 3 turned 180 degrees, 4
// mirrored top to bottom, 5 transposed (mirrored about the top-left to bottom-right
// diagonal), 6 turned 90 degrees clockwise, 7 transverse, 8 turned 90 degrees
// anticlockwise.
enum class Orientation : std::uint8_t {
  Stored = 1,
  Mirrored,
  Turned180,
  Flipped,
  Transposed,
  Turned90,
  Transverse,
  Turned270
};

// The orientation in the payload of an APP1 segment ("Exif\0\0", then a TIFF header, II or
// MM, and IFD0); Stored when there is none or the data is damaged. Every read is bounded by
// the payload.
Orientation ExifOrientation(std::span<const std::uint8_t> app1);

// Whether the picture as shown has the stored picture's width as its height.
inline bool SwapsSides(Orientation o) { return static_cast<int>(o) >= 5; }

// Reads the stored picture's rows, top first, into `sink` (which may end the read by
// returning false): once for each pass it is called.
using StoredRows = std::function<std::optional<PictureError>(const RowVisitor& sink)>;

// Hands the rows of the picture as shown to `visit`, top first. Orientations 1 and 2 take
// one pass of the stored rows; the others gather the shown rows in bands of at most
// `bandBytes`, one pass of the stored rows per band. Between bands a stop requested
// through `stop` ends the read (PictureError::Stopped).
std::optional<PictureError> ReadOrientedRows(Orientation orientation, std::uint32_t storedWidth,
                                             std::uint32_t storedHeight, const StoredRows& stored,
                                             const RowVisitor& visit, std::stop_token stop,
                                             std::uint64_t bandBytes);

}  // namespace orvalen
