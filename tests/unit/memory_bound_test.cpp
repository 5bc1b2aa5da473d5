// How much memory a bitmap makes the engine ask for. Every operator new of this test
// program is counted (tests/support/counting_allocator.h), so a test can see the peak of
// live bytes that one read or one conversion reached, and can make allocations above a
// size fail to prove what happens when memory runs out. Files are served from memory, so
// only the engine allocates.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <stop_token>

#include <zlib.h>
#include "base/byte_order.h"

#include "base/big_endian.h"
#include "base/span_file.h"
#include "cli/converter.h"
#include "convert/conversion_job.h"
#include "convert/error_texts.h"
#include "convert/memory_budget.h"
#include "convert/png_dib.h"
#include "convert/texts.h"
#include "format/bmp_source.h"
#include "format/png_source.h"
#include "format/png_structure.h"
#include "format/png_writer.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/bmp_variant_fixture.h"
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
// of at most 100 rows and its set of listed colours (a few kilobytes for a table of 256).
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
  // The refusal comes as the rows are read, after the pictures' maker has taken its rows
  // of the source's width (some tens of bytes a column): far from the 64 MiB it would need.
  EXPECT_LT(refused.peak, 2 * kMiB);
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
      {"290,000 x 2", 290'000, 2, true},
      {"2 x 230,000", 2, 230'000, true},  // each size's own shrink costs every row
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

// The colour of pixel (x, y) from the top in the large bitmaps below.
constexpr std::uint8_t RedAt(std::uint32_t x, std::uint32_t) {
  return static_cast<std::uint8_t>(x);
}
constexpr std::uint8_t GreenAt(std::uint32_t, std::uint32_t y) {
  return static_cast<std::uint8_t>(y);
}
constexpr std::uint8_t BlueAt(std::uint32_t x, std::uint32_t y) {
  return static_cast<std::uint8_t>(x ^ y);
}

// A large bottom-up bitmap of RedAt, GreenAt, BlueAt: 24-bit BI_RGB, or 16-bit 5-6-5 bit
// fields, under a header of `headerSize` bytes.
std::vector<std::uint8_t> LargeBitmap(std::uint32_t headerSize, std::int32_t width,
                                      std::int32_t height, bool bitFields565) {
  test::HeaderFields fields;
  fields.size = headerSize;
  fields.width = width;
  fields.height = height;
  fields.bitCount = bitFields565 ? 16 : 24;
  fields.compression = bitFields565 ? 3 : 0;
  if (bitFields565) fields.masks = {0xF800, 0x07E0, 0x001F, 0};
  const std::size_t pixelBytes = bitFields565 ? 2 : 3;
  const std::size_t stride = (pixelBytes * static_cast<std::size_t>(width) + 3) / 4 * 4;
  std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(height), 0);
  for (std::uint32_t y = 0; y < static_cast<std::uint32_t>(height); ++y) {
    std::uint8_t* row = rows.data() + stride * (static_cast<std::uint32_t>(height) - 1 - y);
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(width); ++x) {
      if (bitFields565) {
        StoreU16(row + 2 * x,
                 static_cast<std::uint16_t>(((RedAt(x, y) >> 3) << 11) |
                                            ((GreenAt(x, y) >> 2) << 5) | (BlueAt(x, y) >> 3)));
      } else {
        row[3 * x] = BlueAt(x, y);
        row[3 * x + 1] = GreenAt(x, y);
        row[3 * x + 2] = RedAt(x, y);
      }
    }
  }
  return test::MakeFile(fields, {}, rows);
}

