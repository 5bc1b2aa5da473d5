// Bitmaps as today's tools write them, made at test time by ImageMagick (its default
// 124-byte header, BMP2: and BMP3:, with and without alpha) and Pillow (modes 1, L, P,
// RGB, RGBA): each converts through the command line, and its icon, as ImageMagick reads
// it, shows the file's pixels, with their alpha in a 32-bit icon.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string_view>

#include "base/byte_order.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/external_tools.h"
#include "tests/unit/pillow.h"
#include "tests/unit/run_cli.h"

namespace orvalen::test {
namespace {

// What each file must be, so that a tool that changed its ways does not quietly leave a
// kind of header untested.
struct ToolBitmap {
  std::string_view name;
  std::uint32_t headerSize;
  std::uint16_t bitCount;
};

constexpr ToolBitmap kToolBitmaps[] = {
    {"magick-default-alpha", 124, 32},  // BI_BITFIELDS with an alpha mask
    {"magick-default", 124, 24},
    {"magick-bmp2-alpha", 12, 24},  // alpha dropped
    {"magick-bmp2", 12, 24},
    {"magick-bmp3-alpha", 40, 24},  // alpha dropped
    {"magick-bmp3", 40, 24},
    {"magick-bmp3-alpha-kept", 40, 32},  // alpha in the fourth byte of BI_RGB pixels
    {"pillow-1", 40, 1},
    {"pillow-L", 40, 8},
    {"pillow-P", 40, 8},
    {"pillow-RGB", 40, 24},
    {"pillow-RGBA", 40, 32},
};

constexpr std::uint32_t kWidth = 40, kHeight = 30, kIconSide = 48;

TEST(ToolBitmaps, EachConvertsToAnIconThatShowsItsPixels) {
  const std::string python = PythonWithPillow();
  if (python.empty() || !HasCommand("convert")) {
    GTEST_SKIP() << "Pillow or ImageMagick's convert is not installed";
  }
  TempDir dir;
  std::istringstream names(CommandOutput(python +
                                         " " ORVALEN_SOURCE_DIR "/tests/unit/tool_bitmaps.py '" +
                                         dir.Path().string() + "' 2>&1"));
  std::set<std::string> made;
  for (std::string name; std::getline(names, name);) made.insert(name);

  const std::string icon = dir.File("icon.ico");
  for (const ToolBitmap& b : kToolBitmaps) {
    const std::string name(b.name);
    SCOPED_TRACE(name);
    ASSERT_TRUE(made.count(name)) << "tool_bitmaps.py did not make it:\n" << names.str();
    const std::vector<std::uint8_t> bmp = ReadFile(dir.File(name + ".bmp"));
    ASSERT_GE(bmp.size(), 30u);
    EXPECT_EQ(LoadU32(&bmp[14]), b.headerSize);
    EXPECT_EQ(LoadU16(&bmp[b.headerSize == 12 ? 24 : 28]), b.bitCount);
    const std::vector<std::uint8_t> expected = ReadFile(dir.File(name + ".rgba"));
    ASSERT_EQ(expected.size(), 4u * kWidth * kHeight);

    for (const int depth : {24, 32}) {
      SCOPED_TRACE(std::to_string(depth) + "-bit icon");
      std::filesystem::remove(icon);
      const CliOutcome run =
          RunCli("-q -s 48 -d " + std::to_string(depth) +
                     " --no-stretch --no-transparent -o icon.ico " + name + ".bmp",
                 dir.Path().string());
      ASSERT_EQ(run.status, 0) << run.out;
      const std::vector<std::uint8_t> shown =
          CommandBytes("convert '" + icon + "' -depth 8 rgba:- 2>/dev/null");
      ASSERT_EQ(shown.size(), 4u * kIconSide * kIconSide) << "ImageMagick cannot read the icon";
      // The picture covers the icon's top-left corner; a 24-bit icon has no alpha.
      const int channels = depth == 32 ? 4 : 3;
      int differences = 0;
      for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
          const std::uint8_t* want = &expected[4 * (y * kWidth + x)];
          const std::uint8_t* got = &shown[4 * (y * kIconSide + x)];
          if (std::equal(want, want + channels, got)) continue;
          if (differences++ == 0) {
            ADD_FAILURE() << "first difference at (" << x << ", " << y << "): " << int{got[0]}
                          << "," << int{got[1]} << "," << int{got[2]} << "," << int{got[3]}
                          << " for " << int{want[0]} << "," << int{want[1]} << "," << int{want[2]}
                          << "," << int{want[3]};
          }
        }
      }
      EXPECT_EQ(differences, 0);
    }
  }
}

}  // namespace
}  // namespace orvalen::test
