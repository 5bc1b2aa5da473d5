/*
 * Presents a PNG file as a PictureSource. OpenPngPicture walks the chunks up to the first IDAT to
 * learn the picture's facts, then keeps the file, the budget and those facts in a PngPicture.
 * ReadRows decodes the pixels on each call through ReadPngRows. PictureErrorOf maps each PNG error
 * to a picture error.
 */
#include "format/png_source.h"

#include <utility>

#include "format/png_reader.h"
#include "format/png_structure.h"

namespace orvalen {
namespace {

// Damaged or cut-short data maps to Read, and TooLarge maps to TooLarge. Every other error,
// including any value outside the listed ones, maps to NotPicture.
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

class PngPicture final : public PictureSource {
 public:
  PngPicture(std::unique_ptr<ReadableFile> file, const PictureBudget& budget, PictureFacts facts)
      : m_file(std::move(file)), m_budget(budget), m_facts(facts) {}

  const PictureFacts& Facts() const override { return m_facts; }

  std::optional<PictureError> ReadRows(const RowVisitor& visit, std::stop_token stop) override {
    // ReadPngRows also succeeds when a stop cuts the read short, so this flag is the only way to
    // tell a stop apart. Example: with a height of 3, a stop after row 1 leaves ended false, and
    // the result is Stopped.
    bool ended = false;  // by the visitor, or with the last row: not by a stop
    const auto read = ReadPngRows(
        *m_file, m_budget,
        [&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
          const bool more = visit(y, rgba);
          ended = !more || y + 1 == m_facts.height;
          return more;
        },
        stop);
    // An error from the decoder is reported ahead of a stop.
    if (!read) return PictureErrorOf(read.error());
    if (!ended) return PictureError::Stopped;
    return std::nullopt;
  }

 private:
  std::unique_ptr<ReadableFile> m_file;
  PictureBudget m_budget;
  PictureFacts m_facts;
};

}  // namespace

Expected<std::unique_ptr<PictureSource>, PictureError> OpenPngPicture(
    std::unique_ptr<ReadableFile> file, const PictureBudget& budget) {
  // The walker reads only to the first IDAT and is then dropped. The pixels are read later by
  // ReadRows, through ReadPngRows.
  PngChunkWalker walker(*file, budget.chunksWalked);
  const auto png = walker.ReadFacts();
  if (!png) return Unexpected(PictureErrorOf(png.error()));
  PictureFacts facts;
  facts.format = PictureFormat::Png;
  facts.width = png->header.width;
  facts.height = png->header.height;
  // BitsPerPixel is at most 4 channels × 16 bits = 64, so it fits in 16 bits.
  facts.bitCount = static_cast<std::uint16_t>(png->header.BitsPerPixel());
  facts.mayHaveAlpha = png->MayHaveAlpha();
  return std::unique_ptr<PictureSource>(
      std::make_unique<PngPicture>(std::move(file), budget, facts));
}

}  // namespace orvalen
