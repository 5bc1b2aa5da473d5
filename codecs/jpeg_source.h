// A JPEG file as a picture source, decoded by libjpeg-turbo in bands of scanlines: shown
// upright as its Exif orientation says; grey, YCbCr, RGB, CMYK and YCCK pictures as RGB.
// Its headers are checked against the budget before anything large is allocated.
#pragma once

#include <memory>
#include <span>

#include "base/expected.h"
#include "base/file_system.h"
#include "format/picture_source.h"

namespace orvalen {

// Whether a file's first bytes begin a JPEG: a start-of-image marker and another marker.
bool HasJpegSignature(std::span<const std::uint8_t> start);

// The JPEG picture in `file`: NotPicture for headers libjpeg cannot decode (12-bit samples
// among them) or a colour space we do not convert, Read for a file that ends first,
// TooLarge beyond the budget.
[[nodiscard]] Expected<PictureSources, PictureError> OpenJpegPicture(
    std::unique_ptr<ReadableFile> file, const PictureBudget& budget);

}  // namespace orvalen
