// A GIF file as a picture source, decoded by giflib: its first frame, with its
// transparency, placed on the logical screen as a viewer shows it (the screen around the
// frame transparent). Later frames are never read.
#pragma once

#include <memory>
#include <span>

#include "base/expected.h"
#include "base/file_system.h"
#include "format/picture_source.h"

namespace orvalen {

// Whether a file's first bytes begin a GIF: "GIF87a" or "GIF89a".
bool HasGifSignature(std::span<const std::uint8_t> start);

// The first frame of the GIF in `file`: NotPicture for a file with no frame or no colours,
// Read for one that ends first or whose data is damaged, TooLarge beyond the budget.
[[nodiscard]] Expected<PictureSources, PictureError> OpenGifPicture(
    std::unique_ptr<ReadableFile> file, const PictureBudget& budget);

}  // namespace orvalen
