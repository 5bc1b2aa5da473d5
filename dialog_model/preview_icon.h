// The modern dialog's preview as the icon a conversion writes: the engine makes the icon's
// images in memory (MakeIconImages: the very blocks WriteIconImages writes), and each block
// is read back to its pixels (format/icon_block_pixels.h) for the canvas, with the picture it
// came from. In multi-image mode that is the best picture for its size, as the engine chose.
//
// A conversion of the same pictures with the same recipe writes these blocks instead of
// making them again (Answers).
#pragma once

#include <string>
#include <vector>

#include "convert/icon_conversion.h"
#include "raster/rgba_image.h"

namespace orvalen {

struct PreviewIcon {
  // What it was made from: the request's pictures, recipe and mode (its target and stop
  // token are not kept).
  std::vector<std::string> pictures;
  IconRecipe recipe;
  bool multiImage = false;
  IconImages made;                   // exactly as MakeIconImages made them
  std::vector<RgbaImage> images;     // each block's pixels, the largest first
  std::vector<std::string> sources;  // the picture each image came from, one per image

  // Whether converting `request` would make exactly `made`: the same pictures, recipe and
  // mode, and every picture converted into at least one image.
  bool Answers(const IconRequest& request) const;
};

// The preview of `request`'s icon; a stop requested through it leaves `made` without blocks.
// The engine's messages go to the builder's host.
PreviewIcon MakePreviewIcon(const IconRequest& request, CIconBuilder& builder);

}  // namespace orvalen
