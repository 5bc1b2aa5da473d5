// JPEG, GIF and TIFF through the Windows Imaging Component: the pixels agree with what a
// Linux decoder (libjpeg-turbo, through Pillow) makes of the same file within 2 per channel
// (4 where colour is subsampled),
// turned upright by every EXIF orientation; a GIF gives its first frame with its
// transparency; the budget refuses a picture before its pixels are decoded; the rows come
// the same in bands of any size; a file that is not a picture, or is missing, is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "format/picture_source.h"
#include "format/png_reader.h"
#include "win/codecs/wic_picture.h"

namespace orvalen::test {
namespace {

std::string DataFile(const std::string& name) { return ORVALEN_WIN_TEST_DATA "/" + name; }

struct Pixels {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// Every row of `source`, or why not.
Expected<Pixels, PictureError> ReadAll(PictureSource& source) {
  Pixels pixels{source.Facts().width, source.Facts().height, {}};
  std::uint32_t next = 0;
  const std::optional<PictureError> error =
      source.ReadRows([&](std::uint32_t y, std::span<const std::uint8_t> row) {
        EXPECT_EQ(y, next++);
        EXPECT_EQ(row.size(), std::size_t{pixels.width} * 4);
        pixels.rgba.insert(pixels.rgba.end(), row.begin(), row.end());
        return true;
      });
  if (error) return Unexpected(*error);
  EXPECT_EQ(next, pixels.height);
  return pixels;
}

// The whole file `name` of the test pictures.
std::vector<std::uint8_t> DataBytes(const std::string& name) {
  auto file = DefaultFileSystem().OpenRead(DataFile(name));
  std::vector<std::uint8_t> bytes(file ? file->Size() : 0);
  if (!file || file->Read(bytes.data(), bytes.size()) != bytes.size()) {
    ADD_FAILURE() << "cannot read " << name;
    return {};
  }
  return bytes;
}

// What the reader we did not write made of `name`, kept beside it as `name`.png.
Pixels Reference(const std::string& name) {
  const auto image = DecodePng(DataBytes(name + ".png"));
  if (!image) {
    ADD_FAILURE() << "no reference " << name << ".png";
    return {};
  }
  const auto pixels = image->Pixels();
  return {image->Width(), image->Height(), {pixels.begin(), pixels.end()}};
}

// How far `got` is from `want` at most, in any channel; the first pixel so far, for the
// message.
int LargestDifference(const Pixels& got, const Pixels& want, std::size_t& where) {
  int largest = 0;
  for (std::size_t i = 0; i < got.rgba.size() && i < want.rgba.size(); ++i) {
    const int difference = std::abs(int{got.rgba[i]} - int{want.rgba[i]});
    if (difference > largest) {
      largest = difference;
      where = i / 4;
    }
  }
  return largest;
}

struct Case {
  const char* file;
  PictureFormat format;
  // Two JPEG decoders may round differently: 2. Where colour is subsampled (4:2:0), Wine's
  // decoder fills it in otherwise than libjpeg-turbo's default smooth upsampling, by up to
  // 4 on these gradients (more at a sharp edge of colour): 4. A GIF's colours are exact.
  int tolerance;
  bool mayHaveAlpha;
};

TEST(WicPicture, DecodesAsLinuxDoesWithinTwoUprightAndInBandsOfAnySize) {
  const Case cases[] = {
      {"baseline-420.jpg", PictureFormat::Jpeg, 4, false},
      {"baseline-444.jpg", PictureFormat::Jpeg, 2, false},
      {"progressive.jpg", PictureFormat::Jpeg, 4, false},
      {"progressive-444.jpg", PictureFormat::Jpeg, 2, false},
      {"gray.jpg", PictureFormat::Jpeg, 2, false},
      {"orientation-2.jpg", PictureFormat::Jpeg, 2, false},
      {"orientation-3.jpg", PictureFormat::Jpeg, 2, false},
      {"orientation-4.jpg", PictureFormat::Jpeg, 2, false},
      {"orientation-5.jpg", PictureFormat::Jpeg, 2, false},
      {"orientation-6.jpg", PictureFormat::Jpeg, 2, false},
      {"orientation-7.jpg", PictureFormat::Jpeg, 2, false},
      {"orientation-8.jpg", PictureFormat::Jpeg, 2, false},
      {"animated.gif", PictureFormat::Gif, 0, true},
  };
  // The default budget reads each picture in one band; the small one in bands of three
  // rows (or columns, for a picture whose axes swap), the last one shorter.
  PictureBudget small;
  small.bytesHeld = 48 * 4 * 2 * 3;
  for (const Case& c : cases) {
    for (const PictureBudget& budget : {kPictureBudget, small}) {
      SCOPED_TRACE(std::string(c.file) + (budget.bytesHeld == small.bytesHeld ? " in bands" : ""));
      const Pixels want = Reference(c.file);
      auto source = OpenWicPicture(DefaultFileSystem(), DataFile(c.file), budget);
      ASSERT_TRUE(source) << static_cast<int>(source.error());
      const PictureFacts& facts = (*source)->Facts();
      EXPECT_EQ(facts.format, c.format);
      EXPECT_EQ(facts.mayHaveAlpha, c.mayHaveAlpha);
      ASSERT_EQ(facts.width, want.width);
      ASSERT_EQ(facts.height, want.height);
      const auto got = ReadAll(**source);
      ASSERT_TRUE(got) << static_cast<int>(got.error());
      ASSERT_EQ(got->rgba.size(), want.rgba.size());
      std::size_t where = 0;
      EXPECT_LE(LargestDifference(*got, want, where), c.tolerance)
          << "at x " << where % want.width << ", y " << where / want.width;
    }
  }
}

// The first frame's transparent colour is transparent, the rest opaque.
TEST(WicPicture, GivesAGifsFirstFrameWithItsTransparency) {
  auto source = OpenWicPicture(DefaultFileSystem(), DataFile("animated.gif"));
  ASSERT_TRUE(source);
  const auto pixels = ReadAll(**source);
  ASSERT_TRUE(pixels);
  const auto alphaAt = [&](std::uint32_t x, std::uint32_t y) {
    return pixels->rgba[(std::size_t{y} * pixels->width + x) * 4 + 3];
  };
  EXPECT_EQ(alphaAt(0, 0), 0);      // the ground, the transparent colour
  EXPECT_EQ(alphaAt(10, 10), 255);  // the first frame's red; the second frame is all blue
  EXPECT_EQ(pixels->rgba[(10 * std::size_t{pixels->width} + 10) * 4], 200);
}

// A copy of `name`'s bytes with its frame header claiming `width` x `height`.
std::vector<std::uint8_t> ClaimingSize(const std::string& name, std::uint16_t width,
                                       std::uint16_t height) {
  std::vector<std::uint8_t> bytes = DataBytes(name);
  for (std::size_t i = 2; i + 9 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {  // a frame header
      bytes[i + 5] = static_cast<std::uint8_t>(height >> 8);
      bytes[i + 6] = static_cast<std::uint8_t>(height);
      bytes[i + 7] = static_cast<std::uint8_t>(width >> 8);
      bytes[i + 8] = static_cast<std::uint8_t>(width);
      return bytes;
    }
  }
  ADD_FAILURE() << name << " has no frame header";
  return {};
}

// Written into the system's temporary folder, removed with the object.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
      : m_path(std::string(std::getenv("TEMP") ? std::getenv("TEMP") : ".") + "\\" + name) {
    auto file = DefaultFileSystem().CreateReplacing(m_path);
    if (!file || (*file)->Write(bytes.data(), bytes.size()) != bytes.size() || !(*file)->Commit())
      ADD_FAILURE() << "cannot write " << m_path;
  }
  ~TemporaryFile() { std::remove(m_path.c_str()); }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

TEST(WicPicture, RefusesWhatThePictureBudgetCannotHoldBeforeDecoding) {
  const TemporaryFile huge("orvalen-huge.jpg", ClaimingSize("baseline-420.jpg", 65535, 65535));
  const auto refused = OpenWicPicture(DefaultFileSystem(), huge.Path());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), PictureError::TooLarge);

