// The PNG reader against files of every colour type and bit depth that Pillow (and a
// small writer of the test's own, for what Pillow cannot write) makes at test time, and
// against damaged files, each refused with its own error.
#include "format/png_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <sstream>

#include "base/big_endian.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/png_test_files.h"
#include "tests/unit/pillow.h"

namespace orvalen::test {
namespace {

// Pillow's script writes a .png and a matching .rgba file for each case into the temporary
// directory and prints one name per line for each case it made. Each case is then decoded twice,
// whole by DecodePng and row by row by DecodePngRows, and both results must match Pillow's RGBA
// bytes.
TEST(PngReader, DecodesEveryColourTypeAndDepthAsPillowWritesThem) {
  const std::string python = PythonWithPillow();
  if (python.empty()) GTEST_SKIP() << "Pillow is not installed";
  TempDir dir;
  // Stderr is merged into the captured text, so if the script fails, the assertion below prints
  // everything it said.
  std::istringstream names(CommandOutput(python +
                                         " " ORVALEN_SOURCE_DIR "/tests/unit/png_cases.py '" +
                                         dir.Path().string() + "' 2>&1"));
  std::set<std::string> made;
  for (std::string name; std::getline(names, name);) made.insert(name);

  // Every colour type at every depth it allows, plain and interlaced; the types that
  // take a tRNS key or palette alphas also with them.
  const std::vector<std::pair<int, std::vector<int>>> kinds = {
      {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
  for (const auto& [type, depths] : kinds) {
    for (int depth : depths) {
      std::vector<std::string> suffixes = {"", "-adam7", "-adam7-3x2"};
      // Only types 0, 2 and 3 appear here at or below 3, and they are the types that carry no
      // alpha of their own, so only they get the tRNS variants; types 4 and 6 already have an
      // alpha channel.
      if (type <= 3) suffixes.insert(suffixes.end(), {"-trns", "-trns-adam7"});
      for (const std::string& suffix : suffixes) {
        const std::string name =
            "type" + std::to_string(type) + "-depth" + std::to_string(depth) + suffix;
        SCOPED_TRACE(name);
        ASSERT_TRUE(made.count(name)) << "png_cases.py did not make it:\n" << names.str();
        const std::vector<std::uint8_t> png = ReadFile(dir.File(name + ".png"));
        const std::vector<std::uint8_t> expected = ReadFile(dir.File(name + ".rgba"));
        const auto image = DecodePng(png);
        ASSERT_TRUE(image.has_value()) << DescribePngError(image.error());
        // The four-iterator std::equal also compares lengths, so a pixel buffer that is short or
        // long by even one byte fails here.
        EXPECT_TRUE(std::equal(image->Pixels().begin(), image->Pixels().end(), expected.begin(),
                               expected.end()));

        // Row by row, the same pixels, top row first.
        std::vector<std::uint8_t> rows;
        // The callback checks that row indices arrive 0, 1, 2 and so on, even for an interlaced
        // file whose passes cover rows out of order.
        std::uint32_t next = 0;
        const auto header =
            DecodePngRows(png, [&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
              EXPECT_EQ(y, next++);
              rows.insert(rows.end(), rgba.begin(), rgba.end());
            });
        ASSERT_TRUE(header.has_value());
        // The header returned by the streaming call must report interlacing exactly when the
        // file's name contains "adam7".
        EXPECT_EQ(header->interlaced, suffix.find("adam7") != std::string::npos);
        EXPECT_EQ(rows, expected);
      }
    }
  }
}

// A valid 5 x 3 RGBA picture, unfiltered, and the chunks it is made of.
std::vector<PngChunkSpec> SmallPicture() {
  // At depth 8 and colour type 6 (RGBA), a 5-pixel row is 5 * 4 = 20 bytes, hence
  // UnfilteredRows(3, 20). The damage cases pick chunks out by index: [0] is IHDR, [1] is IDAT,
  // [2] is IEND.
  return {
      {"IHDR", PngHeaderData(5, 3, 8, 6)}, {"IDAT", Deflate(UnfilteredRows(3, 20))}, {"IEND", {}}};
}

TEST(PngReader, ReadsTheSmallPictureOfTheDamageTests) {
  const auto image = DecodePng(PngFile(SmallPicture()));
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->Width(), 5u);
  ASSERT_EQ(image->Height(), 3u);
  // Each row byte is y * 31 + x, so row 2 starts at 62 and its last byte, x = 19, is 62 + 19 = 81.
  EXPECT_EQ(image->Row(2)[0], 62);  // row 2 counts up from 2 * 31
  EXPECT_EQ(image->Row(2)[19], 81);
}

// Each case has a name for the trace, the damaged file, and the one error that both decoding entry
// points must return for it.
struct DamageCase {
  const char* name;
  std::vector<std::uint8_t> png;
  PngError error;
};

// The vector is taken by value, so each case damages its own copy and the good file stays intact
// for the next case.
std::vector<std::uint8_t> WithFlippedByte(std::vector<std::uint8_t> png, std::size_t at) {
  png[at] ^= 0x01;
  return png;
}

std::vector<DamageCase> DamageCases() {
  const std::vector<std::uint8_t> rows = UnfilteredRows(3, 20);
  const std::vector<std::uint8_t> good = PngFile(SmallPicture());
  // A zlib stream ends with its 4-byte Adler-32 sum, so flipping the last byte leaves the deflate
  // data inflatable but breaks the checksum.
  std::vector<std::uint8_t> badAdler = Deflate(rows);
  badAdler.back() ^= 0x01;
  std::vector<std::uint8_t> badFilter = rows;
  // Each row is 1 filter byte plus 20 data bytes, so index 21 is the first byte of row 1. PNG
  // defines filter types 0 to 4 only.
  badFilter[21] = 5;  // the second row's filter byte
  const std::vector<std::uint8_t> idat = Deflate(rows);
  // The first half of a valid zlib stream serves both as cut-short image data and as the first of
  // two IDAT chunks split by a tEXt chunk.
  const std::vector<std::uint8_t> halfIdat(idat.begin(), idat.begin() + idat.size() / 2);
  // At 4 bits an index can address at most 16 entries, which is why 17 palette entries are refused
  // below.
  const std::vector<std::uint8_t> paletteHeader = PngHeaderData(5, 3, 4, 3);
  // The IHDR CRC offset is 8 signature bytes, plus 12 for the chunk's length, type and CRC, plus
  // 13 data bytes, minus 1, which gives 32, the last byte of IHDR's CRC. good.size() - 1 is the
  // last byte of IEND's CRC. "ABCD" begins with a capital letter, which marks a critical chunk, so
  // it is Unsupported rather than skipped. Width 2^31 is refused as a header fault, while 2^31 - 1
  // squared is refused as too large.
  return {
      {"a bitmap", MakeBitmap(2, 2, 24, {0, 0, 0, 0}), PngError::NotPng},
      {"nothing", {}, PngError::NotPng},
      {"a bad CRC on IHDR", WithFlippedByte(good, 8 + 12 + 13 - 1), PngError::BadCrc},
      {"a bad CRC on IDAT", WithFlippedByte(good, FindPngChunk(good, "IDAT") + 8),
       PngError::BadCrc},
      {"a bad CRC on IEND", WithFlippedByte(good, good.size() - 1), PngError::BadCrc},
      {"a bad CRC on PLTE",
       [&] {
         // The IDAT here holds RGBA rows that do not fit a 4-bit palette header, so the expected
         // BadCrc also shows that the damaged PLTE is refused before the image data is judged.
         const std::vector<std::uint8_t> png = PngFile(
             {{"IHDR", paletteHeader}, {"PLTE", {1, 2, 3}}, SmallPicture()[1], {"IEND", {}}});
         // FindPngChunk gives the chunk's start, and adding 8 skips the 4-byte length and 4-byte
         // type to land on the first data byte, whose change the stored CRC no longer matches.
         return WithFlippedByte(png, FindPngChunk(png, "PLTE") + 8);
       }(),
       PngError::BadCrc},
      {"no IEND", PngFile({SmallPicture()[0], SmallPicture()[1]}), PngError::Truncated},
      {"IHDR not first",
       PngFile({{"tEXt", {'a', 0, 'b'}}, SmallPicture()[0], SmallPicture()[1], {"IEND", {}}}),
       PngError::BadChunk},
      {"two IHDR", PngFile({SmallPicture()[0], SmallPicture()[0], SmallPicture()[1], {"IEND", {}}}),
       PngError::BadChunk},
      {"no IDAT", PngFile({SmallPicture()[0], {"IEND", {}}}), PngError::BadChunk},
      {"IDAT chunks apart",
       PngFile(
           {SmallPicture()[0], {"IDAT", halfIdat}, {"tEXt", {'a', 0}}, {"IDAT", {}}, {"IEND", {}}}),
       PngError::BadChunk},
      {"a chunk name that is not letters",
       PngFile({SmallPicture()[0], {"ID4T", {}}, SmallPicture()[1], {"IEND", {}}}),
       PngError::BadChunk},
      {"an unknown critical chunk",
       PngFile({SmallPicture()[0], {"ABCD", {}}, SmallPicture()[1], {"IEND", {}}}),
       PngError::Unsupported},
      {"RGB at 4 bits",
       PngFile({{"IHDR", PngHeaderData(5, 3, 4, 2)}, SmallPicture()[1], {"IEND", {}}}),
       PngError::BadHeader},
      {"colour type 5",
       PngFile({{"IHDR", PngHeaderData(5, 3, 8, 5)}, SmallPicture()[1], {"IEND", {}}}),
       PngError::BadHeader},
      {"interlace method 2",
       PngFile({{"IHDR", PngHeaderData(5, 3, 8, 6, 2)}, SmallPicture()[1], {"IEND", {}}}),
       PngError::BadHeader},
      {"width 0", PngFile({{"IHDR", PngHeaderData(0, 3, 8, 6)}, SmallPicture()[1], {"IEND", {}}}),
       PngError::BadHeader},
      {"width 2^31",
       PngFile({{"IHDR", PngHeaderData(0x80000000u, 3, 8, 6)}, SmallPicture()[1], {"IEND", {}}}),
       PngError::BadHeader},
      {"a 100,000 pixel side",
       PngFile({{"IHDR", PngHeaderData(100000, 1, 8, 6)}, SmallPicture()[1], {"IEND", {}}}),
       PngError::TooLarge},
      {"2^31 - 1 by 2^31 - 1",
       PngFile({{"IHDR", PngHeaderData(0x7FFFFFFF, 0x7FFFFFFF, 16, 6)},
                SmallPicture()[1],
                {"IEND", {}}}),
       PngError::TooLarge},
      {"20,000 x 20,000 (over 2^28 pixels)",
       PngFile({{"IHDR", PngHeaderData(20000, 20000, 1, 0)}, SmallPicture()[1], {"IEND", {}}}),
       PngError::TooLarge},
      // Interlaced, it would be gathered whole: 64 MiB at 2 bits is more than is allowed.
      {"16,384 x 16,384 at 2 bits, interlaced",
       PngFile({{"IHDR", PngHeaderData(16384, 16384, 2, 0, 1)}, SmallPicture()[1], {"IEND", {}}}),
       PngError::TooLarge},
      // 16,384 x 16,384 grey is within the limits, but 60 bytes cannot inflate to 256 MiB.
      {"16,384 x 16,384 from a few bytes",
       PngFile({{"IHDR", PngHeaderData(16384, 16384, 8, 0)}, SmallPicture()[1], {"IEND", {}}}),
       PngError::BadImageData},
      {"a palette image without PLTE",
       PngFile({{"IHDR", paletteHeader}, SmallPicture()[1], {"IEND", {}}}), PngError::BadPalette},
      {"17 palette entries at 4 bits",
       PngFile({{"IHDR", paletteHeader},
                {"PLTE", std::vector<std::uint8_t>(17 * 3, 9)},
                SmallPicture()[1],
                {"IEND", {}}}),
       PngError::BadPalette},
      {"PLTE not a multiple of 3",
       PngFile({{"IHDR", paletteHeader},
                {"PLTE", std::vector<std::uint8_t>(7, 9)},
                SmallPicture()[1],
                {"IEND", {}}}),
       PngError::BadPalette},
      {"PLTE after IDAT",
       PngFile({{"IHDR", paletteHeader},
                SmallPicture()[1],
                {"PLTE", std::vector<std::uint8_t>(6, 9)},
                {"IEND", {}}}),
       PngError::BadChunk},
      {"IEND with data", PngFile({SmallPicture()[0], SmallPicture()[1], {"IEND", {1}}}),
       PngError::BadChunk},
      {"a bad Adler-32 sum", PngFile({SmallPicture()[0], {"IDAT", badAdler}, {"IEND", {}}}),
       PngError::BadImageData},
      {"filter type 5", PngFile({SmallPicture()[0], {"IDAT", Deflate(badFilter)}, {"IEND", {}}}),
       PngError::BadImageData},
      {"two rows of three",
       PngFile({SmallPicture()[0], {"IDAT", Deflate(UnfilteredRows(2, 20))}, {"IEND", {}}}),
       PngError::BadImageData},
      {"half of the image data", PngFile({SmallPicture()[0], {"IDAT", halfIdat}, {"IEND", {}}}),
       PngError::BadImageData},
      {"image data that is not zlib", PngFile({SmallPicture()[0], {"IDAT", rows}, {"IEND", {}}}),
       PngError::BadImageData},
  };
}

// DecodePng and DecodePngRows must refuse each case with the same error.
TEST(PngReader, RefusesEachDamageWithItsError) {
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.name);
    const auto image = DecodePng(c.png);
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error(), c.error) << DescribePngError(image.error());
    int rows = 0;
    const auto streamed =
        DecodePngRows(c.png, [&](std::uint32_t, std::span<const std::uint8_t>) { ++rows; });
    ASSERT_FALSE(streamed.has_value());
    EXPECT_EQ(streamed.error(), c.error);
  }
}

