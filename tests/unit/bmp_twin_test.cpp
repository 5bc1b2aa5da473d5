// Every bitmap decodes as its twin: the plain 40-byte bitmap with the same pixels and
// palette. A table of variants (every header version, plain rows, RLE8, RLE4, RLE24 and
// colour masks, top-down and bottom-up, run-length data with and without deltas) is built
// at test time and each is compared with its twin, byte for byte. The twin itself then
// converts to the same icons as the bitmap the engine reads today.
#include <gtest/gtest.h>

#include "convert/icon_builder.h"
#include "format/twin_reader.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/bmp_variant_fixture.h"
#include "tests/support/icon_image_fixture.h"
#include "tests/support/recording_host.h"
#include "tests/unit/twin_decode.h"

namespace orvalen::test {
namespace {

constexpr std::int32_t kWidth = 13;  // odd, so that rows end inside a byte and are padded
constexpr std::int32_t kHeight = 7;

// Indices with runs, single pixels and stretches of index 0: blank rows first and last
// (an early end of bitmap whichever way the rows are stored) and in the middle (a delta
// down), and blank stretches inside rows (deltas across).
Picture IndexedPicture(std::uint32_t colors) {
  Picture p{kWidth, kHeight, {}, {}};
  for (std::int32_t y = 0; y < kHeight; ++y) {
    for (std::int32_t x = 0; x < kWidth; ++x) {
      const bool blank = y == 0 || y == 3 || y == kHeight - 1 || (x >= 4 && x < 7 && y != 2);
      const std::uint32_t v =
          x < 4 ? 1 + static_cast<std::uint32_t>(y) % 3 : static_cast<std::uint32_t>(x * 7 + y * 3);
      p.pixels.push_back(blank ? 0 : 1 + v % (colors - 1));
    }
  }
  for (std::uint32_t i = 0; i < colors; ++i)
    p.palette.push_back((i * 0x9E3779u + 0x203040u) & 0xFFFFFF);
  return p;
}

// Colours 0xAARRGGBB with the same shape, and alpha that varies.
Picture ColorPicture() {
  Picture p = IndexedPicture(200);
  for (std::uint32_t& v : p.pixels)
    v = v == 0 ? 0 : ((v * 2654435761u) & 0x00FFFFFFu) | ((v * 37u & 0xFFu) << 24);
  p.palette.clear();
  return p;
}

bool Offered(std::uint32_t headerSize, Encoding e) {
  const bool os2 = headerSize == 12 || headerSize == 16 || headerSize == 64;
  switch (e) {
    case Encoding::Plain4:
    case Encoding::Plain8:
    case Encoding::Plain24: return true;
    case Encoding::Rle4:
    case Encoding::Rle8:
      return headerSize != 12 && headerSize != 16;  // those have no compression field
    case Encoding::Rle24:
      return headerSize == 64 || headerSize == 40;  // OS/2, or 24 bits with code 4
    case Encoding::Bitfields565:
    case Encoding::Bitfields32: return !os2;
    case Encoding::AlphaBitfields32:
      return !os2 && headerSize != 52;  // a V2 header has no alpha mask
  }
  return false;
}

std::vector<Variant> Variants() {
  std::vector<Variant> variants;
  for (const std::uint32_t size : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
    for (int e = 0; e <= static_cast<int>(Encoding::AlphaBitfields32); ++e) {
      const auto encoding = static_cast<Encoding>(e);
      if (!Offered(size, encoding)) continue;
      const bool runLength =
          encoding == Encoding::Rle4 || encoding == Encoding::Rle8 || encoding == Encoding::Rle24;
      for (const bool topDown : {false, true}) {
        if (topDown && size == 12) continue;  // an OS/2 1.x height has no sign
        if (topDown && runLength) continue;   // refused: run-length data is stored bottom-up
        for (const bool deltas : {false, true}) {
          if (deltas && !runLength) continue;
          variants.push_back({size, encoding, topDown, deltas});
        }
      }
    }
  }
  return variants;
}

Picture PictureFor(Encoding e) {
  switch (e) {
    case Encoding::Plain4:
    case Encoding::Rle4: return IndexedPicture(12);
    case Encoding::Plain8:
    case Encoding::Rle8: return IndexedPicture(200);
    default: return ColorPicture();
  }
}

TEST(BmpTwin, EveryVariantDecodesAsItsPlainTwin) {
  int compared = 0;
  for (const Variant& variant : Variants()) {
    SCOPED_TRACE(variant.Name());
    const Picture picture = PictureFor(variant.encoding);
    const Expected<WholeTwin, BmpError> decoded = DecodeWhole(MakeVariant(picture, variant));
    const Expected<WholeTwin, BmpError> twin = DecodeWhole(MakeTwinOf(picture, variant));
    ASSERT_TRUE(decoded) << ErrorName(decoded.error());
    ASSERT_TRUE(twin) << ErrorName(twin.error());
    EXPECT_EQ(decoded->header.biWidth, twin->header.biWidth);
    EXPECT_EQ(decoded->header.biHeight, twin->header.biHeight);
    EXPECT_EQ(decoded->header.biBitCount, twin->header.biBitCount);
    EXPECT_EQ(decoded->table, twin->table);
    EXPECT_EQ(decoded->rows, twin->rows);
    ++compared;
  }
  EXPECT_GT(compared, 90);
}

// What the comparison above stands on: a plain bitmap of a depth the engine reads
// palettized or as 24 or 32 bits is its own twin, header, table and rows.
TEST(BmpTwin, PlainBitmapsAreTheirOwnTwins) {
  for (const std::int32_t height : {5, -5}) {
    for (const std::uint16_t bits : {1, 4, 8, 24, 32}) {
      SCOPED_TRACE(std::to_string(bits) + " bits, height " + std::to_string(height));
      std::vector<std::uint32_t> pixels(9 * 5);
      for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) >> (bits >= 24 ? 0 : 32 - bits);
      std::vector<std::uint32_t> palette(bits <= 8 ? std::size_t{1} << bits : 0);
      for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<std::uint32_t>(i * 0x10203u) & 0xFFFFFF;
      const std::vector<std::uint8_t> file = MakeBitmap(9, height, bits, pixels, palette);
      const Expected<WholeTwin, BmpError> twin = DecodeWhole(file);
      ASSERT_TRUE(twin) << ErrorName(twin.error());
      const BitmapInfoHeader original = ReadInfoHeader(&file[14]);
      EXPECT_EQ(twin->header.biWidth, original.biWidth);
      EXPECT_EQ(twin->header.biHeight, original.biHeight);
      EXPECT_EQ(twin->header.biBitCount, original.biBitCount);
      EXPECT_EQ(ColorCount(twin->header), ColorCount(original));
      EXPECT_EQ(twin->table,
                std::vector<std::uint8_t>(
                    file.begin() + 54,
                    file.begin() + 54 + 4 * static_cast<std::ptrdiff_t>(palette.size())));
      EXPECT_EQ(twin->rows, std::vector<std::uint8_t>(
                                file.begin() + 54 + 4 * static_cast<std::ptrdiff_t>(palette.size()),
                                file.end()));
    }
  }
}

// The twin of a 16-bit 5-5-5 bitmap holds its colours at 24 bits, v << 3 per channel, and
// a 32-bit bitmap is its own twin: both convert to the icons that the bitmaps themselves
// give today, byte for byte, at every depth, copied and stretched. So the reader may hand
// the engine twins without changing a single icon.
TEST(BmpTwin, TwinsConvertToTheSameIconsAsTheBitmapsReadToday) {
  TempDir dir;
  RecordingHost host;
  CIconBuilder builder(host);
  for (const std::uint16_t bits : {16, 32}) {
    for (const std::int32_t height : {21, -21}) {
      std::vector<std::uint32_t> pixels(19 * 21);
      for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<std::uint32_t>((i / 3) * 2654435761u) &
                    (bits == 16 ? 0xFFFFu : 0xFFFFFFFFu);
      }
      const std::string original = dir.File("original.bmp");
      WriteFile(original, MakeBitmap(19, height, bits, pixels));
      const Expected<WholeTwin, BmpError> twin = DecodeWhole(ReadFile(original));
      ASSERT_TRUE(twin) << ErrorName(twin.error());
      BmpSpec twinFile;
      twinFile.width = twin->header.biWidth;
      twinFile.height = twin->header.biHeight;
      twinFile.bitCount = twin->header.biBitCount;
      twinFile.rows = twin->rows;
      const std::string plain = dir.File("twin.bmp");
      WriteFile(plain, MakeBmp(twinFile));
      for (const std::uint32_t side : {16u, 48u}) {
        for (const std::uint32_t iconBits : {4u, 8u, 16u, 24u}) {
          for (const int stretch : {0, 1}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, height " + std::to_string(height) + " to " +
                         std::to_string(side) + "@" + std::to_string(iconBits) +
                         (stretch ? " stretched" : ""));
            EXPECT_EQ(FilledImage(builder, plain, side, side, iconBits, stretch).block,
                      FilledImage(builder, original, side, side, iconBits, stretch).block);
          }
        }
      }
    }
  }
  EXPECT_TRUE(host.messages.empty());
}

