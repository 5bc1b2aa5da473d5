// JPEG, GIF and TIFF pictures, decoded by the Windows Imaging Component that every Windows
// has (Wine decodes these three too): the first frame, turned upright as its EXIF
// orientation says, as straight RGBA rows read in bands within the picture budget.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/expected.h"
#include "base/file_system.h"
#include "format/picture_source.h"

namespace orvalen {

// The format that a file starting with `firstBytes` has, when it is one of the three.
std::optional<PictureFormat> WicFormatOf(std::span<const std::uint8_t> firstBytes);

// Opens the picture at `path` and reads its facts from the headers: its size (upright),
// bits per pixel and whether it may have alpha. A frame whose pixels pass
// `budget.pixelsWorked`, or of which one band of rows passes `budget.bytesHeld`, is
// refused (PictureError::TooLarge) before any pixel is decoded.
[[nodiscard]] Expected<std::unique_ptr<PictureSource>, PictureError> OpenWicPicture(
    FileSystem& files, const std::string& path, const PictureBudget& budget = kPictureBudget);
// The same for a file already open; the picture keeps it and reads it again for each pass.
[[nodiscard]] Expected<std::unique_ptr<PictureSource>, PictureError> OpenWicPicture(
    std::unique_ptr<ReadableFile> file, const PictureBudget& budget);

}  // namespace orvalen
