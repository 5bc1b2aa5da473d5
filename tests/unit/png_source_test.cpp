// A PNG file as a picture source: its facts from the chunks before the image data, its rows
// read from the file chunk by chunk within the budget, and stoppable.
#include "format/png_source.h"

#include <gtest/gtest.h>

#include <functional>
#include <stop_token>

#include "base/span_file.h"
#include "format/png_reader.h"
#include "format/png_writer.h"
#include "tests/support/png_test_files.h"

namespace orvalen::test {
namespace {

// A file over bytes in memory that counts the reads made of it, and calls `onRead` at each.
class CountingFile final : public ReadableFile {
 public:
  explicit CountingFile(std::span<const std::uint8_t> bytes) : m_file(bytes) {}
  std::optional<std::size_t> Read(void* buffer, std::size_t count) override {
    ++reads;
    if (onRead) onRead();
    return m_file.Read(buffer, count);
  }
  bool Seek(std::uint64_t offset) override { return m_file.Seek(offset); }
  std::uint64_t Size() const override { return m_file.Size(); }
  int reads = 0;
  std::function<void()> onRead;

 private:
  SpanFile m_file;
};

Expected<std::unique_ptr<PictureSource>, PictureError> Open(
    std::span<const std::uint8_t> png, const PictureBudget& budget = kPictureBudget) {
  return OpenPngPicture(std::make_unique<SpanFile>(png), budget);
}

// An 8-bit grey picture of `width` x `height`, every pixel black.
std::vector<std::uint8_t> GreyPicture(std::uint32_t width, std::uint32_t height,
                                      std::uint8_t interlace = 0) {
  PngHeader h;
  h.width = width;
  h.height = height;
  h.bitDepth = 8;
  h.interlaced = interlace == 1;
  return PngFile({{"IHDR", PngHeaderData(width, height, 8, 0, interlace)},
                  {"IDAT", Deflate(std::vector<std::uint8_t>(h.InflatedBytes(), 0))},
                  {"IEND", {}}});
}

TEST(PngSource, FactsComeFromTheChunksBeforeTheImageData) {
  const std::vector<std::uint8_t> palette = {1, 2, 3, 4, 5, 6};
  struct Case {
    const char* name;
    std::vector<PngChunkSpec> before;  // IHDR and what comes before IDAT
    PictureFacts facts;
  };
  const Case cases[] = {
      {"grey at 1 bit",
       {{"IHDR", PngHeaderData(9, 4, 1, 0)}},
       {PictureFormat::Png, 9, 4, 1, false}},
      {"grey at 16 bits with a key",
       {{"IHDR", PngHeaderData(9, 4, 16, 0)}, {"tRNS", {0, 1}}},
       {PictureFormat::Png, 9, 4, 16, true}},
      {"RGB at 8 bits",
       {{"IHDR", PngHeaderData(9, 4, 8, 2)}},
       {PictureFormat::Png, 9, 4, 24, false}},
      {"RGB with a malformed key (dropped)",
       {{"IHDR", PngHeaderData(9, 4, 8, 2)}, {"tRNS", {0, 1}}},
       {PictureFormat::Png, 9, 4, 24, false}},
      {"palette at 4 bits",
       {{"IHDR", PngHeaderData(9, 4, 4, 3)}, {"PLTE", palette}},
       {PictureFormat::Png, 9, 4, 4, false}},
      {"palette with alphas",
       {{"IHDR", PngHeaderData(9, 4, 4, 3)}, {"PLTE", palette}, {"tRNS", {255, 7}}},
       {PictureFormat::Png, 9, 4, 4, true}},
      {"grey and alpha at 16 bits",
       {{"IHDR", PngHeaderData(9, 4, 16, 4)}},
       {PictureFormat::Png, 9, 4, 32, true}},
      {"RGBA at 16 bits",
       {{"IHDR", PngHeaderData(9, 4, 16, 6)}},
       {PictureFormat::Png, 9, 4, 64, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whatever follows the first IDAT chunk is not read: here, data that does not inflate
    // and then no chunk at all.
    std::vector<PngChunkSpec> chunks = c.before;
    chunks.push_back({"IDAT", std::vector<std::uint8_t>(40, 0)});
    std::vector<std::uint8_t> png = PngFile(chunks);
    png.insert(png.end(), 20, 0);
    const auto source = Open(png);
    ASSERT_TRUE(source) << static_cast<int>(source.error());
    EXPECT_EQ((*source)->Facts(), c.facts);
    EXPECT_EQ(
        (*source)->ReadRows([](std::uint32_t, std::span<const std::uint8_t>) { return true; }),
        PictureError::Read);
  }
}

TEST(PngSource, EachErrorIsTheOneItsUserIsToldOf) {
  const std::vector<std::uint8_t> good = GreyPicture(4, 3);
  std::vector<std::uint8_t> badHeaderCrc = good;
  badHeaderCrc[8 + 8] ^= 1;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> png;
    PictureError atOpen;  // or, when the headers are sound, at the read
    bool opens;
  };
  const Case cases[] = {
      {"not a PNG", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, PictureError::NotPicture, false},
      {"a damaged header", badHeaderCrc, PictureError::Read, false},
      {"colour type 5", PngFile({{"IHDR", PngHeaderData(4, 3, 8, 5)}}), PictureError::NotPicture,
       false},
      {"a palette picture without PLTE",
       PngFile({{"IHDR", PngHeaderData(4, 3, 8, 3)}, {"IDAT", {}}, {"IEND", {}}}),
       PictureError::NotPicture, false},
      {"an unknown critical chunk",
       PngFile({{"IHDR", PngHeaderData(4, 3, 8, 0)}, {"ABCD", {}}, {"IDAT", {}}, {"IEND", {}}}),
       PictureError::NotPicture, false},
      {"a side of 100,000", PngFile({{"IHDR", PngHeaderData(100000, 1, 8, 0)}}),
       PictureError::TooLarge, false},
      {"no IDAT", PngFile({{"IHDR", PngHeaderData(4, 3, 8, 0)}, {"IEND", {}}}), PictureError::Read,
       false},
      {"image data that does not inflate",
       PngFile({{"IHDR", PngHeaderData(4, 3, 8, 0)}, {"IDAT", {1, 2, 3}}, {"IEND", {}}}),
       PictureError::Read, true},
      {"no IEND", std::vector<std::uint8_t>(good.begin(), good.end() - 12), PictureError::Read,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto source = Open(c.png);
    ASSERT_EQ(source.has_value(), c.opens);
    if (!c.opens) {
      EXPECT_EQ(source.error(), c.atOpen);
      continue;
    }
    EXPECT_EQ(
        (*source)->ReadRows([](std::uint32_t, std::span<const std::uint8_t>) { return true; }),
        c.atOpen);
  }
}

// The budget refuses, before decoding a row, a picture of more pixels than it works and an
// interlaced one whose rows gathered at the file's depth take more than it holds; a file of
// more chunks than it walks is refused when the walk gets there (here, past the rows).
// One within each limit reads.
TEST(PngSource, TheBudgetRefusesWhatWouldPassIt) {
  const std::vector<std::uint8_t> plain = GreyPicture(40, 30);          // 1,200 pixels
  const std::vector<std::uint8_t> interlaced = GreyPicture(40, 30, 1);  // 1,200 bytes gathered
  std::vector<PngChunkSpec> chunks = {{"IHDR", PngHeaderData(40, 30, 8, 0)},
                                      {"IDAT", Deflate(std::vector<std::uint8_t>(30 * 41, 0))}};
  for (int i = 0; i < 50; ++i) chunks.push_back({"tEXt", {'a', 0}});
  chunks.push_back({"IEND", {}});
  const std::vector<std::uint8_t> chatty = PngFile(chunks);  // 53 chunks

  struct Case {
    const char* name;
    const std::vector<std::uint8_t>* png;
    PictureBudget budget;
    bool reads;
    int rowsBeforeRefusal;
  };
  const Case cases[] = {
      {"1,200 pixels in 1,200", &plain, {kPictureBudget.bytesHeld, 1 << 20, 1200}, true, 0},
      {"1,200 pixels in 1,199", &plain, {kPictureBudget.bytesHeld, 1 << 20, 1199}, false, 0},
      {"1,200 bytes gathered in 1,200", &interlaced, {1200, 1 << 20, 1 << 20}, true, 0},
      {"1,200 bytes gathered in 1,199", &interlaced, {1199, 1 << 20, 1 << 20}, false, 0},
      {"53 chunks in 53", &chatty, {kPictureBudget.bytesHeld, 53, 1 << 20}, true, 0},
      {"53 chunks in 52", &chatty, {kPictureBudget.bytesHeld, 52, 1 << 20}, false, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto source = Open(*c.png, c.budget);
    ASSERT_TRUE(source);
    int rows = 0;
    const auto error = (*source)->ReadRows([&](std::uint32_t, std::span<const std::uint8_t>) {
      ++rows;
      return true;
    });
    if (c.reads) {
      EXPECT_EQ(error, std::nullopt);
      EXPECT_EQ(rows, 30);
    } else {
      EXPECT_EQ(error, PictureError::TooLarge);
      EXPECT_EQ(rows, c.rowsBeforeRefusal);
    }
  }
  EXPECT_EQ(Open(chatty, {kPictureBudget.bytesHeld, 1, 1 << 20}).error(), PictureError::TooLarge)
      << "the facts' own walk is within the budget too";
}

// Each read starts from the file's start and gives the same rows; a visitor that has seen
// enough ends the read as a success.
TEST(PngSource, ReadsAgainFromTheStartAndStopsWhenTheVisitorHasEnough) {
  RgbaImage picture(5, 4);
  for (std::size_t i = 0; i < picture.Pixels().size(); ++i)
    picture.Pixels()[i] = static_cast<std::uint8_t>(i * 3);
  const std::vector<std::uint8_t> png = EncodePng(picture);
  const auto source = Open(png);
  ASSERT_TRUE(source);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::uint8_t> rows;
    EXPECT_EQ((*source)->ReadRows([&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
      EXPECT_EQ(y, rows.size() / 20);
      rows.insert(rows.end(), rgba.begin(), rgba.end());
      return true;
    }),
              std::nullopt);
    EXPECT_TRUE(
        std::equal(rows.begin(), rows.end(), picture.Pixels().begin(), picture.Pixels().end()));
  }
  std::uint32_t seen = 0;
  EXPECT_EQ(
      (*source)->ReadRows([&](std::uint32_t, std::span<const std::uint8_t>) { return ++seen < 2; }),
      std::nullopt);
  EXPECT_EQ(seen, 2u);
}

// A stop requested while the rows are read ends the read with Stopped: between rows of a
// plain picture, and while an interlaced one is gathered, before any row is handed over
// (here the file asks for the stop as the read fetches the file's bytes).
TEST(PngSource, AStopRequestedMidReadEndsWithStopped) {
  const std::vector<std::uint8_t> plain = GreyPicture(64, 64);
  const auto source = Open(plain);
  ASSERT_TRUE(source);
  std::stop_source stop;
  int rows = 0;
  EXPECT_EQ((*source)->ReadRows(
                [&](std::uint32_t, std::span<const std::uint8_t>) {
                  if (++rows == 3) stop.request_stop();
                  return true;
                },
                stop.get_token()),
            PictureError::Stopped);
  EXPECT_EQ(rows, 3);

  const std::vector<std::uint8_t> interlaced = GreyPicture(64, 64, 1);
  std::stop_source stopGathering;
  auto file = std::make_unique<CountingFile>(interlaced);
  CountingFile& counted = *file;
  const auto gathered = OpenPngPicture(std::move(file), kPictureBudget);
  ASSERT_TRUE(gathered);
  counted.onRead = [&] { stopGathering.request_stop(); };
  rows = 0;
  EXPECT_EQ((*gathered)->ReadRows(
                [&](std::uint32_t, std::span<const std::uint8_t>) {
                  ++rows;
                  return true;
                },
                stopGathering.get_token()),
            PictureError::Stopped);
  EXPECT_EQ(rows, 0);
}

// The file is read through a buffer: a thousand small chunks take a few reads, not one or
// more each.
TEST(PngSource, ReadsThroughABufferNotAReadPerChunk) {
  std::vector<PngChunkSpec> chunks = {{"IHDR", PngHeaderData(4, 3, 8, 0)}};
  for (int i = 0; i < 1000; ++i) chunks.push_back({"tEXt", {'a', 0, 'b'}});
  chunks.push_back({"IDAT", Deflate(UnfilteredRows(3, 4))});
  for (int i = 0; i < 1000; ++i) chunks.push_back({"IDAT", {}});
  chunks.push_back({"IEND", {}});
  const std::vector<std::uint8_t> png = PngFile(chunks);
  ASSERT_GT(png.size(), 26000u);
  auto file = std::make_unique<CountingFile>(png);
  CountingFile& counted = *file;
  const auto source = OpenPngPicture(std::move(file), kPictureBudget);
  ASSERT_TRUE(source);
  EXPECT_EQ((*source)->ReadRows([](std::uint32_t, std::span<const std::uint8_t>) { return true; }),
            std::nullopt);
  EXPECT_LE(counted.reads, 10) << "reads for a file of " << png.size() << " bytes, read twice";
}

}  // namespace
}  // namespace orvalen::test
