// Decodes PNG files of every colour type and bit depth, interlaced or not, to straight
// RGBA at 8 bits per channel, reading the file chunk by chunk: the image data is fed to
// zlib as it is read, each chunk checked by PngChunkWalker as it comes. zlib checks the
// Adler-32 sum; the rest of the file is checked once the rows are in.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>

#include "base/expected.h"
#include "base/file_system.h"
#include "format/png_structure.h"
#include "raster/rgba_image.h"

namespace orvalen {

struct PictureBudget;  // format/picture_source.h

// Receives the rows of a picture, top row first, each once: row y and its width x 4 bytes
// of RGBA. Returns false when it has seen enough. (The same type as RowVisitor.)
using PngRowVisitor = std::function<bool(std::uint32_t y, std::span<const std::uint8_t> rgba)>;

// Reads the PNG in `file` from its start and hands its rows to `visit` as they are
// decoded, top row first, so that a large picture is never held whole: only an
// interlaced picture, whose rows come together in the last pass, is gathered first, at
// the file's own bits per pixel. Refused as too large before anything is allocated: a
// picture of more pixels than `budget.pixelsWorked`, an interlaced one whose gathered rows
// take more than `budget.bytesHeld`, a file of more chunks than `budget.chunksWalked`.
// Rows already handed over stay handed over when a later error is found; an error in
// the structure of the file is told before one in its image data. When `visit` returns
// false, or a stop is requested (checked before every row the decoder makes), the read
// ends there, unchecked further, and still gives the header.
Expected<PngHeader, PngError> ReadPngRows(ReadableFile& file, const PictureBudget& budget,
                                          const PngRowVisitor& visit, std::stop_token stop = {});

// Receives the rows of a picture, top row first: row y and its width x 4 bytes of RGBA.
using RgbaRowSink = std::function<void(std::uint32_t y, std::span<const std::uint8_t> rgba)>;

// ReadPngRows over a PNG already in memory (the image of an icon), within kPictureBudget,
// the file checked whole by ReadPngStructure before any row is decoded.
Expected<PngHeader, PngError> DecodePngRows(std::span<const std::uint8_t> png,
                                            const RgbaRowSink& sink);

// Decodes `png` into a whole picture.
Expected<RgbaImage, PngError> DecodePng(std::span<const std::uint8_t> png);

}  // namespace orvalen
