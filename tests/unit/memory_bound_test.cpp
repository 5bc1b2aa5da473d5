// How much memory a bitmap makes the engine ask for. Every operator new of this test
// program is counted (tests/support/counting_allocator.h), so a test can see the peak of
// live bytes that one read or one conversion reached, and can make allocations above a
// size fail to prove what happens when memory runs out. Files are served from memory, so
// only the engine allocates.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "base/byte_order.h"
#include "cli/converter.h"
#include "convert/conversion_job.h"
#include "convert/texts.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/recording_host.h"

namespace orvalen {
namespace {

using test::AllocationCeiling;
using test::PeakMeter;

constexpr std::size_t kKiB = 1024;

constexpr const char* kPath = "in.bmp";

// A header of `width` x `height` at `bits` bits with `rowBytes` bytes of rows after it.
std::vector<std::uint8_t> Claiming(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                   std::size_t rowBytes = 46) {
  test::BmpSpec s;
  s.width = width;
  s.height = height;
  s.bitCount = bits;
  s.rows.assign(rowBytes, 0x5A);
  return test::MakeBmp(s);
}

// The command line that converts kPath to a stretched 48 x 48 icon of `depth` bits in
// out.ico.
cli::Options StretchTo48(int depth) {
  cli::Options options;
  options.size = 48;
  options.depth = depth;
  options.stretch = true;
  options.bitmaps = {kPath};
  options.output = "out.ico";
  return options;
}

std::vector<std::uint8_t> Noise(std::int32_t side) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(side) * side);
  for (std::size_t i = 0; i < px.size(); ++i)
    px[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
  return test::MakeBitmap(side, side, 24, px);
}

// Headers that claim far more than their file of about 100 bytes holds: each is refused by
// the reader with its message, without an allocation that the claim would size.
TEST(MemoryBound, HostileHeadersAreRefusedWithoutALargeAllocationAndAtOnce) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* text;
  };
  std::vector<Case> cases = {
      {"30000 x 30000 at 24 bits", Claiming(30000, 30000, 24), texts::kReadFileError},
      {"30000 x -30000 (top-down)", Claiming(30000, -30000, 24), texts::kReadFileError},
      {"65535 x 65535 at 32 bits, block beyond 4 GiB", Claiming(65535, 65535, 32),
       texts::kDibAllocationFailed},
      {"most negative height", Claiming(1, INT32_MIN, 24), texts::kNotABitmap},
      {"negative width", Claiming(-30000, 30000, 24), texts::kNotABitmap},
  };
  Case hugeTable{"65535 colour-table entries", Claiming(2, 2, 8), texts::kReadFileError};
  StoreU32(&hugeTable.bytes[14 + 32], 0xFFFF);  // biClrUsed
  cases.push_back(hugeTable);
  Case farRows{"rows at offset 4 GiB - 1", Claiming(2, 2, 24), texts::kReadFileError};
  StoreU32(&farRows.bytes[10], 0xFFFFFFFF);  // bfOffBits
  cases.push_back(farRows);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(c.bytes.size(), 128u);
    test::MemoryFileSystem files;
    files.AddFile(kPath, c.bytes);
    test::RecordingHost host;
    CIconBuilder builder(host, files);
    const PeakMeter meter;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(builder.LoadBitmapFile(kPath), nullptr);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(meter.Extra(), 4 * kKiB) << "bytes allocated for a refused header";
    EXPECT_LT(elapsed, std::chrono::milliseconds(200))
        << "a refusal takes microseconds; 200 ms leaves room for a busy machine";
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, c.text);
  }
}

