#include "format/bmp_run_length.h"

#include <algorithm>
#include <new>

#include "raster/pixel_sample.h"

namespace orvalen {
namespace {

constexpr std::size_t kInputChunk = std::size_t{64} << 10;

// The codes that follow a 0 byte.
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

}  // namespace

RunLengthDecoder::RunLengthDecoder(ReadableFile& file, const BmpPixelFormat& format)
    : m_file(file),
      m_source(format.Kind()),
      m_twinBits(format.Twin().biBitCount),
      m_width(static_cast<std::uint32_t>(format.Header().width)),
      m_rows(format.Header().Rows()),
      m_dataOffset(format.Header().pixelOffset),
      m_row(static_cast<std::uint8_t*>(
          std::calloc(static_cast<std::size_t>(format.TwinStride()), 1))),
      m_rowBytes(static_cast<std::size_t>(format.TwinStride())) {
  if (!m_row && m_rowBytes != 0) throw std::bad_alloc();
}

Expected<TwinRows, BmpError> RunLengthDecoder::Next() {
  if (m_y >= m_rows) return TwinRows{m_rows, 0, Row(), 0};
  // Only the pixels written since the row was last cleared can be other than 0.
  std::fill_n(m_row.get(), PixelBytes(m_twinBits, m_extent), 0);
  m_extent = 0;
  if (m_dataEnded || m_blank > 0) {
    const std::uint32_t count = m_dataEnded ? m_rows - m_y : m_blank;
    const TwinRows blank{m_y, count, Row(), 0};
    m_y += count;
    m_blank = 0;
    return blank;
  }
  const Expected<RowEnd, BmpError> end = DecodeRow();
  if (!end) return Unexpected(end.error());
  const TwinRows decoded{m_y, 1, Row(), m_extent};
  ++m_y;
  if (*end == RowEnd::EndOfLine) m_x = 0;
  if (*end == RowEnd::EndOfBitmap || *end == RowEnd::EndOfData) m_dataEnded = true;
  return decoded;
}

// Decodes codes into the row until one of them ends it.
Expected<RunLengthDecoder::RowEnd, BmpError> RunLengthDecoder::DecodeRow() {
  for (;;) {
    const std::optional<std::uint8_t> count = NextByte();
    if (!count) {
      // Without an end of bitmap, the data may stop only once the last pixel is written.
      if (m_y + 1 == m_rows && m_x >= m_width) return RowEnd::EndOfData;
      return Unexpected(BmpError::TruncatedPixels);
    }
    const std::optional<std::uint8_t> code = NextByte();
    if (!code) return Unexpected(BmpError::TruncatedPixels);
    if (*count != 0) {
      if (!Run(*count, *code)) return Unexpected(BmpError::TruncatedPixels);
      continue;
    }
    if (*code == kEndOfLine) return RowEnd::EndOfLine;
    if (*code == kEndOfBitmap) return RowEnd::EndOfBitmap;
    if (*code == kDelta) {
      const std::optional<std::uint8_t> dx = NextByte();
      const std::optional<std::uint8_t> dy = NextByte();
      if (!dx || !dy) return Unexpected(BmpError::TruncatedPixels);
      m_x = std::min(m_width, m_x + *dx);
      if (*dy == 0) continue;
      // The row ends here, and dy - 1 rows after it are skipped whole; a delta past the
      // last row leaves the rest of the picture blank.
      if (*dy >= m_rows - m_y) {
        m_dataEnded = true;
      } else {
        m_blank = *dy - 1u;
      }
      return RowEnd::Delta;
    }
    if (!Absolute(*code)) return Unexpected(BmpError::TruncatedPixels);
  }
}

// `count` pixels of one value: RLE8 an index, RLE4 two indices by turns (high four bits
// first), RLE24 a colour whose green and red follow. Only the pixels that fit in the row
// are put: the rest would be dropped.
bool RunLengthDecoder::Run(std::uint8_t count, std::uint8_t value) {
  const std::uint32_t inRow = std::min<std::uint32_t>(count, m_width - m_x);
  if (m_source == BmpPixelFormat::Source::RunLength24) {
    const std::optional<std::uint8_t> green = NextByte();
    const std::optional<std::uint8_t> red = NextByte();
    if (!green || !red) return false;
    const Rgb color = MakeRgb(*red, *green, value);
    for (std::uint32_t i = 0; i < inRow; ++i) Put(color);
    return true;
  }
  const bool fourBits = m_source == BmpPixelFormat::Source::RunLength4;
  for (std::uint32_t i = 0; i < inRow; ++i)
    Put(!fourBits ? value : i % 2 == 0 ? value >> 4 : value & 0x0Fu);
  return true;
}

// `count` pixels given one by one, then padding to a whole number of 16-bit words.
bool RunLengthDecoder::Absolute(std::uint8_t count) {
  std::uint32_t bytesRead = 0;
  std::optional<std::uint8_t> byte;
  for (unsigned i = 0; i < count; ++i) {
    if (m_source == BmpPixelFormat::Source::RunLength4) {
      if (i % 2 == 0) {
        byte = NextByte();
        ++bytesRead;
        if (!byte) return false;
      }
      Put(i % 2 == 0 ? *byte >> 4 : *byte & 0x0Fu);
    } else if (m_source == BmpPixelFormat::Source::RunLength24) {
      const std::optional<std::uint8_t> blue = NextByte();
      const std::optional<std::uint8_t> green = NextByte();
      const std::optional<std::uint8_t> red = NextByte();
      bytesRead += 3;
      if (!blue || !green || !red) return false;
      Put(MakeRgb(*red, *green, *blue));
    } else {
      byte = NextByte();
      ++bytesRead;
      if (!byte) return false;
      Put(*byte);
    }
  }
  return bytesRead % 2 == 0 || NextByte().has_value();
}

// Writes one pixel at the cursor and moves it on; past the end of the row it is dropped.
void RunLengthDecoder::Put(std::uint32_t value) {
  if (m_x >= m_width) return;
  switch (m_source) {
    case BmpPixelFormat::Source::RunLength4: StoreSample<4>(m_row.get(), m_x, value); break;
    case BmpPixelFormat::Source::RunLength24: StoreSample<24>(m_row.get(), m_x, value); break;
    default: m_row[m_x] = static_cast<std::uint8_t>(value); break;
  }
  m_extent = std::max(m_extent, ++m_x);
}

std::optional<std::uint8_t> RunLengthDecoder::NextByte() {
  if (m_inputPosition == m_inputHeld) {
    if (!m_inputStarted) {
      m_inputStarted = true;
      if (!m_file.Seek(m_dataOffset)) return std::nullopt;
      // A chunk, or less when the file holds less after the data's start: most run-length
      // data is a few kilobytes.
      const std::uint64_t left = m_file.Size() > m_dataOffset ? m_file.Size() - m_dataOffset : 0;
      m_input.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kInputChunk, left)));
    }
    const std::optional<std::size_t> got = m_file.Read(m_input.data(), m_input.size());
    m_inputHeld = got ? *got : 0;
    m_inputPosition = 0;
    if (m_inputHeld == 0) return std::nullopt;
  }
  return m_input[m_inputPosition++];
}

}  // namespace orvalen
