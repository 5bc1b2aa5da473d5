// Reads the pixels of a bitmap file as rows of its twin (format/bmp_pixel_format.h), one
// after another in the order the file stores them: the bottom row of the picture first,
// unless the bitmap is top-down. This is the order of a plain bitmap's stored rows, the
// order in which the colour census meets colours. Whatever the picture's size, it holds
// one stored row and one twin row.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/expected.h"
#include "base/file_system.h"
#include "format/bmp_error.h"
#include "format/bmp_header.h"
#include "format/bmp_pixel_format.h"
#include "format/bmp_run_length.h"

namespace orvalen {

// The twin's colour table (BmpRows::TwinTable) of the bitmap of `format` in `file`, once
// the file is known to hold its pixel data (of run-length data, its start):
// TruncatedHeaders when the table is cut short, TruncatedPixels when the pixel data is.
// What BmpRows::Open checks after the headers, without a row's buffers.
Expected<std::vector<std::uint8_t>, BmpError> ReadTwinTable(ReadableFile& file,
                                                            const BmpPixelFormat& format);

class BmpRows {
 public:
  // Reads the headers and the colour table of the bitmap in `file` and checks that the
  // file holds its pixel data (of run-length data, its start). The file must outlive the
  // object.
  static Expected<BmpRows, BmpError> Open(ReadableFile& file);

  const BmpHeader& Header() const { return m_format.Header(); }
  const BmpPixelFormat& Format() const { return m_format; }
  // The twin's colour table: Format().Twin().biClrUsed RGBQUAD entries.
  const std::vector<std::uint8_t>& TwinTable() const { return m_table; }

  // The next rows; a count of 0 once every row has been given. TruncatedPixels when the
  // pixel data ends too soon.
  Expected<TwinRows, BmpError> Next();

 private:
  BmpRows(ReadableFile& file, const BmpPixelFormat& format, std::vector<std::uint8_t> table);

  ReadableFile& m_file;
  BmpPixelFormat m_format;
  std::vector<std::uint8_t> m_table;
  std::optional<RunLengthDecoder> m_runLength;
  // Rows stored uncompressed: the one read and the twin row made of it.
  std::vector<std::uint8_t> m_stored;
  std::vector<std::uint8_t> m_twinRow;
  std::uint32_t m_nextRow = 0;
};

}  // namespace orvalen