// The whole command-line conversion of a bitmap holds the icon and a fixed amount beside
// it that does not grow with the bitmap: never the bitmap's pixels, of which it reads only
// the rows it takes, one at a time. The fixed amount is 256 KiB for the small buffers of
// the reader and the conversion and, for 8-bit icons of other depths, the census's buffer
// of at most 100 rows. (The census's 2 MiB set of listed colours comes from calloc, which
// this program does not count: fixed, zeroed by the system, and touched only where the
// bitmap's colours fall.)
TEST(MemoryBound, AConversionHoldsTheIconAndAFixedAmountNotTheBitmap) {
  for (const std::int32_t side : {2, 64, 1024}) {
    const std::vector<std::uint8_t> bitmap = Noise(side);
    for (const int depth : {24, 8}) {
      SCOPED_TRACE(std::to_string(side) + " x " + std::to_string(side) + " to " +
                   std::to_string(depth) + " bits");
      test::MemoryFileSystem files;
      files.AddFile(kPath, bitmap);
      const cli::Options options = StretchTo48(depth);
      test::RecordingHost host;
      std::ostringstream out;
      std::size_t extra = 0;
      {
        const PeakMeter meter;
        EXPECT_EQ(cli::ConvertAll(options, host, out, files), 0);
        extra = meter.Extra();
      }
      ASSERT_EQ(files.written.count("out.ico"), 1u);
      const std::size_t icon = files.written["out.ico"].size();
      const std::size_t row = 3 * static_cast<std::size_t>(side);
      const std::size_t census = depth == 8 ? 100 * row : 0;
      EXPECT_LE(extra, 3 * icon + row + 256 * kKiB + census)
          << "peak of " << extra << " bytes for a file of " << bitmap.size() << " and an icon of "
          << icon;
      EXPECT_TRUE(host.messages.empty());
    }
  }
}

// A few hundred bytes of run-length data that claim 30000 x 30000 pixels: one painted row,
// then the end of the bitmap. The conversion decodes them row by row, keeping only the rows
// it samples, so it neither holds the picture nor takes long over it.
TEST(MemoryBound, RunLengthDataClaimingAHugePictureConvertsWithinBounds) {
  test::BmpSpec s;
  s.width = 30000;
  s.height = 30000;
  s.bitCount = 8;
  s.compression = 1;  // BI_RLE8
  s.clrUsed = 2;
  s.table = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
  for (int run = 0; run < 100; ++run) s.rows.insert(s.rows.end(), {0xFF, 0x01});
  s.rows.insert(s.rows.end(), {0x00, 0x00, 0x00, 0x01});  // end of line, end of bitmap
  const std::vector<std::uint8_t> bitmap = test::MakeBmp(s);
  ASSERT_LT(bitmap.size(), 512u);
  for (const int depth : {24, 8, 4}) {
    SCOPED_TRACE(std::to_string(depth) + " bits");
    test::MemoryFileSystem files;
    files.AddFile(kPath, bitmap);
    const cli::Options options = StretchTo48(depth);
    test::RecordingHost host;
    std::ostringstream out;
    const PeakMeter meter;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(cli::ConvertAll(options, host, out, files), 0);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(meter.Extra(), std::size_t{64} << 20);
    EXPECT_LT(elapsed, std::chrono::seconds(1));
    EXPECT_TRUE(host.messages.empty()) << (host.messages.empty() ? "" : host.messages[0].text);
    EXPECT_EQ(files.written.count("out.ico"), 1u);
  }
}

// When memory runs out while a bitmap is read, the reader says so and nothing escapes.
TEST(MemoryBound, AReadThatRunsOutOfMemoryShowsTheAllocationMessage) {
  const std::vector<std::uint8_t> bitmap = Noise(512);  // 768 KiB of rows
  test::MemoryFileSystem files;
  files.AddFile(kPath, bitmap);
  test::RecordingHost host;
  CIconBuilder builder(host, files);
  std::unique_ptr<PackedDib> dib;
  {
    const AllocationCeiling ceiling(512 * kKiB);
    EXPECT_NO_THROW(dib = builder.LoadBitmapFile(kPath));
  }
  EXPECT_EQ(dib, nullptr);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0],
            (test::ShownMessage{texts::kDibAllocationFailed, kPath, MessageKind::Plain}));
}

}  // namespace
}  // namespace orvalen
