// Conversion of DIBs to an icon's size and depth: every depth onto every depth, copied,
// cropped, padded and stretched, checked pixel by pixel against the nearest-colour rule.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "convert/icon_builder.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/pixel_oracle.h"
#include "tests/support/recording_host.h"

namespace orvalen::test {
namespace {

// Entry 1 of every 8-bit table this test expects. The census starts with it already seen, so a
// pixel of this colour in a 24- or 32-bit source never takes a second entry.
constexpr std::uint32_t kNearBlack = 0x010101;
// The first 16 entries of the stock default palette, as Windows and Wine report them.
const std::vector<std::uint32_t> kStockPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00};

// A small source picture of one depth: pixel values top row first (see MakeRows) and its
// colour table. Colours include black, RGB(1, 1, 1), white, near neighbours and, in the
// tables, a colour that stands at two entries.
struct Source {
  // The 6 x 5 default lets the 6x5, 4x3 and 9x8 cases in AllCases compare the same size, a smaller
  // size both ways and a larger size both ways.
  std::int32_t width = 6;
  std::int32_t height = 5;
  std::uint16_t bits = 24;
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint32_t> table;
};

Source MakeSource(std::uint16_t bits) {
  // Seeded with the depth, so each depth draws the same picture on every run.
  std::mt19937 random(bits);
  Source s;
  s.bits = bits;
  const std::size_t count = static_cast<std::size_t>(s.width * s.height);
  const std::vector<std::uint32_t> palette = {0x000000, kNearBlack, 0xFFFFFF, 0x7F8081, 0xC0C0C1,
                                              0xFE0102, 0x10F020,   0x2030D0, 0x808000, 0x123456};
  for (std::size_t i = 0; i < count; ++i) {
    switch (bits) {
      // Indexed depths store table indices: 1-bit pixels pick one of two entries, and 4-bit pixels
      // cycle 0 to 15, so every entry is used.
      case 1: s.pixels.push_back(random() % 2); break;
      case 4: s.pixels.push_back(i % 16); break;
      // ExpectedTable copies only source entries 0-253 into a converted 8-bit table. Pixels of
      // entries 254 and 255 therefore have no entry of their own and must fall to the nearest
      // colour.
      case 8: s.pixels.push_back(i < 4 ? 252 + i : random() % 256); break;  // 254 and 255 too
      // 0x8000 sets the top bit, which a 16-bit pixel does not use for colour; the check at the
      // end requires it clear in 16-bit results.
      case 16: s.pixels.push_back(i == 0 ? 0x7FFF : i == 1 ? 0x8000 : random() % 0x10000); break;
      case 24: s.pixels.push_back(i < palette.size() ? palette[i] : random() % 0x1000000); break;
      case 32:
        // A random top byte rides above each colour, so the conversion must ignore it.
        s.pixels.push_back((random() % 256) << 24 |
                           (i < palette.size() ? palette[i] : random() % 0x1000000));
        break;
    }
  }
  // 1 << bits entries: 2 for 1 bit, 16 for 4 bits, 256 for 8 bits. Only the 4- and 8-bit tables
  // have indices 3, 5 and 9, which is why the guard is needed. Entry 0 is set off black, so index
  // 0 is not a black pixel.
  if (bits <= 8) {
    for (std::size_t i = 0; i < (1u << bits); ++i) s.table.push_back(random() % 0x1000000);
    s.table[0] = 0x123456;
    if (bits >= 4) {
      s.table[9] = s.table[3];  // one colour at two entries
      s.table[5] = 0x000000;
    }
  }
  return s;
}

// The table a converted DIB must carry, built from the rules independently of the engine.
std::vector<std::uint32_t> ExpectedTable(const PackedDib& source, std::uint16_t targetBits) {
  // The rules, case by case. A 1-bit target is always black and white. A 4-bit target uses the
  // stock palette, unless the source is 4-bit, whose 16 entries are kept in order, duplicates
  // included. 16-, 24- and 32-bit targets have no table. An 8-bit target reserves entries 0 and 1,
  // then fills the rest from the source table or from a census.
  const std::uint16_t sourceBits = source.Header().biBitCount;
  const std::vector<std::uint32_t> sourceTable = TableColors(source);
  std::vector<std::uint32_t> table;
  if (targetBits == 1) return {0x000000, 0xFFFFFF};
  if (targetBits == 4) {
    if (sourceBits != 4) return kStockPalette;
    table.assign(sourceTable.begin(), sourceTable.begin() + 16);
    return table;
  }
  if (targetBits != 8) return {};
  table.assign(256, 0);
  table[1] = kNearBlack;
  if (sourceBits == 8) {
    // Source entry k lands at k + 2, so entries 254 and 255 of an 8-bit source fall off the end.
    for (std::size_t k = 0; k < 254; ++k) table[k + 2] = sourceTable[k];
    return table;
  }
  // The census: stored rows in order (bottom row first), left to right.
  std::set<std::uint32_t> seen = {0x000000, kNearBlack};
  // Entries 0 and 1 are reserved, so the census fills from 2. Entries it never reaches stay 0,
  // which is black.
  std::size_t next = 2;
  const BitmapInfoHeader h = source.Header();
  for (std::int32_t y = h.biHeight - 1; y >= 0; --y) {
    for (std::int32_t x = 0; x < h.biWidth; ++x) {
      const std::uint32_t c = ShownColor(source, x, y);
      // insert reports true only for a colour not yet seen, so each distinct colour takes one
      // entry in first-seen order. The next < 256 test comes first, so no colour is recorded once
      // the table is full. A 6 x 5 source has at most 30 colours, so it fills entries 2 to 31 at
      // most.
      if (next < 256 && seen.insert(c).second) table[next++] = c;
    }
  }
  return table;
}

struct ConvertCase {
  std::uint16_t sourceBits;
  std::uint16_t targetBits;
  std::int32_t width;
  std::int32_t height;
  int stretch;
};

// For example, {8, 4, 9, 8, 1} is named "8to4_9x8_stretch".
std::string Name(const testing::TestParamInfo<ConvertCase>& info) {
  const ConvertCase& c = info.param;
  return std::to_string(c.sourceBits) + "to" + std::to_string(c.targetBits) + "_" +
         std::to_string(c.width) + "x" + std::to_string(c.height) +
         (c.stretch ? "_stretch" : "_copy");
}

class ConvertEveryDepth : public testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertEveryDepth, EveryPixelIsTheNearestColourOfItsSourcePixel) {
  const ConvertCase& c = GetParam();
  const Source s = MakeSource(c.sourceBits);
  TempDir dir;
  const std::string path = dir.File("source.bmp");
  WriteFile(path, MakeBitmap(s.width, s.height, s.bits, s.pixels, s.table));
  RecordingHost host;
  CIconBuilder builder(host);
  // The census test below shows that when this path cannot be read, the 8-bit table keeps only its
  // reserved entries. It must therefore name the file just written.
  builder.m_sourcePath = path;
  const std::unique_ptr<PackedDib> source = builder.LoadBitmapFile(path);
  ASSERT_NE(source, nullptr);

