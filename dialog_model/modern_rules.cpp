/*
 * Turns the modern dialog's controls into an IconRecipe and keeps the preset in step with edits
 * made by hand. A preset is checked by rebuilding its controls from a fresh ModernControls, with
 * the typed colour carried over, and comparing every field, so any field off its default makes the
 * preset Custom. RecipeFrom checks every index and range before it reads the lists, so
 * TransparencyFrom only ever sees a tolerance of at most 255.
 */
#include "dialog_model/modern_rules.h"

#include <algorithm>

#include "base/decimal_text.h"
#include "raster/color.h"

namespace orvalen {
namespace {

constexpr std::uint32_t kWindowsSizes[] = {256, 64, 48, 40, 32, 24, 20, 16};
constexpr std::uint32_t kFaviconSizes[] = {48, 32, 16};
constexpr std::uint32_t kPngFromSize = 256;

// Keeps only the low byte of the leading number: 300 gives 44, and -1 gives 255.
std::uint32_t Low8(const std::string& text) {
  return static_cast<std::uint32_t>(LeadingInt(text)) & 0xFFu;
}

TransparencyRule TransparencyFrom(const ModernControls& controls) {
  switch (controls.transparency) {
    case ModernTransparency::None: return TransparencyRule::Opaque();
    case ModernTransparency::Color:
      return TransparencyRule::OfColor(
          MakeRgb(Low8(controls.redText), Low8(controls.greenText), Low8(controls.blueText)));
    case ModernTransparency::Auto: break;
  }
  // Auto falls through to here, as would a value outside the enum; the cast cannot lose bits
  // because RecipeFrom has already refused a tolerance above 255.
  return TransparencyRule::Automatic(static_cast<std::uint8_t>(controls.tolerance));
}

// The controls that make `preset`'s recipe, with the typed colour of `typed`.
ModernControls PresetControls(ModernPreset preset, const ModernControls& typed) {
  // A fresh ModernControls already holds every default except the sizes and the colour text, which
  // are filled in below.
  ModernControls controls;
  controls.preset = preset;
  const std::span<const std::uint32_t> sizes = PresetSizes(preset);
  for (std::size_t i = 0; i < kModernSizes.size(); ++i) {
    controls.sizes[i] = std::find(sizes.begin(), sizes.end(), kModernSizes[i]) != sizes.end();
  }
  controls.redText = typed.redText;
  controls.greenText = typed.greenText;
  controls.blueText = typed.blueText;
  return controls;
}

}  // namespace

std::span<const std::uint32_t> PresetSizes(ModernPreset preset) {
  switch (preset) {
    case ModernPreset::Windows: return kWindowsSizes;
    case ModernPreset::Favicon: return kFaviconSizes;
    case ModernPreset::Custom: break;
  }
  return {};
}

void ChoosePreset(ModernControls& controls, ModernPreset preset) {
  controls.preset = preset;
  if (preset == ModernPreset::Custom) return;
  // The controls are rebuilt from defaults, so depth, fit, filter, PNG, transparency, tolerance
  // and margin all reset; only the typed colour text survives.
  controls = PresetControls(preset, controls);
}

void KeepPresetTruthful(ModernControls& controls) {
  if (controls.preset == ModernPreset::Custom) return;
  // The comparison covers every field, so moving the margin from 0 to 5 under Windows turns the
  // preset Custom.
  if (controls != PresetControls(controls.preset, controls)) {
    controls.preset = ModernPreset::Custom;
  }
}

void SetSizeChecked(ModernControls& controls, std::size_t index, bool checked) {
  if (index >= controls.sizes.size()) return;
  controls.sizes[index] = checked;
  controls.preset = ModernPreset::Custom;
}

void ChooseDepth(ModernControls& controls, std::size_t index) {
  if (index >= kModernDepths.size()) return;
  controls.depth = index;
  controls.preset = ModernPreset::Custom;
}

bool PngChoiceApplies(const ModernControls& controls) {
  // An index off the depth list counts as not applying, not as an error; only the first depth is
  // 32 bits, and only 256 among kModernSizes reaches kPngFromSize.
  if (controls.depth >= kModernDepths.size() || kModernDepths[controls.depth] != 32) return false;
  for (std::size_t i = 0; i < kModernSizes.size(); ++i) {
    if (controls.sizes[i] && kModernSizes[i] >= kPngFromSize) return true;
  }
  return false;
}

std::optional<IconRecipe> RecipeFrom(const ModernControls& controls) {
  if (controls.depth >= kModernDepths.size() || controls.fit >= kModernFits.size() ||
      controls.filter >= kModernFilters.size() || controls.tolerance > 255 ||
      controls.marginPercent > IconRecipe::kMaxMarginPercent) {
    return std::nullopt;
  }
  IconRecipe recipe;
  recipe.modernRoad = true;
  // Walks the indices downwards so sizes come out largest first: the default boxes give 256, 64,
  // 48, 40, 32, 24, 20, 16, the Windows preset's list.
  for (std::size_t i = kModernSizes.size(); i-- > 0;) {
    if (controls.sizes[i]) recipe.sizes.push_back(kModernSizes[i]);
  }
  if (recipe.sizes.empty()) return std::nullopt;
  recipe.depth = kModernDepths[controls.depth];
  recipe.fit = kModernFits[controls.fit];
  recipe.marginPercent = controls.marginPercent;
  recipe.filter = kModernFilters[controls.filter];
  recipe.transparency = TransparencyFrom(controls);
  recipe.pngFrom = controls.pngFor256 ? kPngFromSize : 0;
  return recipe;
}

}  // namespace orvalen
