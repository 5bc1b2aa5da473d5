// The one header parser: every info header version, the compression as it reads for its
// header, the colour masks wherever they stand, where the table and the pixels lie, and a
// clean refusal for headers that are cut short, not a bitmap's, or of no known size.
#include "format/bmp_header.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/byte_order.h"
#include "tests/support/bmp_variant_fixture.h"
#include "tests/unit/twin_decode.h"

namespace orvalen::test {
namespace {

// Only the table's length matters to these tests, since it decides where the pixels start; for
// example, 5 entries of 3 bytes is 15 bytes of 0x5A.
std::vector<std::uint8_t> TableOf(std::size_t entries, std::size_t entrySize) {
  return std::vector<std::uint8_t>(entries * entrySize, 0x5A);
}

// Headers 300 pixels wide and 200 rows high, of `size` bytes.
HeaderFields Fields(std::uint32_t size, std::int32_t height, std::uint16_t bits,
                    std::uint32_t compression = 0, std::uint32_t clrUsed = 0, BmpMasks masks = {}) {
  // The width is fixed at 300. The sign of `height` picks top-down, so both 200 and -200 must give
  // Rows() of 200.
  return {.size = size,
          .width = 300,
          .height = height,
          .bitCount = bits,
          .compression = compression,
          .clrUsed = clrUsed,
          .masks = masks};
}

TEST(BmpHeader, ReadsEveryVersion) {
  using V = BmpHeaderVersion;
  // `tableEntriesWritten` is how many entries the file holds, while `tableEntries` is what the
  // parser reports. The OS/2 1.x case writes 5 three-byte entries yet reports 256, as its 8-bit
  // depth implies with no count of its own.
  struct Case {
    HeaderFields fields;
    std::size_t tableEntriesWritten;
    V version;
    std::uint32_t tableEntrySize;
    std::uint32_t tableEntries;
    BmpMasks masks;
  };
  const BmpMasks masks{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  // A 52-byte V2 header holds only the three colour masks, so its alpha mask reads 0 even though
  // all four were given.
  const BmpMasks threeMasks{masks.red, masks.green, masks.blue, 0};
  // A 64-byte header is OS/2 2.x like the 16-byte one, so it reads as Os2V2. Only the 12-byte OS/2
  // 1.x header has 3-byte table entries.
  const Case cases[] = {
      {Fields(12, 200, 8), 5, V::Os2V1, 3, 256, {}},
      {Fields(16, -200, 4), 16, V::Os2V2, 4, 16, {}},
      {Fields(40, 200, 8, 0, 7), 7, V::Info, 4, 7, {}},
      {Fields(52, 200, 32, 3, 0, masks), 0, V::V2, 4, 0, threeMasks},
      {Fields(56, 200, 32, 3, 0, masks), 0, V::V3, 4, 0, masks},
      {Fields(64, 200, 8, 1, 3), 3, V::Os2V2, 4, 3, {}},
      {Fields(108, -200, 32, 3, 0, masks), 0, V::V4, 4, 0, masks},
      {Fields(124, 200, 1, 0, 2, masks), 2, V::V5, 4, 2, masks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("header of " + std::to_string(c.fields.size) + " bytes");
    const std::vector<std::uint8_t> table = TableOf(c.tableEntriesWritten, c.tableEntrySize);
    const std::vector<std::uint8_t> file =
        MakeFile(c.fields, table, std::vector<std::uint8_t>(64, 1));
    const Expected<BmpHeader, BmpError> h = ParseBmpHeader(file);
    ASSERT_TRUE(h) << ErrorName(h.error());
    EXPECT_EQ(h->version, c.version);
    EXPECT_EQ(h->headerSize, c.fields.size);
    EXPECT_EQ(h->width, 300);
    EXPECT_EQ(h->height, c.fields.height);
    EXPECT_EQ(h->TopDown(), c.fields.height < 0);
    EXPECT_EQ(h->Rows(), 200u);
    EXPECT_EQ(h->planes, 1);
    EXPECT_EQ(h->bitCount, c.fields.bitCount);
    EXPECT_EQ(h->compressionField, c.fields.compression);
    EXPECT_EQ(h->masks, c.masks);
    // The table starts right after the 14-byte file header and the info header; a 40-byte header
    // puts it at 54.
    EXPECT_EQ(h->tableOffset, 14u + c.fields.size);
    EXPECT_EQ(h->tableEntrySize, c.tableEntrySize);
    EXPECT_EQ(h->tableEntries, c.tableEntries);
    // The pixels follow the table as written. For the 40-byte case that is 14 + 40 + 7 × 4 = 82.
    EXPECT_EQ(h->pixelOffset, 14u + c.fields.size + table.size());
    EXPECT_EQ(h->offBits, h->pixelOffset);
  }
}

// The same values mean other things in OS/2 2.x headers, and BI_BITFIELDS at 1 bit and
// code 4 at 24 bits can only be Huffman 1D and RLE24.
TEST(BmpHeader, ReadsTheCompressionAsItsHeaderMeansIt) {
  struct Case {
    std::uint32_t size;
    std::uint32_t field;
    std::uint16_t bits;
    BmpCompression expected;
  };
  // Code 3 at 1 bit reads as Huffman1D whatever the header size. Code 4 reads as Rle24 at 24 bits
  // and as Jpeg otherwise. Codes 11 to 13 read as Cmyk, while 7 and 0xFFFFFFFF are Unknown.
  const Case cases[] = {
      {40, 0, 8, BmpCompression::Rgb},
      {40, 1, 8, BmpCompression::Rle8},
      {40, 2, 4, BmpCompression::Rle4},
      {40, 3, 16, BmpCompression::Bitfields},
      {124, 3, 32, BmpCompression::Bitfields},
      {40, 3, 1, BmpCompression::Huffman1D},
      {64, 3, 1, BmpCompression::Huffman1D},
      {20, 3, 1, BmpCompression::Huffman1D},
      {40, 4, 0, BmpCompression::Jpeg},
      {124, 4, 0, BmpCompression::Jpeg},
      {64, 4, 24, BmpCompression::Rle24},
      {40, 4, 24, BmpCompression::Rle24},
      {124, 5, 0, BmpCompression::Png},
      {40, 6, 32, BmpCompression::AlphaBitfields},
      {108, 11, 32, BmpCompression::Cmyk},
      {40, 12, 8, BmpCompression::Cmyk},
      {40, 13, 4, BmpCompression::Cmyk},
      {40, 7, 8, BmpCompression::Unknown},
      {40, 0xFFFFFFFF, 8, BmpCompression::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + "-byte header, compression " + std::to_string(c.field) +
                 " at " + std::to_string(c.bits) + " bits");
    HeaderFields fields;
    fields.size = c.size;
    fields.bitCount = c.bits;
    fields.compression = c.field;
    // A 40-byte header has no room for masks, so they are written after it: 12 bytes for three, or
    // 16 for BI_ALPHABITFIELDS. Larger headers carry them inside, and the 1-bit Huffman case gets
    // none.
    if (c.size == 40 &&
        (c.expected == BmpCompression::Bitfields || c.expected == BmpCompression::AlphaBitfields)) {
      fields.masksAfter = c.expected == BmpCompression::Bitfields ? 12 : 16;
    }
    const Expected<BmpHeader, BmpError> h = ParseBmpHeader(MakeFile(fields, {}, {}));
    ASSERT_TRUE(h) << ErrorName(h.error());
    EXPECT_EQ(h->compression, c.expected);
  }
}

// After a 40-byte header the masks follow it, three or, for BI_ALPHABITFIELDS, four; the
// colour table comes after them. Other compressions have no masks there.
TEST(BmpHeader, ReadsTheMasksAfterA40ByteHeader) {
  struct Case {
    std::uint32_t compression;
    std::uint16_t bits;
    std::size_t masksAfter;
    BmpMasks expected;
  };
  // All four masks are written, but with code 3 only three are read, so that case expects alpha 0.
  const BmpMasks written{0xF800, 0x07E0, 0x001F, 0x8000};
  const Case cases[] = {
      {3, 16, 12, {0xF800, 0x07E0, 0x001F, 0}},
      {6, 16, 16, written},
      {0, 16, 0, {}},
      {3, 1, 0, {}},  // Huffman 1D
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("compression " + std::to_string(c.compression));
    HeaderFields fields;
    fields.bitCount = c.bits;
    fields.compression = c.compression;
    fields.masks = written;
    fields.masksAfter = c.masksAfter;
    // A count of 3 with three 4-byte entries makes a 12-byte table; that is the +12 in the pixel
    // offset.
    fields.clrUsed = 3;
    const Expected<BmpHeader, BmpError> h = ParseBmpHeader(MakeFile(fields, TableOf(3, 4), {}));
    ASSERT_TRUE(h) << ErrorName(h.error());
    EXPECT_EQ(h->masks, c.expected);
    // Masks after the header push the table back. With code 6 the table starts at 54 + 16 = 70 and
    // the pixels at 82.
    EXPECT_EQ(h->tableOffset, 54u + c.masksAfter);
    EXPECT_EQ(h->pixelOffset, 54u + c.masksAfter + 12);
  }
}

// A short OS/2 2.x header stops after any field; the fields it leaves out read as 0, so
// its table is as long as the bit count implies.
TEST(BmpHeader, ReadsShortOs2HeadersWithTheMissingFieldsAsZero) {
  // The sizes cut an OS/2 2.x header after various fields. The compression ends at byte 20 and the
  // colour count at byte 36, so a shorter header reads them as 0.
  for (const std::uint32_t size : {16u, 18u, 20u, 24u, 36u, 60u}) {
    SCOPED_TRACE(size);
    HeaderFields fields{
        .size = size, .width = 5, .height = 6, .bitCount = 4, .compression = 1, .clrUsed = 9};
    const Expected<BmpHeader, BmpError> h = ParseBmpHeader(MakeFile(fields, TableOf(16, 4), {}));
    ASSERT_TRUE(h) << ErrorName(h.error());
    EXPECT_EQ(h->version, BmpHeaderVersion::Os2V2);
    EXPECT_EQ(h->bitCount, 4);
    // Code 1 in an OS/2 2.x header means Rle8; when the header stops before the compression field,
    // it reads as 0, which is Rgb.
    EXPECT_EQ(h->compression, size >= 20 ? BmpCompression::Rle8 : BmpCompression::Rgb);
    EXPECT_EQ(h->clrUsed, size >= 36 ? 9u : 0u);
    // With the colour count missing, the 4-bit depth implies 16 entries, which is the length of
    // the table written.
    EXPECT_EQ(h->tableEntries, size >= 36 ? 9u : 16u);
  }
}

TEST(BmpHeader, PlacesThePixelsAfterTheTableWhenTheOffsetIsZero) {
  HeaderFields fields{.width = 5, .height = 6, .bitCount = 8, .clrUsed = 10};
  const Expected<BmpHeader, BmpError> zero =
      ParseBmpHeader(MakeFile(fields, TableOf(10, 4), {}, 0, true));
  // With offBits 0, the pixel offset is taken as the end of the table: ten 4-byte entries after
  // byte 54 gives 94.
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->offBits, 0u);
  EXPECT_EQ(zero->pixelOffset, 54u + 40);
  // A stated offset that leaves 6 bytes after the table is followed, so the pixels start at 100.
  const Expected<BmpHeader, BmpError> gap = ParseBmpHeader(MakeFile(fields, TableOf(10, 4), {}, 6));
  ASSERT_TRUE(gap);
  EXPECT_EQ(gap->pixelOffset, 54u + 40 + 6);
}

// Facts, not verdicts: what the reader takes is its own decision.
TEST(BmpHeader, StatesOddFieldsWithoutJudgingThem) {
  HeaderFields fields{.width = -7,
                      .height = std::numeric_limits<std::int32_t>::min(),
                      .planes = 3,
                      .bitCount = 30000,
                      .clrUsed = 0xFFFFFFFF};
  std::vector<std::uint8_t> file = MakeFile(fields, {}, {});
  // Bytes 6 to 9 of the file header are its two reserved fields. The parser reports them as they
  // are.
  StoreU16(&file[6], 0x1234);  // a hotspot, as some OS/2 files have
  StoreU16(&file[8], 0x5678);
  const Expected<BmpHeader, BmpError> h = ParseBmpHeader(file);
  ASSERT_TRUE(h) << ErrorName(h.error());
  EXPECT_EQ(h->reserved1, 0x1234);
  EXPECT_EQ(h->reserved2, 0x5678);
  EXPECT_EQ(h->width, -7);
  // Rows() is the height's magnitude, and 2^31 still fits in its unsigned result.
  EXPECT_EQ(h->Rows(), 2147483648u);
  EXPECT_EQ(h->planes, 3);
  EXPECT_EQ(h->bitCount, 30000);
  // The colour count is reported as stated, however absurd it is for the depth.
  EXPECT_EQ(h->tableEntries, 0xFFFFFFFFu);
  // No table is written, so the pixels start right after the 40-byte header.
  EXPECT_EQ(h->pixelOffset, 54u);

  // OS/2 1.x sizes have no sign.
  HeaderFields os2{.size = 12, .width = 0xFFFF, .height = 0xFFFF, .bitCount = 8};
  const Expected<BmpHeader, BmpError> big = ParseBmpHeader(MakeFile(os2, TableOf(256, 3), {}));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->width, 65535);
  EXPECT_FALSE(big->TopDown());
  EXPECT_EQ(big->Rows(), 65535u);
}

TEST(BmpHeader, RefusesHeadersCutShort) {
  HeaderFields v5{.size = 124,
                  .width = 3,
                  .height = 3,
                  .bitCount = 32,
                  .compression = 3,
                  .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
  // A 40-byte header followed by 16 bytes of masks: a cut inside the masks also counts as
  // truncated headers.
  HeaderFields masked{.width = 3,
                      .height = 3,
                      .bitCount = 16,
                      .compression = 6,
                      .masks = {0xF00, 0xF0, 0xF, 0xF000},
                      .masksAfter = 16};
  HeaderFields os2{.size = 12, .width = 3, .height = 3, .bitCount = 8};
  for (const HeaderFields& fields : {v5, masked, os2}) {
    const std::vector<std::uint8_t> file = MakeFile(fields, {}, {});
    // The file holds nothing but headers, so each prefix ends inside them. Cuts of 0 or 1 byte,
    // before the signature is whole, also give TruncatedHeaders rather than NotBitmap.
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
      SCOPED_TRACE(std::to_string(fields.size) + "-byte header cut at " + std::to_string(cut));
      const Expected<BmpHeader, BmpError> h = ParseBmpHeader(std::span(file).first(cut));
      ASSERT_FALSE(h);
      EXPECT_EQ(h.error(), BmpError::TruncatedHeaders);
    }
    // The uncut file parses, so the cut alone causes each refusal.
    EXPECT_TRUE(ParseBmpHeader(file));
  }
}

TEST(BmpHeader, RefusesFilesWithoutTheSignature) {
  // Only "BM" is accepted, so swapped letters and lower case are refused too. The "\0\0" case
  // writes two zero bytes.
  for (const char* signature : {"BA", "MB", "bm", "CI", "\0\0"}) {
    std::vector<std::uint8_t> file = MakeFile(HeaderFields{}, {}, {});
    file[0] = static_cast<std::uint8_t>(signature[0]);
    file[1] = static_cast<std::uint8_t>(signature[1]);
    const Expected<BmpHeader, BmpError> h = ParseBmpHeader(file);
    ASSERT_FALSE(h);
    EXPECT_EQ(h.error(), BmpError::NotBitmap);
  }
}

TEST(BmpHeader, RefusesHeaderSizesNoVersionHas) {
  for (const std::uint32_t size :
       {0u, 4u, 11u, 13u, 15u, 65u, 66u, 100u, 107u, 109u, 123u, 125u, 256u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(size);
    // The 300 bytes of pixels leave room for even the 256-byte and larger sizes. This way a
    // refusal comes from the size itself, not from a short file.
    std::vector<std::uint8_t> file = MakeFile(HeaderFields{}, {}, std::vector<std::uint8_t>(300));
    // Byte 14 is where the info header's size field starts, so the size is overwritten after the
    // file is built.
    StoreU32(&file[14], size);
    const Expected<BmpHeader, BmpError> h = ParseBmpHeader(file);
    ASSERT_FALSE(h);
    EXPECT_EQ(h.error(), BmpError::UnknownHeaderSize);
  }
}

}  // namespace
}  // namespace orvalen::test
