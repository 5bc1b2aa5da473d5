// LoadAndFill reads only the pixels that the conversion takes. Whatever it reads, the
// image must be byte for byte the one that FillImage makes from the whole bitmap as
// LoadBitmapFile reads it: every depth in and out, top-down and bottom-up rows, odd
// widths, shrinking, enlarging and cutting, with and without stretch.
#include <gtest/gtest.h>

#include "convert/icon_builder.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/icon_image_fixture.h"
#include "tests/support/recording_host.h"

namespace orvalen::test {
namespace {

struct Source {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

std::vector<Source> Sources() {
  std::vector<Source> sources;
  const auto values = [](std::int32_t width, std::int32_t height, std::uint32_t mask) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(width) *
                                  static_cast<std::size_t>(std::abs(height)));
    for (std::size_t i = 0; i < px.size(); ++i)
      px[i] = static_cast<std::uint32_t>(i * 2654435761u >> 5) & mask;
    return px;
  };
  std::vector<std::uint32_t> palette(256);
  for (std::uint32_t i = 0; i < palette.size(); ++i) palette[i] = (i * 0x9E3779u) & 0xFFFFFF;
  struct Shape {
    std::int32_t width, height;
  };
  for (const Shape shape :
       {Shape{37, 23}, Shape{16, 16}, Shape{5, -3}, Shape{70, -51}, Shape{1, 90}}) {
    for (const std::uint16_t bits : {1, 4, 8, 16, 24, 32}) {
      const std::uint32_t mask = bits >= 24 ? 0xFFFFFFFFu : bits == 16 ? 0xFFFFu : (1u << bits) - 1;
      const std::vector<std::uint32_t> table(palette.begin(),
                                             palette.begin() + (bits <= 8 ? (1 << bits) : 0));
      sources.push_back({std::to_string(shape.width) + "x" + std::to_string(shape.height) + "@" +
                             std::to_string(bits),
                         MakeBitmap(shape.width, shape.height, bits,
                                    values(shape.width, shape.height, mask), table)});
    }
  }
  BmpSpec gap;  // rows after a gap, found through bfOffBits
  gap.width = 9;
  gap.height = 40;
  gap.bitCount = 4;
  gap.table = MakeTable(std::vector<std::uint32_t>(palette.begin(), palette.begin() + 16));
  gap.rows = MakeRows(9, 40, 4, values(9, 40, 15));
  gap.gapBeforeRows = 10;
  sources.push_back({"gap", MakeBmp(gap)});
  gap.gapBeforeRows = 0;
  gap.offBitsZero = true;
  sources.push_back({"offbits0", MakeBmp(gap)});
  return sources;
}

// Fills images of every size and depth from the bitmap at `path` both ways; the number
// of images compared.
int CompareBothWays(CIconBuilder& builder, const std::string& path) {
  int compared = 0;
  for (const std::uint32_t side : {16u, 32u, 48u}) {
    for (const std::uint32_t bits : {1u, 4u, 8u, 16u, 24u, 32u}) {
      for (const int stretch : {0, 1}) {
        SCOPED_TRACE(std::to_string(side) + "@" + std::to_string(bits) +
                     (stretch ? " stretched" : ""));
        const IconImage sampled = FilledImage(builder, path, side, side, bits, stretch);
        IconImage whole = PreparedImage(builder, side, side, bits);
        const std::unique_ptr<PackedDib> dib = builder.LoadBitmapFile(path);
        builder.m_sourcePath = path;  // for the census of an 8-bit image
        if (!dib || !builder.FillImage(whole, dib.get(), stretch)) {
          ADD_FAILURE() << "the whole bitmap does not convert";
          continue;
        }
        EXPECT_EQ(sampled.block, whole.block);
        ++compared;
      }
    }
  }
  return compared;
}

TEST(SampledRead, FillsEveryImageAsFromTheWholeBitmap) {
  TempDir dir;
  RecordingHost host;
  CIconBuilder builder(host);
  int compared = 0;
  for (const Source& source : Sources()) {
    const std::string path = dir.File(source.name + ".bmp");
    WriteFile(path, source.bytes);
    SCOPED_TRACE(source.name);
    compared += CompareBothWays(builder, path);
  }
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(compared, 32 * 3 * 6 * 2);
}

// The same for every bitmap of the BMP suite that the reader takes: palettes of every
// size, colour masks, odd offsets.
TEST(SampledRead, FillsEverySuiteImageAsFromTheWholeBitmap) {
  const std::filesystem::path suite = BmpSuiteDir();
  if (suite.empty())
    GTEST_SKIP() << "the BMP suite (../shared/corpus/bmpsuite) is not beside this checkout";
  RecordingHost host;
  CIconBuilder builder(host);
  int readable = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(suite)) {
    if (entry.path().extension() != ".bmp" || !builder.CheckBitmapFile(entry.path().string()))
      continue;
    SCOPED_TRACE(entry.path().string());
    ++readable;
    CompareBothWays(builder, entry.path().string());
  }
  EXPECT_GT(readable, 20);
}

// The pixels it takes are those of the picture as shown: the selection counts rows from
// the top whichever way the file stores them, and the DIB it gives is bottom-up.
TEST(SampledRead, GivesTheSelectedPixelsAsADibOfTheirOwn) {
  TempDir dir;
  RecordingHost host;
  CIconBuilder builder(host);
  // 3 x 2, top row 0x000001 0x000002 0x000003, bottom row 0x000004 0x000005 0x000006.
  const std::vector<std::uint32_t> px = {1, 2, 3, 4, 5, 6};
  for (const std::int32_t height : {2, -2}) {
    const std::string path = dir.File("p.bmp");
    WriteFile(path, MakeBitmap(3, height, 24, px));
    const auto dib = builder.LoadBitmapPixels(path, [](std::int32_t width, std::int32_t rows) {
      EXPECT_EQ(width, 3);
      EXPECT_EQ(rows, 2);
      return CIconBuilder::PixelSelection{{1, 0, 1}, {2, 0}};
    });
    ASSERT_NE(dib, nullptr);
    const BitmapInfoHeader h = dib->Header();
    EXPECT_EQ(h.biWidth, 2);
    EXPECT_EQ(h.biHeight, 3);
    // Stored bottom-up, 8 bytes a row: top row (picture row 1) last.
    const std::vector<std::uint8_t> expected = {6, 0, 0, 4, 0, 0, 0, 0,   // picture row 1
                                                3, 0, 0, 1, 0, 0, 0, 0,   // picture row 0
                                                6, 0, 0, 4, 0, 0, 0, 0};  // picture row 1
    EXPECT_EQ(std::vector<std::uint8_t>(PixelRows(*dib), PixelRows(*dib) + 24), expected)
        << "height " << height;
  }
  EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace orvalen::test
