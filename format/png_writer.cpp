#include "format/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <span>
#include <string_view>

#include "base/big_endian.h"
#include "format/png_rows.h"
#include "format/png_structure.h"

namespace orvalen {
namespace {

constexpr std::size_t kPixelBytes = RgbaImage::kChannels;

// Row filtered with `type` into `out`; `above` is the unfiltered row above (zeros for
// the first row).
void FilterRow(std::uint8_t type, std::span<const std::uint8_t> row,
               std::span<const std::uint8_t> above, std::uint8_t* out) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int left = i >= kPixelBytes ? row[i - kPixelBytes] : 0;
    const int up = above[i];
    const int upLeft = i >= kPixelBytes ? above[i - kPixelBytes] : 0;
    int predicted = 0;
    switch (type) {
      case kFilterSub: predicted = left; break;
      case kFilterUp: predicted = up; break;
      case kFilterAverage: predicted = (left + up) / 2; break;
      case kFilterPaeth: predicted = PaethPredictor(left, up, upLeft); break;
      default: break;
    }
    out[i] = static_cast<std::uint8_t>(row[i] - predicted);
  }
}

// The sum of the filtered bytes taken as signed values, the usual guess at how well a
// row will compress.
std::uint64_t Cost(std::span<const std::uint8_t> filtered) {
  std::uint64_t sum = 0;
  for (std::uint8_t b : filtered)
    sum += static_cast<std::uint64_t>(std::abs(static_cast<std::int8_t>(b)));
  return sum;
}

// The rows as PNG's image data wants them before compression: a filter byte, then the
// filtered row.
std::vector<std::uint8_t> FilteredRows(const RgbaImage& image) {
  const std::size_t rowBytes = image.RowBytes();
  std::vector<std::uint8_t> out((1 + rowBytes) * image.Height());
  const std::vector<std::uint8_t> zeros(rowBytes, 0);
  std::vector<std::uint8_t> candidate(rowBytes);
  for (std::uint32_t y = 0; y < image.Height(); ++y) {
    const std::span<const std::uint8_t> above =
        y == 0 ? std::span<const std::uint8_t>(zeros) : image.Row(y - 1);
    std::uint8_t* best = out.data() + (1 + rowBytes) * y;
    std::uint64_t bestCost = UINT64_MAX;
    for (std::uint8_t type = 0; type < kPngFilterCount; ++type) {
      FilterRow(type, image.Row(y), above, candidate.data());
      const std::uint64_t cost = Cost(candidate);
      if (cost < bestCost) {
        bestCost = cost;
        best[0] = type;
        std::copy(candidate.begin(), candidate.end(), best + 1);
      }
    }
  }
  return out;
}

// zlib's default level, with its strategy for filtered data. The best level took 15
// times as long on a 256-pixel photo (260 against 17 ms) for 8 % fewer bytes: the
// filtered alpha bytes and transparent bands make its match chains very long.
constexpr int kLevel = 6;
constexpr int kMemoryLevel = 8;
constexpr int kWindowBits = 15;

std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& data) {
  z_stream stream{};
  if (deflateInit2(&stream, kLevel, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_FILTERED) != Z_OK) {
    throw std::bad_alloc();
  }
  std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
  stream.next_in = const_cast<Bytef*>(data.data());  // zlib does not write its input
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END)
    throw std::bad_alloc();  // the buffer is big enough: only memory can fail
  return out;
}

void AppendChunk(std::vector<std::uint8_t>& png, std::string_view name,
                 std::span<const std::uint8_t> data) {
  const std::size_t start = png.size();
  png.resize(start + 12 + data.size());
  std::uint8_t* p = png.data() + start;
  StoreU32Be(p, static_cast<std::uint32_t>(data.size()));
  std::copy(name.begin(), name.end(), p + 4);
  std::copy(data.begin(), data.end(), p + 8);
  StoreU32Be(p + 8 + data.size(),
             static_cast<std::uint32_t>(crc32(0, p + 4, static_cast<uInt>(4 + data.size()))));
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
  std::array<std::uint8_t, 13> header{};
  StoreU32Be(header.data(), image.Width());
  StoreU32Be(header.data() + 4, image.Height());
  header[8] = 8;         // bits per sample
  header[9] = kPngRgba;  // colour type; compression, filter method and interlace stay 0

  const std::vector<std::uint8_t> compressed = Compress(FilteredRows(image));
  std::vector<std::uint8_t> png(kPngSignature.begin(), kPngSignature.end());
  AppendChunk(png, "IHDR", header);
  // IDAT chunks of at most 1 MiB, well inside the 2^31 - 1 bytes a chunk may hold.
  constexpr std::size_t kMaxImageChunk = std::size_t{1} << 20;
  for (std::size_t at = 0; at < compressed.size(); at += kMaxImageChunk) {
    const std::size_t n = std::min(kMaxImageChunk, compressed.size() - at);
    AppendChunk(png, "IDAT", std::span<const std::uint8_t>(compressed).subspan(at, n));
  }
  AppendChunk(png, "IEND", {});
  return png;
}

}  // namespace orvalen
