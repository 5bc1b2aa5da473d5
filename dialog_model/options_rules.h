// The rules of the options dialog and of the batch that shows it, free of any window: what
// its controls mean as a recipe, the notice for 16 bits, the codes it ends with, and
// what carries from one bitmap of a batch to the next. The Windows dialog reads its
// controls into OptionsControls and leaves the rest to these rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "convert/conversion_job.h"
#include "convert/icon_builder.h"
#include "convert/icon_recipe.h"
#include "convert/message_host.h"

namespace orvalen {

// End codes of the options dialog; the control ids double as end codes.
inline constexpr int kEndConverted = 1016;  // IDC_CONVERT
inline constexpr int kEndSkipped = 1018;    // IDC_SKIP
inline constexpr int kEndCancelled = 2;     // IDCANCEL

// Colour bits for each position of the depth trackbar (0 at the top).
inline constexpr int kDepthBits[] = {4, 8, 16, 24};
inline constexpr int kSixteenBitPosition = 2;
inline constexpr int kDefaultDepthPosition = 1;  // 8 bits

// What the dialog's controls hold when Convert is pressed.
struct OptionsControls {
  int depthPosition = kDefaultDepthPosition;
  bool size16 = false;
  bool size32 = false;
  bool size48 = false;
  bool stretch = false;
  bool transparent = false;
  bool autoMask = false;
  std::string redText;
  std::string greenText;
  std::string blueText;
};

// The transparent colour typed in the three boxes: each number's low 8 bits, as a
// COLORREF (red in the low byte).
std::uint32_t TypedColor(const std::string& red, const std::string& green, const std::string& blue);

// The classic recipe the controls stand for: the largest checked size wins (48 over 32 over
// 16), the trackbar's position gives the bits (a position off the trackbar keeps 8), the
// stretch box chooses between stretch and copy (crop), and the two transparency boxes choose
// between no mask, the corner pixel (Auto) and the typed colour; a typed 0,0,0 names no
// colour, so the corner pixel is keyed then too. Nothing when no size is checked (the dialog
// always checks one).
std::optional<IconRecipe> RecipeFrom(const OptionsControls& controls);

// One press of Convert: the 16-bit notice on `dialogHost` when the trackbar says 16 bits,
// then the conversion job with the options the controls stand for. Returns the dialog's
// end code: kEndConverted, or kEndCancelled when the job stopped the batch.
[[nodiscard]] int PressConvert(const OptionsControls& controls, ConversionJobMembers& members,
                               CIconBuilder& builder, MessageHost& dialogHost);

// What carries from one bitmap of a batch to the next, however its dialog ended: the
// three colour numbers as the boxes held them (whole, not cut to 8 bits) and the
// trackbar's position at the latest Convert. Each batch starts afresh.
struct CarriedOptions {
  int red = 0;
  int green = 0;
  int blue = 0;
  int depthPosition = kDefaultDepthPosition;
};

}  // namespace orvalen