// The file is cut at every length from 0 up to one byte short of whole. A cut inside the signature
// means NotPng, while any later cut, even one inside the compressed data, must be Truncated rather
// than BadImageData.
TEST(PngReader, RefusesAFileCutShortAnywhere) {
  const std::vector<std::uint8_t> good = PngFile(SmallPicture());
  for (std::size_t size = 0; size < good.size(); ++size) {
    SCOPED_TRACE("cut to " + std::to_string(size) + " bytes");
    const auto image = DecodePng(std::span<const std::uint8_t>(good).first(size));
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error(), size < kPngSignature.size() ? PngError::NotPng : PngError::Truncated);
  }
}

TEST(PngReader, LetsGoWhatDoesNotHarmThePixels) {
  const std::vector<PngChunkSpec> picture = SmallPicture();
  // Four rows of 21 bytes make 84 bytes where the header needs 63; the extra row must be ignored.
  std::vector<std::uint8_t> surplus = UnfilteredRows(4, 20);  // one row more than the header says
  const std::vector<std::vector<std::uint8_t>> files = {
      PngFile({picture[0],
               {"abCd", {1, 2, 3}},
               picture[1],
               {"tEXt", {'a', 0}},
               picture[2]}),                                               // unknown ancillary
      PngFile({picture[0], {"tRNS", {1, 2, 3}}, picture[1], picture[2]}),  // tRNS on RGBA: ignored
      PngFile({picture[0], {"IDAT", Deflate(surplus)}, picture[2]}),
      [&] {
        std::vector<std::uint8_t> png = PngFile(picture);
        png.insert(png.end(), {1, 2, 3});  // bytes after IEND
        return png;
      }(),
  };
  // Each altered file must decode equal to this reference, compared whole through RgbaImage's
  // operator==.
  const auto reference = DecodePng(PngFile(picture));
  ASSERT_TRUE(reference.has_value());
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE("file " + std::to_string(i));
    const auto image = DecodePng(files[i]);
    ASSERT_TRUE(image.has_value()) << DescribePngError(image.error());
    EXPECT_EQ(*image, *reference);
  }
}

