// The modern icon dialog's rules: presets and the sizes they check, choices by hand
// switching to Custom, and the controls as a recipe.
#include "dialog_model/modern_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvalen {
namespace {

std::vector<std::uint32_t> CheckedSizes(const ModernControls& controls) {
  std::vector<std::uint32_t> sizes;
  for (std::size_t i = 0; i < kModernSizes.size(); ++i) {
    if (controls.sizes[i]) sizes.push_back(kModernSizes[i]);
  }
  return sizes;
}

TEST(ModernRules, AFreshDialogIsTheWindowsPresetAsTheCommandLineMakesIt) {
  const auto recipe = RecipeFrom(ModernControls{});
  ASSERT_TRUE(recipe);
  // orvalen-cli --preset windows: -s 256,64,48,40,32,24,20,16 -d 32 --fit pad, PNG at 256.
  EXPECT_EQ(recipe->sizes, (std::vector<std::uint32_t>{256, 64, 48, 40, 32, 24, 20, 16}));
  EXPECT_EQ(recipe->depth, 32);
  EXPECT_EQ(recipe->fit, FitMode::Pad);
  EXPECT_EQ(recipe->filter, ResizeFilter::Auto);
  EXPECT_EQ(recipe->transparency.kind, TransparencyRule::Kind::Auto);
  EXPECT_EQ(recipe->pngFrom, 256u);
}

TEST(ModernRules, APresetChecksExactlyItsSizesAt32Bits) {
  ModernControls controls;
  ChooseDepth(controls, 2);           // 8 bits
  SetSizeChecked(controls, 7, true);  // 72
  ChoosePreset(controls, ModernPreset::Favicon);
  EXPECT_EQ(controls.preset, ModernPreset::Favicon);
  EXPECT_EQ(CheckedSizes(controls), (std::vector<std::uint32_t>{16, 32, 48}));
  EXPECT_EQ(kModernDepths[controls.depth], 32);

  ChoosePreset(controls, ModernPreset::Windows);
  EXPECT_EQ(CheckedSizes(controls), (std::vector<std::uint32_t>{16, 20, 24, 32, 40, 48, 64, 256}));
  EXPECT_EQ(controls, ModernControls{});
}

TEST(ModernRules, ChoosingCustomKeepsEverythingElse) {
  ModernControls controls;
  ChoosePreset(controls, ModernPreset::Favicon);
  ModernControls custom = controls;
  ChoosePreset(custom, ModernPreset::Custom);
  EXPECT_EQ(custom.preset, ModernPreset::Custom);
  custom.preset = controls.preset;
  EXPECT_EQ(custom, controls);
}

TEST(ModernRules, ASizeOrADepthChosenByHandSwitchesToCustom) {
  const struct {
    const char* name;
    void (*change)(ModernControls&);
  } cases[] = {
      {"a size checked", [](ModernControls& c) { SetSizeChecked(c, 8, true); }},
      {"a size cleared", [](ModernControls& c) { SetSizeChecked(c, 0, false); }},
      {"a depth", [](ModernControls& c) { ChooseDepth(c, 1); }},
      // Even the depth the preset already has: it was chosen by hand.
      {"the same depth", [](ModernControls& c) { ChooseDepth(c, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModernControls controls;
    c.change(controls);
    EXPECT_EQ(controls.preset, ModernPreset::Custom);
  }
  ModernControls outside;
  SetSizeChecked(outside, kModernSizes.size(), true);
  ChooseDepth(outside, kModernDepths.size());
  EXPECT_EQ(outside, ModernControls{});
}

// A preset is a whole recipe: choosing it undoes the other choices, and any choice that
// leaves the recipe makes it Custom, while one that keeps it (the default again) does not.
TEST(ModernRules, APresetStaysOnlyWhileTheControlsMakeItsRecipe) {
  ModernControls changed;
  ChoosePreset(changed, ModernPreset::Custom);
  changed.fit = 2;
  changed.filter = 1;
  changed.pngFor256 = false;
  changed.transparency = ModernTransparency::Color;
  changed.redText = "255";
  ChoosePreset(changed, ModernPreset::Favicon);
  ModernControls favicon;
  ChoosePreset(favicon, ModernPreset::Favicon);
  favicon.redText = "255";  // the typed colour stays
  EXPECT_EQ(changed, favicon);

  const struct {
    const char* name;
    void (*change)(ModernControls&);
    ModernPreset after;
  } cases[] = {
      {"fit", [](ModernControls& c) { c.fit = 1; }, ModernPreset::Custom},
      {"resampling", [](ModernControls& c) { c.filter = 3; }, ModernPreset::Custom},
      {"PNG", [](ModernControls& c) { c.pngFor256 = false; }, ModernPreset::Custom},
      {"transparency", [](ModernControls& c) { c.transparency = ModernTransparency::None; },
       ModernPreset::Custom},
      {"the default fit again", [](ModernControls& c) { c.fit = 0; }, ModernPreset::Favicon},
      {"a typed colour", [](ModernControls& c) { c.blueText = "9"; }, ModernPreset::Favicon},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModernControls controls;
    ChoosePreset(controls, ModernPreset::Favicon);
    c.change(controls);
    KeepPresetTruthful(controls);
    EXPECT_EQ(controls.preset, c.after);
  }
}

TEST(ModernRules, EveryChoiceReachesTheRecipe) {
  ModernControls controls;
  ChoosePreset(controls, ModernPreset::Custom);
  controls.sizes = {};
  SetSizeChecked(controls, 7, true);   // 72
  SetSizeChecked(controls, 10, true);  // 256
  ChooseDepth(controls, 3);            // 4 bits
  controls.fit = 2;                    // crop
  controls.filter = 3;                 // nearest
  controls.pngFor256 = false;
  controls.transparency = ModernTransparency::None;
  auto recipe = RecipeFrom(controls);
  ASSERT_TRUE(recipe);
  EXPECT_EQ(recipe->sizes, (std::vector<std::uint32_t>{256, 72}));
  EXPECT_EQ(recipe->depth, 4);
  EXPECT_EQ(recipe->fit, FitMode::Crop);
  EXPECT_EQ(recipe->filter, ResizeFilter::Nearest);
  EXPECT_EQ(recipe->pngFrom, 0u);
  EXPECT_EQ(recipe->transparency.kind, TransparencyRule::Kind::None);
  EXPECT_FALSE(PngChoiceApplies(controls));
  ChooseDepth(controls, 0);
  EXPECT_TRUE(PngChoiceApplies(controls));
  SetSizeChecked(controls, 10, false);  // 256: no image left to store as PNG
  EXPECT_FALSE(PngChoiceApplies(controls));
}

// The tolerance goes to automatic transparency and the margin to the recipe; a value past
// its range makes no recipe.
TEST(ModernRules, ToleranceAndMarginBecomeTheRecipesAndTheirRangesHold) {
  ModernControls controls;
  EXPECT_EQ(RecipeFrom(controls)->transparency.tolerance, TransparencyRule::kDefaultTolerance);
  EXPECT_EQ(RecipeFrom(controls)->marginPercent, 0u);
  controls.tolerance = 40;
  controls.marginPercent = 25;
  EXPECT_EQ(RecipeFrom(controls)->transparency.kind, TransparencyRule::Kind::Auto);
  EXPECT_EQ(RecipeFrom(controls)->transparency.tolerance, 40);
  EXPECT_EQ(RecipeFrom(controls)->marginPercent, 25u);
  controls.marginPercent = 26;
  EXPECT_FALSE(RecipeFrom(controls));
  controls.marginPercent = 0;
  controls.tolerance = 256;
  EXPECT_FALSE(RecipeFrom(controls));
}

// One size and a depth the options dialog also makes must not send a bitmap down the classic
// road: the dialog's automatic transparency and resizing are the modern road's.
TEST(ModernRules, ABitmapTakesTheModernRoadEvenAtAClassicSizeAndDepth) {
  ModernControls controls;
  ChoosePreset(controls, ModernPreset::Custom);
  controls.sizes = {};
  SetSizeChecked(controls, 5, true);  // 48
  ChooseDepth(controls, 2);           // 8 bits
  controls.fit = 1;                   // stretch
  controls.filter = 3;                // nearest
  const auto recipe = RecipeFrom(controls);
  ASSERT_TRUE(recipe);
  EXPECT_EQ(recipe->sizes, (std::vector<std::uint32_t>{48}));
  EXPECT_EQ(RoadFor(*recipe, false), Road::Modern);
}

TEST(ModernRules, TheTypedColourIsCutTo8BitsAndBlackIsBlack) {
  const struct {
    const char* red;
    const char* green;
    const char* blue;
    Rgb color;
  } cases[] = {
      {"0", "0", "0", 0x000000},
      {"255", "0", "255", 0xFF00FF},
      {"256", "257", "-1", 0x0001FF},  // each number's low 8 bits
      {"12abc", "", " 7", 0x0C0007},   // the leading number, as the options dialog reads it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.red);
    ModernControls controls;
    controls.transparency = ModernTransparency::Color;
    controls.redText = c.red;
    controls.greenText = c.green;
    controls.blueText = c.blue;
    const auto recipe = RecipeFrom(controls);
    ASSERT_TRUE(recipe);
    EXPECT_EQ(recipe->transparency.kind, TransparencyRule::Kind::Color);
    EXPECT_EQ(recipe->transparency.color, c.color);
  }
}

TEST(ModernRules, NoRecipeWithoutASizeOrWithAChoiceOffItsList) {
  ModernControls none;
  none.sizes = {};
  EXPECT_FALSE(RecipeFrom(none));
  ModernControls badFit;
  badFit.fit = kModernFits.size();
  EXPECT_FALSE(RecipeFrom(badFit));
  ModernControls badFilter;
  badFilter.filter = kModernFilters.size();
  EXPECT_FALSE(RecipeFrom(badFilter));
}

}  // namespace
}  // namespace orvalen
