/*
 * Reads what BmpRows opens into a DIB of its twin, built zeroed by NewBlock with the twin's table
 * after the 40-byte header. BmpRows hands out runs in stored order, each one decoded row standing
 * for `count` stored rows, and a run of count 0 ends the data. ReadTwin copies every run into the
 * whole picture, bottom row first; ReadTwinPixels keeps only the picked rows and columns, taking
 * them in stored order so that run-length data is decoded once, forward, and plain rows are
 * reached by seeking. CheckTwin only drains run-length data so that its errors surface.
 */
#include "format/twin_reader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "format/bmp_rows.h"
#include "format/exact_read.h"
#include "raster/pixel_sample.h"

namespace orvalen {
namespace {

// The twin's header as a DIB bottom row first holds it: the height made positive.
BitmapInfoHeader BottomUpTwin(const BmpPixelFormat& format) {
  // The twin keeps the file's height sign; Rows() makes it positive, so the DIB is bottom-up,
  // which is how ReadTwin and ReadTwinPixels place their rows.
  BitmapInfoHeader header = format.Twin();
  header.biHeight = static_cast<std::int32_t>(format.Header().Rows());
  return header;
}

// A zeroed DIB of `header` and `table`, its size checked first; TooLarge beyond 4 GiB.
Expected<std::vector<std::uint8_t>, BmpError> NewBlock(const BitmapInfoHeader& header,
                                                       const std::vector<std::uint8_t>& table,
                                                       std::uint64_t rows) {
  const std::uint64_t stride = static_cast<std::uint64_t>(RowStride(header));
  // Testing stride and rows alone first keeps their product from overflowing before the total is
  // tested.
  if (stride > kMaxDibBytes || rows > kMaxDibBytes) return Unexpected(BmpError::TooLarge);
  const std::uint64_t size = kInfoHeaderSize + table.size() + stride * rows;  // < 2^63
  if (size > kMaxDibBytes) return Unexpected(BmpError::TooLarge);
  // Zero-filled, so rows that no run writes stay zero.
  std::vector<std::uint8_t> block(static_cast<std::size_t>(size), 0);
  WriteInfoHeader(block.data(), header);
  std::copy(table.begin(), table.end(), block.begin() + kInfoHeaderSize);
  return block;
}

// The picture row, counted from the top, of stored row `stored`.
std::uint32_t PictureRow(const BmpHeader& header, std::uint32_t stored) {
  // E.g. a bottom-up file of 10 rows stores picture row 9 first: stored 0 gives 9.
  return header.TopDown() ? stored : header.Rows() - 1 - stored;
}

// The picked rows in the order the file stores them, each with its place in the part.
struct PickedRow {
  std::uint32_t stored = 0;
  std::size_t part = 0;
};

// stable_sort keeps duplicate picks in selection order, and each keeps `part`, its row in the
// part.
std::vector<PickedRow> InStoredOrder(const BmpHeader& header, std::span<const std::int32_t> rows) {
  std::vector<PickedRow> picked(rows.size());
  for (std::size_t y = 0; y < rows.size(); ++y) {
    picked[y] = {PictureRow(header, static_cast<std::uint32_t>(rows[y])), y};  // its own inverse
  }
  std::stable_sort(picked.begin(), picked.end(),
                   [](const PickedRow& a, const PickedRow& b) { return a.stored < b.stored; });
  return picked;
}

// Fills the part's rows from run-length data, which is decoded to its end whatever is
// picked, so that data cut short is found.
Expected<bool, BmpError> FillFromRunLength(BmpRows& rows, std::span<const PickedRow> picked,
                                           std::span<const std::int32_t> columns,
                                           std::uint8_t* partRows, std::uint64_t partStride) {
  // Pixels are copied at the twin's depth, the one BmpRows decodes its rows into.
  const std::uint16_t bits = rows.Format().Twin().biBitCount;
  const std::size_t partHeight = picked.size();
  std::size_t next = 0;
  for (;;) {
    const Expected<TwinRows, BmpError> got = rows.Next();
    if (!got) return Unexpected(got.error());
    // A run of count 0 ends the data; reaching it is success.
    if (got->count == 0) return true;
    // Taken in 64 bits so that first + count cannot wrap.
    const std::uint64_t end = std::uint64_t{got->first} + got->count;
    // Runs arrive in stored order and the picks are sorted, so the picks before `end` belong to
    // this run; next only moves forward, so each pick, duplicates included, is filled once.
    for (; next < picked.size() && picked[next].stored < end; ++next) {
      // The part is bottom-up: with 3 picked rows, part 0 lands at offset 2 x partStride.
      std::uint8_t* out = partRows + partStride * (partHeight - 1 - picked[next].part);
      DispatchDepth(bits, [&](auto depth) {
        for (std::size_t x = 0; x < columns.size(); ++x) {
          CopyStoredPixel<decltype(depth)::value>(got->row.data(),
                                                  static_cast<std::size_t>(columns[x]), out, x);
        }
      });
    }
  }
}

}  // namespace

bool IsReadAsStored(const BmpHeader& header) {
  const Expected<BmpPixelFormat, BmpError> format = BmpPixelFormat::Of(header);
  return format && format->IsReadAsStored();
}

Expected<std::unique_ptr<PackedDib>, BmpError> ReadTwin(ReadableFile& file) {
  Expected<BmpRows, BmpError> rows = BmpRows::Open(file);
  if (!rows) return Unexpected(rows.error());
  const BmpHeader& header = rows->Header();
  const BitmapInfoHeader twin = BottomUpTwin(rows->Format());
  Expected<std::vector<std::uint8_t>, BmpError> block =
      NewBlock(twin, rows->TwinTable(), header.Rows());
  if (!block) return Unexpected(block.error());
  const std::uint64_t stride = static_cast<std::uint64_t>(RowStride(twin));
  std::uint8_t* pixels = block->data() + kInfoHeaderSize + rows->TwinTable().size();
  for (;;) {
    const Expected<TwinRows, BmpError> got = rows->Next();
    if (!got) return Unexpected(got.error());
    if (got->count == 0) break;
    if (got->extent == 0) continue;  // blank rows: the block's rows are zero already
    // Copies no more than either the decoded row or the block's row holds.
    const std::size_t bytes =
        std::min<std::size_t>(got->row.size(), static_cast<std::size_t>(stride));
    // The run's one decoded row is copied to every stored row it stands for.
    for (std::uint32_t s = got->first; s < got->first + got->count; ++s) {
      // Stored row to picture row to place from the bottom: with 10 rows bottom-up, s 2 gives
      // picture 7 and fromBottom 2.
      const std::uint32_t fromBottom = header.Rows() - 1 - PictureRow(header, s);
      std::copy_n(got->row.begin(), bytes, pixels + stride * fromBottom);
    }
  }
  return PackedDib::FromBytes(std::move(*block));
}

Expected<std::unique_ptr<PackedDib>, BmpError> ReadTwinPixels(ReadableFile& file,
                                                              const PixelSelector& select) {
  Expected<BmpRows, BmpError> rows = BmpRows::Open(file);
  if (!rows) return Unexpected(rows.error());
  const BmpHeader& header = rows->Header();
  const BmpPixelFormat& format = rows->Format();
  const BitmapInfoHeader whole = BottomUpTwin(format);
  const PixelSelection picked = select(whole.biWidth, whole.biHeight);
  const Expected<BitmapInfoHeader, BmpError> part = PartHeader(whole, picked);
  if (!part) return Unexpected(part.error());
  Expected<std::vector<std::uint8_t>, BmpError> block =
      NewBlock(*part, rows->TwinTable(), picked.rows.size());
  if (!block) return Unexpected(block.error());
  // With no columns, the zeroed part is returned without reading any row.
  if (picked.columns.empty()) return PackedDib::FromBytes(std::move(*block));
  const std::uint64_t partStride = static_cast<std::uint64_t>(RowStride(*part));
  std::uint8_t* partRows = block->data() + kInfoHeaderSize + rows->TwinTable().size();

  const std::vector<PickedRow> order = InStoredOrder(header, picked.rows);
  // Run-length rows decode only in order, so they are streamed; plain rows below are reached by
  // seeking to each pick.
  if (format.IsRunLength()) {
    const Expected<bool, BmpError> filled =
        FillFromRunLength(*rows, order, picked.columns, partRows, partStride);
    if (!filled) return Unexpected(filled.error());
    return PackedDib::FromBytes(std::move(*block));
  }
  // One stored row, reused for every pick, is all of the file that is held at once.
  std::vector<std::uint8_t> stored(static_cast<std::size_t>(format.StoredStride()));
  for (const PickedRow& row : order) {
    // Plain rows lie StoredStride apart from pixelOffset; a failed seek or a short read is
    // TruncatedPixels.
    if (!file.Seek(header.pixelOffset + std::uint64_t{row.stored} * format.StoredStride()) ||
        !ReadExactly(file, stored)) {
      return Unexpected(BmpError::TruncatedPixels);
    }
    // Writes the picked columns into the pick's part row, placed bottom first as in
    // FillFromRunLength.
    format.ConvertColumns(stored, picked.columns,
                          std::span(partRows + partStride * (picked.rows.size() - 1 - row.part),
                                    static_cast<std::size_t>(partStride)));
  }
  return PackedDib::FromBytes(std::move(*block));
}

Expected<BitmapInfoHeader, BmpError> CheckTwin(ReadableFile& file) {
  Expected<BmpRows, BmpError> rows = BmpRows::Open(file);
  if (!rows) return Unexpected(rows.error());
  // Run-length data is decoded to its end, a row at a time, for only that finds it cut short.
  while (rows->Format().IsRunLength()) {
    const Expected<TwinRows, BmpError> got = rows->Next();
    if (!got) return Unexpected(got.error());
    if (got->count == 0) break;
  }
  return BottomUpTwin(rows->Format());
}

std::optional<BmpHeader> StoredBmpHeader(FileSystem& files, const std::string& path) {
  const std::unique_ptr<ReadableFile> file = files.OpenRead(path);
  if (!file) return std::nullopt;
  // A file shorter than kBmpHeadersMaxSize hands the parser only the bytes it got.
  std::array<std::uint8_t, kBmpHeadersMaxSize> start{};
  const std::optional<std::size_t> got = file->Read(start.data(), start.size());
  if (!got) return std::nullopt;
  Expected<BmpHeader, BmpError> header = ParseBmpHeader(std::span(start.data(), *got));
  if (!header) return std::nullopt;
  return std::move(*header);
}

std::optional<std::uint16_t> StoredBitCount(FileSystem& files, const std::string& path) {
  const std::optional<BmpHeader> header = StoredBmpHeader(files, path);
  if (!header) return std::nullopt;
  return header->bitCount;
}

}  // namespace orvalen
