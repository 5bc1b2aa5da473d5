// A PNG picture as the classic road's 32-bit bitmap file, and the file layer that opens PNG
// files as such files for the bitmap reader.
#include "convert/png_dib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "base/byte_order.h"
#include "convert/conversion_job.h"
#include "format/bitmap_reader.h"
#include "format/png_reader.h"
#include "format/png_writer.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/png_test_files.h"
#include "tests/support/recording_host.h"

namespace orvalen {
namespace {

using test::Deflate;
using test::MemoryFileSystem;
using test::PngChunkSpec;
using test::PngFile;
using test::PngHeaderData;

// 3 x 2: a red, a half-transparent green and a blue pixel over three greys.
RgbaImage SmallPicture(std::uint8_t alpha) {
  RgbaImage image(3, 2);
  const std::uint8_t pixels[] = {255, 0,  0,  255, 0,  255, 0,  alpha, 0,  0,  255, 255,
                                 10,  10, 10, 255, 20, 20,  20, 255,   30, 30, 30,  255};
  std::copy(std::begin(pixels), std::end(pixels), image.Pixels().begin());
  return image;
}

// A grey picture of one bit per pixel, all black: large in pixels, small as a file.
std::vector<std::uint8_t> OneBitPng(std::uint32_t width, std::uint32_t height) {
  const std::size_t rowBytes = (width + 7) / 8 + 1;
  return PngFile({{"IHDR", PngHeaderData(width, height, 1, 0)},
                  {"IDAT", Deflate(std::vector<std::uint8_t>(rowBytes * height, 0))},
                  {"IEND", {}}});
}

// Everything `file` holds, read from its start in pieces of `piece` bytes.
std::vector<std::uint8_t> ReadAll(ReadableFile& file, std::size_t piece = 1 << 16) {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> buffer(piece);
  EXPECT_TRUE(file.Seek(0));
  for (;;) {
    const std::optional<std::size_t> got = file.Read(buffer.data(), buffer.size());
    if (!got) {
      ADD_FAILURE() << "a read failed after " << bytes.size() << " bytes";
      break;
    }
    if (*got == 0) break;
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*got));
  }
  return bytes;
}

// The bitmap file the layer shows for `png`.
std::vector<std::uint8_t> BitmapOf(const std::vector<std::uint8_t>& png,
                                   const PictureBudget& budget = kPictureBudget) {
  MemoryFileSystem memory;
  memory.AddFile("a.png", png);
  PngAsBitmapFiles files(memory, budget);
  const std::unique_ptr<ReadableFile> file = files.OpenRead("a.png");
  if (!file) return {};
  return ReadAll(*file);
}

TEST(PngDib, HeadersAndRowsAreThoseOfA32BitBitmapFile) {
  const std::vector<std::uint8_t> b = BitmapOf(EncodePng(SmallPicture(128)));
  ASSERT_EQ(b.size(), 14u + 40u + 3u * 2u * 4u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(LoadU32(&b[2]), b.size());
  EXPECT_EQ(LoadU32(&b[10]), 54u);
  const BitmapInfoHeader info = ReadInfoHeader(&b[14]);
  EXPECT_EQ(info, [] {
    BitmapInfoHeader expected = PlainInfoHeader(3, 2, 32);
    expected.biSizeImage = 24;
    return expected;
  }());
  // Bottom row first (the greys), each pixel blue, green, red, alpha.
  const std::vector<std::uint8_t> rows(b.begin() + 54, b.end());
  EXPECT_EQ(rows,
            (std::vector<std::uint8_t>{10, 10, 10,  255, 20, 20,  20, 255, 30,  30, 30, 255,
                                       0,  0,  255, 255, 0,  255, 0,  128, 255, 0,  0,  255}));
}

// A picture of `width` x `height` whose every pixel differs from its neighbours, some of them
// less than opaque.
RgbaImage Pattern(std::uint32_t width, std::uint32_t height) {
  RgbaImage image(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = image.Row(y).data() + 4 * std::size_t{x};
      p[0] = static_cast<std::uint8_t>(x * 7 + y);
      p[1] = static_cast<std::uint8_t>(y * 13 + x);
      p[2] = static_cast<std::uint8_t>(x ^ y);
      p[3] = (x + y) % 5 == 0 ? 0 : 255;
    }
  }
  return image;
}