// A bitmap of millions of pixels, under the 124-byte header that ImageMagick writes or a
// V4 header with bit fields, is read through its source in bands of a few MiB, every
// pixel as stored (5-6-5 channels keep their top bits).
TEST(MemoryBound, ALargeBitmapUnderAnyHeaderIsReadThroughItsSourceInBands) {
  struct Case {
    const char* name;
    std::uint32_t headerSize;
    std::int32_t width, height;
    bool bitFields565;
  };
  const Case cases[] = {
      {"4000 x 3000, 24 bits, 124-byte header", 124, 4000, 3000, false},
      {"6000 x 4000, 24 bits, 124-byte header", 124, 6000, 4000, false},
      {"6000 x 4000, 5-6-5 bit fields, V4 header", 108, 6000, 4000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bitmap =
        LargeBitmap(c.headerSize, c.width, c.height, c.bitFields565);
    test::MemoryFileSystem files;
    files.AddFile(kPath, bitmap);
    // The bits a channel keeps: 5-6-5 keeps the top five, six and five.
    const std::uint8_t redBits = c.bitFields565 ? 0xF8 : 0xFF;
    const std::uint8_t greenBits = c.bitFields565 ? 0xFC : 0xFF;
    const std::uint8_t blueBits = redBits;
    std::uint32_t next = 0;
    std::size_t wrong = 0;
    std::size_t peak = 0;
    const auto start = std::chrono::steady_clock::now();
    {
      const PeakMeter meter;
      Expected<std::unique_ptr<PictureSource>, PictureError> source =
          OpenBitmapPicture(files.OpenRead(kPath), kPictureBudget);
      ASSERT_TRUE(source);
      EXPECT_EQ((*source)->ReadRows([&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
        wrong += y != next++;
        for (std::uint32_t x = 0; 4 * std::size_t{x} < rgba.size(); ++x) {
          const std::uint8_t* p = &rgba[4 * std::size_t{x}];
          wrong += p[0] != (RedAt(x, y) & redBits) || p[1] != (GreenAt(x, y) & greenBits) ||
                   p[2] != (BlueAt(x, y) & blueBits) || p[3] != 255;
        }
        return true;
      }),
                std::nullopt);
      peak = meter.Extra();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ::testing::Test::RecordProperty(
        std::string("source_peak_") + std::to_string(c.width) + "x" + std::to_string(c.height) +
            (c.bitFields565 ? "_565" : "_24"),
        std::to_string(peak) + " bytes, " +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) +
            " ms");
    EXPECT_EQ(next, static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(wrong, 0u) << "pixels or rows out of place";
    EXPECT_LT(peak, 5 * kMiB) << "a band of 4 MiB and a few rows beside it";
  }
}

// Run-length data of a few hundred bytes that claims billions of pixels, or a picture too
// large to decode whole within the budget, is refused as too large before anything of its
// size is allocated.
TEST(MemoryBound, RunLengthDataClaimingAHugePictureIsRefusedByItsSourceBeforeAllocating) {
  for (const std::int32_t side : {65535, 16384}) {
    SCOPED_TRACE(std::to_string(side) + " x " + std::to_string(side));
    test::BmpSpec s;
    s.width = side;
    s.height = side;
    s.bitCount = 8;
    s.compression = 1;  // BI_RLE8
    s.clrUsed = 2;
    s.table = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    s.rows = {0xFF, 0x01, 0x00, 0x00, 0x00, 0x01};  // a run, end of line, end of bitmap
    const std::vector<std::uint8_t> bitmap = test::MakeBmp(s);
    test::MemoryFileSystem files;
    files.AddFile(kPath, bitmap);
    const PeakMeter meter;
    const auto start = std::chrono::steady_clock::now();
    Expected<std::unique_ptr<PictureSource>, PictureError> source =
        OpenBitmapPicture(files.OpenRead(kPath), kPictureBudget);
    ASSERT_TRUE(source);
    bool given = false;
    EXPECT_EQ((*source)->ReadRows([&](std::uint32_t, std::span<const std::uint8_t>) {
      given = true;
      return true;
    }),
              PictureError::TooLarge);
    EXPECT_FALSE(given);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_LT(meter.Extra(), 64 * kKiB);
  }
}

// A stop asked for in the middle of a large read ends it there with Stopped.
TEST(MemoryBound, AStopInTheMiddleOfALargeReadEndsIt) {
  const std::vector<std::uint8_t> bitmap = LargeBitmap(124, 4000, 3000, false);
  test::MemoryFileSystem files;
  files.AddFile(kPath, bitmap);
  Expected<std::unique_ptr<PictureSource>, PictureError> source =
      OpenBitmapPicture(files.OpenRead(kPath), kPictureBudget);
  ASSERT_TRUE(source);
  std::stop_source stop;
  std::uint32_t last = 0;
  EXPECT_EQ((*source)->ReadRows(
                [&](std::uint32_t y, std::span<const std::uint8_t>) {
                  last = y;
                  if (y == 1000) stop.request_stop();
                  return true;
                },
                stop.get_token()),
            PictureError::Stopped);
  EXPECT_EQ(last, 1000u);
}

// A file of `head`, then `unit` repeated `count` times, then `tail`, made as it is read: a
// file of gigabytes, or of millions of chunks, that nothing holds.
class RepeatingFile final : public ReadableFile {
 public:
  RepeatingFile(std::vector<std::uint8_t> head, std::vector<std::uint8_t> unit, std::uint64_t count,
                std::vector<std::uint8_t> tail)
      : m_head(std::move(head)), m_unit(std::move(unit)), m_count(count), m_tail(std::move(tail)) {}

  std::optional<std::size_t> Read(void* buffer, std::size_t count) override {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    const std::uint64_t repeated = m_unit.size() * m_count;
    while (done < count && m_position < Size()) {
      const std::uint8_t* from = nullptr;
      std::uint64_t left = 0;
      if (m_position < m_head.size()) {
        from = m_head.data() + m_position;
        left = m_head.size() - m_position;
      } else if (m_position < m_head.size() + repeated) {
        const std::uint64_t at = (m_position - m_head.size()) % m_unit.size();
        from = m_unit.data() + at;
        left = m_unit.size() - at;
      } else {
        const std::uint64_t at = m_position - m_head.size() - repeated;
        from = m_tail.data() + at;
        left = m_tail.size() - at;
      }
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, left));
      std::memcpy(out + done, from, n);
      done += n;
      m_position += n;
    }
    return done;
  }
  bool Seek(std::uint64_t offset) override {
    if (offset > Size()) return false;
    m_position = offset;
    return true;
  }
  std::uint64_t Size() const override {
    return m_head.size() + m_unit.size() * m_count + m_tail.size();
  }

 private:
  std::vector<std::uint8_t> m_head, m_unit;
  std::uint64_t m_count;
  std::vector<std::uint8_t> m_tail;
  std::uint64_t m_position = 0;
};

