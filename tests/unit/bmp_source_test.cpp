// The bitmap picture source: the reader's picture for every file, read in bands within its
// budget, stoppable, and refusing what it cannot read without reading it.
#include <gtest/gtest.h>

#include <filesystem>
#include <stop_token>

#include "tests/support/bmp_fixture.h"
#include "tests/support/bmp_variant_fixture.h"
#include "tests/unit/bitmap_source_check.h"

namespace orvalen::test {
namespace {

// Every file of the BMP suite: the source's facts, rows and refusals are the reader's.
TEST(BmpSource, GivesTheReadersPictureForEveryBmpSuiteFile) {
  const std::filesystem::path suite = BmpSuiteDir();
  if (suite.empty()) {
    GTEST_SKIP() << "the BMP suite (../shared/corpus/bmpsuite) is not beside this checkout";
  }
  int read = 0;
  for (const char* set : {"good", "questionable", "bad"}) {
    for (const std::string& name : FolderEntries(suite / set)) {
      if (std::filesystem::path(name).extension() != ".bmp") continue;
      SCOPED_TRACE(std::string(set) + "/" + name);
      const std::vector<std::uint8_t> bytes = ReadFile((suite / set / name).string());
      ExpectSourceGivesReadersPicture(bytes);
      if (!ThroughReader(bytes).error) ++read;
    }
  }
  EXPECT_GE(read, 63) << "the suite's good and most of its questionable files are read";
}

// A 40-byte header over 32-bit BI_RGB pixels given as 0xAARRGGBB, top row first.
std::vector<std::uint8_t> Bitmap32(std::int32_t width, std::int32_t height,
                                   const std::vector<std::uint32_t>& pixels,
                                   std::uint32_t headerSize = 40) {
  HeaderFields fields;
  fields.size = headerSize;
  fields.width = width;
  fields.height = height;
  fields.bitCount = 32;
  return MakeFile(fields, {}, MakeRows(width, height, 32, pixels));
}

// `count` pixels of a gradient, their fourth bytes 0.
std::vector<std::uint32_t> Gradient(std::size_t count) {
  std::vector<std::uint32_t> pixels(count);
  for (std::size_t i = 0; i < count; ++i)
    pixels[i] = static_cast<std::uint32_t>(i * 0x010203u) & 0xFFFFFFu;
  return pixels;
}

// A 5 x 40 picture whose fourth bytes are 0 but in its bottom-right pixel, which the
// file stores first (bottom-up) or last (top-down).
std::vector<std::uint32_t> AlphaInBottomRightOnly() {
  std::vector<std::uint32_t> pixels = Gradient(5 * 40);
  pixels.back() |= 0x80000000u;
  return pixels;
}

// Bitmaps where the two ways of reading could part: the alpha rule, indices past the
// palette, 16-bit pixels, run-length data cut short; and every header version with every
// encoding of the variant fixture.
TEST(BmpSource, GivesTheReadersPictureForEveryVariantAndEdgeCase) {
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"32 bits, every fourth byte 0", Bitmap32(5, 40, Gradient(200))},
      {"32 bits, alpha in the last pixel only", Bitmap32(5, 40, AlphaInBottomRightOnly())},
      {"32 bits top-down, alpha in the last pixel only",
       Bitmap32(5, -40, AlphaInBottomRightOnly())},
      {"32 bits under a V5 header, every fourth byte 0", Bitmap32(5, 40, Gradient(200), 124)},
      {"32 bits under a V5 header, alpha in the last pixel only",
       Bitmap32(5, 40, AlphaInBottomRightOnly(), 124)},
      {"16 bits, five-bit channels",
       MakeBitmap(3, 2, 16, {0x7FFF, 0x001F, 0x03E0, 0x7C00, 0x8000, 0})},
      {"8 bits, indices past a table of two",
       MakeBitmap(4, 2, 8, {0, 1, 2, 255, 1, 0, 7, 1}, {0x112233, 0x445566})},
  };
  for (const std::uint32_t headerSize : {40u, 108u}) {
    HeaderFields fields;
    fields.size = headerSize;
    fields.width = 4;
    fields.height = 2;
    fields.clrUsed = 2;
    cases.push_back({"index past the table, header of " + std::to_string(headerSize),
                     MakeFile(fields, MakeTable({0x112233, 0x445566}),
                              MakeRows(4, 2, 8, {0, 1, 2, 255, 1, 0, 7, 1}))});
  }
  const Variant rle8{40, Encoding::Rle8, false, true};
  std::vector<std::uint8_t> cutShort = MakeVariant(VariantPicture(rle8.encoding), rle8);
  cutShort.resize(cutShort.size() - 8);
  cases.push_back({"run-length data cut short", cutShort});
  for (const Variant& variant : AllVariants()) {
    cases.push_back({variant.Name(), MakeVariant(VariantPicture(variant.encoding), variant)});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSourceGivesReadersPicture(c.bytes);
  }
}