// A damaged ancillary chunk is dropped and the picture read without it, as libpng does;
// a damaged critical chunk refuses the file. The file is Pillow's: a palette picture with
// palette alphas (tRNS), a gamma (gAMA, which is never applied) and a text (tEXt).
TEST(PngReader, DropsAnAncillaryChunkWhoseCrcIsWrong) {
  const std::string python = PythonWithPillow();
  if (python.empty()) GTEST_SKIP() << "Pillow is not installed";
  TempDir dir;
  const std::string path = dir.File("pillow.png");
  const std::string script =
      "from PIL import Image, PngImagePlugin\n"
      "im = Image.new('P', (4, 2))\n"
      "im.putpalette([10, 20, 30, 40, 50, 60, 70, 80, 90])\n"
      "im.putdata([0, 1, 2, 1, 2, 1, 0, 0])\n"
      "info = PngImagePlugin.PngInfo()\n"
      "info.add_text('Comment', 'made by Pillow')\n"
      "info.add(b'gAMA', (45455).to_bytes(4, 'big'))\n"
      "im.save('" +
      path + "', transparency=bytes([255, 0, 128]), pnginfo=info)\n";
  // The script's stdout and stderr are both captured, so any Python error makes the output
  // non-empty and stops the test here.
  ASSERT_EQ(CommandOutput(python + " -c \"" + script + "\" 2>&1"), "");
  const std::vector<std::uint8_t> png = ReadFile(path);
  // Offset 0 is where the signature sits, so a non-zero offset shows that Pillow wrote each of
  // these chunks.
  for (const char* name : {"tRNS", "gAMA", "tEXt", "PLTE"}) ASSERT_NE(FindPngChunk(png, name), 0u);

  const auto intact = DecodePng(png);
  ASSERT_TRUE(intact.has_value()) << DescribePngError(intact.error());
  // The indices 0, 1, 2, 1, 2, 1, 0, 0 map to palette colours (10,20,30), (40,50,60) and
  // (70,80,90) with alphas 255, 0 and 128. For example, pixel 1 is 40, 50, 60, 0.
  const std::vector<std::uint8_t> expected = {10,  20, 30, 255, 40, 50,  60, 0,  70,  80, 90,
                                              128, 40, 50, 60,  0,  70,  80, 90, 128, 40, 50,
                                              60,  0,  10, 20,  30, 255, 10, 20, 30,  255};
  EXPECT_TRUE(std::equal(intact->Pixels().begin(), intact->Pixels().end(), expected.begin(),
                         expected.end()));
  RgbaImage opaque = *intact;  // without its tRNS
  // Byte 3 of every 4-byte pixel is alpha; setting each to 255 gives the decode expected once tRNS
  // is dropped.
  for (std::size_t i = 3; i < opaque.Pixels().size(); i += 4) opaque.Pixels()[i] = 255;

  struct Case {
    const char* chunk;
    std::size_t at;  // the byte flipped, from the chunk's start: in its data or its CRC
    const RgbaImage* expected;
  };
  // gAMA's data is 4 bytes long, so 8 + 4 lands on its CRC, while 8 lands on the first data byte
  // of tEXt and tRNS.
  const Case cases[] = {
      {"tEXt", 8, &*intact},
      {"gAMA", 8 + 4, &*intact},  // its CRC
      {"tRNS", 8, &opaque},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chunk) + " damaged");
    const auto image = DecodePng(WithFlippedByte(png, FindPngChunk(png, c.chunk) + c.at));
    ASSERT_TRUE(image.has_value()) << DescribePngError(image.error());
    EXPECT_EQ(*image, *c.expected);
  }
  // PLTE is critical, so the same damage that is forgiven on an ancillary chunk refuses the whole
  // file.
  const auto damagedPalette = DecodePng(WithFlippedByte(png, FindPngChunk(png, "PLTE") + 8));
  ASSERT_FALSE(damagedPalette.has_value());
  EXPECT_EQ(damagedPalette.error(), PngError::BadCrc);
}