// A file layer whose one file to read is made afresh at each open; what is written is kept
// in memory.
class MadeFiles final : public FileSystem {
 public:
  explicit MadeFiles(std::function<std::unique_ptr<ReadableFile>()> make)
      : m_make(std::move(make)) {}
  std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override {
    return path == kPngPath ? m_make() : nullptr;
  }
  Expected<std::unique_ptr<WritableFile>, WriteFailure> CreateReplacing(
      const std::string& path) override {
    return written.CreateReplacing(path);
  }
  std::optional<FileIdentity> IdentityOf(const std::string& path) override {
    return path == kPngPath ? std::nullopt : written.IdentityOf(path);
  }
  static constexpr const char* kPngPath = "in.png";
  test::MemoryFileSystem written;

 private:
  std::function<std::unique_ptr<ReadableFile>()> m_make;
};

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The options dialog's road: the classic job, which reads through `files` (the PNG layer
// for a PNG), to one image of `size` pixels at `depth` bits in out.ico.
struct ClassicRun {
  JobResult result = JobResult::Stopped;
  std::size_t peak = 0;
  std::chrono::steady_clock::duration elapsed{};
  test::RecordingHost host;
};
void RunClassic(FileSystem& files, const std::string& path, std::uint32_t size, int depth,
                ClassicRun& run) {
  IconRecipe recipe;
  recipe.sizes = {size};
  recipe.depth = static_cast<std::uint16_t>(depth);
  recipe.fit = FitMode::Stretch;
  CIconBuilder builder(run.host, files);
  IconSet set;
  ConversionJobMembers members;
  members.m_iconSet = &set;
  members.m_path = path;
  const PeakMeter meter;
  const auto start = std::chrono::steady_clock::now();
  run.result = RunConversionJob(recipe, members, builder, run.host, "out.ico");
  run.elapsed = std::chrono::steady_clock::now() - start;
  run.peak = meter.Extra();
}

