// How much memory a bitmap makes the engine ask for. Every operator new of this test
// program is counted (tests/support/counting_allocator.h), so a test can see the peak of
// live bytes that one read or one conversion reached, and can make allocations above a
// size fail to prove what happens when memory runs out. Files are served from memory, so
// only the engine allocates.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "base/byte_order.h"
#include "cli/converter.h"
#include "convert/conversion_job.h"
#include "convert/error_texts.h"
#include "convert/memory_budget.h"
#include "convert/texts.h"
#include "format/png_structure.h"
#include "format/png_writer.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/png_test_files.h"
#include "tests/support/recording_host.h"

namespace orvalen {
namespace {

using test::AllocationCeiling;
using test::PeakMeter;

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;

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
  options.recipe.sizes = {48};
  options.recipe.depth = static_cast<std::uint16_t>(depth);
  options.recipe.fit = FitMode::Stretch;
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

// The modern road's command line for `path`: a 16, 32 and 48 icon with `filter`.
cli::Options ModernIcon(const std::string& path, ResizeFilter filter) {
  cli::Options options;
  options.recipe.sizes = {16, 32, 48};
  options.recipe.depth = 32;
  options.recipe.filter = filter;
  options.bitmaps = {path};
  options.output = "out.ico";
  return options;
}

struct ModernRun {
  int status = -1;
  std::size_t peak = 0;  // bytes beyond those live before the run
  test::RecordingHost host;
  bool written = false;
};

// Converts `file` as `path` on the modern road, measuring the peak.
void RunModern(const std::string& path, const std::vector<std::uint8_t>& file, ResizeFilter filter,
               ModernRun& run) {
  test::MemoryFileSystem files;
  files.AddFile(path, file);
  std::ostringstream out;
  {
    const PeakMeter meter;
    run.status = cli::ConvertAll(ModernIcon(path, filter), run.host, out, files);
    run.peak = meter.Extra();
  }
  // Seen with --gtest_output=xml: the peak of each run, by file, its size and the filter.
  ::testing::Test::RecordProperty("peak_" + path + "_" + std::to_string(file.size()) + "_filter" +
                                      std::to_string(static_cast<int>(filter)),
                                  std::to_string(run.peak));
  run.written = files.written.count("out.ico") == 1;
}

// An interlaced PNG of `side` x `side` grey pixels of `depth` bits, every sample 0: a few
// tens of kilobytes for a picture of hundreds of millions of pixels.
std::vector<std::uint8_t> InterlacedBomb(std::uint32_t side, std::uint8_t depth) {
  const std::vector<std::uint8_t> header = test::PngHeaderData(side, side, depth, 0, 1);
  PngHeader h;
  h.width = h.height = side;
  h.bitDepth = depth;
  h.interlaced = true;
  const std::vector<std::uint8_t> rows(static_cast<std::size_t>(h.InflatedBytes()), 0);
  return test::PngFile({{"IHDR", header}, {"IDAT", test::Deflate(rows)}, {"IEND", {}}});
}

// An interlaced picture is gathered at its own depth before its rows go on: 32 MiB for a
// 1-bit picture of 16384 x 16384 (1 GiB as RGBA), which converts; at 2 bits it would take
// 64 MiB, and it is refused before anything of that size is allocated.
TEST(MemoryBound, AnInterlacedPngIsGatheredAtItsOwnDepthOrRefused) {
  const std::vector<std::uint8_t> oneBit = InterlacedBomb(16384, 1);
  ASSERT_LT(oneBit.size(), 40 * kKiB);
  ModernRun converted;
  RunModern("bomb.png", oneBit, ResizeFilter::Lanczos, converted);
  EXPECT_EQ(converted.status, 0);
  EXPECT_TRUE(converted.written);
  EXPECT_TRUE(converted.host.messages.empty());
  EXPECT_LT(converted.peak, kConversionMemoryBudget) << converted.peak << " bytes at the peak";

  ModernRun refused;
  RunModern("bomb.png", InterlacedBomb(16384, 2), ResizeFilter::Lanczos, refused);
  EXPECT_EQ(refused.status, 1);
  EXPECT_FALSE(refused.written);
  EXPECT_LT(refused.peak, 1 * kMiB);
  ASSERT_EQ(refused.host.messages.size(), 1u);
  EXPECT_EQ(refused.host.messages[0].text, texts::kDibAllocationFailed);
  EXPECT_EQ(refused.host.messages[0].caption, "bomb.png");
}

// A 1-bit bitmap of `width` x `height`, every pixel 0.
std::vector<std::uint8_t> OneBitBitmap(std::int32_t width, std::int32_t height) {
  const std::size_t stride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  return Claiming(width, height, 1, stride * static_cast<std::size_t>(height));
}

// Each column and each row of a source costs the modern road some tens of bytes while it
// makes the pictures (the row at several stages, the resampler's weights). A source of
// 100,000,000 x 1 pixels (a 12.5 MB file) is refused at once; one of the largest size the
// budget admits, wide or tall, converts within it. The classic road converts them all.
TEST(MemoryBound, ASourceTooLongForTheModernRoadIsRefusedAndTheLongestConverts) {
  struct Case {
    const char* name;
    std::int32_t width, height;
    bool converts;
  };
  const Case cases[] = {
      {"100,000,000 x 1", 100'000'000, 1, false},
      {"1 x 20,000,000", 1, 20'000'000, false},
      {"340,000 x 2", 340'000, 2, true},
      {"2 x 340,000", 2, 340'000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t sides[] = {16, 32, 48};
    ASSERT_EQ(FitsMemoryBudget(c.width, c.height, sides), c.converts);
    const std::vector<std::uint8_t> bitmap = OneBitBitmap(c.width, c.height);
    for (const ResizeFilter filter : {ResizeFilter::Box, ResizeFilter::Lanczos}) {
      ModernRun run;
      RunModern(kPath, bitmap, filter, run);
      EXPECT_LT(run.peak, kConversionMemoryBudget) << run.peak << " bytes at the peak";
      EXPECT_EQ(run.status, c.converts ? 0 : 1);
      EXPECT_EQ(run.written, c.converts);
      if (c.converts) {
        EXPECT_TRUE(run.host.messages.empty());
      } else {
        EXPECT_LT(run.peak, 1 * kMiB);
        ASSERT_EQ(run.host.messages.size(), 1u);
        EXPECT_EQ(run.host.messages[0].text, texts::kDibAllocationFailed);
      }
    }
  }
}

// A command line run on `files` while no single allocation may pass `ceiling` bytes: its
// exit status and the messages it showed. Nothing may escape it.
struct CeilingRun {
  int status = -1;
  test::RecordingHost host;
};
CeilingRun ConvertUnderCeiling(const cli::Options& options, test::MemoryFileSystem& files,
                               std::size_t ceiling) {
  CeilingRun run;
  std::ostringstream out;
  const AllocationCeiling limit(ceiling);
  EXPECT_NO_THROW(run.status = cli::ConvertAll(options, run.host, out, files));
  return run;
}

// Running out of memory in a modern conversion, outside the bitmap reader (which says so
// itself), fails that file with the allocation message; the next file still converts.
TEST(MemoryBound, RunningOutOfMemoryFailsOneFileOfTheModernRoad) {
  const std::vector<std::uint8_t> wide = EncodePng(RgbaImage(32768, 1));  // 512 KiB as floats
  const std::vector<std::uint8_t> small = EncodePng(RgbaImage(16, 16));
  test::MemoryFileSystem files;
  files.AddFile("wide.png", wide);
  files.AddFile("small.png", small);
  cli::Options options = ModernIcon("wide.png", ResizeFilter::Lanczos);
  options.bitmaps = {"wide.png", "small.png"};
  options.output.clear();
  const CeilingRun run = ConvertUnderCeiling(options, files, 256 * kKiB);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(files.written.count("wide.ico"), 0u);
  EXPECT_EQ(files.written.count("small.ico"), 1u);
  ASSERT_EQ(run.host.messages.size(), 1u);
  EXPECT_EQ(run.host.messages[0].text, texts::kDibAllocationFailed);
  EXPECT_EQ(run.host.messages[0].caption, "wide.png");
}

// In one multi-image icon, a PNG whose headers read but whose image data does not (a bad
// Adler-32 sum) is unreadable, and one that runs out of memory fails: each has one message,
// captioned with its path, and the other pictures' images are in the icon.
TEST(MemoryBound, APictureThatFailsInAMultiImageIconLeavesTheOthersImages) {
  RgbaImage red16(16, 16), blue48(48, 48);
  std::fill(red16.Pixels().begin(), red16.Pixels().end(), 0xFF);
  std::fill(blue48.Pixels().begin(), blue48.Pixels().end(), 0x80);
  const std::vector<std::uint8_t> small = EncodePng(red16);
  const std::vector<std::uint8_t> large = EncodePng(blue48);
  std::vector<std::uint8_t> badAdler = test::Deflate(test::UnfilteredRows(32, 32 * 4));
  badAdler.back() ^= 0x01;
  const std::vector<std::uint8_t> damaged = test::PngFile(
      {{"IHDR", test::PngHeaderData(32, 32, 8, 6)}, {"IDAT", badAdler}, {"IEND", {}}});
  const std::vector<std::uint8_t> wide = EncodePng(RgbaImage(32768, 1));  // 512 KiB as floats
  test::MemoryFileSystem files;
  files.AddFile("s16.png", small);
  files.AddFile("damaged32.png", damaged);
  files.AddFile("wide.png", wide);
  files.AddFile("l48.png", large);
  cli::Options options;
  options.multi = true;
  options.recipe.sizes = {16, 32, 48, 256};  // 32 from damaged32.png, 256 from wide.png
  options.recipe.depth = 32;
  options.recipe.filter = ResizeFilter::Lanczos;
  options.bitmaps = {"s16.png", "damaged32.png", "wide.png", "l48.png"};
  const CeilingRun run = ConvertUnderCeiling(options, files, 256 * kKiB);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.host.messages,
            (std::vector<test::ShownMessage>{
                {PngErrorText(PngError::BadImageData), "damaged32.png", MessageKind::Error},
                {texts::kDibAllocationFailed, "wide.png", MessageKind::Error}}));
  ASSERT_EQ(files.written.count(kMultiImageFileName), 1u);
  const std::vector<std::uint8_t>& icon = files.written[kMultiImageFileName];
  ASSERT_GE(icon.size(), 6u + 2 * 16);
  ASSERT_EQ(LoadU16(&icon[4]), 2) << "the images of s16.png and l48.png";
  EXPECT_EQ(icon[6], 16);
  EXPECT_EQ(icon[6 + 16], 48);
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