// The alpha of each pixel of a 5-pixel-wide picture, top row first.
std::vector<std::uint8_t> Alphas(const PictureOutcome& outcome) {
  std::vector<std::uint8_t> alphas;
  for (std::size_t i = 3; i < outcome.rgba.size(); i += 4) alphas.push_back(outcome.rgba[i]);
  return alphas;
}

// A 32-bit picture's fourth bytes are its alpha unless every one is 0: a single one that is
// not, in the band read last, keeps them all, and none makes the picture opaque.
TEST(BmpSource, KeepsA32BitPicturesFourthBytesAsAlphaUnlessEveryOneIsZero) {
  for (const std::int32_t height : {40, -40}) {
    SCOPED_TRACE(height < 0 ? "top-down" : "bottom-up");
    const PictureOutcome kept =
        ThroughSource(Bitmap32(5, height, AlphaInBottomRightOnly()), kFewRowsBudget);
    ASSERT_FALSE(kept.error);
    EXPECT_TRUE(kept.facts.mayHaveAlpha);
    std::vector<std::uint8_t> expected(200, 0);
    expected.back() = 0x80;
    EXPECT_EQ(Alphas(kept), expected);

    const PictureOutcome opaque = ThroughSource(Bitmap32(5, height, Gradient(200)), kFewRowsBudget);
    ASSERT_FALSE(opaque.error);
    EXPECT_TRUE(opaque.facts.mayHaveAlpha);
    EXPECT_EQ(Alphas(opaque), std::vector<std::uint8_t>(200, 255));
  }
}

struct Opened {
  MemoryFileSystem files;
  std::unique_ptr<PictureSource> source;
};

void Open(Opened& opened, std::span<const std::uint8_t> bytes, const PictureBudget& budget) {
  opened.files.AddFile("picture.bmp", bytes);
  Expected<std::unique_ptr<PictureSource>, PictureError> source =
      OpenBitmapPicture(opened.files.OpenRead("picture.bmp"), budget);
  ASSERT_TRUE(source);
  opened.source = std::move(*source);
}

// A bitmap read in bands and one decoded whole.
struct Kind {
  const char* name;
  std::vector<std::uint8_t> bytes;
};
std::vector<Kind> BandedAndWhole() {
  const Variant rle8{40, Encoding::Rle8, false, false};
  const Variant v5{124, Encoding::Bitfields565, false, false};
  return {{"bit fields under a V5 header", MakeVariant(VariantPicture(v5.encoding), v5)},
          {"run-length data", MakeVariant(VariantPicture(rle8.encoding), rle8)}};
}

// A stop asked for before or during a read ends it with Stopped, the rows after it not
// given; a visitor that has seen enough ends it as a success.
TEST(BmpSource, StopsWhenAskedAndEndsWhenTheVisitorHasSeenEnough) {
  for (const Kind& kind : BandedAndWhole()) {
    SCOPED_TRACE(kind.name);
    Opened opened;
    ASSERT_NO_FATAL_FAILURE(Open(opened, kind.bytes, kFewRowsBudget));
    const std::uint32_t height = opened.source->Facts().height;
    ASSERT_GT(height, 3u);

    std::stop_source before;
    before.request_stop();
    int given = 0;
    const auto count = [&](std::uint32_t, std::span<const std::uint8_t>) { return ++given, true; };
    EXPECT_EQ(opened.source->ReadRows(count, before.get_token()), PictureError::Stopped);
    EXPECT_EQ(given, 0);

    std::stop_source during;
    std::uint32_t last = 0;
    EXPECT_EQ(opened.source->ReadRows(
                  [&](std::uint32_t y, std::span<const std::uint8_t>) {
                    last = y;
                    if (y == 1) during.request_stop();
                    return true;
                  },
                  during.get_token()),
              PictureError::Stopped);
    EXPECT_LT(last, height - 1) << "rows were given after the stop was asked for";

    std::uint32_t seen = 0;
    EXPECT_EQ(opened.source->ReadRows(
                  [&](std::uint32_t, std::span<const std::uint8_t>) { return ++seen < 2; }),
              std::nullopt);
    EXPECT_EQ(seen, 2u);
  }
}