  const std::unique_ptr<PackedDib> result =
      builder.ConvertDib(*source, c.width, c.height, c.targetBits, c.stretch);
  ASSERT_NE(result, nullptr);
  const BitmapInfoHeader h = result->Header();
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, c.width);
  EXPECT_EQ(h.biHeight, c.height);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, c.targetBits);
  EXPECT_EQ(h.biCompression, 0u);
  EXPECT_EQ(h.biClrUsed, 0u);
  // The block holds exactly a 40-byte header, the table and one stride per row, with nothing after
  // it.
  EXPECT_EQ(result->Size(),
            40 + ColorTableBytes(h) + static_cast<std::size_t>(RowStride(h)) * c.height);

  const std::vector<std::uint32_t> table = ExpectedTable(*source, c.targetBits);
  ASSERT_EQ(TableColors(*result), table);
  // With equal sizes, a stretch request takes the copy branch, as the EqualSizes test requires
  // byte for byte.
  const bool stretched = c.stretch && (c.width != s.width || c.height != s.height);
  for (std::int32_t y = 0; y < c.height; ++y) {
    for (std::int32_t x = 0; x < c.width; ++x) {
      SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
      std::int32_t sx = x, sy = y;
      if (stretched) {
        // Each target pixel samples the source pixel under its centre. Going from 6 wide to 4, x =
        // 0, 1, 2, 3 read source columns 6/8 = 0, 18/8 = 2, 30/8 = 3 and 42/8 = 5.
        sx = (2 * x + 1) * s.width / (2 * c.width);
        sy = (2 * y + 1) * s.height / (2 * c.height);
      } else if (x >= s.width || y >= s.height) {
        EXPECT_EQ(StoredValue(*result, x, y), 0u);  // padding keeps the new surface's zero bits
        continue;
      }
      const std::uint32_t from = ShownColor(*source, sx, sy);
      // For indexed targets the stored index must be the nearest entry of the expected table. For
      // direct depths the shown colour must match the depth's reduction of the source colour.
      if (c.targetBits <= 8) {
        EXPECT_EQ(StoredValue(*result, x, y), NearestEntry(table, from));
      } else {
        EXPECT_EQ(ShownColor(*result, x, y), DirectColor(c.targetBits, from));
        if (c.targetBits == 16) {
          EXPECT_EQ(StoredValue(*result, x, y) & 0x8000, 0u);
        }
      }
    }
  }
}

