// The colour table of 4-bit images made from other depths, against the system's own stock
// default palette: the engine carries the 16 colours itself, so that every platform writes
// the same icon, and they must be the ones Windows (here Wine) reports.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "convert/icon_builder.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/recording_host.h"
#include "tests/win/test_files.h"

namespace orvalen::test {
namespace {

TEST(StockPalette, FourBitTableFromEveryOtherDepthIsTheSystemsDefaultPalette) {
  PALETTEENTRY live[16] = {};
  ASSERT_EQ(GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 16, live),
            16u);
  TestFolder folder;
  RecordingHost host;
  CIconBuilder builder(host);
  for (const std::uint16_t bits : {1, 8, 16, 24, 32}) {
    SCOPED_TRACE(testing::Message() << bits << "-bit bitmap");
    const std::vector<std::uint32_t> table(bits <= 8 ? 1u << bits : 0u, 0x336699);
    const std::string path =
        folder.Write("p" + std::to_string(bits) + ".bmp",
                     MakeBitmap(4, 4, bits, std::vector<std::uint32_t>(16, 0), table));
    const std::unique_ptr<PackedDib> source = builder.LoadBitmapFile(path);
    ASSERT_NE(source, nullptr);
    const std::unique_ptr<PackedDib> converted = builder.ConvertDib(*source, 4, 4, 4, 0);
    ASSERT_NE(converted, nullptr);
    for (std::size_t i = 0; i < 16; ++i) {
      const RgbQuad entry = converted->TableEntry(i);
      EXPECT_EQ(entry, (RgbQuad{live[i].peBlue, live[i].peGreen, live[i].peRed, 0}))
          << "entry " << i;
    }
  }
  EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace orvalen::test
