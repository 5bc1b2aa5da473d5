// The modern road's reading of one picture: the rows shown first to the transparency scan,
// when the recipe needs one, then to the maker of the icon's pictures. A picture whose RGBA
// fits half of the reader's budget is decoded once and kept for both passes; a larger one
// is read again from its file, and its scan stops as soon as its answer is known.
#pragma once

#include <optional>
#include <stop_token>

#include "convert/modern_icon.h"
#include "convert/picture_transparency.h"
#include "format/picture_source.h"

namespace orvalen {

// Shows every row of `source` to `transparency` (when it NeedsScan, then FinishScan) and then
// to `maker`. Nothing on success, else why the picture could not be read (Stopped when
// `stop` was requested).
[[nodiscard]] std::optional<PictureError> ReadPictureForIcon(
    PictureSource& source, PictureTransparency& transparency, ModernIconMaker& maker,
    std::stop_token stop, const PictureBudget& budget = kPictureBudget);

}  // namespace orvalen
