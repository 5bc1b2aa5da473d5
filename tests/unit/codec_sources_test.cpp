// The platform's picture readers on Linux: JPEG through libjpeg-turbo (every colour space
// as RGB, the Exif orientation applied, 12-bit and oversized files refused) and GIF through
// giflib (the first frame on its screen, with its transparency); hostile files refused by
// the reason they give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "codecs/gif_source.h"
#include "codecs/jpeg_source.h"
#include "format/exif_orientation.h"
#include "tests/support/codec_test_files.h"
#include "tests/support/memory_file_system.h"

namespace orvalen::test {
namespace {

using Opener = Expected<PictureSources, PictureError> (*)(std::unique_ptr<ReadableFile>,
                                                          const PictureBudget&);

// The sources read `bytes` as long as they live: they must outlive them.
Expected<PictureSources, PictureError> Open(Opener, std::vector<std::uint8_t>&&,
                                            const PictureBudget& = {}) = delete;
// The rvalue overload is deleted, so a temporary vector cannot be passed: the source would read
// freed bytes.
Expected<PictureSources, PictureError> Open(Opener open, const std::vector<std::uint8_t>& bytes,
                                            const PictureBudget& budget = kPictureBudget) {
  static MemoryFileSystem files;  // the bytes stay with the caller, for as long as the source
  // Every call adds the bytes under the same name "f".
  files.AddFile("f", bytes);
  // The default budget is kPictureBudget; a test can pass a smaller one to force a refusal.
  return open(files.OpenRead("f"), budget);
}

Expected<RgbaImage, PictureError> Pixels(PictureSource& source) {
  // The image takes the size the source reports, which may differ from the stored size (turned
  // JPEGs, grown GIF screens).
  RgbaImage image(source.Facts().width, source.Facts().height);
  // Each row must be exactly RowBytes long and is copied into row y; returning true asks the
  // source to keep going.
  const auto error = source.ReadRows([&](std::uint32_t y, std::span<const std::uint8_t> rgba) {
    EXPECT_EQ(rgba.size(), image.RowBytes());
    std::copy(rgba.begin(), rgba.end(), image.Row(y).begin());
    return true;
  });
  // A read error replaces the partly filled image.
  if (error) return Unexpected(*error);
  return image;
}

// The largest difference of any channel between two pictures of one size.
int MaxDifference(const RgbaImage& a, const RgbaImage& b) {
  int most = 0;
  // Compares value by value over a's length, so both pictures must be the same size; 200 against
  // 194 gives 6.
  for (std::size_t i = 0; i < a.Pixels().size(); ++i)
    most = std::max(most, std::abs(a.Pixels()[i] - b.Pixels()[i]));
  return most;
}

RgbaImage Smooth(std::uint32_t w, std::uint32_t h, bool gray = false) {
  RgbaImage picture(w, h);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = picture.Row(y).data() + x * 4;
      // Red runs 60 + 3x and green 200 − 3y, which stays inside 0–255 for the 40 × 24 and 64 × 64
      // sizes used here; for 40 × 24 red spans 60–177 and green 200–131.
      p[0] = static_cast<std::uint8_t>(60 + x * 3);
      // For grey, green and blue copy red, so the picture has no colour for the grey JPEG to lose.
      p[1] = gray ? p[0] : static_cast<std::uint8_t>(200 - y * 3);
      p[2] = gray ? p[0] : 120;
      p[3] = 255;
    }
  }
  return picture;
}

// Each colour space must come back as RGB within 6 of the original, and report its own bit count.
TEST(JpegSource, ReadsEveryColourSpaceAsRgb) {
  struct Case {
    const char* name;
    JpegKind kind;
    std::uint16_t bits;
  };
  const Case cases[] = {{"RGB", JpegKind::Rgb, 24},
                        {"grey", JpegKind::Gray, 8},
                        {"CMYK", JpegKind::Cmyk, 32},
                        {"Adobe's inverted CMYK", JpegKind::AdobeCmyk, 32},
                        {"progressive", JpegKind::Progressive, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RgbaImage picture = Smooth(40, 24, c.kind == JpegKind::Gray);
    const auto jpeg = MakeJpeg(picture, c.kind);
    auto pictures = Open(OpenJpegPicture, jpeg);
    ASSERT_TRUE(pictures.has_value());
    ASSERT_EQ(pictures->size(), 1u);
    // Bits are per pixel as stored: 8 for grey, 24 for RGB and progressive, 32 for both CMYK
    // kinds; the last field is false for every JPEG.
    EXPECT_EQ((*pictures)[0]->Facts(), (PictureFacts{PictureFormat::Jpeg, 40, 24, c.bits, false}));
    const auto pixels = Pixels(*(*pictures)[0]);
    ASSERT_TRUE(pixels.has_value());
    EXPECT_LE(MaxDifference(*pixels, picture), 6);
  }
}

// Four quadrants of four colours far apart, each large enough to survive compression.
const std::uint8_t kQuadrant[4][3] = {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}, {250, 250, 0}};
enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

