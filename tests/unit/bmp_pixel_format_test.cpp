// What the pixels of each kind of bitmap become in the twin: colour channels of any width
// and place, alpha scaled exactly, 64-bit linear light, 32-bit fourth bytes, 2-bit
// indices, palettes shorter or longer than the depth implies; and which bitmaps are
// refused, with which reason.
#include "format/bmp_pixel_format.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/support/bmp_variant_fixture.h"
#include "tests/unit/twin_decode.h"

namespace orvalen::test {
namespace {

// One pixel of `bytes` bytes as a stored row, padded to 4 bytes.
std::vector<std::uint8_t> LittleEndian(std::uint64_t value, std::size_t bytes) {
  std::vector<std::uint8_t> out((bytes + 3) / 4 * 4, 0);
  for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
  return out;
}

// The twin pixel of a bitmap of one pixel, and the twin's depth.
struct OnePixel {
  std::uint32_t value;
  std::uint16_t twinBits;
};

OnePixel DecodeOnePixel(const HeaderFields& fields, std::uint64_t raw) {
  const Expected<WholeTwin, BmpError> twin =
      DecodeWhole(MakeFile(fields, {}, LittleEndian(raw, fields.bitCount / 8)));
  if (!twin) {
    ADD_FAILURE() << ErrorName(twin.error());
    return {};
  }
  return {TwinValue(*twin, 0, 0), twin->header.biBitCount};
}

HeaderFields Masked(std::uint16_t bits, BmpMasks masks) {
  // A V5 header holds all four masks.
  return HeaderFields{.size = 124, .bitCount = bits, .compression = 3, .masks = masks};
}

// Colour channels narrower than 8 bits are shifted up, wider ones cut to their top 8 bits,
// in a twin of 24 bits; with an alpha mask the twin has 32 bits and the alpha is scaled
// exactly. Plain 16- and 32-bit pixels read as they always have.
TEST(BmpPixelFormat, ReadsChannelsOfAnyWidthAndPlace) {
  const struct {
    const char* what;
    HeaderFields fields;
    std::uint32_t raw;
    std::uint16_t twinBits;
    std::uint32_t expected;  // 0xAARRGGBB
  } cases[] = {
      {"5-6-5 white reads as a plain 16-bit pixel would", Masked(16, {0xF800, 0x07E0, 0x001F, 0}),
       0xFFFF, 24, 0xF8FCF8},
      {"5-5-5 by masks reads as plain 5-5-5", Masked(16, {0x7C00, 0x03E0, 0x001F, 0}), 0x7FFF, 24,
       0xF8F8F8},
      {"2, 3 and 1 bits", Masked(16, {0x0030, 0x000E, 0x0001, 0}), 0x003F, 24, 0xC0E080},
      {"10-bit channels keep their top 8 bits", Masked(32, {0x3FF00000, 0x000FFC00, 0x000003FF, 0}),
       (0x3FFu << 20) | (0x200u << 10) | 3u, 24, 0xFF8000},
      {"32 bits in one channel", Masked(32, {0xFFFFFFFF, 0, 0, 0}), 0xABCDEF01, 24, 0xAB0000},
      {"a channel without bits reads 0", Masked(16, {0xFF00, 0x00FF, 0, 0}), 0x1234, 24, 0x123400},
      {"channels in any order", Masked(32, {0x000000FF, 0xFF000000, 0x0000FF00, 0}), 0x11223344, 24,
       0x441133},
      {"4-4-4-4", Masked(16, {0x0F00, 0x00F0, 0x000F, 0xF000}), 0xF8C4, 32, 0xFF80C040},
      {"one alpha bit set", Masked(16, {0x7C00, 0x03E0, 0x001F, 0x8000}), 0x8000, 32, 0xFF000000},
      {"one alpha bit clear", Masked(16, {0x7C00, 0x03E0, 0x001F, 0x8000}), 0x7FFF, 32, 0x00F8F8F8},
      {"2 alpha bits", Masked(32, {0xFF0000, 0xFF00, 0xFF, 0x3000000}), 0x1000000, 32, 0x55000000},
      {"3 alpha bits", Masked(32, {0xFF0000, 0xFF00, 0xFF, 0x7000000}), 0x3000000, 32, 0x6D000000},
      {"8 alpha bits", Masked(32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}), 0x80102030, 32,
       0x80102030},
      {"10 alpha bits", Masked(32, {0xFF, 0xFF00, 0x3F0000, 0xFFC00000}), 0x80000000, 32,
       0x80000000},
      {"BI_ALPHABITFIELDS after a 40-byte header",
       HeaderFields{.bitCount = 32,
                    .compression = 6,
                    .masks = {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
                    .masksAfter = 16},
       0x40302010, 32, 0x40102030},
      {"32-bit BI_RGB keeps its fourth byte", HeaderFields{.bitCount = 32}, 0x80112233, 32,
       0x80112233},
      {"16-bit BI_RGB has five bits a channel, and bit 15 is not alpha",
       HeaderFields{.bitCount = 16}, 0xFFFF, 24, 0xF8F8F8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const OnePixel pixel = DecodeOnePixel(c.fields, c.raw);
    EXPECT_EQ(pixel.twinBits, c.twinBits);
    EXPECT_EQ(pixel.value, c.expected);
  }
}

// 64-bit pixels: blue, green, red, alpha, each a signed 16-bit value of which 8192 is 1.0,
// the colours in linear light turned into sRGB, everything clamped to 0 to 1.
TEST(BmpPixelFormat, Turns64BitLinearLightIntoSrgb) {
  const struct {
    std::int16_t blue, green, red, alpha;
    std::uint32_t expected;
  } cases[] = {
      {0, 8192, 0, 8192, 0xFF00FF00}, {20, 4096, 8191, 4096, 0x80FFBC08},
      {-100, 9000, 1, 0, 0x0000FF00}, {100, 1000, 8192, -5, 0x00FF621D},
      {0, 0, 0, 30000, 0xFF000000},
  };
  for (const auto& c : cases) {
    const std::uint64_t raw = std::uint64_t{static_cast<std::uint16_t>(c.blue)} |
                              std::uint64_t{static_cast<std::uint16_t>(c.green)} << 16 |
                              std::uint64_t{static_cast<std::uint16_t>(c.red)} << 32 |
                              std::uint64_t{static_cast<std::uint16_t>(c.alpha)} << 48;
    const OnePixel pixel = DecodeOnePixel(HeaderFields{.bitCount = 64}, raw);
    EXPECT_EQ(pixel.twinBits, 32);
    EXPECT_EQ(pixel.value, c.expected) << std::hex << raw;
  }
}

TEST(BmpPixelFormat, ReadsTwoBitPixelsAsFourBitIndices) {
  HeaderFields fields{.width = 7, .height = 1, .bitCount = 2, .clrUsed = 4};
  const std::vector<std::uint8_t> table = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
  // 0 1 2 3, 3 2 1: two bytes, padded to four.
  const Expected<WholeTwin, BmpError> twin =
      DecodeWhole(MakeFile(fields, table, std::vector<std::uint8_t>{0b00011011, 0b11100100, 0, 0}));
  ASSERT_TRUE(twin) << ErrorName(twin.error());
  EXPECT_EQ(twin->header.biBitCount, 4);
  EXPECT_EQ(twin->table, table);
  EXPECT_EQ(twin->rows, (std::vector<std::uint8_t>{0x01, 0x23, 0x32, 0x10}));
}

// The twin's palette is the bitmap's: as many entries as it announces, as far as an index
// reaches and as far as there is room before the pixels; an index beyond it shows black.
TEST(BmpPixelFormat, TakesThePaletteThatThePixelsCanUse) {
  const struct {
    const char* what;
    HeaderFields fields;
    std::size_t entriesWritten;
    std::uint32_t gap;
    std::size_t expectedEntries;
  } cases[] = {
      {"fewer entries than the depth implies", {.bitCount = 8, .clrUsed = 5}, 5, 0, 5},
      {"more entries than an index reaches", {.bitCount = 8, .clrUsed = 300}, 300, 0, 256},
      {"an absurd count, cut to the room it has", {.bitCount = 4, .clrUsed = 0x12345678}, 9, 0, 9},
      {"an OS/2 1.x table cut short by the pixels", {.size = 12, .bitCount = 8}, 7, 0, 7},
      {"room beyond the table is not taken for it", {.bitCount = 1, .clrUsed = 1}, 1, 12, 1},
      {"a bitmap of colours has no palette", {.bitCount = 24, .clrUsed = 256}, 256, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeaderFields fields = c.fields;
    fields.width = 2;
    const std::size_t entrySize = fields.size == 12 ? 3 : 4;
    std::vector<std::uint8_t> table(c.entriesWritten * entrySize);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i + 1);
    // One row: pixel 0 takes index 0 and pixel 1 the largest index.
    std::vector<std::uint8_t> pixels(8, 0);
    pixels[fields.bitCount == 8 ? 1 : 0] = fields.bitCount == 8   ? 0xFF
                                           : fields.bitCount == 4 ? 0x0F
                                                                  : 0x40;
    const Expected<WholeTwin, BmpError> twin = DecodeWhole(MakeFile(fields, table, pixels, c.gap));
    ASSERT_TRUE(twin) << ErrorName(twin.error());
    EXPECT_EQ(twin->table.size(),
              4 * std::max<std::size_t>(c.expectedEntries, fields.bitCount <= 8 ? 1 : 0));
    if (fields.bitCount <= 8 && c.expectedEntries > 0) {
      EXPECT_EQ(ShownTwinColor(*twin, 0, 0, false),
                0xFF000000u | table[0] | table[1] << 8 | table[2] << 16);
      const std::uint32_t last = TwinValue(*twin, 1, 0);
      if (last >= c.expectedEntries) {
        EXPECT_EQ(ShownTwinColor(*twin, 1, 0, false), 0xFF000000u) << "beyond the table";
      }
    }
  }
}

// A palettized bitmap whose table has no room at all still has a twin with a table: one
// black entry, since a 40-byte header cannot say "none" for a palettized depth.
TEST(BmpPixelFormat, GivesATwinWithoutRoomForAPaletteOneBlackEntry) {
  // No table is written: the pixels start where it would.
  const Expected<WholeTwin, BmpError> twin = DecodeWhole(
      MakeFile(HeaderFields{.width = 2, .bitCount = 8}, {}, std::vector<std::uint8_t>{1, 2, 0, 0}));
  ASSERT_TRUE(twin) << ErrorName(twin.error());
  EXPECT_EQ(twin->header.biClrUsed, 1u);
  EXPECT_EQ(twin->table, std::vector<std::uint8_t>(4, 0));
}

// Stored pixels picked by column, in any order and more than once, are the pixels that
// the whole row's conversion gives: what a sampled read takes.
TEST(BmpPixelFormat, ConvertsPickedColumnsAsTheWholeRow) {
  const HeaderFields formats[] = {
      {.width = 11, .bitCount = 1},
      {.width = 11, .bitCount = 2},
      {.width = 11, .bitCount = 4},
      {.width = 11, .bitCount = 8},
      {.width = 11, .bitCount = 16},
      {.width = 11, .bitCount = 24},
      {.width = 11, .bitCount = 32},
      {.width = 11, .bitCount = 64},
      {.size = 124,
       .width = 11,
       .bitCount = 16,
       .compression = 3,
       .masks = {0x0F00, 0x00F0, 0x000F, 0xF000}},
      {.size = 124,
       .width = 11,
       .bitCount = 32,
       .compression = 3,
       .masks = {0xFF, 0xFF00, 0xFF0000, 0}},
  };
  const std::vector<std::int32_t> columns = {10, 0, 3, 3, 7, 1};
  for (const HeaderFields& fields : formats) {
    SCOPED_TRACE(std::to_string(fields.bitCount) + " bits, compression " +
                 std::to_string(fields.compression));
    const Expected<BmpHeader, BmpError> header = ParseBmpHeader(MakeFile(fields, {}, {}));
    ASSERT_TRUE(header);
    const Expected<BmpPixelFormat, BmpError> format = BmpPixelFormat::Of(*header);
    ASSERT_TRUE(format) << ErrorName(format.error());
    std::vector<std::uint8_t> stored(static_cast<std::size_t>(format->StoredStride()));
    for (std::size_t i = 0; i < stored.size(); ++i)
      stored[i] = static_cast<std::uint8_t>(i * 73 + 11);
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(format->TwinStride()));
    format->ConvertRow(stored, whole);

    BitmapInfoHeader picked = format->Twin();
    picked.biWidth = static_cast<std::int32_t>(columns.size());
    std::vector<std::uint8_t> row(static_cast<std::size_t>(RowStride(picked)));
    format->ConvertColumns(stored, columns, row);
    WholeTwin wholeTwin{format->Twin(), {}, whole, whole.size()};
    WholeTwin pickedTwin{picked, {}, row, row.size()};
    for (std::size_t i = 0; i < columns.size(); ++i) {
      EXPECT_EQ(TwinValue(pickedTwin, static_cast<std::uint32_t>(i), 0),
                TwinValue(wholeTwin, static_cast<std::uint32_t>(columns[i]), 0))
          << "column " << columns[i];
    }
  }
}

TEST(BmpPixelFormat, RefusesWhatItCannotDecode) {
  const struct {
    const char* what;
    HeaderFields fields;
    BmpError expected;
  } cases[] = {
      {"JPEG", {.bitCount = 0, .compression = 4}, BmpError::UnsupportedCompression},
      {"PNG", {.size = 124, .bitCount = 0, .compression = 5}, BmpError::UnsupportedCompression},
      {"OS/2 Huffman 1D",
       {.size = 64, .bitCount = 1, .compression = 3},
       BmpError::UnsupportedCompression},
      {"CMYK", {.size = 108, .bitCount = 32, .compression = 11}, BmpError::UnsupportedCompression},
      {"an unknown compression",
       {.bitCount = 8, .compression = 9},
       BmpError::UnsupportedCompression},
      {"a depth no bitmap has", {.bitCount = 30000}, BmpError::UnsupportedDepth},
      {"no depth", {.bitCount = 0}, BmpError::UnsupportedDepth},
      {"RLE8 at 4 bits", {.bitCount = 4, .compression = 1}, BmpError::UnsupportedDepth},
      {"RLE4 at 8 bits", {.bitCount = 8, .compression = 2}, BmpError::UnsupportedDepth},
      {"masks at 24 bits",
       {.bitCount = 24, .compression = 3, .masksAfter = 12},
       BmpError::UnsupportedDepth},
      {"masks that are not one run of bits", Masked(16, {0xF0F0, 0x0F00, 0x000F, 0}),
       BmpError::BadColorMasks},
      {"masks that overlap", Masked(16, {0xFF00, 0x0FF0, 0x000F, 0}), BmpError::BadColorMasks},
      {"an alpha mask over a colour", Masked(32, {0xFF0000, 0xFF00, 0xFF, 0x80}),
       BmpError::BadColorMasks},
      {"a mask outside a 16-bit pixel", Masked(16, {0x1F0000, 0x07E0, 0x001F, 0}),
       BmpError::BadColorMasks},
      {"a width of 0", {.width = 0, .bitCount = 8}, BmpError::BadDimensions},
      {"a negative width", {.width = -4, .bitCount = 24}, BmpError::BadDimensions},
      {"a height of 0, run-length coded",
       {.width = 4, .height = 0, .bitCount = 8, .compression = 1},
       BmpError::BadDimensions},
      {"two planes", {.planes = 2, .bitCount = 1}, BmpError::BadDimensions},
      {"a height of -2^31",
       {.height = std::numeric_limits<std::int32_t>::min(), .bitCount = 24},
       BmpError::BadDimensions},
      {"top-down RLE8",
       {.height = -2, .bitCount = 8, .compression = 1},
       BmpError::UnsupportedCompression},
      {"top-down RLE24 in an OS/2 2.x header",
       {.size = 64, .height = -2, .bitCount = 24, .compression = 4},
       BmpError::UnsupportedCompression},
      {"a run-length row of 17 million pixels",
       {.width = 17000000, .bitCount = 8, .compression = 1},
       BmpError::TooLarge},
      {"a stored row of 17 MB", {.width = 17000000 / 3, .bitCount = 24}, BmpError::TooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Expected<BmpHeader, BmpError> header = ParseBmpHeader(MakeFile(c.fields, {}, {}));
    ASSERT_TRUE(header) << ErrorName(header.error());
    const Expected<BmpPixelFormat, BmpError> format = BmpPixelFormat::Of(*header);
    ASSERT_FALSE(format);
    EXPECT_EQ(format.error(), c.expected) << ErrorName(format.error());
  }
}

// The file header's reserved fields are 0 in a bitmap (some OS/2 ones keep a hotspot there).
TEST(BmpPixelFormat, RefusesAReservedFieldThatIsNotZero) {
  for (const std::size_t offset : {6u, 8u}) {
    for (const std::uint32_t size : {40u, 108u}) {
      SCOPED_TRACE(std::to_string(offset) + ", a header of " + std::to_string(size));
      std::vector<std::uint8_t> file = MakeFile({.size = size, .bitCount = 24}, {}, {});
      file[offset] = 1;
      const Expected<BmpHeader, BmpError> header = ParseBmpHeader(file);
      ASSERT_TRUE(header) << ErrorName(header.error());
      const Expected<BmpPixelFormat, BmpError> format = BmpPixelFormat::Of(*header);
      ASSERT_FALSE(format);
      EXPECT_EQ(format.error(), BmpError::NotBitmap) << ErrorName(format.error());
    }
  }
}

TEST(BmpPixelFormat, RefusesFilesTooShortForTheirTableOrRows) {
  const std::vector<std::uint8_t> table(4 * 16, 7);
  const std::vector<std::uint8_t> rows(4 * 3, 1);  // 3 rows of 8 pixels at 4 bits
  HeaderFields fields{.width = 8, .height = 3, .bitCount = 4};
  const std::vector<std::uint8_t> whole = MakeFile(fields, table, rows);
  ASSERT_TRUE(DecodeWhole(whole));
  for (const std::size_t cut : {std::size_t{54 + 30}, std::size_t{54 + 64}, whole.size() - 1}) {
    SCOPED_TRACE(cut);
    const Expected<WholeTwin, BmpError> twin = DecodeWhole(std::span(whole).first(cut));
    ASSERT_FALSE(twin);
    EXPECT_EQ(twin.error(), cut < 54 + 64 ? BmpError::TruncatedHeaders : BmpError::TruncatedPixels);
  }
}

}  // namespace
}  // namespace orvalen::test