// The property the reader gives: every variant converts to exactly the icon image its plain
// twin gives, byte for byte, the colour table of an 8-bit image included, copied (a part,
// and the whole picture) and stretched.
TEST(BmpTwin, EveryVariantConvertsToItsPlainTwinsIcon) {
  TempDir dir;
  RecordingHost host;
  CIconBuilder builder(host);
  const std::string variantPath = dir.File("variant.bmp");
  const std::string twinPath = dir.File("twin.bmp");
  for (const Variant& variant : Variants()) {
    const Picture picture = PictureFor(variant.encoding);
    WriteFile(variantPath, MakeVariant(picture, variant));
    WriteFile(twinPath, MakeTwinOf(picture, variant));
    for (const std::uint32_t side : {8u, 16u}) {
      for (const std::uint32_t iconBits : {4u, 8u, 24u}) {
        for (const int stretch : {0, 1}) {
          SCOPED_TRACE(variant.Name() + " to " + std::to_string(side) + "@" +
                       std::to_string(iconBits) + (stretch ? " stretched" : ""));
          const IconImage fromTwin = FilledImage(builder, twinPath, side, side, iconBits, stretch);
          ASSERT_FALSE(fromTwin.block.empty());
          EXPECT_EQ(FilledImage(builder, variantPath, side, side, iconBits, stretch).block,
                    fromTwin.block);
        }
      }
    }
  }
  EXPECT_TRUE(host.messages.empty());
}