RgbaImage Quadrants(std::uint32_t w, std::uint32_t h) {
  RgbaImage picture(w, h);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // 0 is top-left, 1 top-right, 2 bottom-left and 3 bottom-right; a 48 × 32 picture splits at
      // x = 24 and y = 16.
      const int q = (y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1);
      std::uint8_t* p = picture.Row(y).data() + x * 4;
      std::copy_n(kQuadrant[q], 3, p);
      p[3] = 255;
    }
  }
  return picture;
}

// Which stored quadrant shows in a corner of the picture as shown.
int QuadrantAt(const RgbaImage& shown, Corner corner) {
  // Samples two pixels in from each edge, away from where the quadrants meet.
  const std::uint32_t x = corner == TopLeft || corner == BottomLeft ? 2 : shown.Width() - 3;
  const std::uint32_t y = corner == TopLeft || corner == TopRight ? 2 : shown.Height() - 3;
  const std::uint8_t* p = shown.Row(y).data() + x * 4;
  for (int q = 0; q < 4; ++q) {
    // A channel within 40 of a quadrant's value counts as that quadrant; kQuadrant's colours are
    // far enough apart that at most one can match.
    if (std::abs(p[0] - kQuadrant[q][0]) < 40 && std::abs(p[1] - kQuadrant[q][1]) < 40 &&
        std::abs(p[2] - kQuadrant[q][2]) < 40)
      return q;
  }
  // −1 when no quadrant matches, which fails any expectation of 0 or 1.
  return -1;
}

TEST(JpegSource, ShowsThePictureAsItsExifOrientationSays) {
  // Where the stored top-left and top-right quadrants show.
  struct Case {
    std::uint16_t orientation;
    Corner storedTopLeft, storedTopRight;
  };
  // For orientation 6, the stored top-left shows top-right and the stored top-right shows
  // bottom-right: a turn of 90 degrees clockwise.
  const Case cases[] = {
      {1, TopLeft, TopRight},       {2, TopRight, TopLeft},   {3, BottomRight, BottomLeft},
      {4, BottomLeft, BottomRight}, {5, TopLeft, BottomLeft}, {6, TopRight, BottomRight},
      {7, BottomRight, TopRight},   {8, BottomLeft, TopLeft},
  };
  const RgbaImage stored = Quadrants(48, 32);
  // The Exif block is written both little-endian (II) and big-endian (MM).
  for (const bool bigEndian : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "orientation " << c.orientation << (bigEndian ? " MM" : " II"));
      const auto jpeg =
          MakeJpeg(stored, JpegKind::Rgb, ExifWithOrientation(c.orientation, bigEndian));
      auto pictures = Open(OpenJpegPicture, jpeg);
      ASSERT_TRUE(pictures.has_value());
      const PictureFacts& facts = (*pictures)[0]->Facts();
      // Orientations 5 to 8 swap the sides, so the 48 × 32 stored picture shows as 32 × 48.
      EXPECT_EQ(facts.width, c.orientation >= 5 ? 32u : 48u);
      EXPECT_EQ(facts.height, c.orientation >= 5 ? 48u : 32u);
      const auto shown = Pixels(*(*pictures)[0]);
      ASSERT_TRUE(shown.has_value());
      EXPECT_EQ(QuadrantAt(*shown, c.storedTopLeft), 0);
      EXPECT_EQ(QuadrantAt(*shown, c.storedTopRight), 1);
    }
  }
}