std::vector<ConvertCase> AllCases() {
  // 6 source depths x 6 target depths x 3 sizes x 2 modes give 216 cases.
  std::vector<ConvertCase> cases;
  for (std::uint16_t from : {1, 4, 8, 16, 24, 32}) {
    for (std::uint16_t to : {1, 4, 8, 16, 24, 32}) {
      for (auto [w, h] : {std::pair{6, 5}, std::pair{4, 3}, std::pair{9, 8}}) {
        for (int stretch : {0, 1}) cases.push_back({from, to, w, h, stretch});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Conversion, ConvertEveryDepth, testing::ValuesIn(AllCases()), Name);

TEST(ConvertDib, EqualSizesGiveTheSameResultWhetherStretchedOrNot) {
  const PackedDib source = NoisyDib(6, 5);
  RecordingHost host;
  CIconBuilder builder(host);
  for (std::uint16_t bits : {4, 16, 24}) {
    EXPECT_EQ(builder.ConvertDib(source, 6, 5, bits, 0)->Bytes(),
              builder.ConvertDib(source, 6, 5, bits, 1)->Bytes());
  }
}

// DIB rows are stored bottom first, so the 16 shown top rows are memory rows 32-47. Strides are 16
// x 3 = 48 and 48 x 3 = 144 bytes, so columns 0-15 are the first 48 bytes of each source row.
TEST(ConvertDib, UncroppedSourceRowsLandAtTheTopLeftAsShown) {
  // 48 x 48 into 16 x 16 keeps memory rows 32-47, columns 0-15 of the source.
  const PackedDib source = NoisyDib(48, 48);
  RecordingHost host;
  CIconBuilder builder(host);
  const std::unique_ptr<PackedDib> result = builder.ConvertDib(source, 16, 16, 24, 0);
  ASSERT_NE(result, nullptr);
  for (std::size_t row = 0; row < 16; ++row) {
    const std::uint8_t* got = PixelRows(*result) + row * 48;
    const std::uint8_t* want = PixelRows(source) + (32 + row) * 144;
    EXPECT_TRUE(std::equal(got, got + 48, want)) << "memory row " << row;
  }
}

// The source is built from bytes alone, and m_sourcePath names nothing. The conversion still
// succeeds, raises no message to the host, and leaves a table of black, near-black and zeros.
TEST(ConvertDib, ACensusThatCannotReadTheFileLeavesOnlyTheReservedEntries) {
  const Source s = MakeSource(24);
  const PackedDib source = DibOfFile(MakeBitmap(s.width, s.height, 24, s.pixels));
  RecordingHost host;
  CIconBuilder builder(host);
  builder.m_sourcePath = "/no/such/folder/source.bmp";
  const std::unique_ptr<PackedDib> result = builder.ConvertDib(source, 6, 5, 8, 0);
  ASSERT_NE(result, nullptr);
  std::vector<std::uint32_t> expected(256, 0);
  expected[1] = kNearBlack;
  EXPECT_EQ(TableColors(*result), expected);
  EXPECT_TRUE(host.messages.empty());
}

// Each case starts from a fresh copy of the 2 x 2, 24-bit DIB and breaks one thing, so a refusal
// can only come from that one thing.
TEST(ConvertDib, RefusesSourcesAndTargetsNoSurfaceCanBeMadeOf) {
  RecordingHost host;
  CIconBuilder builder(host);
  const std::vector<std::uint8_t> good = MakeBitmap(2, 2, 24, {1, 2, 3, 4});
  struct Case {
    const char* what;
    std::function<void(PackedDib&)> breakIt;
  } cases[] = {
      {"run-length compressed",
       [](PackedDib& d) {
         auto h = d.Header();
         h.biCompression = 1;
         d.SetHeader(h);
       }},
      {"colour masks",
       [](PackedDib& d) {
         auto h = d.Header();
         h.biCompression = 3;
         d.SetHeader(h);
       }},
      {"two planes",
       [](PackedDib& d) {
         auto h = d.Header();
         h.biPlanes = 2;
         d.SetHeader(h);
       }},
      {"2 bits per pixel",
       [](PackedDib& d) {
         auto h = d.Header();
         h.biBitCount = 2;
         d.SetHeader(h);
       }},
      {"height 0",
       [](PackedDib& d) {
         auto h = d.Header();
         h.biHeight = 0;
         d.SetHeader(h);
       }},
      {"rows missing from the block",
       [](PackedDib& d) {
         // Drops the last byte, so the pixel data falls one byte short of stride x height.
         d = *PackedDib::FromBytes(
             std::vector<std::uint8_t>(d.Bytes().begin(), d.Bytes().end() - 1));
       }},
      {"rows claimed far beyond the block",
       [](PackedDib& d) {
         auto h = d.Header();
         // The width makes stride x height far exceed the bytes the block holds.
         h.biWidth = 0x7FFFFFFF;
         d.SetHeader(h);
       }},
  };
  for (const Case& c : cases) {
    PackedDib dib = DibOfFile(good);
    c.breakIt(dib);
    EXPECT_EQ(builder.ConvertDib(dib, 16, 16, 24, 1), nullptr) << c.what;
  }
  // Bytes 14-33 are the 20 bytes after the 14-byte file header, half of the 40-byte info header.
  EXPECT_EQ(PackedDib::FromBytes(std::vector<std::uint8_t>(good.begin() + 14, good.begin() + 34)),
            nullptr)
      << "a block that cuts the header short is no DIB";
  const PackedDib dib = DibOfFile(good);
  EXPECT_EQ(builder.ConvertDib(dib, 16, 16, 2, 1), nullptr) << "2-bit target";
  EXPECT_EQ(builder.ConvertDib(dib, 0, 16, 24, 1), nullptr) << "no columns";
  EXPECT_EQ(builder.ConvertDib(dib, 16, -16, 24, 1), nullptr) << "negative height";
}

}  // namespace
}  // namespace orvalen::test
