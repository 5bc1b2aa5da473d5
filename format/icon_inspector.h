// Reads an icon file's directory and checks each image, for listing an icon and telling
// a broken one: the header and the directory, each entry's place in the file (computed
// without wrapping), bitmap images against their header and PNG images against their
// chunks, CRCs and image data. Nothing is shown and nothing is allocated from an
// unchecked size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "format/png_structure.h"

namespace orvalen {

enum class IconImageKind { Bitmap, Png };

enum class IconFault {
  FileTooShort,          // shorter than the 6-byte header
  NotAnIcon,             // the header's reserved field is not 0 or its type not 1
  NoImages,              // the directory is empty
  DirectoryCutShort,     // the file ends inside the directory
  EntryReserved,         // an entry's reserved byte is not 0
  ImageEmpty,            // an entry of 0 bytes
  ImageInsideDirectory,  // an image that starts inside the header or the directory
  ImagePastEnd,          // an image that runs past the end of the file
  BadBitmapHeader,       // not a 40-byte BITMAPINFOHEADER of 1 plane, 1 to 32 bits, BI_RGB,
                         // positive width and an even positive height
  BitmapCutShort,        // fewer bytes than header, colour table, XOR and AND rows need
  EntryMismatch,         // the entry's width, height, planes or bits differ from the image's
  BadPng,                // see IconImageReport::pngError
};

// One line of English for a fault, e.g. "the image runs past the end of the file".
std::string_view DescribeIconFault(IconFault fault);

struct IconImageReport {
  std::uint32_t index = 0;  // in directory order, from 0
  IconImageKind kind = IconImageKind::Bitmap;
  // The picture's size and bits per pixel as the image itself states them (the entry's,
  // 0 read as 256, where the image is not readable).
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bitCount = 0;
  std::uint32_t offset = 0;
  std::uint32_t bytes = 0;
  std::optional<IconFault> fault;
  std::optional<PngError> pngError;  // with IconFault::BadPng
};

struct IconReport {
  std::optional<IconFault> fault;  // a fault of the file as a whole; then no images are listed
  std::vector<IconImageReport> images;

  bool Broken() const;
};

IconReport InspectIcon(std::span<const std::uint8_t> file);

}  // namespace orvalen
