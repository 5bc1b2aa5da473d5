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
// `rows` pixels, each row handed to `take` unfiltered, as samples at the file's depth.
template <class Take>
bool DecodePassSamples(const PngStructure& png, ImageDataInflater& inflater, std::uint32_t columns,
                       std::uint32_t rows, Take&& take) {
  const PngHeader& h = png.header;
  const std::size_t rowBytes = static_cast<std::size_t>(h.RowBytes(columns));
  const std::size_t pixelBytes = std::max<std::size_t>(1, h.BitsPerPixel() / 8);
  std::vector<std::uint8_t> current(1 + rowBytes), previous(rowBytes, 0);
  const std::span<std::uint8_t> samples(current.data() + 1, rowBytes);
  for (std::uint32_t y = 0; y < rows; ++y) {
    if (!inflater.Read(current) || !Unfilter(current[0], samples, previous, pixelBytes))
      return false;
    take(y, std::span<const std::uint8_t>(samples));
    std::copy(samples.begin(), samples.end(), previous.begin());
  }
  return true;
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
bool DecodeInterlaced(const PngStructure& png, ImageDataInflater& inflater,
                      std::vector<std::uint8_t>& picture) {
  const PngHeader& h = png.header;
  const std::size_t pictureRowBytes = static_cast<std::size_t>(h.RowBytes(h.width));
  const unsigned bits = h.BitsPerPixel();
  for (const Adam7Pass& pass : kAdam7Passes) {
    const std::uint32_t columns = pass.Columns(h.width), rows = pass.Rows(h.height);
    if (columns == 0 || rows == 0) continue;  // an empty pass has no bytes at all
    const bool decoded = DecodePassSamples(
        png, inflater, columns, rows, [&](std::uint32_t y, std::span<const std::uint8_t> samples) {
          std::uint8_t* row =
              picture.data() + (pass.y0 + std::size_t{y} * pass.dy) * pictureRowBytes;
          for (std::uint32_t i = 0; i < columns; ++i)
            CopyPixel(samples.data(), i, row, pass.x0 + std::size_t{i} * pass.dx, bits);
        });
    if (!decoded) return false;
  }
  return true;
}

// Decodes the checked file and hands its rows to `sink`: as they come when not
// interlaced, else once every pass is in.
Expected<PngHeader, PngError> Decode(const PngStructure& png, const RgbaRowSink& sink) {
  const PngHeader& h = png.header;
  ImageDataInflater inflater(png.imageData);
  std::vector<std::uint8_t> rgba(std::size_t{h.width} * RgbaImage::kChannels);
  const auto expand = [&](std::uint32_t y, std::span<const std::uint8_t> samples) {
    ExpandRow(png, samples, h.width, rgba.data());
    sink(y, std::span<const std::uint8_t>(rgba));
  };
  if (!h.interlaced) {
    if (!DecodePassSamples(png, inflater, h.width, h.height, expand) || !inflater.Finish())
      return Unexpected(PngError::BadImageData);
    return h;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(h.RowBytes(h.width));
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(h.DeinterlacedBytes()));
  if (!DecodeInterlaced(png, inflater, picture) || !inflater.Finish())
    return Unexpected(PngError::BadImageData);
  for (std::uint32_t y = 0; y < h.height; ++y)
    expand(y, std::span<const std::uint8_t>(picture).subspan(y * rowBytes, rowBytes));
  return h;
}

}  // namespace

Expected<PngHeader, PngError> DecodePngRows(std::span<const std::uint8_t> bytes,
                                            const RgbaRowSink& sink) {
  const auto png = ReadPngStructure(bytes);
  if (!png) return Unexpected(png.error());
  return Decode(*png, sink);
}

Expected<RgbaImage, PngError> DecodePng(std::span<const std::uint8_t> bytes) {
  const auto png = ReadPngStructure(bytes);
  if (!png) return Unexpected(png.error());
  RgbaImage image(png->header.width, png->header.height);
  const auto decoded = Decode(*png, [&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
    std::copy(rgba.begin(), rgba.end(), image.Row(y).begin());
  });
  if (!decoded) return Unexpected(decoded.error());
  return image;
}

}  // namespace orvalen
