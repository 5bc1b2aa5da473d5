/*
 * Tests CIconBuilder's bitmap reader. Broken files must come back as a null DIB with exactly one
 * plain message, captioned with the path. Good files must give one block holding the info header,
 * then the colour table, then the rows, with the rows found through bfOffBits or right after the
 * table, and top-down files turned bottom-up. A picture with no pixels must be refused by both
 * LoadBitmapFile and CheckBitmapFile. The ColorCount, ColorTableBytes and RowStride rules are
 * checked directly, and bitmaps from a corpus are read when it is present.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/byte_order.h"
#include "convert/icon_builder.h"
#include "convert/texts.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/recording_host.h"

namespace orvalen {
namespace {

using test::BmpSpec;

// A valid 2x2 24-bit bitmap to break one field of.
BmpSpec SmallRgb() {
  // At 24 bits, each 2-pixel row takes 6 bytes padded to a stride of 8, so there are 16 bytes of
  // rows.
  BmpSpec s;
  s.width = 2;
  s.height = 2;
  s.bitCount = 24;
  s.rows = test::MakeRows(2, 2, 24, {0x112233, 0x445566, 0x778899, 0xAABBCC});
  return s;
}

std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t offset,
                                  std::uint32_t value, int width) {
  // Width 2 writes a little-endian 16-bit field (signature, reserved words, planes), with the
  // value cut to 16 bits; any other width writes 32 bits.
  if (width == 2)
    StoreU16(&bytes[offset], static_cast<std::uint16_t>(value));
  else
    StoreU32(&bytes[offset], value);
  return bytes;
}

// The bytes are a function, so each file is built only when its case runs.
struct FailureCase {
  const char* name;
  std::function<std::vector<std::uint8_t>()> bytes;
  const char* text;
};

class ReaderFailure : public ::testing::TestWithParam<FailureCase> {};

// The file goes through the disk, as a real one does; a second message or a non-plain kind fails
// the case as surely as a wrong text.
TEST_P(ReaderFailure, ShowsTheMessageWithThePathAsCaptionAndReturnsNull) {
  test::TempDir dir;
  const std::string path = dir.File("broken.bmp");
  test::WriteFile(path, GetParam().bytes());
  test::RecordingHost host;
  CIconBuilder builder(host);

  EXPECT_EQ(builder.LoadBitmapFile(path), nullptr);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], (test::ShownMessage{GetParam().text, path, MessageKind::Plain}));
}

// The unbroken file that most cases patch one field of.
const auto good = [] { return test::MakeBmp(SmallRgb()); };

INSTANTIATE_TEST_SUITE_P(
    Table, ReaderFailure,
    ::testing::Values(
        FailureCase{"shorter_than_file_header",
                    [] {
                      // Four bytes: the signature and less than the 14-byte file header.
                      return std::vector<std::uint8_t>{'B', 'M', 1, 2};
                    },
                    texts::kReadFileError},
        FailureCase{"empty_file", [] { return std::vector<std::uint8_t>{}; },
                    texts::kReadFileError},
        FailureCase{"wrong_signature", [] { return Patched(good(), 0, 0x4142, 2); },
                    texts::kNotABitmap},
        FailureCase{"reserved1_set", [] { return Patched(good(), 6, 1, 2); }, texts::kNotABitmap},
        FailureCase{"reserved2_set", [] { return Patched(good(), 8, 1, 2); }, texts::kNotABitmap},
        FailureCase{"cut_inside_info_header",
                    [] {
                      auto b = good();
                      // 30 bytes: the 14-byte file header and 16 bytes of the 40-byte info header.
                      b.resize(30);
                      return b;
                    },
                    texts::kReadFileError},
        // A 40-byte header's fields read as a 12-byte one: a height of 0.
        FailureCase{"core_header_12",
                    [] {
                      auto s = SmallRgb();
                      s.headerSize = 12;
                      return test::MakeBmp(s);
                    },
                    texts::kNotABitmap},
        FailureCase{"cut_inside_colour_table",
                    [] {
                      // 8 bits with a full table of 256 entries, 1024 bytes.
                      auto b = test::MakeBitmap(2, 2, 8, {0, 1, 1, 0},
                                                std::vector<std::uint32_t>(256, 0x808080));
                      // 54 bytes of headers and 100 bytes of table (25 entries), far short of
                      // 1024.
                      b.resize(54 + 100);
                      return b;
                    },
                    texts::kReadFileError},
        FailureCase{"cut_inside_rows",
                    [] {
                      auto b = good();
                      // Losing one padding byte of the last row is enough to count as cut.
                      b.pop_back();
                      return b;
                    },
                    texts::kReadFileError},
        FailureCase{"offset_past_the_end", [] { return Patched(good(), 10, 5000, 4); },
                    texts::kReadFileError},
        // 30000 x 30000 at 24 bits is 2.7 GB of rows in a file of a few bytes.
        FailureCase{"huge_header_small_file",
                    [] {
                      auto s = SmallRgb();
                      s.width = 30000;
                      s.height = 30000;
                      return test::MakeBmp(s);
                    },
                    texts::kReadFileError},
        FailureCase{"block_beyond_32_bits",
                    [] {
                      auto s = SmallRgb();
                      // Stride is ((3000000 x 24 + 31) / 32) x 4 = 9000000 bytes; times 2000000
                      // rows that is 1.8e13 bytes, beyond 32 bits, and the expected message is the
                      // allocation failure, not a read error.
                      s.width = 3000000;
                      s.height = 2000000;
                      return test::MakeBmp(s);
                    },
                    texts::kDibAllocationFailed},
        FailureCase{"stride_beyond_32_bits",
                    [] {
                      auto s = SmallRgb();
                      // 0x7FFFFFFF pixels of 0xFFFF bits is about 1.4e14 bits per row, far beyond
                      // 32 bits; unlike block_beyond_32_bits, this case expects "not a bitmap".
                      s.width = 0x7FFFFFFF;
                      s.bitCount = 0xFFFF;
                      s.planes = 0xFFFF;
                      return test::MakeBmp(s);
                    },
                    texts::kNotABitmap},
        // A width that is not positive makes no picture, whatever its header's size.
        FailureCase{"negative_width",
                    [] {
                      auto s = SmallRgb();
                      s.width = -2;
                      return test::MakeBmp(s);
                    },
                    texts::kNotABitmap},
        // What the conversion cannot turn into a picture is refused once read in full.
        FailureCase{"rle_data_as_long_as_rows",
                    [] {
                      auto s = SmallRgb();
                      // RLE8 declared on a 24-bit bitmap.
                      s.compression = 1;
                      return test::MakeBmp(s);
                    },
                    texts::kNotABitmap},
        FailureCase{"bitfields_at_24_bits",
                    [] {
                      auto s = SmallRgb();
                      // Compression 3 (bitfields) declared on a 24-bit bitmap.
                      s.compression = 3;
                      return test::MakeBmp(s);
                    },
                    texts::kNotABitmap},
        FailureCase{"two_planes",
                    [] {
                      auto s = SmallRgb();
                      // Rows grown to 32 bytes, twice the 16 of one plane, so the file is not also
                      // short of rows.
                      s.planes = 2;
                      s.rows.resize(32);
                      return test::MakeBmp(s);
                    },
                    texts::kNotABitmap},
        FailureCase{"bit_count_0",
                    [] {
                      auto s = SmallRgb();
                      // No bits per pixel.
                      s.bitCount = 0;
                      return test::MakeBmp(s);
                    },
                    texts::kNotABitmap},
        FailureCase{"most_negative_height",
                    [] {
                      auto s = SmallRgb();
                      // INT32_MIN has no positive counterpart in 32 bits, so it cannot be turned
                      // into a bottom-up height.
                      s.height = INT32_MIN;
                      return test::MakeBmp(s);
                    },
                    texts::kNotABitmap},
        // Run-length data is stored bottom row first.
        FailureCase{"top_down_rle8",
                    [] {
                      auto s = SmallRgb();
                      // A full 1024-byte table, and RLE8 codes: two pixels of index 1, end of line
                      // (0, 0), two more of index 1, end of bitmap (0, 1).
                      s.bitCount = 8;
                      s.height = -2;
                      s.compression = 1;
                      s.table.assign(1024, 0);
                      s.rows = {2, 1, 0, 0, 2, 1, 0, 1};
                      return test::MakeBmp(s);
                    },
                    texts::kNotABitmap}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file and a folder both fail at opening, each with kOpenFileError captioned with its
// path.
TEST(Reader, MissingFileAndFolderCannotBeOpened) {
  test::TempDir dir;
  for (const std::string& path : {dir.File("absent.bmp"), dir.Path().string()}) {
    test::RecordingHost host;
    CIconBuilder builder(host);
    EXPECT_EQ(builder.LoadBitmapFile(path), nullptr);
    ASSERT_EQ(host.messages.size(), 1u) << path;
    EXPECT_EQ(host.messages[0].text, texts::kOpenFileError);
    EXPECT_EQ(host.messages[0].caption, path);
  }
}

// Reads `bytes` as a bitmap file; fails the test when the reader refuses it.
std::unique_ptr<PackedDib> Load(const std::vector<std::uint8_t>& bytes, CIconBuilder& builder,
                                const test::TempDir& dir) {
  // Every call rewrites in.bmp in `dir`. EXPECT_NE is used because gtest's ASSERT macros need a
  // function that returns void.
  const std::string path = dir.File("in.bmp");
  test::WriteFile(path, bytes);
  auto dib = builder.LoadBitmapFile(path);
  EXPECT_NE(dib, nullptr);
  return dib;
}

TEST(Reader, LaysOutHeaderTableAndRowsInOneBlock) {
  struct Case {
    std::uint16_t bits;
    std::uint32_t clrUsed;
    std::size_t tableBytes;
  };
  // Table bytes: 2 entries at 1 bit make 8 bytes, 16 at 4 bits make 64, 256 at 8 bits make 1024;
  // 24 and 32 bits have none unless biClrUsed asks (256 gives 1024); 16 bits with biClrUsed 3
  // gives 12.
  const Case cases[] = {{1, 0, 8},       {4, 0, 64}, {8, 0, 1024}, {24, 0, 0},
                        {24, 256, 1024}, {32, 0, 0}, {16, 3, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bits << " bits, clrUsed " << c.clrUsed);
    BmpSpec s;
    s.width = 3;
    s.height = 2;
    s.bitCount = c.bits;
    s.clrUsed = c.clrUsed;
    s.table.assign(c.tableBytes, 0x5A);
    // For width 3: 24 bits gives (72 + 31) / 32 = 3 words, 12 bytes; 1 bit gives (3 + 31) / 32 = 1
    // word, 4 bytes.
    const std::size_t stride = ((3u * c.bits + 31) / 32) * 4;
    // Rows counted up from 1, so a block that starts a byte off fails the comparison.
    for (std::size_t i = 0; i < stride * 2; ++i) s.rows.push_back(static_cast<std::uint8_t>(i + 1));
    test::RecordingHost host;
    CIconBuilder builder(host);
    test::TempDir dir;
    auto dib = Load(test::MakeBmp(s), builder, dir);
    ASSERT_NE(dib, nullptr);
    // At 8 bits, for example, 40 + 1024 + 2 x 4 = 1072 bytes.
    EXPECT_EQ(dib->Size(), 40 + c.tableBytes + stride * 2);
    EXPECT_EQ(ColorTableBytes(dib->Header()), c.tableBytes);
    EXPECT_EQ(PixelRows(*dib), dib->Data() + 40 + c.tableBytes);
    EXPECT_TRUE(std::equal(s.rows.begin(), s.rows.end(), PixelRows(*dib)));
    EXPECT_TRUE(host.messages.empty());
  }
}

TEST(Reader, FindsRowsAfterAGapOrRightAfterTheTableWhenOffsetIsZero) {
  for (bool offZero : {false, true}) {
    BmpSpec s = SmallRgb();
    s.offBitsZero = offZero;
    // With a 7-byte gap bfOffBits points past it; with bfOffBits 0 there is no gap, so the rows
    // must be taken right after the table.
    s.gapBeforeRows = offZero ? 0 : 7;
    test::RecordingHost host;
    CIconBuilder builder(host);
    test::TempDir dir;
    auto dib = Load(test::MakeBmp(s), builder, dir);
    ASSERT_NE(dib, nullptr);
    EXPECT_TRUE(std::equal(s.rows.begin(), s.rows.end(), PixelRows(*dib)))
        << "offBits zero: " << offZero;
  }
}

TEST(Reader, StoresTopDownBitmapsBottomUpWithPositiveHeight) {
  const std::vector<std::uint32_t> pixels = {0x010203, 0x040506, 0x070809,
                                             0x0A0B0C, 0x0D0E0F, 0x101112};
  test::RecordingHost host;
  CIconBuilder builder(host);
  test::TempDir dir;
  // A negative height writes the same pixels top row first; once read, both files must be the same
  // bytes with height 3.
  auto topDown = Load(test::MakeBitmap(2, -3, 24, pixels), builder, dir);
  auto bottomUp = Load(test::MakeBitmap(2, 3, 24, pixels), builder, dir);
  ASSERT_TRUE(topDown && bottomUp);
  EXPECT_EQ(topDown->Header().biHeight, 3);
  EXPECT_EQ(topDown->Bytes(), bottomUp->Bytes());
}

// A bitmap of width or height 0 holds no picture to convert: the reader refuses it rather
// than hand on a DIB that ends in no icon and no word.
TEST(Reader, RefusesABitmapWithoutPixels) {
  // Each builder shows one message for LoadBitmapFile and one for CheckBitmapFile, so the host
  // must hold the same refusal twice.
  for (const bool widthZero : {true, false}) {
    SCOPED_TRACE(widthZero ? "width 0" : "height 0");
    BmpSpec s = SmallRgb();
    (widthZero ? s.width : s.height) = 0;
    // No rows, since a picture of width or height 0 has none.
    s.rows.clear();
    test::RecordingHost host;
    CIconBuilder builder(host);
    test::TempDir dir;
    const std::string path = dir.File("in.bmp");
    test::WriteFile(path, test::MakeBmp(s));
    EXPECT_EQ(builder.LoadBitmapFile(path), nullptr);
    EXPECT_EQ(builder.CheckBitmapFile(path), std::nullopt);
    const test::ShownMessage refusal{texts::kNotABitmap, path, MessageKind::Plain};
    EXPECT_EQ(host.messages, (std::vector<test::ShownMessage>{refusal, refusal}));
  }
}

TEST(Reader, ReadsUtf8PathsOfAnyName) {
  test::RecordingHost host;
  CIconBuilder builder(host);
  test::TempDir dir;
  // A name with a space and non-ASCII UTF-8 characters.
  const std::string path = dir.File("图标 ünïcødé.bmp");
  test::WriteFile(path, test::MakeBmp(SmallRgb()));
  EXPECT_NE(builder.LoadBitmapFile(path), nullptr);
  EXPECT_TRUE(host.messages.empty());
}

TEST(DibRules, ColorCountStrideAndTableSize) {
  BitmapInfoHeader h;
  h.biSize = 40;
  h.biPlanes = 1;
  h.biWidth = 127;
  // biWidth is 127 in every case, and stride is ((127 x bits + 31) / 32) x 4: for example 24 bits
  // gives 3079 / 32 = 96 words, 384 bytes, and 32 bits gives 4095 / 32 = 127 words, 508 bytes.
  const struct {
    std::uint16_t bits;
    std::uint32_t clrUsed;
    std::uint16_t count;
    std::int64_t stride;
  } cases[] = {{1, 0, 2, 16},       {4, 0, 16, 64},  {8, 0, 256, 128},
               {16, 0, 0, 256},     {24, 0, 0, 384}, {32, 0, 0, 508},
               {24, 300, 300, 384}, {4, 12, 12, 64}, {2, 0, 0, 32}};
  for (const auto& c : cases) {
    h.biBitCount = c.bits;
    h.biClrUsed = c.clrUsed;
    EXPECT_EQ(ColorCount(h), c.count) << c.bits;
    EXPECT_EQ(ColorTableBytes(h), 4 * c.count) << c.bits;
    EXPECT_EQ(RowStride(h), c.stride) << c.bits;
  }
  h.biClrUsed = 16385;  // 4 x 16385 wraps in 16 bits
  // 4 x 16385 = 65540, which kept in 16 bits is 4 bytes, one entry.
  EXPECT_EQ(ColorTableBytes(h), 4);
}

TEST(Reader, ReadsEveryGoodSuiteBitmapWithAPlainHeader) {
  const auto suite = test::BmpSuiteDir();
  // BmpSuiteDir is empty when the corpus is not found.
  if (suite.empty()) GTEST_SKIP() << "../shared/corpus/bmpsuite is not beside this checkout";
  for (const auto& entry : std::filesystem::directory_iterator(suite / "good")) {
    const auto bytes = test::ReadFile(entry.path().string());
    // "Plain" means a 40-byte info header (offset 14) and compression 0 (offset 30); such files
    // must be read. The others may be read or refused, but the DIB must be null exactly when one
    // message was shown.
    const bool plain = LoadU32(&bytes[14]) == 40 && LoadU32(&bytes[30]) == 0;
    test::RecordingHost host;
    CIconBuilder builder(host);
    auto dib = builder.LoadBitmapFile(entry.path().string());
    if (plain) {
      EXPECT_NE(dib, nullptr) << entry.path();
    } else {
      EXPECT_EQ(dib == nullptr, host.messages.size() == 1) << entry.path();
    }
  }
}

}  // namespace
}  // namespace orvalen