// Whatever the band (one row, a few rows that do not divide the height, the whole picture),
// whatever the order and size of the reads, the bitmap file has the same bytes; a
// bottom-up read in pieces that cross rows and bands gives them too.
TEST(PngDib, RowsDecodedInBandsGiveTheSameBytesInAnyOrder) {
  const RgbaImage picture = Pattern(37, 23);
  const std::vector<std::uint8_t> png = EncodePng(picture);
  const std::vector<std::uint8_t> whole = BitmapOf(png);
  ASSERT_EQ(whole.size(), 54u + 37u * 23u * 4u);
  // The top-left pixel is the first of the last row, blue first.
  EXPECT_EQ(whole[54 + 22 * 37 * 4 + 0], picture.Row(0)[2]);
  EXPECT_EQ(whole[54 + 22 * 37 * 4 + 3], picture.Row(0)[3]);
  for (const std::uint64_t band :
       {std::uint64_t{1}, std::uint64_t{37 * 4 * 5}, std::uint64_t{1} << 20}) {
    SCOPED_TRACE("a band of " + std::to_string(band) + " bytes");
    PictureBudget budget;
    budget.bytesHeld = band;
    EXPECT_EQ(BitmapOf(png, budget), whole);

    MemoryFileSystem memory;
    memory.AddFile("a.png", png);
    PngAsBitmapFiles files(memory, budget);
    const std::unique_ptr<ReadableFile> file = files.OpenRead("a.png");
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadAll(*file, 61), whole);
    // From the end backwards, 300 bytes at a time, then the headers again.
    for (std::uint64_t end = whole.size(); end > 54;) {
      const std::uint64_t start = std::max<std::uint64_t>(54, end >= 300 ? end - 300 : 0);
      std::vector<std::uint8_t> piece(static_cast<std::size_t>(end - start));
      ASSERT_TRUE(file->Seek(start));
      ASSERT_EQ(file->Read(piece.data(), piece.size()), piece.size());
      ASSERT_TRUE(std::equal(piece.begin(), piece.end(),
                             whole.begin() + static_cast<std::ptrdiff_t>(start)))
          << "bytes " << start << " to " << end;
      end = start;
    }
    std::vector<std::uint8_t> headers(54);
    ASSERT_TRUE(file->Seek(0));
    ASSERT_EQ(file->Read(headers.data(), headers.size()), 54u);
    EXPECT_TRUE(std::equal(headers.begin(), headers.end(), whole.begin()));
  }
}

// What a PNG file becomes through the layer: a PNG picture the bitmap file, anything else
// the file as it is (which the bitmap reader then refuses); a picture past the limits an
// allocation failure.
TEST(PngAsBitmapFiles, OpensWhatIsNotAPngPictureAsItIs) {
  std::vector<std::uint8_t> badCrc = EncodePng(SmallPicture(255));
  badCrc[30] ^= 0xFF;  // inside IHDR
  std::vector<std::uint8_t> notPng = EncodePng(SmallPicture(255));
  notPng[0] = 'X';
  for (const std::vector<std::uint8_t>* bytes : {&badCrc, &notPng}) {
    MemoryFileSystem memory;
    memory.AddFile("x.png", *bytes);
    PngAsBitmapFiles files(memory);
    const std::unique_ptr<ReadableFile> file = files.OpenRead("x.png");
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadAll(*file), *bytes);
    EXPECT_FALSE(ReadBitmapFile(files, "x.png"));
    EXPECT_FALSE(files.LatestPng("x.png"));
  }
  MemoryFileSystem memory;
  memory.AddFile("x.png", notPng);
  PngAsBitmapFiles layer(memory);
  const auto refused = ReadBitmapFile(layer, "x.png");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), ReadError::NotBitmap);

  const std::vector<std::uint8_t> tooWide = OneBitPng(70000, 1);
  memory.AddFile("wide.png", tooWide);
  EXPECT_THROW(layer.OpenRead("wide.png"), std::bad_alloc);
}

