// Fuzz target: picture bytes (a bitmap or a PNG) -> the command-line converter on the
// modern road, in one configuration that the input chooses (fuzz/input_choices.h): one to
// three sizes from 1 to 256 or the proposed one, depth 4 to 32 or proposed, each fit, each
// filter, no, automatic or typed transparency, which sizes are stored as PNG, the table
// and the dither. The icon is written to memory.
// Beyond crashes and sanitizer reports it checks the road's promises: it converts, or
// fails and writes nothing; a bitmap the classic reader refuses it refuses too; the icon it
// writes inspects as sound and holds one image per size asked for, in order, each of that
// size, a PNG exactly when it is 32 bits and at least as large as the PNG threshold, a
// bitmap of the chosen depth otherwise.
#include <cstddef>
#include <cstdint>

#include <algorithm>
#include <sstream>

#include "cli/converter.h"
#include "convert/icon_builder.h"
#include "format/icon_inspector.h"
#include "format/png_structure.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/input_choices.h"
#include "tests/support/memory_file_system.h"

namespace {

using orvalen::fuzz::Require;

constexpr const char* kPicturePath = "picture";
constexpr const char* kIconPath = "picture.ico";
// Small sizes mostly, so that an input costs little; each of these is one choice in 16.
constexpr std::initializer_list<std::uint32_t> kSizes = {16, 32, 48, 24, 1, 2,  20, 64,
                                                         16, 32, 48, 8,  3, 40, 96, 256};

orvalen::IconRecipe ChooseRecipe(orvalen::fuzz::InputChoices& choose) {
  using namespace orvalen;
  IconRecipe recipe;
  recipe.modernRoad = true;
  // None (proposed from the picture) to three sizes, each once, as every front end asks.
  const std::uint32_t sizeCount = choose.Below(4);
  for (std::uint32_t i = 0; i < sizeCount; ++i) {
    const std::uint32_t size = choose.OneOf(kSizes);
    if (std::find(recipe.sizes.begin(), recipe.sizes.end(), size) == recipe.sizes.end())
      recipe.sizes.push_back(size);
  }
  recipe.depth = choose.OneOf<std::uint16_t>({0, 4, 8, 16, 24, 32});
  recipe.fit = choose.OneOf<std::optional<FitMode>>(
      {std::nullopt, FitMode::Stretch, FitMode::Crop, FitMode::Pad});
  recipe.filter = choose.OneOf(
      {ResizeFilter::Auto, ResizeFilter::Nearest, ResizeFilter::Box, ResizeFilter::Lanczos});
  const Rgb keyed = choose.OneOf(
      {MakeRgb(0, 0, 0), MakeRgb(255, 255, 255), MakeRgb(255, 0, 255), MakeRgb(128, 128, 128)});
  recipe.transparency = choose.OneOf({TransparencyRule::Opaque(), TransparencyRule::Automatic(),
                                      TransparencyRule::OfColor(keyed)});
  recipe.pngFrom = choose.OneOf({256u, 0u, 1u, 32u});
  recipe.palette = choose.OneOf<std::optional<PaletteKind>>(
      {std::nullopt, PaletteKind::Adaptive, PaletteKind::Stock});
  recipe.dither = choose.OneOf({Dither::None, Dither::FloydSteinberg});
  return recipe;
}

// The icon's images against the recipe: one per size asked for (one when the size is
// proposed), in order, each a PNG exactly when the recipe stores it as one.
void CheckImages(const orvalen::IconReport& report, const orvalen::IconRecipe& recipe) {
  const std::uint16_t depth = recipe.depth != 0 ? recipe.depth : 32;
  if (recipe.sizes.empty()) {
    Require(report.images.size() == 1, "a proposed size gives one image");
  } else {
    Require(report.images.size() == recipe.sizes.size(), "one image per size asked for");
  }
  for (std::size_t i = 0; i < report.images.size(); ++i) {
    const orvalen::IconImageReport& image = report.images[i];
    const std::uint32_t size = recipe.sizes.empty() ? image.width : recipe.sizes[i];
    Require(image.width == size && image.height == size && size >= 1 && size <= 256,
            "each image is of its size, in the order asked for");
    const bool png = depth == 32 && recipe.pngFrom != 0 && size >= recipe.pngFrom;
    Require((image.kind == orvalen::IconImageKind::Png) == png,
            "an image is a PNG exactly when it is 32 bits and as large as the threshold");
    Require(png || image.bitCount == depth, "a bitmap image has the chosen depth");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvalen;
  test::MemoryFileSystem files;
  files.AddFile(kPicturePath, std::span(data, size));
  fuzz::InputChoices choose(data, size);
  cli::Options options;
  options.recipe = ChooseRecipe(choose);
  options.output = kIconPath;
  options.bitmaps = {kPicturePath};
  fuzz::QuietHost host;
  std::ostringstream out;
  const int status = cli::ConvertAll(options, host, out, files);
  Require(status == 0 || (status == 1 && files.written.empty()),
          "the modern road converts, or fails and writes nothing");
  if (status == 1) return 0;
  if (!HasPngSignature(std::span(data, size))) {
    fuzz::QuietHost readerHost;
    CIconBuilder builder(readerHost, files);
    Require(builder.CheckBitmapFile(kPicturePath).has_value(),
            "what the bitmap reader refuses the modern road refuses too");
  }
  const IconReport report = InspectIcon(files.written[kIconPath]);
  Require(!report.Broken(), "the modern icon is sound");
  CheckImages(report, options.recipe);
  return 0;
}