// PNG files made to cost what the file layer serves them from, read through the picture
// source and on the options dialog's road: a broken file of 2 GiB, sparse past a short
// header, refused at once; a 1 x 1 picture behind 8.4 million empty IDAT chunks and one
// behind 7.3 million text chunks, read with the bookkeeping of one chunk, not one per chunk.
TEST(MemoryBound, PngFilesOfMillionsOfChunksOrGigabytesReadWithinBounds) {
  const std::vector<std::uint8_t> signature(kPngSignature.begin(), kPngSignature.end());
  const std::vector<std::uint8_t> pixel =
      test::PngChunk("IDAT", test::Deflate({0, 10, 20, 30, 255}));
  const std::vector<std::uint8_t> end = test::PngChunk("IEND", {});
  struct Case {
    const char* name;
    std::function<std::unique_ptr<ReadableFile>()> make;
    bool reads;
    std::size_t maxBytes;
    std::chrono::milliseconds maxTime;
  };
  const std::uint64_t twoGiB = std::uint64_t{2} << 30;
  const std::vector<std::uint8_t> bigHeader =
      Concat({signature, test::PngChunk("IHDR", test::PngHeaderData(16384, 16384, 8, 6))});
  std::vector<std::uint8_t> bigIdat(8, 0);  // its data and CRC: the rest of the file
  StoreU32Be(bigIdat.data(), static_cast<std::uint32_t>(twoGiB - bigHeader.size() - 12));
  std::copy_n("IDAT", 4, bigIdat.begin() + 4);
  const std::vector<std::uint8_t> header =
      Concat({signature, test::PngChunk("IHDR", test::PngHeaderData(1, 1, 8, 6))});
  const Case cases[] = {
      {"2 GiB, zeros past its header",
       [&] {
         return std::make_unique<RepeatingFile>(
             Concat({bigHeader, bigIdat}), std::vector<std::uint8_t>{0},
             twoGiB - bigHeader.size() - 8, std::vector<std::uint8_t>{});
       },
       false, 16 * kMiB, std::chrono::milliseconds(1000)},
      {"8.4 million empty IDAT chunks",
       [&] {
         return std::make_unique<RepeatingFile>(header, test::PngChunk("IDAT", {}), 8'400'000,
                                                Concat({pixel, end}));
       },
       true, 32 * kMiB, std::chrono::milliseconds(20000)},
      {"7.3 million text chunks",
       [&] {
         return std::make_unique<RepeatingFile>(header, test::PngChunk("tEXt", {'a', 0, 'b'}),
                                                7'300'000, Concat({pixel, end}));
       },
       true, 32 * kMiB, std::chrono::milliseconds(20000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      const PeakMeter meter;
      const auto start = std::chrono::steady_clock::now();
      std::optional<PictureError> error = PictureError::NotPicture;
      if (auto source = OpenPngPicture(c.make(), kPictureBudget)) {
        error =
            (*source)->ReadRows([](std::uint32_t, std::span<const std::uint8_t>) { return true; });
      } else {
        error = source.error();
      }
      const auto elapsed = std::chrono::steady_clock::now() - start;
      EXPECT_EQ(error.has_value(), !c.reads);
      if (!c.reads) {
        EXPECT_EQ(error, PictureError::Read);
      }
      EXPECT_LT(meter.Extra(), c.maxBytes);
      EXPECT_LT(elapsed, c.maxTime);
    }
    MadeFiles files(c.make);
    PngAsBitmapFiles layer(files);
    ClassicRun run;
    RunClassic(layer, MadeFiles::kPngPath, 48, 8, run);
    EXPECT_EQ(run.result, c.reads ? JobResult::Converted : JobResult::Stopped);
    EXPECT_EQ(files.written.written.count("out.ico"), c.reads ? 1u : 0u);
    EXPECT_LT(run.peak, c.maxBytes) << run.peak << " bytes at the peak";
    EXPECT_LT(run.elapsed, c.maxTime * 4) << "the classic road opens the file a few times";
    if (c.reads) {
      EXPECT_TRUE(run.host.messages.empty());
    } else {
      ASSERT_EQ(run.host.messages.size(), 1u);
      EXPECT_EQ(run.host.messages[0].text, texts::kReadFileError);
    }
  }
}

// A picture of `side` x `side` as a PNG made row by row (nothing holds its pixels) and as the
// 32-bit bitmap file it reads as, made as it is read: each pixel a function of its place.
struct MadePicture {
  std::uint32_t side;
  static std::array<std::uint8_t, 4> Pixel(std::uint32_t x, std::uint32_t y) {
    return {static_cast<std::uint8_t>(x / 64 * 9), static_cast<std::uint8_t>(y / 64 * 5),
            static_cast<std::uint8_t>((x / 512 + y / 512) * 40), 255};
  }
  std::vector<std::uint8_t> Png() const {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 1), Z_OK);
    std::vector<std::uint8_t> row(1 + 4 * std::size_t{side}), out(1 << 20), idat;
    const auto drain = [&](int flush) {
      do {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        idat.insert(idat.end(), out.data(), out.data() + (out.size() - z.avail_out));
      } while (z.avail_out == 0);
    };
    for (std::uint32_t y = 0; y < side; ++y) {
      for (std::uint32_t x = 0; x < side; ++x)
        std::copy_n(Pixel(x, y).data(), 4, &row[1 + 4 * std::size_t{x}]);
      z.next_in = row.data();
      z.avail_in = static_cast<uInt>(row.size());
      drain(Z_NO_FLUSH);
    }
    drain(Z_FINISH);
    deflateEnd(&z);
    return test::PngFile(
        {{"IHDR", test::PngHeaderData(side, side, 8, 6)}, {"IDAT", idat}, {"IEND", {}}});
  }
};