// Image data that does not decode is found when the rows are read: the read fails, and the
// reader says it cannot read the file. An interlaced picture that the budget cannot gather
// is an allocation failure.
TEST(PngAsBitmapFiles, ARowThatCannotBeDecodedFailsTheRead) {
  std::vector<std::uint8_t> rows = test::UnfilteredRows(2, 3 * 4);
  rows[1 + 12] = 9;  // the second row's filter byte
  const std::vector<std::uint8_t> damaged =
      PngFile({{"IHDR", PngHeaderData(3, 2, 8, 6)}, {"IDAT", Deflate(rows)}, {"IEND", {}}});
  MemoryFileSystem memory;
  memory.AddFile("bad.png", damaged);
  PngAsBitmapFiles files(memory);
  const std::unique_ptr<ReadableFile> file = files.OpenRead("bad.png");
  ASSERT_TRUE(file);
  std::vector<std::uint8_t> all(file->Size());
  EXPECT_FALSE(file->Read(all.data(), all.size()));
  const auto refused = ReadBitmapFile(files, "bad.png");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), ReadError::Read);

  PictureBudget small;
  small.bytesHeld = 1000;
  const std::vector<std::uint8_t> interlaced =
      PngFile({{"IHDR", PngHeaderData(100, 100, 8, 0, 1)}, {"IDAT", Deflate({0})}, {"IEND", {}}});
  memory.AddFile("big.png", interlaced);
  PngAsBitmapFiles limited(memory, small);
  const std::unique_ptr<ReadableFile> big = limited.OpenRead("big.png");
  ASSERT_TRUE(big);
  std::vector<std::uint8_t> row(400);
  ASSERT_TRUE(big->Seek(54));
  EXPECT_THROW((void)big->Read(row.data(), row.size()), std::bad_alloc);
}

// The bitmap reader, through the layer, reads a PNG file as the 32-bit bitmap it becomes;
// the latest PNG opened gives its facts, alpha included.
TEST(PngAsBitmapFiles, TheReaderSeesThe32BitBitmap) {
  for (const std::uint8_t alpha : {std::uint8_t{128}, std::uint8_t{255}}) {
    SCOPED_TRACE("alpha " + std::to_string(alpha));
    const std::vector<std::uint8_t> png = EncodePng(SmallPicture(alpha));
    MemoryFileSystem memory;
    memory.AddFile("a.png", png);
    PngAsBitmapFiles files(memory);
    EXPECT_FALSE(files.LatestPng("a.png")) << "before it is opened";

    const auto dib = ReadBitmapFile(files, "a.png");
    ASSERT_TRUE(dib);
    const std::vector<std::uint8_t> expected = BitmapOf(png);
    const std::vector<std::uint8_t> dibBytes((*dib)->Data(), (*dib)->Data() + (*dib)->Size());
    EXPECT_EQ(dibBytes, std::vector<std::uint8_t>(expected.begin() + 14, expected.end()));
    const auto facts = files.LatestPng("a.png");
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->width, 3u);
    EXPECT_EQ(facts->height, 2u);
    EXPECT_EQ(facts->hasAlpha, alpha != 255);
    EXPECT_FALSE(files.LatestPng("b.png"));
    EXPECT_FALSE(ReadBitmapFile(files, "missing.png"));
  }
}