// 16-bit samples are rounded to the nearest 8-bit value, v * 255 / 65535, on every path
// that has them: grey, grey with alpha, RGB and RGBA. The samples sit at the edges where
// rounding and cutting to the high byte part: 0x0080 rounds down, 0x0081 and 0x00FF up to
// 1, 0x7FFF to 127, 0x8000 to 128, 0xFF00 to 254.
TEST(PngReader, RoundsSixteenBitSamplesToTheNearestEightBitValue) {
  struct Case {
    const char* name;
    std::uint8_t colorType;
    std::vector<std::uint16_t> samples;  // one pixel
    std::array<std::uint8_t, 4> expected;
  };
  // Since 65535 / 255 = 257, each result is v / 257 rounded. For example, 0x00FF is 255 / 257 =
  // 0.99, which rounds to 1; 0x7FFF is 127.498, which rounds to 127; 0x8000 is 127.502, which
  // rounds to 128; and 0xFF00 is exactly 254. Types without alpha get alpha 255, and grey is
  // copied into R, G and B.
  const Case cases[] = {
      {"grey 0x00FF", 0, {0x00FF}, {1, 1, 1, 255}},
      {"grey 0x0080", 0, {0x0080}, {0, 0, 0, 255}},
      {"grey and alpha", 4, {0x0081, 0x00FF}, {1, 1, 1, 1}},
      {"RGB", 2, {0x7FFF, 0x8000, 0xFF00}, {127, 128, 254, 255}},
      {"RGBA", 6, {0x0080, 0x0081, 0xFFFF, 0x00FF}, {0, 1, 255, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The filter byte comes first; the samples then follow high byte first, as PNG stores 16-bit
    // values.
    std::vector<std::uint8_t> row = {0};  // filter type None
    for (std::uint16_t v : c.samples) {
      row.push_back(static_cast<std::uint8_t>(v >> 8));
      row.push_back(static_cast<std::uint8_t>(v));
    }
    // A 1 x 1 picture at 16 bits of the case's colour type, so the row holds exactly one pixel's
    // samples.
    const auto image = DecodePng(PngFile(
        {{"IHDR", PngHeaderData(1, 1, 16, c.colorType)}, {"IDAT", Deflate(row)}, {"IEND", {}}}));
    ASSERT_TRUE(image.has_value()) << DescribePngError(image.error());
    EXPECT_TRUE(std::equal(image->Pixels().begin(), image->Pixels().end(), c.expected.begin(),
                           c.expected.end()));
  }
}

// tRNS gives alphas for entries 0 and 1 only, so entry 2 stays at 255. Index 200 lies past the
// three entries and must decode as opaque black, 0, 0, 0, 255, rather than be refused.
TEST(PngReader, TakesThePaletteAlphasAndTheOpaqueBlackOfIndicesPastThePalette) {
  // 4 x 1 at 8 bits: indices 0, 1, 2 and 200 of a three-entry palette whose entry 1 is
  // half transparent.
  const std::vector<std::uint8_t> png = PngFile({{"IHDR", PngHeaderData(4, 1, 8, 3)},
                                                 {"PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90}},
                                                 {"tRNS", {255, 128}},
                                                 {"IDAT", Deflate({0, 0, 1, 2, 200})},
                                                 {"IEND", {}}});
  // The IDAT row is filter byte 0 followed by the four indices 0, 1, 2 and 200, one byte each at
  // depth 8.
  const auto image = DecodePng(png);
  ASSERT_TRUE(image.has_value()) << DescribePngError(image.error());
  const std::vector<std::uint8_t> expected = {10, 20, 30, 255, 40, 50, 60, 128,
                                              70, 80, 90, 255, 0,  0,  0,  255};
  EXPECT_TRUE(
      std::equal(image->Pixels().begin(), image->Pixels().end(), expected.begin(), expected.end()));
}

}  // namespace
}  // namespace orvalen::test
