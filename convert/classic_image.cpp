/*
 * Settles a recipe for the classic road and builds its one image from a bitmap: laid out by the
 * builder, filled by a nearest stretch or copy, then masked by the recipe's transparency rule.
 */
#include "convert/classic_image.h"

#include "convert/transparency.h"

namespace orvalen {

IconRecipe SettleClassicRecipe(const IconRecipe& recipe, const BitmapInfoHeader& header) {
  // Heights are compared as stored, so a top-down bitmap's negative height never counts as small.
  // For example, 32x32 with an empty recipe gives size 32 and Copy, while 100x50 gives 48 and
  // Stretch.
  const bool small =
      header.biWidth == header.biHeight && (header.biWidth == 16 || header.biWidth == 32);
  IconRecipe settled = recipe;
  if (settled.sizes.empty())
    settled.sizes = {small ? static_cast<std::uint32_t>(header.biWidth) : 48};
  settled.sizes.resize(1);
  if (settled.depth == 0) settled.depth = 8;
  if (!settled.fit) settled.fit = small ? FitMode::Copy : FitMode::Stretch;
  settled.filter = ResizeFilter::Nearest;
  return settled;
}

bool MakeClassicImage(CIconBuilder& builder, const std::string& path, const IconRecipe& recipe,
                      IconImage& image) {
  // Only a settled recipe is accepted: one size and a Stretch or Copy fit.
  if (recipe.sizes.size() != 1 || !recipe.fit ||
      (*recipe.fit != FitMode::Stretch && *recipe.fit != FitMode::Copy))
    return false;
  image.bitCount = recipe.depth;
  image.width = image.height = recipe.sizes.front();
  builder.PrepareImage(image);
  const int stretch = *recipe.fit == FitMode::Stretch ? 1 : 0;
  if (!builder.LoadAndFill(path, image, stretch)) return false;
  switch (recipe.transparency.kind) {
    case TransparencyRule::Kind::None: break;
    case TransparencyRule::Kind::Auto: builder.ApplyTransparency(image, 0, 0, 0); break;
    case TransparencyRule::Kind::Color:
      MaskImageColor(image, 0, 0, ToColorRef(recipe.transparency.color));
      break;
  }
  return true;
}

}  // namespace orvalen
