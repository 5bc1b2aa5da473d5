#include "format/png_source.h"

#include "format/png_reader.h"

namespace orvalen {
namespace {

PictureError PictureErrorOf(PngError error) {
  switch (error) {
    case PngError::Truncated:
    case PngError::BadChunk:
    case PngError::BadCrc:
    case PngError::BadImageData: return PictureError::Read;
    case PngError::TooLarge: return PictureError::TooLarge;
    case PngError::NotPng:
    case PngError::BadHeader:
    case PngError::BadPalette:
    case PngError::Unsupported: break;
  }
  return PictureError::NotPicture;
}

std::optional<std::vector<std::uint8_t>> ReadAll(ReadableFile& file) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
  if (!file.Seek(0)) return std::nullopt;
  const auto got = file.Read(bytes.data(), bytes.size());
  if (!got) return std::nullopt;
  bytes.resize(*got);
  return bytes;
}

class PngPicture : public PictureSource {
 public:
  PngPicture(std::unique_ptr<ReadableFile> file, PictureFacts facts)
      : m_file(std::move(file)), m_facts(facts) {}
  const PictureFacts& Facts() const override { return m_facts; }
  std::optional<PictureError> ReadRows(const RowVisitor& visit, std::stop_token stop) override {
    const auto bytes = ReadAll(*m_file);
    if (!bytes) return PictureError::Read;
    bool more = true, stopped = false;
    const auto decoded =
        DecodePngRows(*bytes, [&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
          if (!more || stopped) return;
          if (stop.stop_requested()) {
            stopped = true;
            return;
          }
          more = visit(y, rgba);
        });
    if (stopped) return PictureError::Stopped;
    if (!decoded && more) return PictureErrorOf(decoded.error());
    return std::nullopt;
  }

 private:
  std::unique_ptr<ReadableFile> m_file;
  PictureFacts m_facts;
};

}  // namespace

Expected<std::unique_ptr<PictureSource>, PictureError> OpenPngPicture(
    std::unique_ptr<ReadableFile> file, const PictureBudget&) {
  const auto bytes = ReadAll(*file);
  if (!bytes) return Unexpected(PictureError::Read);
  const auto structure = ReadPngStructure(*bytes);
  if (!structure) return Unexpected(PictureErrorOf(structure.error()));
  const PngHeader& h = structure->header;
  const bool alpha = h.colorType == kPngGrayAlpha || h.colorType == kPngRgba ||
                     structure->colorKey || h.colorType == kPngPalette;
  const PictureFacts facts{PictureFormat::Png, h.width, h.height,
                           static_cast<std::uint16_t>(h.BitsPerPixel()), alpha};
  return std::unique_ptr<PictureSource>(std::make_unique<PngPicture>(std::move(file), facts));
}

}  // namespace orvalen
