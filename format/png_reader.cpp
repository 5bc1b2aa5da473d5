#include "format/png_reader.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <vector>

#include "format/png_rows.h"

namespace orvalen {
namespace {

// Inflates the payloads of the IDAT chunks as one zlib stream, a row at a time.
class ImageDataInflater {
 public:
  explicit ImageDataInflater(const std::vector<std::span<const std::uint8_t>>& chunks)
      : m_chunks(chunks) {
    if (inflateInit(&m_stream) != Z_OK) throw std::bad_alloc();
  }
  ~ImageDataInflater() { inflateEnd(&m_stream); }
  ImageDataInflater(const ImageDataInflater&) = delete;
  ImageDataInflater& operator=(const ImageDataInflater&) = delete;

  // Fills `out` entirely; false when the stream ends, runs out or is damaged first.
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

 private:
  // Whether inflate went on without error. It reports Z_BUF_ERROR when it needs more
  // input; with input still there that would mean it is stuck, so that is an error too.
  bool Progressed(int status) const {
    return status == Z_OK || (status == Z_BUF_ERROR && m_stream.avail_in == 0);
  }

  // Makes input available: false when every chunk is used up.
  bool Feed() {
    while (m_stream.avail_in == 0) {
      if (m_next == m_chunks.size()) return false;
      const std::span<const std::uint8_t> chunk = m_chunks[m_next++];
      m_stream.next_in = const_cast<Bytef*>(chunk.data());  // zlib does not write input
      m_stream.avail_in = static_cast<uInt>(chunk.size());
    }
    return true;
  }

  const std::vector<std::span<const std::uint8_t>>& m_chunks;
  std::size_t m_next = 0;
  z_stream m_stream{};
  bool m_ended = false;
};

// Decodes the rows of one pass (the whole picture when not interlaced): `columns` x
// `rows` pixels, each row handed to `take` as RGBA.
template <class Take>
bool DecodePass(const PngStructure& png, ImageDataInflater& inflater, std::uint32_t columns,
                std::uint32_t rows, Take&& take) {
  const PngHeader& h = png.header;
  const std::size_t rowBytes = static_cast<std::size_t>(h.RowBytes(columns));
  const std::size_t pixelBytes = std::max<std::size_t>(1, h.BitsPerPixel() / 8);
  std::vector<std::uint8_t> current(1 + rowBytes), previous(rowBytes, 0);
  std::vector<std::uint8_t> rgba(std::size_t{columns} * RgbaImage::kChannels);
  const std::span<std::uint8_t> samples(current.data() + 1, rowBytes);
  for (std::uint32_t y = 0; y < rows; ++y) {
    if (!inflater.Read(current) || !Unfilter(current[0], samples, previous, pixelBytes))
      return false;
    ExpandRow(png, samples, columns, rgba.data());
    take(y, std::span<const std::uint8_t>(rgba));
    std::copy(samples.begin(), samples.end(), previous.begin());
  }
  return true;
}

bool DecodeInterlaced(const PngStructure& png, ImageDataInflater& inflater, RgbaImage& image) {
  const PngHeader& h = png.header;
  for (const Adam7Pass& pass : kAdam7Passes) {
    const std::uint32_t columns = pass.Columns(h.width), rows = pass.Rows(h.height);
    if (columns == 0 || rows == 0) continue;  // an empty pass has no bytes at all
    const bool decoded = DecodePass(png, inflater, columns, rows,
                                    [&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
                                      std::uint8_t* row = image.Row(pass.y0 + y * pass.dy).data();
                                      for (std::uint32_t i = 0; i < columns; ++i) {
                                        std::copy_n(rgba.data() + 4 * std::size_t{i}, 4,
                                                    row + 4 * (pass.x0 + std::size_t{i} * pass.dx));
                                      }
                                    });
    if (!decoded) return false;
  }
  return true;
}

// Decodes the checked file into `image` (interlaced) or to `sink` (not interlaced).
Expected<PngHeader, PngError> Decode(const PngStructure& png, RgbaImage* image,
                                     const RgbaRowSink& sink) {
  const PngHeader& h = png.header;
  ImageDataInflater inflater(png.imageData);
  const bool decoded = image != nullptr ? DecodeInterlaced(png, inflater, *image)
                                        : DecodePass(png, inflater, h.width, h.height, sink);
  if (!decoded || !inflater.Finish()) return Unexpected(PngError::BadImageData);
  return h;
}

}  // namespace

Expected<PngHeader, PngError> DecodePngRows(std::span<const std::uint8_t> bytes,
                                            const RgbaRowSink& sink) {
  const auto png = ReadPngStructure(bytes);
  if (!png) return Unexpected(png.error());
  if (!png->header.interlaced) return Decode(*png, nullptr, sink);
  RgbaImage image(png->header.width, png->header.height);
  const auto decoded = Decode(*png, &image, nullptr);
  if (!decoded) return decoded;
  for (std::uint32_t y = 0; y < image.Height(); ++y) sink(y, image.Row(y));
  return decoded;
}

Expected<RgbaImage, PngError> DecodePng(std::span<const std::uint8_t> bytes) {
  const auto png = ReadPngStructure(bytes);
  if (!png) return Unexpected(png.error());
  RgbaImage image(png->header.width, png->header.height);
  const auto decoded =
      png->header.interlaced
          ? Decode(*png, &image, nullptr)
          : Decode(*png, nullptr, [&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
              std::copy(rgba.begin(), rgba.end(), image.Row(y).begin());
            });
  if (!decoded) return Unexpected(decoded.error());
  return image;
}

}  // namespace orvalen
