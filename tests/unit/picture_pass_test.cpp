// The modern road's reading of a picture: decoded once when it fits the budget, read again
// otherwise, the transparency scan stopping at its answer, and a stop honoured; the images
// are the same whichever way the rows came.
#include <gtest/gtest.h>

#include <stop_token>

#include "convert/picture_pass.h"

namespace orvalen {
namespace {

// A picture served from memory, counting how often it is read and how many rows it hands over.
class CountingSource : public PictureSource {
 public:
  explicit CountingSource(RgbaImage picture) : m_picture(std::move(picture)) {
    m_facts = {PictureFormat::Png, m_picture.Width(), m_picture.Height(), 32, true};
  }
  const PictureFacts& Facts() const override { return m_facts; }
  std::optional<PictureError> ReadRows(const RowVisitor& visit, std::stop_token stop) override {
    ++reads;
    for (std::uint32_t y = 0; y < m_picture.Height(); ++y) {
      if (stop.stop_requested()) return PictureError::Stopped;
      ++rowsHanded;
      if (!visit(y, m_picture.Row(y))) break;
    }
    return std::nullopt;
  }
  int reads = 0;
  std::uint64_t rowsHanded = 0;

 private:
  RgbaImage m_picture;
  PictureFacts m_facts;
};

// A `side` x `side` picture: a blue disc on white, its top-left pixel half transparent when
// `alpha`.
RgbaImage Disc(std::uint32_t side, bool alpha) {
  RgbaImage picture(side, side);
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      const double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0;
      const bool inside = dx * dx + dy * dy < side * side / 9.0;
      std::uint8_t* p = &picture.Row(y)[x * 4];
      p[0] = inside ? 0 : 255;
      p[1] = inside ? 0 : 255;
      p[2] = 255;
      p[3] = 255;
    }
  }
  if (alpha) picture.Row(0)[3] = 128;
  return picture;
}

struct Made {
  std::vector<RgbaImage> pictures;
  TransparencyUsed used;
};

Made Make(CountingSource& source, const PictureBudget& budget, TransparencyRule rule) {
  const PictureFacts& f = source.Facts();
  PictureTransparency transparency(rule, f.width, f.height);
  ModernIconMaker maker(f.width, f.height, {32, 16}, FitMode::Pad, ResizeFilter::Auto,
                        transparency);
  EXPECT_EQ(ReadPictureForIcon(source, transparency, maker, {}, budget), std::nullopt);
  return {maker.FinishPictures(), transparency.Used()};
}

constexpr PictureBudget kRoomy{};
constexpr PictureBudget kTight{.bytesHeld = 1024};

TEST(PicturePass, APictureThatFitsIsDecodedOnceAndOneThatDoesNotAgainWithTheSameImages) {
  for (const bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "with alpha" : "opaque");
    CountingSource kept(Disc(64, alpha)), streamed(Disc(64, alpha));
    const Made fromMemory = Make(kept, kRoomy, TransparencyRule::Automatic());
    const Made fromFile = Make(streamed, kTight, TransparencyRule::Automatic());
    EXPECT_EQ(kept.reads, 1);
    EXPECT_EQ(streamed.reads, 2);
    EXPECT_EQ(fromMemory.pictures, fromFile.pictures);
    EXPECT_EQ(fromMemory.used.kind,
              alpha ? TransparencyUsed::Kind::Alpha : TransparencyUsed::Kind::Background);
    EXPECT_EQ(fromFile.used.kind, fromMemory.used.kind);
  }
}

TEST(PicturePass, TheScanOfALargePictureStopsAtItsFirstTransparentPixel) {
  CountingSource source(Disc(64, true));
  Make(source, kTight, TransparencyRule::Automatic());
  // One row for the scan, which the alpha of row 0 settles, then every row for the images.
  EXPECT_EQ(source.rowsHanded, 1u + 64u);
}

TEST(PicturePass, WithoutAScanThePictureIsReadOnce) {
  CountingSource source(Disc(64, false));
  const Made made = Make(source, kRoomy, TransparencyRule::Opaque());
  EXPECT_EQ(source.reads, 1);
  EXPECT_EQ(made.used.kind, TransparencyUsed::Kind::None);
}

TEST(PicturePass, AStopEndsTheReadAsStopped) {
  for (const PictureBudget& budget : {kRoomy, kTight}) {
    CountingSource source(Disc(64, false));
    std::stop_source stop;
    stop.request_stop();
    PictureTransparency transparency(TransparencyRule::Automatic(), 64, 64);
    ModernIconMaker maker(64, 64, {16}, FitMode::Pad, ResizeFilter::Auto, transparency);
    EXPECT_EQ(ReadPictureForIcon(source, transparency, maker, stop.get_token(), budget),
              PictureError::Stopped);
  }
}

}  // namespace
}  // namespace orvalen
