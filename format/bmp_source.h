// A bitmap file as a picture source: its facts from its headers, its rows read in bands
// through its decoder (run-length data decoded whole, within the budget).
#pragma once

#include <memory>

#include "base/expected.h"
#include "base/file_system.h"
#include "format/picture_source.h"

namespace orvalen {

// The bitmap picture in `file`, checked by the bitmap reader's rules.
[[nodiscard]] Expected<std::unique_ptr<PictureSource>, PictureError> OpenBitmapPicture(
    std::unique_ptr<ReadableFile> file, const PictureBudget& budget);

}  // namespace orvalen
