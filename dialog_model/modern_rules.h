// The rules of the modern icon dialog, free of any window: its controls as an IconRecipe,
// the presets and the sizes they check, and what choosing a size or a depth by hand does to
// the preset. The Windows dialog keeps its controls in one ModernControls, which the main
// window holds while the program runs, so the settings carry from one picture to the next
// and to the next batch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "convert/icon_recipe.h"

namespace orvalen {

// The preset drop-down's entries, in its order.
enum class ModernPreset { Windows, Favicon, Custom };

// The size check boxes, in the dialog's order.
inline constexpr std::array<std::uint32_t, 11> kModernSizes = {16, 20, 24, 32,  40, 48,
                                                               64, 72, 96, 128, 256};
// The depth choices, in the dialog's order: 32 bits (with alpha) first.
inline constexpr std::array<std::uint16_t, 4> kModernDepths = {32, 24, 8, 4};
// The fit and resampling choices, in the dialog's order.
inline constexpr std::array<FitMode, 3> kModernFits = {FitMode::Pad, FitMode::Stretch,
                                                       FitMode::Crop};
inline constexpr std::array<ResizeFilter, 4> kModernFilters = {
    ResizeFilter::Auto, ResizeFilter::Lanczos, ResizeFilter::Box, ResizeFilter::Nearest};

// The transparency choices, in the dialog's order.
enum class ModernTransparency { Auto, None, Color };

// What the dialog's controls hold. A fresh one is the Windows preset with every default.
struct ModernControls {
  ModernPreset preset = ModernPreset::Windows;
  std::array<bool, kModernSizes.size()> sizes = {true, true,  true,  true,  true, true,
                                                 true, false, false, false, true};
  std::size_t depth = 0;   // index into kModernDepths
  std::size_t fit = 0;     // index into kModernFits
  std::size_t filter = 0;  // index into kModernFilters
  bool pngFor256 = true;   // "256 像素图像存为 PNG"
  ModernTransparency transparency = ModernTransparency::Auto;
  std::string redText = "0";
  std::string greenText = "0";
  std::string blueText = "0";
  // With automatic transparency: how far a pixel may lie from the corners' colour and still
  // be background, 0 to 255 (TransparencyRule::tolerance).
  std::uint32_t tolerance = TransparencyRule::kDefaultTolerance;
  // The transparent margin on each side of the square, 0 to IconRecipe::kMaxMarginPercent
  // per cent of its side (IconRecipe::marginPercent).
  std::uint32_t marginPercent = 0;

  bool operator==(const ModernControls&) const = default;
};

// The sizes a preset checks, largest first; none for Custom.
std::span<const std::uint32_t> PresetSizes(ModernPreset preset);

// Choosing a preset makes its recipe: exactly its sizes checked, 32 bits, and every other
// choice (fit, resampling, PNG, transparency) at its default; the typed colour stays.
// Choosing Custom changes nothing else.
void ChoosePreset(ModernControls& controls, ModernPreset preset);
// After a fit, resampling, PNG or transparency choice by hand: the preset becomes Custom
// unless the controls still make the preset's recipe.
void KeepPresetTruthful(ModernControls& controls);
// Checking or clearing a size, or choosing a depth, by hand switches the preset to Custom.
void SetSizeChecked(ModernControls& controls, std::size_t index, bool checked);
void ChooseDepth(ModernControls& controls, std::size_t index);

// Whether the PNG check box means anything: only 32-bit images of 256 pixels are stored as
// PNG, so it needs 32 bits and the 256 size checked.
bool PngChoiceApplies(const ModernControls& controls);

// The recipe the controls stand for: the checked sizes largest first, as the command
// line's presets list them; the typed colour's numbers each cut to 8 bits (0, 0, 0 is
// black); the tolerance and the margin as they are. Nothing when no size is checked, or
// when a choice lies outside its list or its range.
std::optional<IconRecipe> RecipeFrom(const ModernControls& controls);

}  // namespace orvalen
