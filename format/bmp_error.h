// Why a bitmap file cannot be read, from its headers or its pixel data. Each kind of
// failure is its own value, grouped as the file being cut short, the file contradicting
// itself, and a kind of bitmap that is not read; the reader turns them into the user's
// texts in one place.
#pragma once

namespace orvalen {

enum class BmpError {
  // Cut short: the file ends before what it announces.
  TruncatedHeaders,  // inside the file header, info header, colour masks or colour table
  TruncatedPixels,   // before its pixel data has described the whole picture
  // Not a bitmap, or one that contradicts itself.
  NotBitmap,      // no "BM" signature, or a reserved field of the file header not 0
  BadDimensions,  // a width that is not positive, a height of 0, or a plane count other than 1
  BadColorMasks,  // masks that are not runs of bits inside the pixel and apart from each other
  // A kind of bitmap that is not read.
  UnknownHeaderSize,       // an info header size that no version of the format has
  UnsupportedDepth,        // a bit count no bitmap has, or one its compression does not take
  UnsupportedCompression,  // JPEG, PNG, OS/2 Huffman 1D, CMYK, or a value no bitmap has
  TooLarge,                // a row of pixels too long to hold in memory
};

}  // namespace orvalen