// Past the budget a picture is refused before its rows are read: more pixels than it may
// work, a row larger than it may hold, run-length data larger than it may hold whole.
TEST(BmpSource, RefusesAPicturePastItsBudgetBeforeReadingIt) {
  const Variant rle8{40, Encoding::Rle8, false, false};
  const Variant v4{108, Encoding::Bitfields32, false, false};
  const std::vector<std::uint8_t> plain = MakeVariant(VariantPicture(v4.encoding), v4);
  const std::vector<std::uint8_t> runLength = MakeVariant(VariantPicture(rle8.encoding), rle8);
  struct Case {
    const char* name;
    const std::vector<std::uint8_t>& bytes;
    PictureBudget budget;
  };
  const Case cases[] = {
      {"more pixels than 13 x 7", plain, {kPictureBudget.bytesHeld, 1 << 10, 13 * 7 - 1}},
      {"run-length data, more pixels than 13 x 7",
       runLength,
       {kPictureBudget.bytesHeld, 1 << 10, 13 * 7 - 1}},
      {"a row larger than the bytes held", plain, {100, 1 << 10, 1 << 20}},
      {"run-length data larger than the bytes held", runLength, {400, 1 << 10, 1 << 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Opened opened;
    ASSERT_NO_FATAL_FAILURE(Open(opened, c.bytes, c.budget));
    int given = 0;
    EXPECT_EQ(opened.source->ReadRows(
                  [&](std::uint32_t, std::span<const std::uint8_t>) { return ++given, true; }),
              PictureError::TooLarge);
    EXPECT_EQ(given, 0);
  }
}

// A file whose reads fail once they would pass `failFrom`, as a file on a failing disk does.
class FailingFile final : public ReadableFile {
 public:
  FailingFile(std::unique_ptr<ReadableFile> file, std::uint64_t failFrom)
      : m_file(std::move(file)), m_failFrom(failFrom) {}
  std::optional<std::size_t> Read(void* buffer, std::size_t count) override {
    if (m_position + count > m_failFrom) return std::nullopt;
    const std::optional<std::size_t> got = m_file->Read(buffer, count);
    if (got) m_position += *got;
    return got;
  }
  bool Seek(std::uint64_t offset) override {
    m_position = std::min(offset, m_file->Size());
    return m_file->Seek(offset);
  }
  std::uint64_t Size() const override { return m_file->Size(); }

 private:
  std::unique_ptr<ReadableFile> m_file;
  std::uint64_t m_failFrom;
  std::uint64_t m_position = 0;
};

// A read that fails among the rows ends with a read error, after the rows before it,
// whether rows are read in bands or decoded whole.
TEST(BmpSource, AReadThatFailsAmongTheRowsIsAReadError) {
  for (const Kind& kind : BandedAndWhole()) {
    SCOPED_TRACE(kind.name);
    MemoryFileSystem files;
    files.AddFile("picture.bmp", kind.bytes);
    Expected<std::unique_ptr<PictureSource>, PictureError> source = OpenBitmapPicture(
        std::make_unique<FailingFile>(files.OpenRead("picture.bmp"), kind.bytes.size() - 4),
        kFewRowsBudget);
    ASSERT_TRUE(source);
    std::uint32_t given = 0;
    EXPECT_EQ((*source)->ReadRows(
                  [&](std::uint32_t, std::span<const std::uint8_t>) { return ++given, true; }),
              PictureError::Read);
    EXPECT_LT(given, (*source)->Facts().height);
  }
}

}  // namespace
}  // namespace orvalen::test
