// An icon (.ico) or cursor (.cur) file as picture sources, one per image in directory
// order: each image's facts from its directory entry and its own header (a bitmap's
// 40-byte header, a PNG's IHDR), its rows read from its block when asked. Bitmap images
// of 1, 4, 8, 16, 24 and 32 bits take their transparency from their alpha or AND mask;
// PNG images are decoded. Every place and size is checked against the file before it is
// used, and no image is larger than 256 x 256 pixels, so an image never holds more than
// its block and its picture.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "base/expected.h"
#include "base/file_system.h"
#include "format/picture_source.h"

namespace orvalen {

// Whether a file's first bytes (6 or more) begin an icon or cursor file: reserved 0, type 1
// (icon) or 2 (cursor), at least one image.
bool HasIconSignature(std::span<const std::uint8_t> start);

// The images of the icon or cursor in `file`. Refused whole when any image is: a file that
// ends inside its directory or an image (Read), an image that starts inside the directory,
// has 0 bytes or a header that makes no icon image (NotPicture), a directory or block
// beyond the budget (TooLarge).
[[nodiscard]] Expected<std::vector<std::unique_ptr<PictureSource>>, PictureError> OpenIconPictures(
    std::unique_ptr<ReadableFile> file, const PictureBudget& budget);

}  // namespace orvalen
