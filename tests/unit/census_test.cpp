// The colour census: order of first appearance, the reserved entries, the full table, each
// depth's pixel colours, and files whose headers or lengths do not add up.
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "base/byte_order.h"
#include "convert/color_census.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/pixel_oracle.h"

namespace orvalen::test {
namespace {

constexpr std::uint32_t kNearBlack = 0x010101;

// Runs the census on a bitmap file's bytes with entries 0 and 1 reserved as the colour
// table builder reserves them.
struct Census {
  CensusResult result = Unexpected(CensusError::Unreadable);
  std::array<std::uint32_t, 256> table{};
};

Census TakeCensus(const std::vector<std::uint8_t>& bmp, std::size_t limit = 256,
                  CensusScan scan = CensusScan::Whole) {
  TempDir dir;
  WriteFile(dir.File("b.bmp"), bmp);
  Census c;
  c.table[1] = kNearBlack;
  c.result = CColorCensus::CollectColors(DefaultFileSystem(), dir.File("b.bmp"),
                                         std::span(c.table).first(limit), scan);
  return c;
}

std::vector<std::uint32_t> Listed(const Census& c) {
  return std::vector<std::uint32_t>(c.table.begin() + 2,
                                    c.table.begin() + (c.result ? *c.result : 2));
}

// A 24-bit picture whose pixels (top row first) are `colors`.
std::vector<std::uint8_t> Picture24(std::int32_t width, const std::vector<std::uint32_t>& colors) {
  return MakeBitmap(width, static_cast<std::int32_t>(colors.size()) / width, 24, colors);
}

TEST(ColorCensus, ListsColoursInStoredOrderBottomRowFirst) {
  // Shown top row first: the bottom row (stored first) is 7, 8, 9, 7.
  const Census c = TakeCensus(Picture24(4, {1, 2, 3, 4, 5, 6, 1, 10, 7, 8, 9, 7}));
  EXPECT_EQ(c.result, 12);
  EXPECT_EQ(Listed(c), (std::vector<std::uint32_t>{7, 8, 9, 5, 6, 1, 10, 2, 3, 4}));
  EXPECT_EQ(c.table[12], 0u) << "entries after the last colour are left alone";
}

TEST(ColorCensus, ScanUntilFullStopsEarlyWithTheSameTable) {
  // 300 rows of 254 pixels: the bottom row (stored first) holds 254 colours, the top row a
  // 255th, 250 rows of chunks later.
  std::vector<std::uint32_t> pixels(254 * 300, 0x100000);
  for (std::uint32_t x = 0; x < 254; ++x) pixels[254 * 299 + x] = 0x100000 + x * 7;
  pixels[0] = 0xABCDEF;
  const auto bmp = Picture24(254, pixels);
  const Census whole = TakeCensus(bmp);
  const Census untilFull = TakeCensus(bmp, 256, CensusScan::UntilFull);
  EXPECT_EQ(whole.result, Unexpected(CensusError::TableFull));
  EXPECT_EQ(untilFull.result, 256) << "stopped before meeting the 255th colour";
  EXPECT_EQ(untilFull.table, whole.table);
}

TEST(ColorCensus, ColoursOfTheReservedEntriesAreNotListedAgain) {
  const Census c =
      TakeCensus(Picture24(3, {0x000000, kNearBlack, 0x0000FF, kNearBlack, 0x000000, 0x0000FF}));
  EXPECT_EQ(c.result, 3);
  EXPECT_EQ(Listed(c), (std::vector<std::uint32_t>{0x0000FF}));
}

TEST(ColorCensus, FillsTheTableAndThenReportsItFull) {
  std::vector<std::uint32_t> colors;
  for (std::uint32_t i = 0; i < 300; ++i) colors.push_back(0x100000 + i * 7);
  const std::vector<std::uint32_t> first254(colors.begin(), colors.begin() + 254);

  const Census exact = TakeCensus(Picture24(254, first254));
  EXPECT_EQ(exact.result, 256);
  EXPECT_EQ(Listed(exact), first254);

  // Repeats of listed colours after the table is full are fine; a new one is not.
  std::vector<std::uint32_t> repeats = first254;
  repeats.insert(repeats.end(), first254.begin(), first254.end());
  EXPECT_EQ(TakeCensus(Picture24(254, repeats)).result, 256);

  const Census over = TakeCensus(Picture24(300, colors));
  EXPECT_EQ(over.result, Unexpected(CensusError::TableFull));
  EXPECT_EQ(std::vector<std::uint32_t>(over.table.begin() + 2, over.table.end()), first254);

  const Census small = TakeCensus(Picture24(300, colors), 5);
  EXPECT_EQ(small.result, Unexpected(CensusError::TableFull));
  EXPECT_EQ(std::vector<std::uint32_t>(small.table.begin() + 2, small.table.begin() + 5),
            std::vector<std::uint32_t>(colors.begin(), colors.begin() + 3));
  EXPECT_EQ(small.table[5], 0u) << "nothing written past the limit";
}

TEST(ColorCensus, PalettizedPixelsGiveTheirWholeTableEntry) {
  std::vector<std::uint8_t> table = MakeTable({0xFFFFFF, 0x336699});
  table[3] = 0x7E;  // the fourth byte of entry 0 travels with the colour
  BmpSpec s;
  s.width = 4;
  s.height = 1;
  s.bitCount = 1;
  s.table = table;
  s.rows = MakeRows(4, 1, 1, {0, 1, 1, 0});
  const Census c = TakeCensus(MakeBmp(s));
  EXPECT_EQ(c.result, 4);
  EXPECT_EQ(Listed(c), (std::vector<std::uint32_t>{0x7EFFFFFF, 0x336699}));
}

TEST(ColorCensus, DirectPixelsGiveTheirColourWithAZeroFourthByte) {
  // 16 bits: all five-bit channels set reads 248 each; bit 15 alone reads black.
  EXPECT_EQ(Listed(TakeCensus(MakeBitmap(3, 1, 16, {0x7FFF, 0x8000, 0x7C00}))),
            (std::vector<std::uint32_t>{0xF8F8F8, 0xF80000}));
  // 32 bits: the top byte never reaches the table, nor tells two colours apart.
  EXPECT_EQ(Listed(TakeCensus(MakeBitmap(3, 1, 32, {0xAB123456, 0x00123456, 0xFF654321}))),
            (std::vector<std::uint32_t>{0x123456, 0x654321}));
}

TEST(ColorCensus, RefusesUnusableMasksAndCutRunLengthDataWithoutListingAnything) {
  // Colour masks that describe no usable layout (red and green overlap), and RLE8 data
  // that ends inside its first row (run-length data is otherwise listed as its plain twin
  // is).
  for (std::uint32_t compression : {1u, 3u}) {
    BmpSpec s;
    s.width = 2;
    s.bitCount = compression == 3 ? 16 : 8;
    s.compression = compression;
    s.table = compression == 3 ? MakeTable({0x7C00, 0x07E0, 0x001F})
                               : MakeTable(std::vector<std::uint32_t>(256, 0x123456));
    s.rows =
        compression == 3 ? MakeRows(2, 1, s.bitCount, {1, 2}) : std::vector<std::uint8_t>{1, 2};
    const Census c = TakeCensus(MakeBmp(s));
    EXPECT_EQ(c.result, Unexpected(CensusError::Unreadable)) << compression;
    EXPECT_EQ(c.table[2], 0u);
  }
}

TEST(ColorCensus, ReadsTallBitmapsInChunksWithTheSameResult) {
  std::vector<std::uint32_t> colors;
  for (std::uint32_t i = 0; i < 250; ++i) colors.push_back(0x010000 * (i % 200) + 0x20);
  const Census c = TakeCensus(Picture24(1, colors));
  std::vector<std::uint32_t> expected;
  for (auto it = colors.rbegin(); it != colors.rend(); ++it) {
    if (std::find(expected.begin(), expected.end(), *it) == expected.end()) expected.push_back(*it);
  }
  EXPECT_EQ(c.result, 202);
  EXPECT_EQ(Listed(c), expected);
}

// Files whose layout the census must work out for itself, each with the colours it lists:
// the rows as the bitmap reader finds them, and nothing that was not read from the file.
TEST(ColorCensus, FindsTheRowsWhereTheReaderFindsThem) {
  const std::vector<std::uint32_t> pixels = {0x112233, 0x445566, 0x778899,
                                             0xAABBCC, 0x445566, 0xDDEEFF};
  const std::vector<std::uint32_t> bottomUp = {0xAABBCC, 0x445566, 0xDDEEFF, 0x112233, 0x778899};
  auto spec = [&](std::int32_t height) {
    BmpSpec s;
    s.width = 3;
    s.height = height;
    s.rows = MakeRows(3, height, 24, pixels);
    return s;
  };
  struct Case {
    const char* what;
    BmpSpec spec;
    std::vector<std::uint32_t> listed;
  };
  std::vector<Case> cases;
  cases.push_back({"as written", spec(2), bottomUp});
  cases.push_back({"biSizeImage 0", spec(2), bottomUp});
  cases.back().spec.sizeImageZero = true;
  cases.push_back({"top-down, scanned in stored order",
                   spec(-2),
                   {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF}});
  cases.push_back({"bfOffBits 0", spec(2), bottomUp});
  cases.back().spec.offBitsZero = true;
  cases.push_back({"gap before the rows", spec(2), bottomUp});
  cases.back().spec.gapBeforeRows = 10;
  cases.push_back({"bfOffBits 0 after a colour table", spec(2), bottomUp});
  cases.back().spec.clrUsed = 2;
  cases.back().spec.table = MakeTable({0x010203, 0x040506});
  cases.back().spec.offBitsZero = true;
  for (const Case& c : cases) {
    const Census got = TakeCensus(MakeBmp(c.spec));
    EXPECT_EQ(got.result, static_cast<int>(2 + c.listed.size())) << c.what;
    EXPECT_EQ(Listed(got), c.listed) << c.what;
  }
}

TEST(ColorCensus, BiSizeImageTooSmallForARowFallsBackToTheRowStride) {
  BmpSpec s;
  s.width = 3;
  s.height = 2;
  s.rows = MakeRows(3, 2, 24, {1, 2, 3, 4, 5, 6});
  std::vector<std::uint8_t> bmp = MakeBmp(s);
  StoreU32(&bmp[14 + 20], 3);  // biSizeImage 3: a row size of 1 byte
  EXPECT_EQ(Listed(TakeCensus(bmp)), (std::vector<std::uint32_t>{4, 5, 6, 1, 2, 3}));
}

TEST(ColorCensus, ShortAndInconsistentFilesListOnlyWhatWasRead) {
  std::vector<std::uint32_t> pixels;
  for (std::uint32_t i = 0; i < 12; ++i) pixels.push_back(0x100000 + i);
  BmpSpec s;
  s.width = 3;
  s.height = 4;
  s.rows = MakeRows(3, 4, 24, pixels);  // 12-byte rows
  const std::vector<std::uint8_t> good = MakeBmp(s);

  // Cut inside the third stored row: two rows (bottom first) were read whole.
  std::vector<std::uint8_t> cut(good.begin(), good.end() - 12 - 5);
  Census c = TakeCensus(cut);
  EXPECT_EQ(c.result, Unexpected(CensusError::Unreadable));
  EXPECT_EQ(
      std::vector<std::uint32_t>(c.table.begin() + 2, c.table.begin() + 9),
      (std::vector<std::uint32_t>{0x100009, 0x10000A, 0x10000B, 0x100006, 0x100007, 0x100008, 0}));

  // The last row's padding may be missing; its pixels were read.
  const Census unpadded = TakeCensus(std::vector<std::uint8_t>(good.begin(), good.end() - 3));
  EXPECT_EQ(unpadded.result, 14);

  struct Case {
    const char* what;
    std::size_t offset;  // where to store `value` (32 bits), or cut the file when value is ~0
    std::uint32_t value;
  } cases[] = {
      {"cut inside the info header", 30, ~0u},
      {"rows beyond the end of the file", 10, 0x10000},
      {"a biSizeImage of 4 GiB in a small file", 14 + 20, 0xFFFFFFFF},
      {"a height the file cannot hold", 14 + 8, 0x7FFFFFFF},
      {"a height of -2^31", 14 + 8, 0x80000000},
      {"a colour table the file cannot hold", 14 + 32, 0xFFFF},
      {"65535 planes: rows far apart", 14 + 12, 0x0018FFFF},
      {"rows as wide as a header can make them", 14 + 4, 0x7FFFFFFF},
  };
  for (const Case& k : cases) {
    std::vector<std::uint8_t> bad = good;
    if (k.value == ~0u) {
      bad.resize(k.offset);
    } else {
      StoreU32(&bad[k.offset], k.value);
    }
    const Census got = TakeCensus(bad);
    EXPECT_EQ(got.result, Unexpected(CensusError::Unreadable)) << k.what;
    for (std::size_t i = 2; i < got.table.size(); ++i) {
      ASSERT_TRUE(got.table[i] == 0 || (got.table[i] >= 0x100000 && got.table[i] < 0x10000C))
          << k.what;
    }
  }
}

TEST(ColorCensus, IndicesBeyondTheTableReadAsBlack) {
  BmpSpec s;
  s.width = 3;
  s.bitCount = 8;
  s.clrUsed = 2;
  s.table = MakeTable({0x00FF00, 0x0000FF});
  s.rows = MakeRows(3, 1, 8, {1, 200, 0});
  Census c;
  c.table = {0xABCDEF, kNearBlack};  // no black among them, so black is listed when met
  TempDir dir;
  WriteFile(dir.File("b.bmp"), MakeBmp(s));
  c.result = CColorCensus::CollectColors(DefaultFileSystem(), dir.File("b.bmp"), c.table);
  EXPECT_EQ(c.result, 5);
  EXPECT_EQ(Listed(c), (std::vector<std::uint32_t>{0x0000FF, 0x000000, 0x00FF00}));
}

TEST(ColorCensus, AFileThatCannotBeOpenedGivesZero) {
  std::array<std::uint32_t, 256> table{};
  EXPECT_EQ(CColorCensus::CollectColors(DefaultFileSystem(), "/no/such/file.bmp", table),
            Unexpected(CensusError::CannotOpen));
}

TEST(ColorCensus, PixelColorReadsEachDepthAndNothingOutsideTheRows) {
  const std::vector<std::uint8_t> bmp =
      MakeBitmap(5, 1, 4, {0, 1, 2, 3, 15}, std::vector<std::uint32_t>(16, 0x10));
  const PackedDib dib = DibOfFile(bmp);
  const std::span<const std::uint8_t> header(dib.Data(), 40 + 64);
  const std::span<const std::uint8_t> rows(PixelRows(dib), 4);
  EXPECT_EQ(CColorCensus::PixelColor(header, 0, 4, rows), 0x10u);
  EXPECT_EQ(CColorCensus::PixelColor(header, 0, 5, rows), 0u) << "column beyond the width";
  EXPECT_EQ(CColorCensus::PixelColor(header, 1, 0, rows), 0u) << "row beyond the buffer";
  EXPECT_EQ(CColorCensus::PixelColor(header.first(40), 0, 4, rows), 0u)
      << "entry beyond the header block";
}

TEST(ColorCensus, ScanRowsCountsTheCallersEntriesAsListed) {
  const PackedDib dib = DibOfFile(MakeBitmap(4, 1, 24, {5, 6, 7, 5}));
  const std::span<const std::uint8_t> header(dib.Data(), 40);
  const std::span<const std::uint8_t> rows(PixelRows(dib), 12);
  std::array<std::uint32_t, 4> table = {6, 9, 0, 0};
  std::uint16_t counter = 2;
  EXPECT_EQ(CColorCensus::ScanRows(header, rows, 1, table, counter), 4);
  EXPECT_EQ(table, (std::array<std::uint32_t, 4>{6, 9, 5, 7}));
  table = {6, 9, 0, 0};
  counter = 3;  // a third entry in use: 0 counts as listed
  EXPECT_EQ(CColorCensus::ScanRows(header, rows, 1, table, counter),
            Unexpected(CensusError::TableFull));
  EXPECT_EQ(table, (std::array<std::uint32_t, 4>{6, 9, 0, 5}));
}

// Every file of the BMP suite, good or bad: whatever it returns, the census reads only
// what it read (the sanitizer build proves it) and writes only below its limit.
TEST(ColorCensus, ReadsEveryFileOfTheBmpSuiteSafely) {
  const std::filesystem::path suite = BmpSuiteDir();
  if (suite.empty())
    GTEST_SKIP() << "the BMP suite (../shared/corpus/bmpsuite) is not beside this checkout";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(suite)) {
    if (entry.path().extension() != ".bmp") continue;
    std::array<std::uint32_t, 257> table{};
    table[256] = 0xDEADBEEF;
    const CensusResult result = CColorCensus::CollectColors(
        DefaultFileSystem(), entry.path().string(), std::span(table).first(256));
    EXPECT_FALSE(result == Unexpected(CensusError::CannotOpen)) << entry.path();
    if (result) {
      EXPECT_LE(*result, 256) << entry.path();
    }
    EXPECT_EQ(table[256], 0xDEADBEEF) << entry.path();
    ++files;
  }
  EXPECT_GT(files, 50);
  std::array<std::uint32_t, 256> table{};
  EXPECT_EQ(CColorCensus::CollectColors(DefaultFileSystem(),
                                        (suite / "good" / "rgb24.bmp").string(), table),
            Unexpected(CensusError::TableFull));
  EXPECT_EQ(CColorCensus::CollectColors(DefaultFileSystem(),
                                        (suite / "good" / "pal4rle.bmp").string(), table),
            13);  // run-length data: the colours of its twin's rows
}

}  // namespace
}  // namespace orvalen::test