// What a user is told of a bitmap is its own bit count, which its twin's may differ from.
TEST(BmpTwin, TheFilesOwnBitCountIsKeptBesideItsTwins) {
  struct Case {
    Variant variant;
    std::uint16_t stored;
    std::uint16_t twin;
  };
  const Case cases[] = {
      {{124, Encoding::Bitfields565}, 16, 24},     {{124, Encoding::Bitfields32}, 32, 24},
      {{108, Encoding::AlphaBitfields32}, 32, 32}, {{40, Encoding::Rle8}, 8, 8},
      {{124, Encoding::Rle4, false, true}, 4, 4},  {{12, Encoding::Plain24}, 24, 24},
  };
  TempDir dir;
  RecordingHost host;
  CIconBuilder builder(host);
  const std::string path = dir.File("bitmap.bmp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant.Name());
    WriteFile(path, MakeVariant(PictureFor(c.variant.encoding), c.variant));
    EXPECT_EQ(StoredBitCount(DefaultFileSystem(), path), std::optional<std::uint16_t>(c.stored));
    const std::optional<BitmapInfoHeader> twin = builder.CheckBitmapFile(path);
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->biBitCount, c.twin);
  }
  EXPECT_TRUE(host.messages.empty());

  EXPECT_EQ(StoredBitCount(DefaultFileSystem(), dir.File("missing.bmp")), std::nullopt);
  WriteFile(path, {'B', 'M', 0, 0});
  EXPECT_EQ(StoredBitCount(DefaultFileSystem(), path), std::nullopt) << "headers cut short";
}

}  // namespace
}  // namespace orvalen::test
