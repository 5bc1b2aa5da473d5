#include "convert/png_dib.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "base/byte_order.h"
#include "format/packed_dib.h"
#include "format/png_source.h"
#include "format/png_structure.h"

namespace orvalen {
namespace {

static_assert(kPngBitmapHeadersBytes == kFileHeaderSize + kInfoHeaderSize);
constexpr std::uint64_t kBytesPerPixel = 4;

// The file header and info header of a 32-bit bottom-up bitmap of `width` x `height`.
// Within the picture limits (2^28 pixels) its size fits the 32 bits of its fields.
std::array<std::uint8_t, kPngBitmapHeadersBytes> BitmapHeaders(std::uint32_t width,
                                                               std::uint32_t height) {
  const std::uint64_t pixelBytes = std::uint64_t{width} * height * kBytesPerPixel;
  const auto fileBytes = static_cast<std::uint32_t>(kPngBitmapHeadersBytes + pixelBytes);
  std::array<std::uint8_t, kPngBitmapHeadersBytes> out{};
  out[0] = 'B';
  out[1] = 'M';
  StoreU32(out.data() + 2, fileBytes);
  StoreU32(out.data() + 6, 0);  // reserved
  StoreU32(out.data() + 10, kPngBitmapHeadersBytes);
  BitmapInfoHeader info =
      PlainInfoHeader(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 32);
  info.biSizeImage = fileBytes - kPngBitmapHeadersBytes;
  WriteInfoHeader(out.data() + kFileHeaderSize, info);
  return out;
}

// The bitmap file of a PNG picture: headers, then the rows bottom first, each pixel blue,
// green, red, alpha. Holds one band of rows, decoded when a read reaches it.
class PngBitmapView final : public ReadableFile {
 public:
  PngBitmapView(std::unique_ptr<PictureSource> source, const PictureBudget& budget)
      : m_source(std::move(source)),
        m_width(m_source->Facts().width),
        m_height(m_source->Facts().height),
        m_rowBytes(m_width * kBytesPerPixel),
        m_bandRows(static_cast<std::uint32_t>(
            std::clamp<std::uint64_t>(budget.bytesHeld / m_rowBytes, 1, m_height))),
        m_headers(BitmapHeaders(m_width, m_height)),
        m_size(kPngBitmapHeadersBytes + m_rowBytes * m_height) {}

  std::optional<std::size_t> Read(void* buffer, std::size_t count) override {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count && m_position < m_size) {
      std::span<const std::uint8_t> from;
      if (m_position < kPngBitmapHeadersBytes) {
        from = std::span<const std::uint8_t>(m_headers).subspan(m_position);
      } else {
        const std::uint64_t offset = m_position - kPngBitmapHeadersBytes;
        const auto y = static_cast<std::uint32_t>(m_height - 1 - offset / m_rowBytes);
        if (!HoldBandOf(y)) return std::nullopt;
        const std::size_t inBand =
            static_cast<std::size_t>((y - m_bandFirst) * m_rowBytes + offset % m_rowBytes);
        from = std::span<const std::uint8_t>(m_band).subspan(
            inBand, static_cast<std::size_t>(m_rowBytes - offset % m_rowBytes));
      }
      const std::size_t n = std::min(count - done, from.size());
      std::memcpy(out + done, from.data(), n);
      done += n;
      m_position += n;
    }
    return done;
  }
  bool Seek(std::uint64_t offset) override {
    if (offset > m_size) return false;
    m_position = offset;
    return true;
  }
  std::uint64_t Size() const override { return m_size; }