  PictureBudget fewPixels;
  fewPixels.pixelsWorked = 48 * 32 - 1;
  PictureBudget fewBytes;
  fewBytes.bytesHeld = 48 * 4 * 2 - 1;  // not even one stored row beside the upright one
  PictureBudget enough;
  enough.pixelsWorked = 48 * 32;
  enough.bytesHeld = 48 * 4 * 2;
  for (const std::string name : {"baseline-420.jpg", "orientation-6.jpg"}) {
    SCOPED_TRACE(name);
    for (const PictureBudget& budget : {fewPixels, fewBytes}) {
      const auto tooLarge = OpenWicPicture(DefaultFileSystem(), DataFile(name), budget);
      ASSERT_FALSE(tooLarge);
      EXPECT_EQ(tooLarge.error(), PictureError::TooLarge);
    }
    auto fits = OpenWicPicture(DefaultFileSystem(), DataFile(name), enough);
    ASSERT_TRUE(fits);
    EXPECT_TRUE(ReadAll(**fits));
  }
}

TEST(WicPicture, RefusesWhatIsNoPictureAndStopsWhenAsked) {
  const TemporaryFile text("orvalen-text.jpg", {'h', 'e', 'l', 'l', 'o'});
  const struct {
    std::string path;
    PictureError error;
  } refusals[] = {
      {DataFile("missing.jpg"), PictureError::Open},
      {text.Path(), PictureError::NotPicture},
  };
  for (const auto& r : refusals) {
    const auto source = OpenWicPicture(DefaultFileSystem(), r.path);
    ASSERT_FALSE(source) << r.path;
    EXPECT_EQ(source.error(), r.error) << r.path;
  }

  auto source = OpenWicPicture(DefaultFileSystem(), DataFile("orientation-6.jpg"));
  ASSERT_TRUE(source);
  std::uint32_t rows = 0;
  EXPECT_EQ(
      (*source)->ReadRows([&](std::uint32_t, std::span<const std::uint8_t>) { return ++rows < 5; }),
      std::nullopt);
  EXPECT_EQ(rows, 5u) << "the visitor ends the read when it has seen enough";
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ((*source)->ReadRows([](std::uint32_t, std::span<const std::uint8_t>) { return true; },
                                stop.get_token()),
            PictureError::Stopped);
}

TEST(WicPicture, TellsItsFormatsByTheirFirstBytes) {
  const struct {
    std::vector<std::uint8_t> bytes;
    std::optional<PictureFormat> format;
  } cases[] = {
      {{0xFF, 0xD8, 0xFF, 0xE0}, PictureFormat::Jpeg},
      {{'G', 'I', 'F', '8', '9', 'a'}, PictureFormat::Gif},
      {{'G', 'I', 'F', '8', '7', 'a'}, PictureFormat::Gif},
      {{'I', 'I', 42, 0}, PictureFormat::Tiff},
      {{'M', 'M', 0, 42}, PictureFormat::Tiff},
      {{0xFF, 0xD8}, std::nullopt},
      {{'G', 'I', 'F', '8', '8', 'a'}, std::nullopt},
      {{'B', 'M', 0, 0}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(WicFormatOf(c.bytes), c.format) << c.bytes.size();
}

}  // namespace
}  // namespace orvalen::test
