/*
 * Maps the classic options dialog's controls to a one-size IconRecipe and runs the conversion job
 * when Convert is pressed. The largest checked size wins, a trackbar position off the scale falls
 * back to 8 bits, and resampling is always nearest.
 */
#include "dialog_model/options_rules.h"

#include <iterator>

#include "base/decimal_text.h"
#include "convert/texts.h"
#include "raster/color.h"

namespace orvalen {
namespace {

std::uint32_t LargestCheckedSize(const OptionsControls& controls) {
  if (controls.size48) return 48;
  if (controls.size32) return 32;
  if (controls.size16) return 16;
  return 0;
}

bool OnTrackbar(int position) {
  // Guards the index into kDepthBits: positions -1 or 4 fail here and RecipeFrom uses the default.
  return position >= 0 && position < static_cast<int>(std::size(kDepthBits));
}

TransparencyRule TransparencyFrom(const OptionsControls& controls) {
  if (!controls.transparent) return TransparencyRule::Opaque();
  const std::uint32_t typed = TypedColor(controls.redText, controls.greenText, controls.blueText);
  // A typed 0,0,0 packs to 0, which cannot be told apart from no colour, so it keys the corner
  // pixel like Auto.
  if (controls.autoMask || typed == 0) return TransparencyRule::Automatic();
  return TransparencyRule::OfColor(FromColorRef(typed));
}

}  // namespace

std::uint32_t TypedColor(const std::string& red, const std::string& green,
                         const std::string& blue) {
  const auto low8 = [](const std::string& text) {
    return static_cast<std::uint32_t>(LeadingInt(text)) & 0xFFu;
  };
  // Red lands in the low byte: 255, 0, 0 packs to 0x0000FF.
  return ToColorRef(MakeRgb(low8(red), low8(green), low8(blue)));
}

std::optional<IconRecipe> RecipeFrom(const OptionsControls& controls) {
  const std::uint32_t size = LargestCheckedSize(controls);
  if (size == 0) return std::nullopt;
  IconRecipe recipe;
  recipe.sizes = {size};
  const int position =
      OnTrackbar(controls.depthPosition) ? controls.depthPosition : kDefaultDepthPosition;
  recipe.depth = static_cast<std::uint16_t>(kDepthBits[position]);
  recipe.fit = controls.stretch ? FitMode::Stretch : FitMode::Copy;
  recipe.filter = ResizeFilter::Nearest;
  recipe.transparency = TransparencyFrom(controls);
  return recipe;
}

int PressConvert(const OptionsControls& controls, ConversionJobMembers& members,
                 CIconBuilder& builder, MessageHost& dialogHost) {
  // The notice is only shown; nothing it returns is read, so the conversion goes on.
  if (controls.depthPosition == kSixteenBitPosition) {
    dialogHost.Show(Message::SixteenBits, texts::kWarningCaption, MessageKind::Warning);
  }
  const std::optional<IconRecipe> recipe = RecipeFrom(controls);
  // With no size checked the job never runs and the dialog ends as cancelled.
  if (!recipe) return kEndCancelled;
  const JobResult result = RunConversionJob(*recipe, members, builder, dialogHost);
  // Any job result other than Converted reads as cancelled.
  return result == JobResult::Converted ? kEndConverted : kEndCancelled;
}

}  // namespace orvalen
