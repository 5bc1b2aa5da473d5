#include "format/png_reader.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <vector>

#include "base/span_file.h"
#include "format/picture_source.h"
#include "format/png_rows.h"

namespace orvalen {
namespace {

// Inflates the image data as one zlib stream, a row at a time, as the walker reads it.
class ImageDataInflater {
 public:
  explicit ImageDataInflater(PngChunkWalker& walker) : m_walker(walker) {
    if (inflateInit(&m_stream) != Z_OK) throw std::bad_alloc();
  }
  ~ImageDataInflater() { inflateEnd(&m_stream); }
  ImageDataInflater(const ImageDataInflater&) = delete;
  ImageDataInflater& operator=(const ImageDataInflater&) = delete;

  // Fills `out` entirely; false when the stream ends, runs out or is damaged first, or
  // the file fails the walker's checks (WalkError).
  bool Read(std::span<std::uint8_t> out) {
    m_stream.next_out = out.data();
    m_stream.avail_out = static_cast<uInt>(out.size());
    while (m_stream.avail_out > 0) {
      if (m_ended || !Feed()) return false;
      const int status = inflate(&m_stream, Z_NO_FLUSH);
      if (status == Z_STREAM_END)
        m_ended = true;
      else if (!Progressed(status))
        return false;
    }
    return true;
  }

  // After the last row: false only when what follows in the stream is damaged (its
  // Adler-32 sum included). Data beyond the rows, or a stream that stops once the rows
  // are complete, is let go: every pixel arrived intact.
  bool Finish() {
    std::uint8_t surplus[64];
    while (!m_ended) {
      if (!Feed()) return true;
      m_stream.next_out = surplus;
      m_stream.avail_out = sizeof surplus;
      const int status = inflate(&m_stream, Z_NO_FLUSH);
      if (status == Z_STREAM_END) return true;
      if (!Progressed(status)) return false;
      if (m_stream.avail_out < sizeof surplus) return true;
    }
    return true;
  }

  // What the walker refused while the image data was read, if anything.
  const std::optional<PngError>& WalkError() const { return m_walkError; }

 private:
  // Whether inflate went on without error. It reports Z_BUF_ERROR when it needs more
  // input; with input still there that would mean it is stuck, so that is an error too.
  bool Progressed(int status) const {
    return status == Z_OK || (status == Z_BUF_ERROR && m_stream.avail_in == 0);
  }

  // Makes input available: false when the image data is used up or the file refused.
  bool Feed() {
    while (m_stream.avail_in == 0) {
      if (m_walkError) return false;
      const auto data = m_walker.NextImageData();
      if (!data) {
        m_walkError = data.error();
        return false;
      }
      if (data->empty()) return false;
      m_stream.next_in = const_cast<Bytef*>(data->data());  // zlib does not write input
      m_stream.avail_in = static_cast<uInt>(data->size());
    }
    return true;
  }

