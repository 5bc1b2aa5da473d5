#include "format/icon_source.h"

#include <algorithm>
#include <array>

#include "base/byte_order.h"
#include "format/exact_read.h"
#include "format/icon_block_pixels.h"
#include "format/icon_directory.h"
#include "format/png_structure.h"

namespace orvalen {
namespace {

constexpr std::uint16_t kCursorResourceType = 2;
// The bytes an image's header needs: a bitmap's info header; a PNG's signature and IHDR
// (length, name, 13 bytes of data) fit in them too.
constexpr std::size_t kImageHeaderBytes = 40;
constexpr std::size_t kPngHeaderBytes = 8 + 8 + 13;

std::uint32_t LoadU32BigEndian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// Where an image lies in the file, and what it is.
struct IconEntry {
  std::uint32_t offset = 0;
  std::uint32_t bytes = 0;
  PictureFacts facts;
};

// The facts of a PNG image from its IHDR, or nothing when it starts no PNG we read as an
// icon image (a side of 1 to 256 pixels, a colour type and bit depth PNG has).
std::optional<PictureFacts> PngImageFacts(std::span<const std::uint8_t> start) {
  static constexpr std::array<std::uint8_t, 8> kIhdr = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  if (start.size() < kPngHeaderBytes ||
      !std::equal(kIhdr.begin(), kIhdr.end(), start.begin() + kPngSignature.size()))
    return std::nullopt;
  PngHeader header;
  header.width = LoadU32BigEndian(start.data() + 16);
  header.height = LoadU32BigEndian(start.data() + 20);
  header.bitDepth = start[24];
  header.colorType = start[25];
  const bool knownType = header.colorType == kPngGray || header.colorType == kPngRgb ||
                         header.colorType == kPngPalette || header.colorType == kPngGrayAlpha ||
                         header.colorType == kPngRgba;
  const std::uint8_t depth = header.bitDepth;
  const bool knownDepth = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
  if (!knownType || !knownDepth || header.width < 1 || header.width > kMaxIconSide ||
      header.height < 1 || header.height > kMaxIconSide)
    return std::nullopt;
  PictureFacts facts;
  facts.format = PictureFormat::Icon;
  facts.width = header.width;
  facts.height = header.height;
  facts.bitCount = static_cast<std::uint16_t>(header.BitsPerPixel());
  facts.mayHaveAlpha = true;  // an alpha channel, or tRNS further on
  return facts;
}

// Reads the entry at `entry` and its image's header. `directoryEnd` is where the images
// may start.
Expected<IconEntry, PictureError> ReadEntry(ReadableFile& file, const std::uint8_t* entry,
                                            std::uint64_t directoryEnd,
                                            const PictureBudget& budget) {
  IconEntry image;
  image.bytes = LoadU32(entry + 8);
  image.offset = LoadU32(entry + 12);
  if (image.bytes == 0 || image.offset < directoryEnd) return Unexpected(PictureError::NotPicture);
  if (image.offset > file.Size() || image.bytes > file.Size() - image.offset)
    return Unexpected(PictureError::Read);

  std::array<std::uint8_t, kImageHeaderBytes> start{};
  const std::span<std::uint8_t> header(start.data(),
                                       std::min<std::size_t>(image.bytes, kImageHeaderBytes));
  if (!file.Seek(image.offset) || !ReadExactly(file, header)) return Unexpected(PictureError::Read);

  if (HasPngSignature(header)) {
    const std::optional<PictureFacts> facts = PngImageFacts(header);
    if (!facts) return Unexpected(PictureError::NotPicture);
    image.facts = *facts;
  } else {
    const std::optional<IconBitmapLayout> layout = IconBitmapLayoutOf(header);
    if (!layout) return Unexpected(PictureError::NotPicture);
    if (layout->blockBytes > image.bytes) return Unexpected(PictureError::Read);
    image.facts = {PictureFormat::Icon, layout->width, layout->height, layout->bitCount, true};
  }
  // The image's block and its picture are held at once while its rows are read.
  const std::uint64_t held =
      std::uint64_t{image.bytes} + std::uint64_t{image.facts.width} * image.facts.height * 4;
  if (held > budget.bytesHeld ||
      std::uint64_t{image.facts.width} * image.facts.height > budget.pixelsWorked)
    return Unexpected(PictureError::TooLarge);
  return image;
}

// One image of an icon file, which it shares with the file's other images.
class IconImageSource final : public PictureSource {
 public:
  IconImageSource(std::shared_ptr<ReadableFile> file, IconEntry entry)
      : m_file(std::move(file)), m_entry(entry) {}

  const PictureFacts& Facts() const override { return m_entry.facts; }

  std::optional<PictureError> ReadRows(const RowVisitor& visit, std::stop_token stop) override {
    if (stop.stop_requested()) return PictureError::Stopped;
    std::vector<std::uint8_t> block(m_entry.bytes);
    if (!m_file->Seek(m_entry.offset) || !ReadExactly(*m_file, block)) return PictureError::Read;
    const std::optional<RgbaImage> pixels = IconBlockPixels(block);
    // The header was read when the file was opened; the rest must agree with it.
    if (!pixels || pixels->Width() != m_entry.facts.width ||
        pixels->Height() != m_entry.facts.height)
      return PictureError::Read;
    for (std::uint32_t y = 0; y < pixels->Height(); ++y) {
      if (stop.stop_requested()) return PictureError::Stopped;
      if (!visit(y, pixels->Row(y))) break;
    }
    return std::nullopt;
  }

 private:
  std::shared_ptr<ReadableFile> m_file;
  IconEntry m_entry;
};

}  // namespace

bool HasIconSignature(std::span<const std::uint8_t> start) {
  if (start.size() < kIconHeaderSize) return false;
  const std::uint16_t type = LoadU16(start.data() + 2);
  return LoadU16(start.data()) == 0 && (type == kIconResourceType || type == kCursorResourceType) &&
         LoadU16(start.data() + 4) > 0;
}

Expected<std::vector<std::unique_ptr<PictureSource>>, PictureError> OpenIconPictures(
    std::unique_ptr<ReadableFile> file, const PictureBudget& budget) {
  std::array<std::uint8_t, kIconHeaderSize> header{};
  const std::optional<std::size_t> got =
      file->Seek(0) ? file->Read(header.data(), header.size()) : std::nullopt;
  if (!got) return Unexpected(PictureError::Read);
  // A file too short for the header is no icon, whatever its first bytes.
  if (!HasIconSignature(std::span(header.data(), *got)))
    return Unexpected(PictureError::NotPicture);
  const std::uint16_t count = LoadU16(header.data() + 4);
  const std::uint64_t directoryBytes = std::uint64_t{kIconEntrySize} * count;
  if (count > budget.chunksWalked || directoryBytes > budget.bytesHeld)
    return Unexpected(PictureError::TooLarge);
  std::vector<std::uint8_t> directory(directoryBytes);
  if (!ReadExactly(*file, directory)) return Unexpected(PictureError::Read);

  const std::shared_ptr<ReadableFile> shared(std::move(file));
  std::vector<std::unique_ptr<PictureSource>> images;
  for (std::uint32_t i = 0; i < count; ++i) {
    Expected<IconEntry, PictureError> entry =
        ReadEntry(*shared, directory.data() + std::size_t{kIconEntrySize} * i,
                  kIconHeaderSize + directoryBytes, budget);
    if (!entry) return Unexpected(entry.error());
    images.push_back(std::make_unique<IconImageSource>(shared, *entry));
  }
  return images;
}

}  // namespace orvalen