 private:
  // Makes m_band the band of rows that holds picture row `y`, decoding the PNG from its
  // start as far as that band. False when the PNG cannot be read that far.
  bool HoldBandOf(std::uint32_t y) {
    const std::uint32_t first = y / m_bandRows * m_bandRows;
    if (!m_band.empty() && first == m_bandFirst) return true;
    const auto rows =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(m_bandRows, m_height - first));
    m_band.clear();
    std::uint32_t filled = 0;
    const std::optional<PictureError> error =
        m_source->ReadRows([&](std::uint32_t row, std::span<const std::uint8_t> rgba) {
          if (row < first) return true;
          // Held from its first row on: a file whose data fails sooner costs nothing.
          if (row == first) m_band.assign(static_cast<std::size_t>(rows * m_rowBytes), 0);
          std::uint8_t* to = m_band.data() + (row - first) * m_rowBytes;
          for (std::size_t i = 0; i < rgba.size(); i += kBytesPerPixel) {
            to[i + 0] = rgba[i + 2];
            to[i + 1] = rgba[i + 1];
            to[i + 2] = rgba[i + 0];
            to[i + 3] = rgba[i + 3];
          }
          return ++filled < rows;
        });
    if (error == PictureError::TooLarge) throw std::bad_alloc();
    if (error || filled < rows) {
      m_band.clear();
      return false;
    }
    m_bandFirst = first;
    return true;
  }

  std::unique_ptr<PictureSource> m_source;
  const std::uint64_t m_width, m_height, m_rowBytes;
  const std::uint32_t m_bandRows;
  const std::array<std::uint8_t, kPngBitmapHeadersBytes> m_headers;
  const std::uint64_t m_size;
  std::uint64_t m_position = 0;
  std::vector<std::uint8_t> m_band;  // rows m_bandFirst on, top first; empty when none
  std::uint32_t m_bandFirst = 0;
};

// Whether `file` begins with the PNG signature; leaves it at its start. Nothing when it
// cannot be read.
std::optional<bool> IsPngFile(ReadableFile& file) {
  std::array<std::uint8_t, kPngSignature.size()> head{};
  const std::optional<std::size_t> got = file.Read(head.data(), head.size());
  if (!got || !file.Seek(0)) return std::nullopt;
  return HasPngSignature(std::span(head.data(), *got));
}

// The picture of the PNG file `file`; nothing when its headers make no picture. Throws
// std::bad_alloc for a picture the budget refuses.
std::unique_ptr<PictureSource> OpenPng(std::unique_ptr<ReadableFile> file,
                                       const PictureBudget& budget) {
  auto source = OpenPngPicture(std::move(file), budget);
  if (!source) {
    if (source.error() == PictureError::TooLarge) throw std::bad_alloc();
    return nullptr;
  }
  return std::move(*source);
}

}  // namespace

std::unique_ptr<ReadableFile> PngAsBitmapFile(std::unique_ptr<PictureSource> source,
                                              const PictureBudget& budget) {
  return std::make_unique<PngBitmapView>(std::move(source), budget);
}

std::unique_ptr<ReadableFile> PngAsBitmapFiles::OpenRead(const std::string& path) {
  std::unique_ptr<ReadableFile> file = m_files.OpenRead(path);
  if (!file) return nullptr;
  const std::optional<bool> isPng = IsPngFile(*file);
  if (!isPng) return nullptr;  // a read error, as for a file that cannot be opened
  if (path == m_latestPngPath) m_latestPngPath.clear();  // until it proves a PNG picture again
  if (!*isPng) return file;
  std::unique_ptr<PictureSource> source = OpenPng(std::move(file), m_budget);
  // A PNG file whose headers make no picture is read as it is: the reader refuses it.
  if (!source) return m_files.OpenRead(path);
  m_latestPngPath = path;
  return PngAsBitmapFile(std::move(source), m_budget);
}

std::optional<PngAsBitmapFiles::PngFacts> PngAsBitmapFiles::LatestPng(
    const std::string& path) const {
  if (path.empty() || path != m_latestPngPath) return std::nullopt;
  std::unique_ptr<ReadableFile> file = m_files.OpenRead(path);
  if (!file || IsPngFile(*file) != true) return std::nullopt;
  const std::unique_ptr<PictureSource> source = OpenPng(std::move(file), m_budget);
  if (!source) return std::nullopt;
  const Expected<bool, PictureError> hasAlpha = PictureHasAlpha(*source);
  if (!hasAlpha) return std::nullopt;
  return PngFacts{source->Facts().width, source->Facts().height, *hasAlpha};
}

}  // namespace orvalen