  PngChunkWalker& m_walker;
  z_stream m_stream{};
  bool m_ended = false;
  std::optional<PngError> m_walkError;
};

// How decoding the rows ended.
enum class RowsEnd { Complete, Early, Failed };

// Decodes the rows of one pass (the whole picture when not interlaced): `columns` x
// `rows` pixels, each row handed to `take` unfiltered, as samples at the file's depth;
// `take` returns false to end early. A stop is looked at before each row.
template <class Take>
RowsEnd DecodePassSamples(const PngHeader& h, ImageDataInflater& inflater, std::uint32_t columns,
                          std::uint32_t rows, const std::stop_token& stop, Take&& take) {
  const std::size_t rowBytes = static_cast<std::size_t>(h.RowBytes(columns));
  const std::size_t pixelBytes = std::max<std::size_t>(1, h.BitsPerPixel() / 8);
  std::vector<std::uint8_t> current(1 + rowBytes), previous(rowBytes, 0);
  const std::span<std::uint8_t> samples(current.data() + 1, rowBytes);
  for (std::uint32_t y = 0; y < rows; ++y) {
    if (stop.stop_requested()) return RowsEnd::Early;
    if (!inflater.Read(current) || !Unfilter(current[0], samples, previous, pixelBytes))
      return RowsEnd::Failed;
    if (!take(y, std::span<const std::uint8_t>(samples))) return RowsEnd::Early;
    std::copy(samples.begin(), samples.end(), previous.begin());
  }
  return RowsEnd::Complete;
}

// Copies pixel `from` of `passRow` to pixel `to` of `row`: both rows of samples as the
// file stores them, `bits` bits per pixel.
void CopyPixel(const std::uint8_t* passRow, std::size_t from, std::uint8_t* row, std::size_t to,
               unsigned bits) {
  if (bits >= 8) {
    const std::size_t bytes = bits / 8;
    std::copy_n(passRow + from * bytes, bytes, row + to * bytes);
    return;
  }
  const auto mask = static_cast<std::uint8_t>((1u << bits) - 1);
  const std::size_t fromBit = from * bits, toBit = to * bits;
  const unsigned fromShift = 8 - bits - static_cast<unsigned>(fromBit % 8);
  const unsigned toShift = 8 - bits - static_cast<unsigned>(toBit % 8);
  const auto value = static_cast<std::uint8_t>((passRow[fromBit / 8] >> fromShift) & mask);
  std::uint8_t& target = row[toBit / 8];
  target = static_cast<std::uint8_t>((target & ~(mask << toShift)) | (value << toShift));
}

// Decodes the seven passes of an interlaced picture into `picture`: its rows of samples as
// a plain picture would store them (PngHeader::RowBytes each, no filter bytes), so that
// it takes the file's own bits per pixel, not the 32 of RGBA.
RowsEnd DecodeInterlaced(const PngHeader& h, ImageDataInflater& inflater,
                         const std::stop_token& stop, std::vector<std::uint8_t>& picture) {
  const std::size_t pictureRowBytes = static_cast<std::size_t>(h.RowBytes(h.width));
  const unsigned bits = h.BitsPerPixel();
  for (const Adam7Pass& pass : kAdam7Passes) {
    const std::uint32_t columns = pass.Columns(h.width), rows = pass.Rows(h.height);
    if (columns == 0 || rows == 0) continue;  // an empty pass has no bytes at all
    const RowsEnd end = DecodePassSamples(
        h, inflater, columns, rows, stop,
        [&](std::uint32_t y, std::span<const std::uint8_t> samples) {
          std::uint8_t* row =
              picture.data() + (pass.y0 + std::size_t{y} * pass.dy) * pictureRowBytes;
          for (std::uint32_t i = 0; i < columns; ++i)
            CopyPixel(samples.data(), i, row, pass.x0 + std::size_t{i} * pass.dx, bits);
          return true;
        });
    if (end != RowsEnd::Complete) return end;
  }
  return RowsEnd::Complete;
}

// Decodes the image data of the walked file and hands its rows to `visit`: as they come
// when not interlaced, else once every pass is in.
RowsEnd DecodeRows(const PngStructure& png, ImageDataInflater& inflater, const PngRowVisitor& visit,
                   const std::stop_token& stop) {
  const PngHeader& h = png.header;
  std::vector<std::uint8_t> rgba(std::size_t{h.width} * RgbaImage::kChannels);
  const auto expand = [&](std::uint32_t y, std::span<const std::uint8_t> samples) {
    ExpandRow(png, samples, h.width, rgba.data());
    return visit(y, std::span<const std::uint8_t>(rgba));
  };
  if (!h.interlaced) {
    const RowsEnd end = DecodePassSamples(h, inflater, h.width, h.height, stop, expand);
    return end == RowsEnd::Complete && !inflater.Finish() ? RowsEnd::Failed : end;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(h.RowBytes(h.width));
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(h.DeinterlacedBytes()));
  const RowsEnd end = DecodeInterlaced(h, inflater, stop, picture);
  if (end != RowsEnd::Complete) return end;
  if (!inflater.Finish()) return RowsEnd::Failed;
  for (std::uint32_t y = 0; y < h.height; ++y) {
    if (stop.stop_requested() ||
        !expand(y, std::span<const std::uint8_t>(picture).subspan(y * rowBytes, rowBytes)))
      return RowsEnd::Early;
  }
  return RowsEnd::Complete;
}

}  // namespace

Expected<PngHeader, PngError> ReadPngRows(ReadableFile& file, const PictureBudget& budget,
                                          const PngRowVisitor& visit, std::stop_token stop) {
  PngChunkWalker walker(file, budget.chunksWalked);
  const auto png = walker.ReadFacts();
  if (!png) return Unexpected(png.error());
  const PngHeader& h = png->header;
  if (std::uint64_t{h.width} * h.height > budget.pixelsWorked ||
      (h.interlaced && h.DeinterlacedBytes() > budget.bytesHeld)) {
    return Unexpected(PngError::TooLarge);
  }
  ImageDataInflater inflater(walker);
  const RowsEnd end = DecodeRows(*png, inflater, visit, stop);
  if (end == RowsEnd::Early) return h;
  if (inflater.WalkError()) return Unexpected(*inflater.WalkError());
  // The rest of the file is checked even when the image data failed: a misplaced or
  // damaged chunk is the better account of what is wrong.
  if (const auto error =
          walker.ReadToEnd(end == RowsEnd::Failed ? PngChunkWalker::ImageDataLeft::Skipped
                                                  : PngChunkWalker::ImageDataLeft::Checked))
    return Unexpected(*error);
  if (end == RowsEnd::Failed) return Unexpected(PngError::BadImageData);
  return h;
}

Expected<PngHeader, PngError> DecodePngRows(std::span<const std::uint8_t> bytes,
                                            const RgbaRowSink& sink) {
  // Bytes in memory are walked whole first, cheaply: the file is judged before any row.
  if (const auto png = ReadPngStructure(bytes); !png) return Unexpected(png.error());
  SpanFile file(bytes);
  return ReadPngRows(file, kPictureBudget,
                     [&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
                       sink(y, rgba);
                       return true;
                     });
}

Expected<RgbaImage, PngError> DecodePng(std::span<const std::uint8_t> bytes) {
  // The picture is made whole, so its size is wanted before its first row; DecodePngRows
  // walks the file again, which costs little beside decoding it.
  const auto png = ReadPngStructure(bytes);
  if (!png) return Unexpected(png.error());
  RgbaImage image(png->header.width, png->header.height);
  const auto decoded =
      DecodePngRows(bytes, [&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
        std::copy(rgba.begin(), rgba.end(), image.Row(y).begin());
      });
  if (!decoded) return Unexpected(decoded.error());
  return image;
}

}  // namespace orvalen