TEST(ExifOrientation, DamagedOrForeignDataReadsAsStored) {
  const auto withOrientation = ExifWithOrientation(6, false);
  std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases;
  // Bytes that start like an XMP namespace rather than an Exif header.
  cases.push_back({"XMP, not Exif", {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.'}});
  auto cut = withOrientation;
  cut.resize(cut.size() - 10);  // ends inside the orientation's entry
  cases.push_back({"cut inside the entry", cut});
  auto farIfd = withOrientation;
  // Bytes 10 to 13 hold IFD0's offset, after the 6-byte Exif header, the byte-order mark and 42.
  farIfd[10] = farIfd[11] = farIfd[12] = farIfd[13] = 0xFF;  // IFD0 at 4 GiB
  cases.push_back({"IFD0 past the end", farIfd});
  auto manyEntries = withOrientation;
  // Bytes 14 and 15 hold IFD0's entry count.
  manyEntries[14] = manyEntries[15] = 0xFF;  // 65535 entries, data for two
  manyEntries[14 + 2 + 12 + 0] = 0;          // and the orientation tag renamed
  cases.push_back({"65535 entries", manyEntries});
  // 9 lies outside orientations 1 to 8.
  auto nine = ExifWithOrientation(9, true);
  cases.push_back({"orientation 9", nine});
  for (const auto& [name, app1] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ExifOrientation(app1), Orientation::Stored);
  }
  // The undamaged block reads as 6 (Turned90), so the refusals above come from the damage and not
  // from the block itself.
  EXPECT_EQ(ExifOrientation(withOrientation), Orientation::Turned90);
}

TEST(ExifOrientation, ReadsTurnedPicturesTheSameInAnyBandSize) {
  const RgbaImage stored = Smooth(7, 5);
  // Hands the stored rows to the visitor in order, stopping early if it returns false.
  const StoredRows rows = [&](const RowVisitor& sink) -> std::optional<PictureError> {
    for (std::uint32_t y = 0; y < stored.Height(); ++y)
      if (!sink(y, stored.Row(y))) break;
    return std::nullopt;
  };
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE(o);
    std::vector<std::uint8_t> whole, banded;
    const auto collect = [](std::vector<std::uint8_t>& into) {
      // The visitor appends each row's bytes in the order delivered and ignores the row number.
      return [&into](std::uint32_t, std::span<const std::uint8_t> rgba) {
        into.insert(into.end(), rgba.begin(), rgba.end());
        return true;
      };
    };
    const auto orientation = static_cast<Orientation>(o);
    EXPECT_EQ(ReadOrientedRows(orientation, 7, 5, rows, collect(whole), {}, 1 << 20), std::nullopt);
    // The only change from the call above is the last argument: 1 << 20 against 1. Both must
    // produce the same bytes for every orientation.
    EXPECT_EQ(ReadOrientedRows(orientation, 7, 5, rows, collect(banded), {}, 1), std::nullopt);
    EXPECT_EQ(whole, banded);
    // A turn or mirror keeps the pixel count, so the output matches the stored byte count.
    EXPECT_EQ(whole.size(), stored.Pixels().size());
  }
}

// The offset of the frame header's precision byte (after FF C0 or FF C2 and the length).
std::size_t FrameHeader(const std::vector<std::uint8_t>& jpeg) {
  // Starts after SOI; the i + 9 bound keeps the precision byte and the four size bytes inside the
  // file.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    // FF C0 is a baseline frame and FF C2 a progressive one; i + 4 skips the two marker bytes and
    // the two length bytes.
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) return i + 4;
  }
  ADD_FAILURE() << "no frame header";
  // Adds a failure, then returns 0 so the caller carries on.
  return 0;
}

TEST(JpegSource, RefusesHostileFilesByTheirReason) {
  const auto sound = MakeJpeg(Smooth(64, 64));
  const auto progressive = MakeJpeg(Smooth(64, 64), JpegKind::Progressive);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    PictureError error;
  };
  // Sides of 65535 pixels, past libjpeg's own limit, and of 65500, within it but past
  // the budget's pixels.
  const auto claiming = [](std::vector<std::uint8_t> jpeg, std::uint16_t side) {
    // The height's two big-endian bytes follow the precision byte, then the width's; both are set
    // to `side`.
    const std::size_t at = FrameHeader(jpeg) + 1;
    jpeg[at] = jpeg[at + 2] = static_cast<std::uint8_t>(side >> 8);
    jpeg[at + 1] = jpeg[at + 3] = static_cast<std::uint8_t>(side & 0xFF);
    return jpeg;
  };
  auto twelveBits = sound;
  // Precision 12 in place of 8.
  twelveBits[FrameHeader(twelveBits)] = 12;
  const Case cases[] = {
      {"claims 65535 x 65535", claiming(sound, 65535), PictureError::TooLarge},
      {"claims 65500 x 65500", claiming(sound, 65500), PictureError::TooLarge},
      {"progressive, claims 65500 x 65500", claiming(progressive, 65500), PictureError::TooLarge},
      {"12-bit samples", twelveBits, PictureError::NotPicture},
      {"cut inside its headers", {sound.begin(), sound.begin() + 100}, PictureError::Read},
      {"a marker, then nothing of a JPEG",
       {0xFF, 0xD8, 0xFF, 'x', 'y', 'z', 0, 0},
       PictureError::NotPicture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pictures = Open(OpenJpegPicture, c.bytes);
    ASSERT_FALSE(pictures.has_value());
    EXPECT_EQ(pictures.error(), c.error);
  }
}