// A PNG rewritten in place, to the same size, is read anew by the next open: the layer
// keeps nothing that could show the old pixels or facts.
TEST(PngAsBitmapFiles, APictureRewrittenInPlaceIsReadAnew) {
  // Grey 5 and 9; rewritten, a tRNS chunk takes the place of a text chunk of the same
  // size and makes grey 5 transparent.
  const PngChunkSpec header{"IHDR", PngHeaderData(2, 1, 8, 0)};
  const PngChunkSpec data{"IDAT", Deflate({0, 5, 9})};
  const std::vector<std::uint8_t> before =
      PngFile({header, {"tEXt", {'a', 0}}, data, {"IEND", {}}});
  const std::vector<std::uint8_t> after = PngFile({header, {"tRNS", {0, 5}}, data, {"IEND", {}}});
  ASSERT_EQ(before.size(), after.size());
  MemoryFileSystem memory;
  memory.AddFile("a.png", before);
  PngAsBitmapFiles files(memory);
  const std::vector<std::uint8_t> first = ReadAll(*files.OpenRead("a.png"));
  EXPECT_FALSE(files.LatestPng("a.png")->hasAlpha);
  memory.AddFile("a.png", after);
  const std::vector<std::uint8_t> second = ReadAll(*files.OpenRead("a.png"));
  EXPECT_NE(first, second);
  EXPECT_EQ(second, BitmapOf(after));
  EXPECT_TRUE(files.LatestPng("a.png")->hasAlpha);
}

// The icon the options dialog's road makes of a PNG is the one it makes of the 32-bit bitmap
// the PNG reads as, which is what it made when it held that bitmap whole.
TEST(PngAsBitmapFiles, TheClassicRoadMakesTheIconOfThe32BitBitmap) {
  const RgbaImage picture = Pattern(150, 90);
  const std::vector<std::uint8_t> png = EncodePng(picture);
  const std::vector<std::uint8_t> bitmap = BitmapOf(png);
  for (const auto& [size, depth] : {std::pair{48u, 8}, std::pair{16u, 24}, std::pair{32u, 4}}) {
    SCOPED_TRACE(std::to_string(size) + " px, " + std::to_string(depth) + " bits");
    IconRecipe recipe;
    recipe.sizes = {size};
    recipe.depth = static_cast<std::uint16_t>(depth);
    recipe.fit = FitMode::Stretch;
    const auto convert = [&](FileSystem& files, const std::string& path) {
      test::RecordingHost host;
      CIconBuilder builder(host, files);
      IconSet set;
      ConversionJobMembers members;
      members.m_iconSet = &set;
      members.m_path = path;
      EXPECT_EQ(RunConversionJob(recipe, members, builder, host, "out.ico"), JobResult::Converted);
      EXPECT_TRUE(host.messages.empty());
    };
    MemoryFileSystem viaPng;
    viaPng.AddFile("a.png", png);
    PngAsBitmapFiles layer(viaPng);
    convert(layer, "a.png");
    MemoryFileSystem viaBitmap;
    viaBitmap.AddFile("a.bmp", bitmap);
    convert(viaBitmap, "a.bmp");
    ASSERT_EQ(viaPng.written.count("out.ico"), 1u);
    EXPECT_EQ(viaPng.written["out.ico"], viaBitmap.written["out.ico"]);
  }
}

// Real icons of the system's themes, with alpha, read back through the reader.
TEST(PngAsBitmapFiles, ReadsRealIcons) {
  const std::filesystem::path folder = "/usr/share/icons/Adwaita/48x48";
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << folder << " is not installed";
  int read = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".png" || read == 5) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), {}};
    const auto picture = DecodePng(png);
    ASSERT_TRUE(picture) << entry.path();
    MemoryFileSystem memory;
    memory.AddFile("icon.png", png);
    PngAsBitmapFiles files(memory);
    const auto header = CheckBitmapHeaders(files, "icon.png");
    ASSERT_TRUE(header) << entry.path();
    EXPECT_EQ(header->biWidth, static_cast<std::int32_t>(picture->Width()));
    EXPECT_EQ(header->biBitCount, 32);
    const auto dib = ReadBitmapFile(files, "icon.png");
    ASSERT_TRUE(dib) << entry.path();
    // The top-left pixel of the picture is the first pixel of the last row.
    const std::uint8_t* topLeft =
        (*dib)->Data() + 40 + std::size_t{picture->Height() - 1} * picture->Width() * 4;
    EXPECT_EQ(topLeft[2], picture->Row(0)[0]);
    EXPECT_EQ(topLeft[3], picture->Row(0)[3]);
    ++read;
  }
  EXPECT_EQ(read, 5);
}

}  // namespace
}  // namespace orvalen
