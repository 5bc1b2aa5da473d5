// Why a PNG file cannot be read.
#pragma once

#include <string_view>

namespace orvalen {

enum class PngError {
  NotPng,        // the signature is missing
  Truncated,     // the file ends inside a chunk or before IEND, or a read fails
  BadChunk,      // a chunk's length, name or place is wrong, or IDAT is missing
  BadCrc,        // a critical chunk's CRC does not match its bytes
  BadHeader,     // IHDR is not a valid header
  BadPalette,    // a palette image without a valid PLTE
  Unsupported,   // a critical chunk we do not know
  TooLarge,      // beyond the picture limits (RgbaImage::FitsLimits), or past the reader's
                 // budget (PictureBudget: pixels, an interlaced picture's bytes, chunks)
  BadImageData,  // the image data does not inflate to the rows the header promises
};

// One line of English for a PNG error, e.g. "a chunk's CRC does not match".
std::string_view DescribePngError(PngError error);

}  // namespace orvalen
