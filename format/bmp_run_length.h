// Decodes run-length pixel data (RLE8, RLE4, and OS/2's RLE24) into twin rows, one row at
// a time in the order the file stores them, reading the file as it goes: whatever size
// the header claims, it holds one row and a small input buffer.
//
// The data is a sequence of codes: a run (a count, then the pixel value), or an escape (0,
// then 0 for end of line, 1 for end of bitmap, 2 for a delta of dx, dy, or n >= 3 for n
// pixels given one by one, padded to a 16-bit boundary). Pixels that no code writes take
// palette index 0 (black without a palette). Runs and deltas never reach beyond the
// picture: pixels past the end of a row are dropped, and a delta past the last row ends
// the picture. Data that stops before the picture is complete, that is without an end of
// bitmap and before the last pixel, is TruncatedPixels.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/expected.h"
#include "base/file_system.h"
#include "format/bmp_error.h"
#include "format/bmp_pixel_format.h"

namespace orvalen {

class RunLengthDecoder {
 public:
  // Decodes from `format`'s pixel offset on; `format` is a run-length one. The file must
  // outlive the decoder.
  RunLengthDecoder(ReadableFile& file, const BmpPixelFormat& format);

  // The next rows: one row as the data describes it, or a run of rows that the data left
  // blank (skipped by a delta, or after the end of bitmap) given once for all of them.
  Expected<TwinRows, BmpError> Next();

 private:
  enum class RowEnd { EndOfLine, EndOfBitmap, Delta, EndOfData };

  Expected<RowEnd, BmpError> DecodeRow();
  bool Run(std::uint8_t count, std::uint8_t value);
  bool Absolute(std::uint8_t count);
  void Put(std::uint32_t value);
  std::optional<std::uint8_t> NextByte();
  std::span<const std::uint8_t> Row() const { return {m_row.get(), m_rowBytes}; }

  ReadableFile& m_file;
  BmpPixelFormat::Source m_source;
  unsigned m_twinBits;
  std::uint32_t m_width;
  std::uint32_t m_rows;
  std::uint64_t m_dataOffset;

  // The input, read in chunks: m_inputHeld bytes of m_input were read.
  std::vector<std::uint8_t> m_input;
  std::size_t m_inputHeld = 0;
  std::size_t m_inputPosition = 0;
  bool m_inputStarted = false;

  // The row being decoded, one twin row long; pixels from m_extent on are 0. From calloc,
  // not a vector: a header can claim a row of 16 MiB of which the data writes a few
  // pixels, and calloc's memory comes zeroed without being written, fresh pages from the
  // system when it is large, so only the pages the data writes are touched (a vector
  // would write every byte of the row for every decoder).
  struct Free {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<std::uint8_t[], Free> m_row;
  std::size_t m_rowBytes;
  std::uint32_t m_extent = 0;
  std::uint32_t m_x = 0;      // where the next pixel goes in the row being decoded
  std::uint32_t m_y = 0;      // the next row to give, in stored order
  std::uint32_t m_blank = 0;  // rows to give blank before the next decoded one
  bool m_dataEnded = false;   // an end of bitmap was met: every row left is blank
};

}  // namespace orvalen
