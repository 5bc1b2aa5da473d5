// Taking an icon apart: each of its images written as a PNG file of straight RGBA (its
// alpha, or its AND mask as alpha), named after the icon, the image's size and its depth.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "format/picture_source.h"

namespace orvalen {

// What taking one icon apart came to. Nothing is written when the icon cannot be read or a
// file is in the way; a failed write ends the extraction, and the files written before it
// stay.
struct ExtractionResult {
  std::vector<std::string> written;          // the PNG files written, in directory order
  std::optional<PictureError> readError;     // the icon (or one of its images) cannot be read
  std::optional<std::string> existing;       // without `force`: a file already at this target
  std::optional<std::string> failedPath;     // the PNG file whose write failed...
  std::optional<WriteFailure> writeFailure;  // ...and why

  bool Succeeded() const { return !readError && !existing && !writeFailure; }
};

// The file names of an icon's images, in directory order: "name-48x48-32.png" (the icon's
// file name without its extension, the image's width, height and bits per pixel); images
// of one size and depth that occur more than once are numbered from 1 in directory order:
// "name-16x16-8-1.png", "name-16x16-8-2.png".
std::vector<std::string> ExtractedImageNames(const std::string& iconPath,
                                             const std::vector<PictureFacts>& images);

// Writes each image of the icon or cursor at `iconPath` as a PNG file in `folder` (the
// icon's own folder when empty). Without `force` nothing is written when any target exists;
// with it, existing files are replaced (only regular files, as every write does). Between
// images, and between rows of one, a stop requested through `stop` ends it as a read error
// (PictureError::Stopped); the files written before stay.
ExtractionResult ExtractIconImages(FileSystem& files, const std::string& iconPath,
                                   const std::string& folder, bool force,
                                   std::stop_token stop = {});

}  // namespace orvalen
