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

TEST(BmpTwin, EveryVariantDecodesAsItsPlainTwin) {
  int compared = 0;
  for (const Variant& variant : AllVariants()) {
    SCOPED_TRACE(variant.Name());
    const Picture picture = VariantPicture(variant.encoding);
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
  for (const Variant& variant : AllVariants()) {
    const Picture picture = VariantPicture(variant.encoding);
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
    WriteFile(path, MakeVariant(VariantPicture(c.variant.encoding), c.variant));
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