// The bitmap file a MadePicture reads as, made byte by byte as it is read.
class MadeBitmapFile final : public ReadableFile {
 public:
  explicit MadeBitmapFile(std::uint32_t side) : m_side(side) {
    test::BmpSpec s;
    s.width = s.height = static_cast<std::int32_t>(side);
    s.bitCount = 32;
    m_headers = test::MakeBmp(s);
    m_headers.resize(54);
    StoreU32(&m_headers[2], static_cast<std::uint32_t>(Size()));
    StoreU32(&m_headers[14 + 20], static_cast<std::uint32_t>(Size() - 54));  // biSizeImage
  }
  std::optional<std::size_t> Read(void* buffer, std::size_t count) override {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    for (; done < count && m_position < Size(); ++done, ++m_position) {
      if (m_position < 54) {
        out[done] = m_headers[m_position];
        continue;
      }
      const std::uint64_t at = m_position - 54, rowBytes = 4 * std::uint64_t{m_side};
      const auto y = static_cast<std::uint32_t>(m_side - 1 - at / rowBytes);
      const auto x = static_cast<std::uint32_t>(at % rowBytes / 4);
      const auto rgba = MadePicture::Pixel(x, y);
      const std::size_t channel = at % 4;
      out[done] = rgba[channel == 3 ? 3 : 2 - channel];  // blue, green, red, alpha
    }
    return done;
  }
  bool Seek(std::uint64_t offset) override {
    if (offset > Size()) return false;
    m_position = offset;
    return true;
  }
  std::uint64_t Size() const override { return 54 + 4 * std::uint64_t{m_side} * m_side; }

 private:
  std::uint32_t m_side;
  std::vector<std::uint8_t> m_headers;
  std::uint64_t m_position = 0;
};

// An 8192 x 8192 PNG (256 MiB as a bitmap, four times what the options dialog once took)
// converts on its road in bands of rows, never held whole, into the icon that the same
// pixels give as a 32-bit bitmap file: what holding the bitmap whole gave.
TEST(MemoryBound, An8192SquarePngConvertsOnTheOptionsDialogRoadInBands) {
  const std::uint32_t side = 8192;
  const std::vector<std::uint8_t> png = MadePicture{side}.Png();
  ASSERT_LT(png.size(), 16 * kMiB);
  for (const auto& [size, depth] : {std::pair{48u, 8}, std::pair{16u, 24}}) {
    SCOPED_TRACE(std::to_string(size) + " px at " + std::to_string(depth) + " bits");
    MadeFiles viaPng([&] { return std::make_unique<SpanFile>(png); });
    PngAsBitmapFiles layer(viaPng);
    ClassicRun run;
    RunClassic(layer, MadeFiles::kPngPath, size, depth, run);
    ASSERT_EQ(run.result, JobResult::Converted);
    EXPECT_TRUE(run.host.messages.empty());
    EXPECT_LT(run.peak, kPictureBudget.bytesHeld + 16 * kMiB) << run.peak << " bytes at the peak";
    ::testing::Test::RecordProperty("peak_8192_" + std::to_string(size), std::to_string(run.peak));

    MadeFiles viaBitmap([&] { return std::make_unique<MadeBitmapFile>(side); });
    ClassicRun reference;
    RunClassic(viaBitmap, MadeFiles::kPngPath, size, depth, reference);
    ASSERT_EQ(reference.result, JobResult::Converted);
    ASSERT_EQ(viaPng.written.written.count("out.ico"), 1u);
    EXPECT_EQ(viaPng.written.written["out.ico"], viaBitmap.written.written["out.ico"]);
  }
}

}  // namespace
}  // namespace orvalen