TEST(JpegSource, AFileCutInItsPixelsFailsTheRead) {
  for (const JpegKind kind : {JpegKind::Rgb, JpegKind::Progressive}) {
    auto jpeg = MakeJpeg(Smooth(64, 64), kind);
    // Keeping two thirds leaves the headers whole, so opening succeeds and only reading the rows
    // fails.
    jpeg.resize(jpeg.size() * 2 / 3);
    auto pictures = Open(OpenJpegPicture, jpeg);
    ASSERT_TRUE(pictures.has_value());
    const auto pixels = Pixels(*(*pictures)[0]);
    ASSERT_FALSE(pixels.has_value());
    EXPECT_EQ(pixels.error(), PictureError::Read);
  }
}

TEST(JpegSource, ABudgetTooSmallForTheDecoderRefusesIt) {
  const auto jpeg = MakeJpeg(Smooth(256, 256), JpegKind::Progressive);
  // A 256 × 256 progressive picture under a budget of {64 KiB, 1 MiB, 256 MiB} is refused when
  // opened, before any row is read.
  const auto pictures = Open(OpenJpegPicture, jpeg, {64 * 1024, 1 << 20, 1 << 28});
  ASSERT_FALSE(pictures.has_value());
  EXPECT_EQ(pictures.error(), PictureError::TooLarge);
}

// Index 0 black, 1 red, 2 green, 3 blue.
const std::vector<GifColorType> kGifColours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// A 10 x 7 frame at (3, 2) on a 16 x 12 screen: colours 1 to 3 in turn, index 0 (its
// transparent colour) on its first row.
GifFrame PlacedFrame() {
  GifFrame f;
  // The frame ends at x = 3 + 10 = 13 and y = 2 + 7 = 9, inside the 16 × 12 screen.
  f.screenWidth = 16, f.screenHeight = 12, f.left = 3, f.top = 2, f.width = 10, f.height = 7;
  f.transparentIndex = 0;
  f.colors = kGifColours;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      f.indices.push_back(static_cast<GifPixelType>(y == 0 ? 0 : 1 + (x + y) % 3));
  return f;
}

RgbaImage ShownFrame(const GifFrame& f) {
  // A screen-sized image left as constructed wherever the frame draws nothing: outside the frame
  // and at transparent indices.
  RgbaImage expected(static_cast<std::uint32_t>(f.screenWidth),
                     static_cast<std::uint32_t>(f.screenHeight));
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      const int index = f.indices[static_cast<std::size_t>(y * f.width + x)];
      if (index == f.transparentIndex) continue;
      std::uint8_t* p =
          expected.Row(static_cast<std::uint32_t>(f.top + y)).data() + (f.left + x) * 4;
      p[0] = f.colors[index].Red, p[1] = f.colors[index].Green, p[2] = f.colors[index].Blue;
      p[3] = 255;
    }
  }
  return expected;
}

TEST(GifSource, PlacesTheFirstFrameOnItsScreenWithItsTransparency) {
  struct Case {
    const char* name;
    bool interlaced, secondFrame;
  };
  // The interlaced frame must come out in display order, and the animated file's second frame must
  // not be drawn.
  for (const Case c : {Case{"plain", false, false}, Case{"interlaced", true, false},
                       Case{"animated", false, true}}) {
    SCOPED_TRACE(c.name);
    GifFrame f = PlacedFrame();
    f.interlaced = c.interlaced;
    f.secondFrame = c.secondFrame;
    const auto gif = MakeGif(f);
    auto pictures = Open(OpenGifPicture, gif);
    ASSERT_TRUE(pictures.has_value());
    // The size reported is the screen's 16 × 12, not the frame's; 2 bits for the four colours; the
    // last field is true.
    EXPECT_EQ((*pictures)[0]->Facts(), (PictureFacts{PictureFormat::Gif, 16, 12, 2, true}));
    const auto pixels = Pixels(*(*pictures)[0]);
    ASSERT_TRUE(pixels.has_value());
    EXPECT_TRUE(*pixels == ShownFrame(f));
  }
}

