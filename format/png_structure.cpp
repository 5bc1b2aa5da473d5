/*
 * Carries out the chunk rules of a PNG. ParseHeader, ReadPalette and ReadTransparency turn chunk
 * data into facts. PngChunkWalker tracks its progress through the file in the flags m_seenHeader,
 * m_seenImageData, m_inImageData, m_imageDataEnded and m_seenEnd. Callers use ReadFacts first,
 * then either NextImageData until it returns empty followed by ReadToEnd, or ReadToEnd alone.
 * Every chunk head passes through NextChunk, which counts it against the chunk budget, and every
 * chunk other than an IDAT of the image data passes through TakeChunk. ReadPngStructure runs the
 * whole walk over bytes in memory and adds size checks.
 */
#include "format/png_structure.h"

#include <algorithm>

#include "base/big_endian.h"
#include "base/span_file.h"
#include "format/picture_source.h"
#include "raster/rgba_image.h"

namespace orvalen {
// This keeps the older constant equal to the default budget, so the two limits cannot drift apart.
static_assert(kMaxDeinterlacedBytes == kPictureBudget.bytesHeld);

namespace {

constexpr std::uint32_t kMaxSide = 0x7FFFFFFFu;
constexpr std::uint32_t kHeaderLength = 13;
// Used by ReadPngStructure to require enough compressed bytes for the inflated size the header
// promises.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
// The most bytes of a chunk's data the rules look at: a palette of 256 entries.
constexpr std::size_t kMaxKeptData = 3 * 256;

constexpr std::uint32_t kIhdr = PngChunkName("IHDR");
constexpr std::uint32_t kPlte = PngChunkName("PLTE");
constexpr std::uint32_t kTrns = PngChunkName("tRNS");
constexpr std::uint32_t kIdat = PngChunkName("IDAT");
constexpr std::uint32_t kIend = PngChunkName("IEND");

// Critical chunks have an upper-case first letter.
bool IsCritical(std::uint32_t name) { return ((name >> 24) & 0x20) == 0; }

// These are the depths the PNG standard allows for each colour type. Colour types 1, 5 and 7 fall
// to the default and are refused.
bool IsValidDepth(std::uint8_t colorType, std::uint8_t depth) {
  switch (colorType) {
    case kPngGray: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case kPngPalette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case kPngRgb:
    case kPngGrayAlpha:
    case kPngRgba: return depth == 8 || depth == 16;
    default: return false;
  }
}

// A malformed header is reported as BadHeader. A header that is valid but beyond the picture
// limits is reported separately as TooLarge.
Expected<PngHeader, PngError> ParseHeader(std::span<const std::uint8_t> data) {
  if (data.size() != kHeaderLength) return Unexpected(PngError::BadHeader);
  PngHeader h;
  h.width = LoadU32Be(data.data());
  h.height = LoadU32Be(data.data() + 4);
  h.bitDepth = data[8];
  h.colorType = data[9];
  const std::uint8_t compression = data[10], filter = data[11], interlace = data[12];
  if (h.width == 0 || h.height == 0 || h.width > kMaxSide || h.height > kMaxSide ||
      !IsValidDepth(h.colorType, h.bitDepth) || compression != 0 || filter != 0 || interlace > 1) {
    return Unexpected(PngError::BadHeader);
  }
  h.interlaced = interlace == 1;
  if (!RgbaImage::FitsLimits(h.width, h.height)) return Unexpected(PngError::TooLarge);
  return h;
}

// Reads tRNS into the palette's alphas or the colour key; a chunk that does not fit the
// image is ignored.
void ReadTransparency(std::span<const std::uint8_t> data, PngStructure& png) {
  switch (png.header.colorType) {
    case kPngPalette:
      // A tRNS longer than the palette is ignored, and so is any tRNS that comes before PLTE,
      // since the palette is still empty then. A shorter tRNS leaves the remaining entries at
      // alpha 255.
      if (data.size() > png.palette.size()) return;
      for (std::size_t i = 0; i < data.size(); ++i) png.palette[i][3] = data[i];
      return;
    case kPngGray:
      // A grey key uses only its first component; the other two are set to 0.
      if (data.size() == 2) png.colorKey = {LoadU16Be(data.data()), 0, 0};
      return;
    case kPngRgb:
      if (data.size() == 6) {
        png.colorKey = {LoadU16Be(data.data()), LoadU16Be(data.data() + 2),
                        LoadU16Be(data.data() + 4)};
      }
      return;
    default: return;
  }
}

// Reads PLTE; false when it does not fit the image.
bool ReadPalette(std::span<const std::uint8_t> data, PngStructure& png) {
  // A chunk longer than the kept buffer arrives here empty, so it gives 0 entries and is refused.
  const std::size_t entries = data.size() / 3;
  if (data.size() % 3 != 0 || entries == 0 || entries > 256) return false;
  // Example: at bit depth 4, at most 16 entries can be addressed, so a 17-entry palette is
  // refused. PLTE in a non-palette picture is held to 256 entries.
  if (png.header.colorType == kPngPalette && entries > (std::size_t{1} << png.header.bitDepth))
    return false;
  png.palette.resize(entries);
  for (std::size_t i = 0; i < entries; ++i) {
    png.palette[i] = {data[3 * i], data[3 * i + 1], data[3 * i + 2], 255};
  }
  return true;
}

}  // namespace

std::string_view DescribePngError(PngError error) {
  switch (error) {
    case PngError::NotPng: return "not a PNG file";
    case PngError::Truncated: return "the PNG file is cut short";
    case PngError::BadChunk: return "a PNG chunk is malformed, misplaced or missing";
    case PngError::BadCrc: return "a PNG chunk's CRC does not match its bytes";
    case PngError::BadHeader: return "the PNG header (IHDR) is not valid";
    case PngError::BadPalette: return "the PNG palette is missing or does not fit the image";
    case PngError::Unsupported:
      return "the PNG file has a critical chunk this program does not know";
    case PngError::TooLarge: return "the PNG picture is too large";
    case PngError::BadImageData: return "the PNG image data is damaged";
  }
  // Reached only for a value outside the listed errors.
  return "unknown PNG error";
}

bool HasPngSignature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kPngSignature.size() &&
         std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

std::uint32_t PngHeader::Channels() const {
  switch (colorType) {
    case kPngRgb: return 3;
    case kPngGrayAlpha: return 2;
    case kPngRgba: return 4;
    // Grey and palette pictures have a single sample per pixel.
    default: return 1;
  }
}

std::uint64_t PngHeader::InflatedBytes() const {
  // Example: an 8-bit RGB picture 10 pixels wide has 30 bytes per row, plus 1 filter byte, so each
  // row takes 31 bytes.
  if (!interlaced) return height * (1 + RowBytes(width));
  std::uint64_t total = 0;
  for (const Adam7Pass& pass : kAdam7Passes) {
    const std::uint64_t columns = pass.Columns(width), rows = pass.Rows(height);
    // An empty pass has no rows and so no filter bytes. A 1 × 1 picture has pixels only in the
    // first pass, so it inflates to 1 + RowBytes(1) bytes.
    if (columns != 0 && rows != 0) total += rows * (1 + RowBytes(columns));
  }
  return total;
}

bool PngStructure::MayHaveAlpha() const {
  if (header.colorType == kPngGrayAlpha || header.colorType == kPngRgba || colorKey) return true;
  return std::any_of(palette.begin(), palette.end(),
                     [](const std::array<std::uint8_t, 4>& entry) { return entry[3] != 255; });
}

PngChunkWalker::PngChunkWalker(ReadableFile& file, std::uint64_t maxChunks)
    : m_stream(file), m_chunksLeft(maxChunks) {}

Expected<PngChunkHead, PngError> PngChunkWalker::NextChunk() {
  // The budget is spent before each head is read, so a file with more chunks than maxChunks stops
  // at the next head with TooLarge.
  if (m_chunksLeft == 0) return Unexpected(PngError::TooLarge);
  --m_chunksLeft;
  return m_stream.BeginChunk();
}

Expected<PngStructure, PngError> PngChunkWalker::ReadFacts() {
  if (!m_stream.ReadSignature()) return Unexpected(PngError::NotPng);
  for (;;) {
    const auto head = NextChunk();
    if (!head) return Unexpected(head.error());
    // An IDAT that comes before IHDR goes on to TakeChunk instead, which refuses it. m_inImageData
    // is left set, so that NextImageData or ReadToEnd carries on inside this chunk.
    if (head->name == kIdat && m_seenHeader) {
      m_seenImageData = m_inImageData = true;
      m_imageDataBytes = head->length;
      if (m_facts.header.colorType == kPngPalette && m_facts.palette.empty()) {
        // A misplaced chunk later on (PLTE after IDAT) is the better account.
        if (const auto error = ReadToEnd(ImageDataLeft::Skipped)) return Unexpected(*error);
        return Unexpected(PngError::BadPalette);
      }
      return m_facts;
    }
    const auto seen = TakeChunk(*head);
    if (!seen) return Unexpected(seen.error());
  }
}

Expected<std::span<const std::uint8_t>, PngError> PngChunkWalker::NextImageData() {
  // An empty read means the current chunk's data is used up. Its CRC is then checked, and the walk
  // moves on to the next IDAT, if there is one.
  while (m_inImageData) {
    const auto data = m_stream.ReadData();
    if (!data) return Unexpected(data.error());
    if (!data->empty()) return *data;
    const auto crcMatches = m_stream.EndChunk();
    if (!crcMatches) return Unexpected(crcMatches.error());
    if (!*crcMatches) return Unexpected(PngError::BadCrc);
    if (const auto error = FindNextImageChunk()) return Unexpected(*error);
  }
  return std::span<const std::uint8_t>();
}

std::optional<PngError> PngChunkWalker::FindNextImageChunk() {
  // IDAT goes on with the image data; a damaged ancillary chunk is dropped as if it were
  // not there; any other chunk ends the image data.
  m_inImageData = false;
  // The loop ends at the next IDAT, or once TakeChunk has accepted a chunk that ends the image
  // data. An ancillary chunk with a bad CRC returns before setting m_imageDataEnded, so the loop
  // goes on past it.
  while (!m_inImageData && !m_imageDataEnded) {
    const auto head = NextChunk();
    if (!head) return head.error();
    if (head->name == kIdat) {
      m_inImageData = true;
      // The total grows by each IDAT's declared length, across every IDAT chunk.
      m_imageDataBytes += head->length;
    } else if (const auto seen = TakeChunk(*head); !seen) {
      return seen.error();
    }
  }
  return std::nullopt;
}

std::optional<PngError> PngChunkWalker::ReadToEnd(ImageDataLeft left) {
  while (m_inImageData) {
    if (left == ImageDataLeft::Skipped) {
      // Skipping passes over the rest of the current IDAT without checking its CRC.
      if (const auto error = m_stream.SkipChunk()) return error;
      if (const auto error = FindNextImageChunk()) return error;
    } else {
      const auto data = NextImageData();
      if (!data) return data.error();
    }
  }
  // TakeChunk sets m_seenEnd at IEND. A missing IEND therefore shows up as an error from
  // NextChunk, such as the file running out or the chunk budget running out.
  while (!m_seenEnd) {
    const auto head = NextChunk();
    if (!head) return head.error();
    const auto seen = TakeChunk(*head);
    if (!seen) return seen.error();
  }
  return std::nullopt;
}

Expected<PngChunkWalker::Seen, PngError> PngChunkWalker::TakeChunk(const PngChunkHead& head) {
  const bool critical = IsCritical(head.name);
  // Only IHDR may come first, so an ancillary chunk before it is refused here.
  if (!m_seenHeader && !critical) return Unexpected(PngError::BadChunk);
  // An ancillary chunk's CRC matters only where the chunk would count: tRNS before the
  // image data, and any chunk that would end the image data. The others are passed over.
  const bool imageDataGoesOn = m_seenImageData && !m_imageDataEnded;
  // While the image data may still continue, every chunk is read and checked, because a valid
  // chunk there ends the image data.
  if (!critical && !imageDataGoesOn && !(head.name == kTrns && !m_seenImageData)) {
    if (const auto error = m_stream.SkipChunk()) return Unexpected(*error);
    return Seen::Chunk;
  }

  // At most kept.size() bytes of the chunk are kept, which is enough for the largest palette.
  std::array<std::uint8_t, kMaxKeptData> kept{};
  std::size_t keptBytes = 0;
  for (;;) {
    const auto data = m_stream.ReadData(kept.size() - keptBytes);
    if (!data) return Unexpected(data.error());
    if (data->empty()) break;
    std::copy(data->begin(), data->end(), kept.begin() + static_cast<std::ptrdiff_t>(keptBytes));
    keptBytes += data->size();
  }
  const auto crcMatches = m_stream.EndChunk();
  if (!crcMatches) return Unexpected(crcMatches.error());
  if (!*crcMatches) {
    if (critical) return Unexpected(PngError::BadCrc);
    return Seen::Chunk;  // a damaged ancillary chunk is dropped, as libpng does
  }
  // The chunk's data when the rules can take all of it; else empty, which no rule takes.
  const bool whole = head.length <= kept.size();
  // Every rule refuses or ignores empty data: ParseHeader needs 13 bytes, and ReadPalette needs at
  // least one entry.
  const std::span<const std::uint8_t> data(kept.data(), whole ? keptBytes : 0);

  if (!m_seenHeader) {
    if (head.name != kIhdr) return Unexpected(PngError::BadChunk);
    if (!whole) return Unexpected(PngError::BadHeader);
    const auto header = ParseHeader(data);
    if (!header) return Unexpected(header.error());
    m_facts.header = *header;
    m_seenHeader = true;
    return Seen::Chunk;
  }
  // Any chunk accepted after an IDAT ends the image data, so a later IDAT is refused below.
  if (m_seenImageData) m_imageDataEnded = true;
  if (head.name == kIend) {
    // IEND must have no data and must come after the image data, which is how a file with no IDAT
    // is refused.
    if (head.length != 0 || !m_seenImageData) return Unexpected(PngError::BadChunk);
    m_seenEnd = true;
    return Seen::End;
  }
  if (head.name == kIdat) return Unexpected(PngError::BadChunk);  // after other chunks
  if (head.name == kPlte) {
    // A second PLTE, or a PLTE after the image data, is misplaced.
    if (!m_facts.palette.empty() || m_seenImageData) return Unexpected(PngError::BadChunk);
    if (!whole || !ReadPalette(data, m_facts)) return Unexpected(PngError::BadPalette);
  } else if (head.name == kTrns) {
    if (!m_seenImageData && whole) ReadTransparency(data, m_facts);
  } else if (head.name == kIhdr || critical) {
    return Unexpected(head.name == kIhdr ? PngError::BadChunk : PngError::Unsupported);
  }
  return Seen::Chunk;
}

Expected<PngStructure, PngError> ReadPngStructure(std::span<const std::uint8_t> png) {
  SpanFile file(png);
  PngChunkWalker walker(file, kPictureBudget.chunksWalked);
  auto facts = walker.ReadFacts();
  if (!facts) return facts;
  const PngHeader& h = facts->header;
  // Example: a 10000 × 10000 interlaced 8-bit RGBA picture needs 400,000,000 bytes, more than the
  // limit, so it is refused before the rest is read.
  if (h.interlaced && h.DeinterlacedBytes() > kMaxDeinterlacedBytes)
    return Unexpected(PngError::TooLarge);
  // ImageDataBytes covers every IDAT chunk only after ReadToEnd has walked them all. The ratio
  // check then follows: 10 bytes of IDAT allow at most 10,320 inflated bytes.
  if (const auto error = walker.ReadToEnd()) return Unexpected(*error);
  // Deflate packs at most 1,032 bytes into one: fewer compressed bytes than that cannot
  // make the rows the header promises.
  if (h.InflatedBytes() > walker.ImageDataBytes() * kMaxDeflateRatio)
    return Unexpected(PngError::BadImageData);
  // The facts are those read before the image data, since a tRNS after IDAT is ignored.
  return facts;
}

}  // namespace orvalen
