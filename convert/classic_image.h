// The one image of the classic road: a bitmap read, converted to 16, 32 or 48 pixels at 4 to
// 24 bits (census table, nearest stretch or copy) and masked, as the options dialog makes it.
#pragma once

#include <string>
#include <vector>

#include "convert/icon_builder.h"
#include "convert/icon_recipe.h"
#include "format/icon_block.h"
#include "format/icon_image.h"

namespace orvalen {

// The recipe settled for one bitmap whose header is `header`, for the classic road: the
// recipe's first size, else 16 for a 16x16 bitmap, 32 for a 32x32 one and 48 for any other
// (a bottom-up bitmap's height, as stored); its depth, else 8; its fit, else a copy of a
// 16x16 or 32x32 bitmap and a stretch of any other; the nearest pixel.
IconRecipe SettleClassicRecipe(const IconRecipe& recipe, const BitmapInfoHeader& header);

// Lays out `image` for a settled classic recipe (one size, a depth of 4 to 24, Stretch or
// Crop) and fills it from the bitmap at `path`, then masks it: Auto keys the colour of its
// top-left pixel, a colour keys that colour (black included). False when the bitmap cannot
// be read (the reader has said why on the builder's host) or converted.
[[nodiscard]] bool MakeClassicImage(CIconBuilder& builder, const std::string& path,
                                    const IconRecipe& recipe, IconImage& image);

// The image as an icon file holds it: its block with biSizeImage 0, and its entry's facts.
IconBlock FileBlockOf(const IconImage& image);

// The blocks of the first `set.count` images of the set, as an icon file holds them.
std::vector<IconBlock> FileBlocksOf(const IconSet& set);

}  // namespace orvalen
