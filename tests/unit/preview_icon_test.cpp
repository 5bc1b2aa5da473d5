// The modern dialog's preview as the icon a conversion writes: the very blocks, their
// pixels, the picture each image came from (in multi-image mode the best picture of its
// size), and when a conversion may write the preview's blocks instead of making them again.
#include <gtest/gtest.h>

#include "dialog_model/preview_icon.h"
#include "format/icon_block_pixels.h"
#include "format/png_writer.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/recording_host.h"

namespace orvalen::test {
namespace {

// An opaque square picture of one colour.
std::vector<std::uint8_t> Square(std::uint32_t side, std::uint8_t red) {
  RgbaImage picture(side, side);
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      std::uint8_t* pixel = picture.Row(y).data() + x * 4;
      pixel[0] = red, pixel[1] = static_cast<std::uint8_t>(x * 7), pixel[3] = 255;
    }
  }
  return EncodePng(picture);
}

class PreviewIconTest : public testing::Test {
 protected:
  PreviewIconTest() {
    files.AddFile("small.png", small);
    files.AddFile("large.png", large);
    files.AddFile("broken.png", broken);
    recipe.sizes = {256, 48, 32, 16};
    recipe.modernRoad = true;
  }
  std::vector<std::uint8_t> small = Square(16, 10), large = Square(300, 200),
                            broken = {0x89, 'P', 'N', 'G'};
  MemoryFileSystem files;
  RecordingHost host;
  CIconBuilder builder{host, files};
  IconRecipe recipe;
};

// In multi-image mode each image names the picture that gave it: 16 from the picture of
// that size, every other size from the smallest larger one. The blocks are MakeIconImages's.
TEST_F(PreviewIconTest, EachImageIsABlockOfTheIconWithThePictureItCameFrom) {
  const IconRequest request{{"small.png", "large.png"}, recipe, true, {}};
  const PreviewIcon preview = MakePreviewIcon(request, builder);
  const IconImages made = MakeIconImages(request, builder);
  ASSERT_EQ(preview.made.blocks.size(), made.blocks.size());
  for (std::size_t i = 0; i < made.blocks.size(); ++i) {
    EXPECT_EQ(preview.made.blocks[i].bytes, made.blocks[i].bytes) << i;
  }
  EXPECT_EQ(made.blocks[0].width, 16u) << "the icon holds the first picture's images first";
  // The preview shows them largest first.
  ASSERT_EQ(preview.images.size(), 4u);
  const std::size_t blockOf[] = {1, 2, 3, 0};  // 256, 48, 32 from large.png, 16 from small.png
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(preview.images[i], *IconBlockPixels(made.blocks[blockOf[i]].bytes)) << i;
  }
  EXPECT_EQ(preview.sources,
            (std::vector<std::string>{"large.png", "large.png", "large.png", "small.png"}));
  EXPECT_TRUE(preview.Answers(request));
}

// A conversion writes the preview's blocks only for the same pictures, recipe and mode, and
// only when every picture converted.
TEST_F(PreviewIconTest, AnswersOnlyTheRequestItWasMadeFromWhenEveryPictureConverted) {
  const PreviewIcon preview = MakePreviewIcon({{"large.png"}, recipe, false, {}}, builder);
  EXPECT_TRUE(preview.Answers({{"large.png"}, recipe, false, "elsewhere.ico"}))
      << "the target is the conversion's own";
  IconRecipe margin = recipe;
  margin.marginPercent = 10;
  IconRecipe tolerance = recipe;
  tolerance.transparency.tolerance = 40;
  const struct {
    const char* name;
    IconRequest request;
  } others[] = {
      {"another picture", {{"small.png"}, recipe, false, {}}},
      {"multi-image mode", {{"large.png"}, recipe, true, {}}},
      {"a margin", {{"large.png"}, margin, false, {}}},
      {"a tolerance", {{"large.png"}, tolerance, false, {}}},
  };
  for (const auto& other : others) EXPECT_FALSE(preview.Answers(other.request)) << other.name;

  const IconRequest withBroken{{"broken.png", "large.png"}, recipe, true, {}};
  const PreviewIcon partial = MakePreviewIcon(withBroken, builder);
  EXPECT_FALSE(partial.made.blocks.empty()) << "the other picture gave its images";
  EXPECT_FALSE(partial.Answers(withBroken)) << "the conversion must show the failure";

  std::stop_source stop;
  stop.request_stop();
  IconRequest stopped{{"large.png"}, recipe, false, {}};
  stopped.stop = stop.get_token();
  const PreviewIcon abandoned = MakePreviewIcon(stopped, builder);
  EXPECT_TRUE(abandoned.images.empty());
  EXPECT_FALSE(abandoned.Answers({{"large.png"}, recipe, false, {}}));
}

}  // namespace
}  // namespace orvalen::test
