// Run-length data written code by code: runs, absolute stretches, deltas and the two ends,
// each bounded by its row and by the picture, pixels never written at index 0, and data
// cut short refused. A few bytes that claim a huge picture hold one row.
#include <gtest/gtest.h>

#include "format/bmp_rows.h"
#include "tests/support/bmp_variant_fixture.h"
#include "tests/support/memory_file_system.h"
#include "tests/unit/twin_decode.h"

namespace orvalen::test {
namespace {

using Rows = std::vector<std::vector<std::uint32_t>>;  // top row first

// A run-length bitmap of width x height whose pixel data is `data`.
std::vector<std::uint8_t> RunLengthFile(std::int32_t width, std::int32_t height, unsigned bits,
                                        const std::vector<std::uint8_t>& data) {
  HeaderFields fields;
  fields.width = width;
  fields.height = height;
  fields.bitCount = static_cast<std::uint16_t>(bits);
  fields.compression = bits == 8 ? 1 : bits == 4 ? 2 : 4;
  const std::size_t entries = bits == 24 ? 0 : std::size_t{1} << bits;
  fields.clrUsed = static_cast<std::uint32_t>(entries);
  return MakeFile(fields, std::vector<std::uint8_t>(4 * entries, 0x77), data);
}

// The picture a twin holds, top row first.
Rows PictureOf(const WholeTwin& twin) {
  const auto width = static_cast<std::uint32_t>(twin.header.biWidth);
  Rows rows(twin.rows.size() / twin.stride, std::vector<std::uint32_t>(width));
  for (std::uint32_t y = 0; y < rows.size(); ++y) {
    for (std::uint32_t x = 0; x < width; ++x) rows[y][x] = TwinValue(twin, x, y) & 0xFFFFFF;
  }
  return rows;
}

struct Case {
  const char* what;
  std::int32_t height;  // of a picture 4 pixels wide
  unsigned bits;
  std::vector<std::uint8_t> data;
  Rows expected;
};

TEST(BmpRunLength, DecodesEveryCodeBoundedByTheRowAndThePicture) {
  const Case cases[] = {
      {"a run past the end of a row is cut there",
       3,
       8,
       {6, 7, 0, 0, 2, 9, 0, 0, 1, 3, 0, 1},
       {{3, 0, 0, 0}, {9, 9, 0, 0}, {7, 7, 7, 7}}},
      {"an absolute stretch past the end of a row is cut, and the codes after it still read",
       3,
       8,
       {0, 6, 1, 2, 3, 4, 5, 6, 0, 0, 2, 8, 0, 1},
       {{0, 0, 0, 0}, {8, 8, 0, 0}, {1, 2, 3, 4}}},
      {"an odd absolute stretch is padded to a 16-bit boundary",
       1,
       8,
       {0, 3, 1, 2, 3, 0, 1, 9, 0, 1},
       {{1, 2, 3, 9}}},
      {"a delta across stays in the row, and pixels past its end are dropped",
       3,
       8,
       {1, 5, 0, 2, 1, 0, 1, 6, 0, 0, 0, 2, 200, 0, 1, 7, 0, 0, 0, 1},
       {{0, 0, 0, 0}, {0, 0, 0, 0}, {5, 0, 6, 0}}},
      {"a delta down leaves the rows it skips blank and keeps its column",
       3,
       8,
       {1, 5, 0, 2, 1, 2, 1, 6, 0, 1},
       {{0, 0, 6, 0}, {0, 0, 0, 0}, {5, 0, 0, 0}}},
      {"a delta past the last row ends the picture",
       3,
       8,
       {1, 5, 0, 2, 0, 9, 1, 7},
       {{0, 0, 0, 0}, {0, 0, 0, 0}, {5, 0, 0, 0}}},
      {"an early end of bitmap leaves the rest at index 0",
       3,
       8,
       {1, 5, 0, 1, 1, 9},
       {{0, 0, 0, 0}, {0, 0, 0, 0}, {5, 0, 0, 0}}},
      {"an end of line right after a full row moves one row up",
       2,
       8,
       {4, 1, 0, 0, 4, 2, 0, 0},
       {{2, 2, 2, 2}, {1, 1, 1, 1}}},
      {"the data may stop without an end of bitmap once the last pixel is written",
       2,
       8,
       {4, 1, 0, 0, 2, 2, 2, 3},
       {{2, 2, 3, 3}, {1, 1, 1, 1}}},
      {"RLE4 runs take the two indices of their byte by turns",
       2,
       4,
       {5, 0x12, 0, 0, 3, 0x40, 0, 1},
       {{4, 0, 4, 0}, {1, 2, 1, 2}}},
      {"RLE4 absolute stretches hold two indices a byte, padded to 16 bits",
       2,
       4,
       {0, 3, 0x34, 0x50, 1, 0x77, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0x00, 0, 1},
       {{1, 2, 3, 4}, {3, 4, 5, 7}}},
      {"RLE24 runs and absolute stretches hold blue, green and red",
       1,
       24,
       {2, 0x01, 0x02, 0x03, 0, 3, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33, 0, 0, 1},
       {{0x030201, 0x030201, 0x131211, 0x232221}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Expected<WholeTwin, BmpError> twin =
        DecodeWhole(RunLengthFile(4, c.height, c.bits, c.data));
    ASSERT_TRUE(twin) << ErrorName(twin.error());
    EXPECT_EQ(PictureOf(*twin), c.expected);
  }
}

// Run-length data is stored bottom row first; a top-down header is no bitmap's.
TEST(BmpRunLength, RefusesTopDownData) {
  for (const unsigned bits : {4u, 8u, 24u}) {
    SCOPED_TRACE(bits);
    const Expected<WholeTwin, BmpError> twin =
        DecodeWhole(RunLengthFile(4, -2, bits, {4, 1, 0, 0, 4, 2, 0, 1}));
    ASSERT_FALSE(twin);
    EXPECT_EQ(twin.error(), BmpError::UnsupportedCompression);
  }
}

TEST(BmpRunLength, RefusesDataCutShort) {
  const struct {
    const char* what;
    unsigned bits;
    std::vector<std::uint8_t> data;
  } cases[] = {
      {"no data at all", 8, {}},
      {"an end of line before the last row", 8, {4, 1, 0, 0}},
      {"the last row not full", 8, {4, 1, 0, 0, 3, 3}},
      {"a count without its value", 8, {4, 1, 0, 0, 4}},
      {"an escape without its code", 8, {4, 1, 0}},
      {"a delta without its offsets", 8, {0, 2, 1}},
      {"an absolute stretch cut short", 8, {0, 5, 1, 2}},
      {"an odd absolute stretch without its padding", 8, {4, 1, 0, 0, 0, 3, 1, 2, 3}},
      {"an RLE4 absolute stretch cut short", 4, {0, 4, 0x12}},
      {"an RLE24 run without its red", 24, {4, 1, 2}},
      {"an RLE24 absolute stretch cut short", 24, {0, 3, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Expected<WholeTwin, BmpError> twin = DecodeWhole(RunLengthFile(4, 2, c.bits, c.data));
    ASSERT_FALSE(twin);
    EXPECT_EQ(twin.error(), BmpError::TruncatedPixels);
  }
}

// A few bytes that claim 30000 x 30000 pixels: one row of 30000 bytes is all the decoder
// holds, the rows the data never reaches come as one run of blank rows, and each row says
// how far its written pixels go.
TEST(BmpRunLength, HoldsOneRowWhateverSizeTheHeaderClaims) {
  const std::vector<std::uint8_t> file =
      RunLengthFile(30000, 30000, 8, {255, 1, 255, 2, 0, 0, 0, 2, 0, 100, 10, 3, 0, 1});
  MemoryFileSystem files;
  files.AddFile("big.bmp", file);
  const std::unique_ptr<ReadableFile> input = files.OpenRead("big.bmp");
  Expected<BmpRows, BmpError> rows = BmpRows::Open(*input);
  ASSERT_TRUE(rows) << ErrorName(rows.error());
  struct Given {
    std::uint32_t first, count, extent;
    bool operator==(const Given&) const = default;
  };
  std::vector<Given> given;
  for (;;) {
    const Expected<TwinRows, BmpError> next = rows->Next();
    ASSERT_TRUE(next) << ErrorName(next.error());
    if (next->count == 0) break;
    EXPECT_EQ(next->row.size(), 30000u);
    EXPECT_TRUE(std::all_of(next->row.begin() + next->extent, next->row.end(),
                            [](std::uint8_t b) { return b == 0; }));
    given.push_back({next->first, next->count, next->extent});
  }
  // Row 0 (two runs), row 1 (blank, the end of line), rows 2 to 100 skipped by the delta,
  // row 101 (one run), then the end of bitmap.
  const std::vector<Given> expected = {
      {0, 1, 510}, {1, 1, 0}, {2, 99, 0}, {101, 1, 10}, {102, 29898, 0}};
  EXPECT_EQ(given, expected);
}

}  // namespace
}  // namespace orvalen::test
