/*
 * Opening reads the headers from offset 0, checks what the bitmap may be, reads its twin colour
 * table and confirms the file holds the pixel data; the object then holds either a run-length
 * decoder or one stored-row and one twin-row buffer. Next reads stored rows one after another and
 * converts each.
 */
#include "format/bmp_rows.h"

#include <array>

#include "format/exact_read.h"

namespace orvalen {

BmpRows::BmpRows(ReadableFile& file, const BmpPixelFormat& format, std::vector<std::uint8_t> table)
    : m_file(file), m_format(format), m_table(std::move(table)) {
  // Run-length data needs no row buffers here; the decoder keeps its own twin row.
  if (format.IsRunLength()) {
    m_runLength.emplace(file, format);
  } else {
    m_stored.resize(static_cast<std::size_t>(format.StoredStride()));
    m_twinRow.resize(static_cast<std::size_t>(format.TwinStride()));
  }
}

Expected<BmpRows, BmpError> BmpRows::Open(ReadableFile& file) {
  std::array<std::uint8_t, kBmpHeadersMaxSize> start{};
  const std::optional<std::size_t> got =
      file.Seek(0) ? file.Read(start.data(), start.size()) : std::nullopt;
  if (!got) return Unexpected(BmpError::TruncatedHeaders);
  // A short file yields fewer bytes than the array holds; only those read are parsed.
  const Expected<BmpHeader, BmpError> header = ParseBmpHeader(std::span(start.data(), *got));
  if (!header) return Unexpected(header.error());
  const Expected<BmpPixelFormat, BmpError> format = BmpPixelFormat::Of(*header);
  if (!format) return Unexpected(format.error());

  Expected<std::vector<std::uint8_t>, BmpError> table = ReadTwinTable(file, *format);
  if (!table) return Unexpected(table.error());
  return BmpRows(file, *format, std::move(*table));
}

Expected<std::vector<std::uint8_t>, BmpError> ReadTwinTable(ReadableFile& file,
                                                            const BmpPixelFormat& format) {
  // For a bitmap of colours TableBytes is 0, so nothing is sought or read.
  std::vector<std::uint8_t> fileTable(static_cast<std::size_t>(format.TableBytes()));
  if (!fileTable.empty() &&
      (!file.Seek(format.Header().tableOffset) || !ReadExactly(file, fileTable))) {
    return Unexpected(BmpError::TruncatedHeaders);
  }
  if (!format.FileHoldsPixels(file.Size())) return Unexpected(BmpError::TruncatedPixels);
  return format.TwinTable(fileTable);
}

Expected<TwinRows, BmpError> BmpRows::Next() {
  if (m_runLength) return m_runLength->Next();
  const std::uint32_t rows = Header().Rows();
  if (m_nextRow >= rows) return TwinRows{rows, 0, m_twinRow, 0};
  // Seeking only before the first row works because each read takes exactly StoredStride bytes,
  // padding included, so the next row follows.
  if (m_nextRow == 0 && !m_file.Seek(Header().pixelOffset)) {
    return Unexpected(BmpError::TruncatedPixels);
  }
  if (!ReadExactly(m_file, m_stored)) return Unexpected(BmpError::TruncatedPixels);
  m_format.ConvertRow(m_stored, m_twinRow);
  // Every pixel is converted, so the extent is the full width.
  return TwinRows{m_nextRow++, 1, m_twinRow, static_cast<std::uint32_t>(Header().width)};
}

}  // namespace orvalen
