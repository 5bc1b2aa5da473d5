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
  return position >= 0 && position < static_cast<int>(std::size(kDepthBits));
}

Transparency TransparencyFrom(const OptionsControls& controls) {
  if (!controls.transparent) return Transparency::Opaque();
  if (controls.autoMask) return Transparency::FromCorner();
  return Transparency::OfColor(TypedColor(controls.redText, controls.greenText, controls.blueText));
}

}  // namespace

std::uint32_t TypedColor(const std::string& red, const std::string& green,
                         const std::string& blue) {
  const auto low8 = [](const std::string& text) {
    return static_cast<std::uint32_t>(LeadingInt(text)) & 0xFFu;
  };
  return ToColorRef(MakeRgb(low8(red), low8(green), low8(blue)));
}

std::optional<IconOptions> OptionsFrom(const OptionsControls& controls) {
  const std::uint32_t size = LargestCheckedSize(controls);
  if (size == 0) return std::nullopt;
  IconOptions options;
  options.size = size;
  const int position =
      OnTrackbar(controls.depthPosition) ? controls.depthPosition : kDefaultDepthPosition;
  options.bits = static_cast<std::uint32_t>(kDepthBits[position]);
  options.fit = controls.stretch ? Fit::Stretch : Fit::Crop;
  options.transparency = TransparencyFrom(controls);
  return options;
}

int PressConvert(const OptionsControls& controls, ConversionJobMembers& members,
                 CIconBuilder& builder, MessageHost& dialogHost) {
  if (controls.depthPosition == kSixteenBitPosition) {
    dialogHost.ShowMessage(texts::kSixteenBitWarning, texts::kWarningCaption, MessageKind::Warning);
  }
  const std::optional<IconOptions> options = OptionsFrom(controls);
  if (!options) return kEndCancelled;
  const JobResult result = RunConversionJob(*options, members, builder, dialogHost);
  return result == JobResult::Converted ? kEndConverted : kEndCancelled;
}

}  // namespace orvalen
