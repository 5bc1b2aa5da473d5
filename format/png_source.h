// A PNG file as a picture source: its facts from the signature and the chunks before its
// image data, its rows decoded from the file chunk by chunk, never held whole.
#pragma once

#include <memory>

#include "base/expected.h"
#include "base/file_system.h"
#include "format/picture_source.h"

namespace orvalen {

// The PNG picture in `file`, which begins with the PNG signature.
[[nodiscard]] Expected<std::unique_ptr<PictureSource>, PictureError> OpenPngPicture(
    std::unique_ptr<ReadableFile> file, const PictureBudget& budget);

}  // namespace orvalen