TEST(GifSource, AScreenSmallerThanItsFrameGrowsToHoldIt) {
  GifFrame f = PlacedFrame();
  f.screenWidth = 4, f.screenHeight = 4;
  const auto gif = MakeGif(f);
  auto pictures = Open(OpenGifPicture, gif);
  ASSERT_TRUE(pictures.has_value());
  // The screen grows to the frame's far edges, 3 + 10 = 13 and 2 + 7 = 9.
  EXPECT_EQ((*pictures)[0]->Facts().width, 13u);
  EXPECT_EQ((*pictures)[0]->Facts().height, 9u);
  // The expected picture is drawn on the grown 13 × 9 screen.
  f.screenWidth = 13, f.screenHeight = 9;
  const auto pixels = Pixels(*(*pictures)[0]);
  ASSERT_TRUE(pixels.has_value());
  EXPECT_TRUE(*pixels == ShownFrame(f));
}

TEST(GifSource, RefusesHostileFilesByTheirReason) {
  const auto sound = MakeGif(PlacedFrame());
  auto hugeScreen = sound;
  // Bytes 6 to 9 hold the screen's width and height, little-endian.
  hugeScreen[6] = hugeScreen[7] = hugeScreen[8] = hugeScreen[9] = 0xFF;  // 65535 x 65535
  // Keeps the 13 bytes of signature and screen descriptor plus the 4-colour table of 3 bytes each.
  std::vector<std::uint8_t> noFrame(sound.begin(), sound.begin() + 13 + 3 * 4);
  noFrame.push_back(0x3B);  // the trailer right after the colour table
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    PictureError error;
  };
  const Case cases[] = {
      {"a screen of 65535 x 65535", hugeScreen, PictureError::TooLarge},
      {"no frame", noFrame, PictureError::NotPicture},
      {"cut in its screen descriptor",
       {sound.begin(), sound.begin() + 9},
       PictureError::NotPicture},
      {"cut before its frame", {sound.begin(), sound.begin() + 30}, PictureError::Read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pictures = Open(OpenGifPicture, c.bytes);
    ASSERT_FALSE(pictures.has_value());
    EXPECT_EQ(pictures.error(), c.error);
  }
  auto cut = sound;
  cut.resize(cut.size() - 12);  // inside the frame's pixels
  auto pictures = Open(OpenGifPicture, cut);
  // A file cut inside its pixels still opens; the failure shows only when its rows are read.
  ASSERT_TRUE(pictures.has_value());
  const auto pixels = Pixels(*(*pictures)[0]);
  ASSERT_FALSE(pixels.has_value());
  EXPECT_EQ(pixels.error(), PictureError::Read);
}

TEST(PlatformPictureReaders, TellJpegAndGifByTheirFirstBytes) {
  const std::vector<std::uint8_t> jpeg = MakeJpeg(Smooth(8, 8)), gif = MakeGif(PlacedFrame());
  // A PNG signature, a "BM" start, an icon header, GIF88a (not a real GIF version) and a bare FF
  // D8 too short to be a JPEG.
  const std::vector<std::uint8_t> others[] = {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A},
                                              {'B', 'M', 0, 0, 0, 0},
                                              {0, 0, 1, 0, 1, 0},
                                              {'G', 'I', 'F', '8', '8', 'a'},
                                              {0xFF, 0xD8}};
  const auto readerOf = [](std::span<const std::uint8_t> start) {
    // Every reader is tried, and the last one that matches wins, so an input claimed by two
    // readers would show the later index.
    int found = -1;
    const auto readers = PlatformPictureReaders();
    for (std::size_t i = 0; i < readers.size(); ++i)
      if (readers[i].recognises(start.first(std::min(start.size(), kPictureSniffBytes))))
        found = static_cast<int>(i);
    return found;
  };
  // The JPEG reader is first in the platform's list and the GIF reader second.
  EXPECT_EQ(readerOf(jpeg), 0);
  EXPECT_EQ(readerOf(gif), 1);
  for (const auto& other : others) EXPECT_EQ(readerOf(other), -1);
}

}  // namespace
}  // namespace orvalen::test
